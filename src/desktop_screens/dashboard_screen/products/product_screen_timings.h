#pragma once

#include <chrono>

// The pauses of the product screens: the moment the export notice shows before the file is written,
// and the moment a success toast stays before the products list opens again. Tests shorten them.
struct ProductScreenTimings {
    static inline std::chrono::milliseconds beforeExport{500};
    static inline std::chrono::milliseconds afterSave{1000};
};
