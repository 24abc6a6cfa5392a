#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

// Shows a dialog inside the window of its parent, over a backdrop that covers that window, instead
// of as a window of its own.
//
// The window system moves the keyboard to a new window, and back when it closes, only after a round
// trip (longer on a busy computer, longer still under a window manager). Keys typed meanwhile still
// went to the window that was losing the keyboard, and were lost: the toolkit throws away those that
// reach a window a modal dialog blocks, and those addressed to a dialog's window that has closed and
// gone. A cashier typing the cash right after the pay key, or Esc right after the Enter that brings
// up the receipt, lost them. Inside the window the keyboard never moves: the dialog's field takes the
// focus at once, and the focus goes back where it was as soon as the dialog closes.
//
// While the dialog is shown the backdrop takes the window's clicks and wheel, as the toolkit's
// modality would (a dialog made so is closed without a choice by a click on the backdrop), and Tab
// stays within the dialog; Esc and Enter work as in any dialog (Enter presses the default button
// however the focus went round the dialog before). When it closes the dialog goes back to
// its parent (and is deleted, with WA_DeleteOnClose); a dialog deleted while shown, or whose parent is
// deleted, takes the backdrop with it. When the page it was opened from is replaced (or covered by
// another) the dialog is closed without a choice: nothing of it stays over the next page, and
// nothing it would hand back reaches the next session. Dialogs come here through OverlayDialog.
class InWindowDialog : public QWidget {
    Q_OBJECT
public:
    // What a click on the backdrop, outside the dialog, does.
    enum class OutsideClick { ignored, closes };

    // The dialogs shown this way inside the window.
    static QList<QDialog*> dialogsIn(const QWidget* window);

    ~InWindowDialog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    friend class OverlayDialog;
    // Shows the dialog (with no result yet, as QDialog::open() does). A dialog without a parent is
    // shown as a modal window of its own.
    static void open(QDialog* dialog, OutsideClick outsideClick);

    InWindowDialog(QDialog* dialog, QWidget* window, OutsideClick outsideClick);
    bool isOutsideDialog(const QMouseEvent* event) const;
    void finish();
    void giveDialogBack();

    // What the dialog had as a window of its own, given back with it.
    struct AsWindow {
        QPointer<QWidget> parent;
        Qt::WindowFlags flags;
        Qt::WindowModality modality;
        bool moved;
        bool showWithoutActivating;
        bool autoFillBackground;
    };

    QPointer<QDialog> _dialog;
    // The dialog as the events it sends name it: compared, never used. A dialog being destroyed
    // still sends events (its children leave, it hides) once it is no longer a QDialog, and
    // _dialog would be cast to one to be compared.
    const QObject* _dialogEvents;
    AsWindow _asWindow;
    QPointer<QWidget> _previous; // the widget that had the focus before
    QPointer<QWidget> _page;     // the page it was opened from
    OutsideClick _outsideClick;
    bool _pressedOutside = false;
    bool _finished = false;
};
