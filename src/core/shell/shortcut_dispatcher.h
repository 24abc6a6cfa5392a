#pragma once

#include "core/shell/app_actions.h"

#include <QList>
#include <QObject>

// Puts the shortcut keys above the whole application. Installed as an application event filter, it
// lets every key press take its usual way first, so that the control nearest the focus keeps what it
// handles (a text field its typing, Backspace and Delete; a dialog Esc and its default button), and
// runs the key's action only when nobody took the key. The Ctrl keys with a letter or a digit are
// commands: a focused text field does not keep them.
class ShortcutDispatcher : public QObject {
    Q_OBJECT
public:
    explicit ShortcutDispatcher(QObject* parent = nullptr);
    ~ShortcutDispatcher() override;

    void setActions(AppActionMap actions) { _actions = std::move(actions); }

    // Starts and stops listening to the application's key presses.
    void install();
    void uninstall();

    // Runs the action of an intent, as a key press would.
    void run(AppIntent intent) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppActionMap _actions;
    bool _installed = false;
    QList<const QEvent*> _delivering;
};
