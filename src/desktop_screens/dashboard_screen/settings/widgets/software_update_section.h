#pragma once

#include <QWidget>

class ProgressRing;
class QLabel;
class QPushButton;

// The software update card: the program's version and "Check for updates", which shows a turning
// ring and "Checking..." and is disabled while a check runs. The check itself belongs to the settings
// page, which asks for it through checkRequested() and says when it runs. On a computer without a
// key to check installers the card says "Updates are not set up on this computer" and offers no
// check.
class SoftwareUpdateSection : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareUpdateSection(QWidget* parent = nullptr);

    void setChecking(bool checking);
    bool isChecking() const { return _checking; }
    // What the button says: "Check for updates", or "Checking..." while a check runs.
    QString buttonText() const;

signals:
    void checkRequested();

private:
    void fitButton();

    QPushButton* _button;
    QLabel* _icon;
    ProgressRing* _ring;
    QLabel* _caption;
    bool _checking = false;
};
