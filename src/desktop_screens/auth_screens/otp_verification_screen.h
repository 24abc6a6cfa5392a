#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

// The code screen of the password recovery: four one-digit boxes for a code that support gives the
// user. Nothing is sent to the user by this program and nothing is checked here; the screen says so.
class OTPVerificationScreen : public QWidget {
    Q_OBJECT
public:
    explicit OTPVerificationScreen(QWidget* parent = nullptr);

    const QList<QLineEdit*>& boxes() const { return _boxes; }

private:
    QList<QLineEdit*> _boxes;
};
