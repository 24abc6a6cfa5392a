#pragma once

#include "core/memory_secure_store.h"
#include "core/secure_store.h"

// The system keychain. When the machine has none, secrets are kept in memory for this run only
// (never in a plain file), and the user signs in again at the next start.
class KeychainSecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    static constexpr const char* serviceName = "vazurir";

private:
    void useMemoryFromNowOn(const QString& reason);

    bool _noKeychain = false;
    MemorySecureStore _memory;
};
