/*
 * Counts the holds under way for each kind and emits waitingChanged only when a count leaves or
 * returns to zero, so a second, overlapping hold goes unannounced.
 */
#include "core/security/keychain_wait.h"

KeychainWait& KeychainWait::instance() {
    static KeychainWait* wait = new KeychainWait;
    return *wait;
}

void KeychainWait::add(Kind kind, int step) {
    const bool before = waiting(kind);
    (kind == Kind::Prompt ? _prompts : _answers) += step;
    if (waiting(kind) != before) {
        emit waitingChanged(kind, waiting(kind));
    }
}

KeychainWait::Hold::Hold(Kind kind)
    : _kind(kind) {
    KeychainWait::instance().add(_kind, 1);
}

KeychainWait::Hold::~Hold() {
    KeychainWait::instance().add(_kind, -1);
}
