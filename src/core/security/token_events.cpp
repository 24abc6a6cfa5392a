/*
 * Relays token changes as signals through one shared object; each note method emits its signal
 * directly, and only noteStored() also keeps a count.
 */
#include "core/security/token_events.h"

TokenEvents& TokenEvents::instance() {
    static TokenEvents* events = new TokenEvents;
    return *events;
}

void TokenEvents::noteStored() {
    // Counted before the signal, so a listener reading storedCount() already sees the new token
    // included.
    ++_storedCount;
    emit stored();
}

void TokenEvents::noteCleared() {
    emit cleared();
}

void TokenEvents::noteRemovalFailed(const QString& cause) {
    emit removalFailed(cause);
}

void TokenEvents::noteRemovalDone() {
    emit removalDone();
}

void TokenEvents::noteKeptInMemory() {
    emit keptInMemory();
}

void TokenEvents::noteKeptWithoutKeyring() {
    emit keptWithoutKeyring();
}

void TokenEvents::noteKeptWithoutAnswer() {
    emit keptWithoutAnswer();
}
