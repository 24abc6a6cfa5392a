#pragma once

#include "core/shell/app_error.h"

#include <QString>
#include <exception>

// How local stores report failures: the operation's own words, then the cause. An empty prefix
// passes the cause on unchanged (as an AppError whatever raised it).
class StoreErrors {
public:
    template <typename Work> static auto wrap(const QString& prefix, Work&& work) -> decltype(work()) {
        try {
            return work();
        } catch (const std::exception& error) {
            throw AppError(prefix + AppError::messageOf(error));
        }
    }
};
