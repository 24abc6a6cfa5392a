#pragma once

#include <QAbstractButton>
#include <QColor>

// An on/off switch: a pill with a round knob, filled with the "on" colour while checked.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QColor& onColour, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {46, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _onColour;
};
