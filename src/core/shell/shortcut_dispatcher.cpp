#include "core/shell/shortcut_dispatcher.h"

#include <QCoreApplication>
#include <QKeyEvent>

ShortcutDispatcher::ShortcutDispatcher(QObject* parent)
    : QObject(parent) {}

ShortcutDispatcher::~ShortcutDispatcher() {
    uninstall();
}

void ShortcutDispatcher::install() {
    if (!_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        _installed = true;
    }
}

void ShortcutDispatcher::uninstall() {
    if (_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    _installed = false;
}

void ShortcutDispatcher::run(AppIntent intent) const {
    const auto found = _actions.find(intent);
    if (found != _actions.end() && found->second) {
        // A copy: the action may rebuild the map (a language change rebuilds the shell).
        const std::function<void()> action = found->second;
        action();
    }
}

bool ShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
    // Key presses reach the focused widget first and then its parents up to the window; the filter
    // steps in at the first widget and makes that whole delivery itself.
    if (event->type() != QEvent::KeyPress || _delivering.contains(event) || !watched->isWidgetType()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<AppIntent> intent = AppShortcuts::intentFor(key->keyCombination());
    if (!intent) {
        return false;
    }
    // Only this event is skipped while it travels: a key pressed in a dialog that a handler opens
    // meanwhile gets its shortcuts as usual.
    _delivering.append(event);
    QCoreApplication::sendEvent(watched, key);
    _delivering.removeOne(event);
    const bool taken = key->isAccepted();
    key->accept();
    if (!taken) {
        run(*intent);
    }
    return true;
}
