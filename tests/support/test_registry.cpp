/*
 * Keeps one list of test classes for the whole program and looks them up by the end of their
 * source path. Stored and requested paths both get forward slashes, so either style matches.
 */
#include "support/test_registry.h"

namespace {

std::vector<TestRegistry::Entry>& registeredEntries() {
    // Built on first use, because test files register from static initialisers, whose order across
    // files is not fixed.
    static std::vector<TestRegistry::Entry> entries;
    return entries;
}

std::string normalisedPath(std::string path) {
    for (char& character : path) {
        if (character == '\\') {
            character = '/';
        }
    }
    return path;
}

// Whether the path names the test file, as a whole last part of it: "core/toast_queue_test" matches
// ".../tests/core/toast_queue_test.cpp" but not ".../tests/core/my_toast_queue_test.cpp".
bool namesTestFile(const std::string& sourcePath, const std::string& testPath) {
    std::string suffix = normalisedPath(testPath);
    suffix.append(".cpp");
    // The length check comes first, as the unsigned subtraction would wrap for a shorter source
    // path.
    if (sourcePath.size() < suffix.size() ||
        sourcePath.compare(sourcePath.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    const std::size_t start = sourcePath.size() - suffix.size();
    return start == 0 || sourcePath[start - 1] == '/';
}

} // namespace

bool TestRegistry::add(const char* sourcePath, Runner run) {
    registeredEntries().push_back({normalisedPath(sourcePath), run});
    return true;
}

const TestRegistry::Entry* TestRegistry::find(const std::string& testPath) {
    for (const Entry& entry : registeredEntries()) {
        if (namesTestFile(entry.sourcePath, testPath)) {
            // The first registered match wins; the pointer holds only until another add, which may
            // move the entries.
            return &entry;
        }
    }
    return nullptr;
}

const std::vector<TestRegistry::Entry>& TestRegistry::entries() {
    return registeredEntries();
}
