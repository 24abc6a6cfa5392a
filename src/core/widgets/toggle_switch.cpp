#include "core/widgets/toggle_switch.h"

#include "core/widgets/app_theme.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(const QColor& onColour, QWidget* parent)
    : QAbstractButton(parent)
    , _onColour(onColour) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? _onColour : AppTheme::borderStrong());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal knob = height() - 4.0;
    const qreal x = isChecked() ? width() - knob - 2.0 : 2.0;
    painter.setBrush(QColor(Qt::white));
    painter.drawEllipse(QRectF(x, 2.0, knob, knob));
}
