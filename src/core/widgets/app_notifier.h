#pragma once

#include "core/shell/toast_queue.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class QWidget;
class ToastOverlay;

// Tells the user the outcome of an action with a toast at the top right of the window. Callers pass
// the message in the language to show; the toast adds its kind's title. Every call returns at once.
class AppNotifier {
public:
    static void success(QWidget* context, const QString& message);
    static void error(QWidget* context, const QString& message);
    static void warning(QWidget* context, const QString& message);
    static void info(QWidget* context, const QString& message);
    // The toast's id, to take it back by; nothing when none is shown (an empty text, a repeat, no
    // window).
    static std::optional<quint64> show(QWidget* context, const QString& message, AppNotifType type);
    // Takes a toast back at once, when what it said no longer holds; the same words may then be shown
    // again at once. A toast already gone is left so.
    static void withdraw(quint64 id);

    // The toasts on screen and the recent ones (tests set its clock).
    static ToastQueue& queue();
    // The layer that shows the toasts, while at least one is shown.
    static ToastOverlay* overlay();
    // Forgets every toast at once and removes the layer.
    static void reset();

    // The window whose top right corner shows the toasts of a context: a dialog's toasts go to the
    // window it belongs to, so all toasts share one column.
    static QWidget* hostWindowOf(QWidget* context);

private:
    static void remove(quint64 id);
};
