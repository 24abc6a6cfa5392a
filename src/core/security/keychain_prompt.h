#pragma once

#include <QObject>

// One unlock prompt of the system keychain that the program asked for and shows itself. It ends
// with `completed` once, never before the event loop has turned after show(): `dismissed` when
// the keychain stays locked (the user turned it down, or the prompt could not be shown, or the
// keychain went away while it was up).
//
// The program never takes a prompt down itself: the Secret Service's Dismiss makes the keyring
// daemon of common desktops abort (gnome-keyring 42: "perform_next_unlock: assertion failed"). It
// waits for the answer instead, so no prompt is left on screen that nobody waits for.
class KeychainPrompt : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the prompt on screen.
    virtual void show() = 0;

signals:
    void completed(bool dismissed);
};
