#pragma once

#include <QAbstractButton>
#include <QColor>
#include <optional>

// An on/off switch: a rounded track with a round knob, on at the right in the program's colour.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The track's colour while on, in place of the program's colour.
    void setOnColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> _onColour;
};
