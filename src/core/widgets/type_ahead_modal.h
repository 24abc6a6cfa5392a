#pragma once

#include <QObject>
#include <QPointer>

class QDialog;
class QWidget;

// Opens a dialog modal to its parent's window without losing what is typed while it comes up.
//
// The window system gives a new window the keyboard only after a round trip (longer on a busy
// computer, longer still under a window manager); until then the keys still go to the window
// underneath, and the toolkit throws away every key that reaches a window a modal dialog blocks. The
// amount typed right after the pay key, or the Esc typed right after the Enter that brought up a
// receipt, was lost that way. Opened through here, the dialog keeps the window underneath from
// input itself, for as long as it is shown: keys that reach that window go to the dialog's focus
// widget, in the order they come; clicks, the wheel and the window system's close of that window are
// held back, as the toolkit's modality would.
class TypeAheadModal : public QObject {
    Q_OBJECT
public:
    // Shows the dialog (with no result yet, as QDialog::open() does) and asks for the keyboard for it.
    static void open(QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TypeAheadModal(QDialog* dialog);
    // Whether the widget lies in a window the dialog is modal to: its parent's, or one above that.
    bool isUnderneath(const QWidget* widget) const;
    void redirectKey(QEvent* event);

    QPointer<QDialog> _dialog;
};
