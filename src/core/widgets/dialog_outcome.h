#pragma once

#include <QCoroTask>
#include <QObject>
#include <optional>

class QDialog;

// Shows a dialog and waits for its end. The dialog is kept alive until its end has been delivered
// and deleted afterwards: a dialog that deleted itself on closing would take the awaited end with it
// (the wait is resumed from the event loop, after the deletion), and the wait would never finish.
class DialogOutcome : public QObject {
    Q_OBJECT
public:
    // The dialog's result code, or nothing when the dialog was deleted (its window closed) before it
    // ended. The dialog is deleted once the answer is known.
    static QCoro::Task<std::optional<int>> of(QDialog* dialog);

signals:
    void ended(int code, bool finished);

private:
    using QObject::QObject;
    void tell(int code, bool finished);

    bool _told = false;
};
