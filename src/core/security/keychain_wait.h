#pragma once

#include <QObject>

// What the program waits for from the system keychain, as the window says it: the answer to a call
// (the look at its lock, the ask for an unlock, a read, a write or a removal), or the answer a
// person gives to its unlock prompt, from the moment that prompt is shown until it is answered (or
// the keychain goes away). A call on an open keychain is answered at once; one that is not, and any
// prompt, is said over the page.
class KeychainWait : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Answer, // a call waits for the keychain's answer
        Prompt, // the keychain's unlock prompt is up
    };
    Q_ENUM(Kind)

    static KeychainWait& instance();

    bool waiting(Kind kind) const { return held(kind) > 0; }

    // Held for as long as one call, or one prompt, is under way; the wait of its kind lasts while
    // any is held.
    class Hold {
    public:
        explicit Hold(Kind kind);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Kind _kind;
    };

signals:
    // A wait of the kind began or ended.
    void waitingChanged(KeychainWait::Kind kind, bool waiting);

private:
    KeychainWait() = default;
    void add(Kind kind, int step);
    int held(Kind kind) const { return kind == Kind::Prompt ? _prompts : _answers; }

    int _answers = 0;
    int _prompts = 0;
};
