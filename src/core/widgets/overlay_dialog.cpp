#include "core/widgets/overlay_dialog.h"

#include <QEventLoop>
#include <QPointer>

OverlayDialog::OverlayDialog(QWidget* parent, OutsideClick outsideClick)
    : QDialog(parent)
    , _outsideClick(outsideClick) {}

void OverlayDialog::open() {
    InWindowDialog::open(this, _outsideClick);
}

// Inside the window the dialog is a sub-window, no longer a window: that show is the backdrop's own.
void OverlayDialog::setVisible(bool visible) {
    if (visible && isWindow() && parentWidget() != nullptr && isHidden()) {
        open();
        return;
    }
    QDialog::setVisible(visible);
}

int OverlayDialog::exec() {
    QPointer<OverlayDialog> self(this);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    open();
    loop.exec(QEventLoop::DialogExec);
    return self ? result() : int(QDialog::Rejected);
}
