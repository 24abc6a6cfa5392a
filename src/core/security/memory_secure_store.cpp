/*
 * Answers from a hash table without ever suspending, so a call has done its work by the time it
 * returns its task. The failure switch is checked first, so a failing write or removal changes
 * nothing.
 */
#include "core/security/memory_secure_store.h"

#include "core/shell/app_error.h"

void MemorySecureStore::failIfAsked() const {
    if (_failing) {
        throw AppError(QStringLiteral("The secure store is not available."));
    }
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    failIfAsked();
    const auto found = _values.constFind(key);
    if (found == _values.cend()) {
        co_return std::nullopt;
    }
    co_return *found;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    failIfAsked();
    _values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    failIfAsked();
    if (!_keepingRemoved) {
        _values.remove(key);
    }
    co_return;
}
