#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class PinPadController;
class QPushButton;
class QLabel;

// An on-screen keypad for a PIN: a row of dots, the digits 1 to 9, then 0 and a backspace key.
// It reads clicks only, not the keyboard. When the PIN is complete it reports it, and the digits stay
// until the owner clears the pad (through its controller) or the user presses backspace. While its
// owner makes it wait, it shows the owner's text under the dots and takes no digits.
class PinPad : public QWidget {
    Q_OBJECT
public:
    explicit PinPad(int length, PinPadController* controller = nullptr, QWidget* parent = nullptr);

    const QString& pin() const { return _pin; }

    void tapDigit(const QString& digit);
    void backspace();
    void clear();

    // A non-empty text empties the pad, shows the text and refuses digits until the text is empty again.
    void setWaitText(const QString& text);
    bool isWaiting() const { return !_waitText.isEmpty(); }

signals:
    void completed(const QString& pin);

private:
    QPushButton* makeKey(const QString& text);
    void refreshDots();

    int _length;
    QString _pin;
    QString _waitText;
    QList<QLabel*> _dots;
    QList<QPushButton*> _keys;
    QLabel* _waitLabel;
};
