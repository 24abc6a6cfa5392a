#pragma once

#include <QObject>
#include <QString>

// Tells who listens that the session's token changed: one was stored (a sign-in, a password change,
// a session signed in again) or it was forgotten. The token itself is never carried.
class TokenEvents : public QObject {
    Q_OBJECT
public:
    static TokenEvents& instance();

    // Grows with every token stored: a reader that compares it before and after a wait knows whether
    // a token arrived meanwhile.
    quint64 storedCount() const { return _storedCount; }

    void noteStored();
    void noteCleared();
    void noteRemovalFailed(const QString& cause);
    void noteRemovalDone();
    void noteKeptInMemory();
    void noteKeptWithoutKeyring();
    void noteKeptWithoutAnswer();

signals:
    void stored();
    void cleared();
    // A sign-out could not remove the token from the keychain (the cause in English).
    void removalFailed(const QString& cause);
    // A removal whose failure was told is done now (at a later start, a sign-in or a sign-out).
    void removalDone();
    // The keychain turned a new token down: it is kept for this run only.
    void keptInMemory();
    // The keychain has no keyring to keep a new token in: it is kept for this run only.
    void keptWithoutKeyring();
    // The keychain did not answer in time: a new token is kept for this run only, and nothing more is
    // asked of the keychain.
    void keptWithoutAnswer();

private:
    TokenEvents() = default;
    quint64 _storedCount = 0;
};
