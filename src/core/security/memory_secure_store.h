#pragma once

#include "core/security/secure_store.h"

#include <QHash>

// Secrets kept in this process only: for tests, and for machines without a keychain, where a
// secret must not be written to a plain file.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Makes every following call fail, to test callers' handling of a broken store.
    void setFailing(bool failing) { _failing = failing; }
    // Makes every following removal report success and keep the value, as a keychain may that does
    // not honour a removal, to test what callers do with a secret they believe gone.
    void setKeepingRemoved(bool keeping) { _keepingRemoved = keeping; }
    bool contains(const QString& key) const { return _values.contains(key); }

private:
    void failIfAsked() const;

    QHash<QString, QString> _values;
    bool _failing = false;
    bool _keepingRemoved = false;
};
