#pragma once

#include <chrono>

// The pauses of the sign-in screens: the splash's wait before its decision, and the moment a success
// toast stays before the next screen opens. Tests shorten them.
struct AuthTimings {
    static inline std::chrono::milliseconds splashWait{2000};
    static inline std::chrono::milliseconds afterSuccess{1000};
};
