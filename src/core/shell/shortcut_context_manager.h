#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

// The one handler that the Enter key runs, for the whole program. Whoever owns Enter at the moment
// (the till screen, or its service sale dialog while open) puts its handler here; assigning replaces
// the previous one and clearing leaves none, the previous one is not restored.
class ShortcutContextManager {
public:
    using Handler = std::function<void()>;

    // With an owner, the handler is dropped as soon as the owner is destroyed, so Enter can never
    // reach a screen that is gone.
    static void setEnterHandler(Handler handler, QObject* owner = nullptr);
    static void clearEnterHandler();
    static bool hasEnterHandler();
    // The object that owns the handler; nothing for a handler set without an owner.
    static QObject* enterHandlerOwner();

    // The handler and its owner as they stand, for whoever takes Enter for a while (a dialog) and
    // hands it back afterwards with restore(). A saved owner that is gone by then restores nothing.
    struct Saved {
        Handler handler;
        QPointer<QObject> owner;
        bool owned = false;
    };
    static Saved save();
    static void restore(const Saved& saved);

    // Runs the handler; without one, only logs "No Enter handler registered".
    static void triggerEnter();

private:
    static Handler _handler;
    static QPointer<QObject> _owner;
    static bool _owned;
};
