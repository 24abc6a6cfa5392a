#pragma once

#include "core/widgets/in_window_dialog.h"

#include <QDialog>

// A dialog that is only ever shown inside its parent's window, over a backdrop (InWindowDialog):
// open(), show() and exec() all take that way, so it never becomes a window of its own while it has
// a parent (one without a parent has no window to open inside and is shown as a window). It ends
// without a choice when the page it was opened from is replaced, and, when made so, on a click on the
// backdrop outside it.
class OverlayDialog : public QDialog {
    Q_OBJECT
public:
    using OutsideClick = InWindowDialog::OutsideClick;

    explicit OverlayDialog(QWidget* parent, OutsideClick outsideClick = OutsideClick::ignored);

    // Shows it with no result yet, as QDialog::open() does.
    void open() final;
    // Showing it while it is a window of its own opens it inside its parent's window instead.
    void setVisible(bool visible) final;

private:
    // Opens it inside the window and waits until it is closed.
    int exec() final;

    OutsideClick _outsideClick;
};
