#pragma once

#include <QObject>

// Whether the program is waiting for the system keychain's unlock prompt: from the moment it asks
// the keychain for an unlock until that prompt is answered (or the keychain goes away). A job on an
// open keychain asks for no unlock and is not such a wait. The window says what it waits for while
// this lasts.
class KeychainPromptWait : public QObject {
    Q_OBJECT
public:
    static KeychainPromptWait& instance();

    bool waiting() const { return _held > 0; }

    // Held for as long as one unlock is under way; the wait lasts while any is held.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

signals:
    void waitingChanged(bool waiting);

private:
    KeychainPromptWait() = default;
    void add(int step);

    int _held = 0;
};
