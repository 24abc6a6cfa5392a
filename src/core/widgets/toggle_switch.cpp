/*
 * Draws a checkable button as a track and knob worked out from the widget's current rectangle,
 * while clicking and the checked state come from QAbstractButton.
 */
#include "core/widgets/toggle_switch.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const DesignScale& scale = DesignScale::instance();
    return {scale.r(44), scale.r(24)};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    QColor ground = isChecked() ? AppTheme::primary() : AppTheme::borderStrong();
    if (!isEnabled()) {
        ground.setAlpha(110);
    }
    painter.setBrush(ground);
    painter.drawRoundedRect(track, radius, radius);
    // A 2 px rim stays around the knob: in a 44 by 24 widget the track is 22 high, the knob 18,
    // and its left edge moves from 3 to 23.
    const double knob = track.height() - 4;
    const double left = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(left, track.top() + 2, knob, knob));
}
