#pragma once

#include "core/app_error.h"

#include <QString>
#include <exception>

// How a local store reports a failed operation: as AppError, either with the operation's words in
// front of the cause ("Get all products failed: " + cause) or with the cause alone.
namespace StoreCall {

template <typename Work> auto wrapped(const char* words, Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const std::exception& error) {
        throw AppError(QString::fromUtf8(words) + AppError::messageOf(error));
    }
}

template <typename Work> auto plain(Work&& work) -> decltype(work()) {
    try {
        return work();
    } catch (const AppError&) {
        throw;
    } catch (const std::exception& error) {
        throw AppError(AppError::messageOf(error));
    }
}

} // namespace StoreCall
