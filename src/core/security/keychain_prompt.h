#pragma once

#include <QObject>

// One unlock prompt of the system keychain that the program asked for and shows itself. It ends
// with `completed` once, never before the event loop has turned after show(): `dismissed` when
// the keychain stays locked (the user turned it down, or the program dismissed it).
class KeychainPrompt : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the prompt on screen.
    virtual void show() = 0;
    // Takes the prompt off the screen, when the program no longer waits for it.
    virtual void dismiss() = 0;

signals:
    void completed(bool dismissed);
};
