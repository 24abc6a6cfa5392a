#include "support/test_registry.h"

namespace {

std::vector<TestRegistry::Entry>& registeredEntries() {
    static std::vector<TestRegistry::Entry> entries;
    return entries;
}

std::string normalisedPath(std::string path) {
    for (char& character : path) {
        if (character == '\\') character = '/';
    }
    return path;
}

} // namespace

bool TestRegistry::add(const char* sourcePath, Runner run) {
    registeredEntries().push_back({normalisedPath(sourcePath), run});
    return true;
}

const TestRegistry::Entry* TestRegistry::find(const std::string& testPath) {
    const std::string suffix = "/" + normalisedPath(testPath) + ".cpp";
    for (const Entry& entry : registeredEntries()) {
        const std::string path = "/" + entry.sourcePath;
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &entry;
    }
    return nullptr;
}

const std::vector<TestRegistry::Entry>& TestRegistry::entries() {
    return registeredEntries();
}
