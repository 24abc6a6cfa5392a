// The main() of every test program: runs the test file named by the first argument
// ("core/toast_queue_test"); the remaining arguments go to QTest as usual.
#include "support/test_registry.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    const TestRegistry::Entry* entry = argc >= 2 ? TestRegistry::find(argv[1]) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Usage: %s <test file path without .cpp> [QTest options]\nTests in this program:\n",
                     argv[0]);
        for (const TestRegistry::Entry& each : TestRegistry::entries())
            std::fprintf(stderr, "  %s\n", each.sourcePath.c_str());
        return 2;
    }
    argv[1] = argv[0];
    return entry->run(argc - 1, argv + 1);
}
