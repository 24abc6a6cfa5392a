/*
 * Counts the live Hold objects and emits waitingChanged() only when the count leaves zero or
 * returns to it.
 */
#include "core/security/keychain_prompt_wait.h"

KeychainPromptWait& KeychainPromptWait::instance() {
    // Never deleted, so a Hold that ends during shutdown still finds it.
    static KeychainPromptWait* wait = new KeychainPromptWait;
    return *wait;
}

void KeychainPromptWait::add(int step) {
    const bool before = waiting();
    _held += step;
    if (waiting() != before) {
        emit waitingChanged(waiting());
    }
}

KeychainPromptWait::Hold::Hold() {
    KeychainPromptWait::instance().add(1);
}

KeychainPromptWait::Hold::~Hold() {
    KeychainPromptWait::instance().add(-1);
}
