/*
 * Holds the process's one secure store, made as the keychain store on first use unless another was
 * set before.
 */
#include "core/security/secure_store.h"

#include "core/security/keychain_secure_store.h"

namespace {
std::unique_ptr<SecureStore>& slot() {
    static std::unique_ptr<SecureStore> store;
    return store;
}
} // namespace

SecureStore& SecureStore::instance() {
    if (!slot()) {
        slot() = std::make_unique<KeychainSecureStore>();
    }
    return *slot();
}

// Destroys the former store, so references taken from instance() earlier must no longer be used.
void SecureStore::setInstance(std::unique_ptr<SecureStore> store) {
    slot() = std::move(store);
}
