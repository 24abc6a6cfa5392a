#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round knob, on at the right in the program's colour.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
