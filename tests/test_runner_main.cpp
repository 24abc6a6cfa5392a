// The main() of every test program: runs the test file named by the first argument
// ("core/toast_queue_test"); the remaining arguments go to QTest as usual.
#include "support/test_registry.h"

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Threads that live until the program's end, which nothing before then can end: Qt's D-Bus thread
// (started by the system keychain), which Qt ends after main, and GLib's own worker and D-Bus threads,
// started where the keychain reaches the Secret Service through libsecret (a desktop that has it
// installed), which GLib never ends.
bool endsAfterMain(const std::string& name) {
    return name == "QDBusConnection" || name == "gmain" || name == "gdbus";
}

// The threads of this process other than the calling one (and those Qt ends after main), by id and
// name.
std::vector<std::string> otherThreads() {
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return names;
    }
    const std::string self = std::to_string(gettid());
    while (const dirent* task = readdir(tasks)) {
        const std::string id = task->d_name;
        if (id == "." || id == ".." || id == self) {
            continue;
        }
        std::string name;
        std::getline(std::ifstream("/proc/self/task/" + id + "/comm"), name);
        if (!endsAfterMain(name)) {
            names.push_back(id + " (" + name + ")");
        }
    }
    closedir(tasks);
    return names;
}

// Qt's threads are detached: waiting for one (as a thread pool does when it ends, the application's
// at its end) returns once its work has ended, while the system thread may still be unwinding (its
// thread-local data freed, the sanitizer's record of it unmapped). One still unwinding when main
// returns unwinds during LeakSanitizer's leak check at exit, whose tracer stops every thread and
// reads what the sanitizer keeps of each. So the program ends once it is its only thread. A thread
// still there after the time limit was left running by the test: it is named, and fails it.
bool otherThreadsEnded() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const std::vector<std::string> others = otherThreads();
        if (others.empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "Threads still running once the tests had ended:\n");
            for (const std::string& name : others) {
                std::fprintf(stderr, "  %s\n", name.c_str());
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Options of AddressSanitizer every test program starts with, however it is started (ASAN_OPTIONS
// adds to them). g++ 12's runtime records each thread's blocks of thread-local storage of libraries
// loaded later (Qt's plugins) by watching __tls_get_addr, and takes a block that begins 16 bytes
// into a page for one of an old C library, whose start and size it reads from the 16 bytes before
// it. This C library takes such blocks from malloc, so those 16 bytes are the allocator's own
// header, and where the heap puts a small block there, the leak check at exit reads a range made up
// of that header and crashes ("Tracer caught signal 11"), after every test has passed. Unwatched,
// those blocks are still found through the thread's own table of them, so a pointer held only there
// is no leak, and a leak still fails the program.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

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
    const int failures = entry->run(argc - 1, argv + 1);
    if (!otherThreadsEnded()) {
        return failures == 0 ? 1 : failures;
    }
    return failures;
}
