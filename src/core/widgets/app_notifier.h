#pragma once

#include "core/shell/toast_queue.h"

#include <QString>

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
    static void show(QWidget* context, const QString& message, AppNotifType type);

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
