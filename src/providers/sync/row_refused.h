#pragma once

#include "core/shell/app_error.h"

// A check of a write that failed. Its text becomes the holder's error text as it stands ("Category
// already exists"); an empty text leaves none.
class RowRefused : public AppError {
public:
    using AppError::AppError;
};
