#pragma once

#include <QWidget>

class BusyButton;

// The software update card: the program's version and "Check for updates", which turns and is
// disabled while a check runs. The check itself belongs to the settings page, which asks for it
// through checkRequested() and says when it runs.
class SoftwareUpdateSection : public QWidget {
    Q_OBJECT
public:
    explicit SoftwareUpdateSection(QWidget* parent = nullptr);

    void setChecking(bool checking);

signals:
    void checkRequested();

private:
    BusyButton* _button;
};
