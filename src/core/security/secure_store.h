#pragma once

#include "core/shell/app_error.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// The platform's protected store for secrets (the sign-in token, a password waiting for its
// registration). The program uses the system keychain; tests put an in-memory store in its place.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The value under the key, or nothing. Raises AppError when the store cannot be read.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Raises AppError when the store cannot be written: StoreRefused when the store is there and
    // turns the value down (locked, or access denied).
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removes the key; a missing key is not an error. Raises AppError when the store fails, or when
    // it cannot tell that the key is gone: StoreNotReached when no store could be asked at all during
    // this run, StoreUnanswered when none answered and one is there that did not answer in time.
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Whether the value under the key lives only in this process, because the store itself did not
    // take the last write: what the store held before may still be there.
    virtual bool keptInMemoryOnly(const QString& key) const {
        Q_UNUSED(key);
        return false;
    }

    // The system keychain has no keyring to keep secrets in during this run (no default collection):
    // every secret of the run lives in this process only, and nothing is asked of the keychain.
    virtual bool noKeyringThisRun() const { return false; }
    // The system keychain did not answer in time during this run: nothing more is asked of it, and
    // every secret of the run from then on lives in this process only.
    virtual bool unansweredThisRun() const { return false; }

    static SecureStore& instance();
    static void setInstance(std::unique_ptr<SecureStore> store);
};

// No store has answered during this run: nothing this run wrote went there, but whether an entry an
// earlier run left there is gone cannot be told.
class StoreNotReached : public AppError {
public:
    using AppError::AppError;
};

// The store did not answer in time earlier in this run and is asked nothing more: what it holds, of
// this run (a write it may have done after the program stopped waiting) or of an earlier one, cannot
// be told until a later run asks it.
class StoreUnanswered : public AppError {
public:
    using AppError::AppError;
};

// The store is there and turned a value down (a locked keychain whose unlock was not given, access
// denied): it holds whatever it held before.
class StoreRefused : public AppError {
public:
    using AppError::AppError;
};
