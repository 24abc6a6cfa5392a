#pragma once

#include <string>
#include <vector>

// The test classes of one test program. Each test file registers its class under the file's path;
// the program's main runs the one class named on its command line.
class TestRegistry {
public:
    using Runner = int (*)(int argc, char* argv[]);

    struct Entry {
        std::string sourcePath;
        Runner run;
    };

    static bool add(const char* sourcePath, Runner run);
    // The entry whose source path ends with "/<testPath>.cpp", e.g. "core/toast_queue_test".
    static const Entry* find(const std::string& testPath);
    static const std::vector<Entry>& entries();
};
