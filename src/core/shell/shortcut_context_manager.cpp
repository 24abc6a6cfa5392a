/*
 * Keeps a single Enter handler with an optional owner. Queries and triggering go through
 * hasEnterHandler, which first drops a handler whose owner is gone.
 */
#include "core/shell/shortcut_context_manager.h"

#include <QDebug>

ShortcutContextManager::Handler ShortcutContextManager::_handler;
QPointer<QObject> ShortcutContextManager::_owner;
bool ShortcutContextManager::_owned = false;

void ShortcutContextManager::setEnterHandler(Handler handler, QObject* owner) {
    _handler = std::move(handler);
    _owner = owner;
    // A null _owner could mean no owner or a destroyed one; this flag tells the two apart.
    _owned = owner != nullptr;
}

void ShortcutContextManager::clearEnterHandler() {
    setEnterHandler(nullptr);
}

bool ShortcutContextManager::hasEnterHandler() {
    if (_owned && !_owner) {
        clearEnterHandler();
    }
    return static_cast<bool>(_handler);
}

QObject* ShortcutContextManager::enterHandlerOwner() {
    return hasEnterHandler() ? _owner.data() : nullptr;
}

ShortcutContextManager::Saved ShortcutContextManager::save() {
    if (!hasEnterHandler()) {
        // Restoring this empty state leaves no handler.
        return {};
    }
    return Saved{_handler, _owner, _owned};
}

void ShortcutContextManager::restore(const Saved& saved) {
    // Clears the present handler too, rather than leaving the borrower's in place.
    if (saved.owned && !saved.owner) {
        clearEnterHandler();
        return;
    }
    setEnterHandler(saved.handler, saved.owned ? saved.owner.data() : nullptr);
}

void ShortcutContextManager::triggerEnter() {
    if (!hasEnterHandler()) {
        qDebug().noquote() << "No Enter handler registered";
        return;
    }
    // A copy: the handler may register another one (a dialog it opens) while it runs.
    const Handler handler = _handler;
    // Runs the copy, so replacing _handler meanwhile does not destroy the function being executed.
    handler();
}
