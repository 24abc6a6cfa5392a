#include "core/shell/shortcut_dispatcher.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

namespace {

// A field that takes typed text, as the input method asks.
bool takesText(QObject* object) {
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(object, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Ctrl with a letter or a digit (Ctrl+K, Ctrl+S, Ctrl+1): a command, never typing.
bool isCommand(QKeyCombination keys) {
    const int key = keys.key();
    return keys.keyboardModifiers().testFlag(Qt::ControlModifier) &&
           ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9));
}

} // namespace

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
    // A text field keeps its typing, not the shortcuts' commands: it would take some of them as
    // editing keys of its own (with the X11 key bindings Ctrl+K deletes to the end of the line), and
    // Ctrl+K would never open the calculator from the till's search, which has the focus most of the
    // time.
    if (isCommand(key->keyCombination()) && takesText(watched)) {
        run(*intent);
        return true;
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
