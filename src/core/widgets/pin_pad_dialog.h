#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

class PinPad;

// Asks for four digits: an icon, a title, a message, the PIN pad and "Cancel". Completing the pad
// closes it with the digits; "Cancel" or a click outside closes it with nothing.
class PinPadDialog : public QDialog {
    Q_OBJECT
public:
    // The title is translated here; the message is shown as given.
    PinPadDialog(const QString& title, const QString& message, QWidget* parent = nullptr);
    ~PinPadDialog() override;

    const std::optional<QString>& result() const { return _result; }
    PinPad* pad() const { return _pad; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PinPad* _pad;
    std::optional<QString> _result;
};

// Opens the dialog over the context's window and answers the four digits entered (leading zeros
// kept), or nothing when it was closed without them.
QCoro::Task<std::optional<QString>> showPinPadDialog(QWidget* context, QString title, QString message);
