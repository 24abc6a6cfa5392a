/*
 * Turns an arc over a faint full circle of the same colour. A looping animation writes _angle and
 * asks for a repaint; it runs only between the show and hide events, so a hidden ring costs no
 * repaints.
 */
#include "core/widgets/progress_ring.h"

#include <QPainter>
#include <QVariantAnimation>

ProgressRing::ProgressRing(const QColor& colour, int diameter, QWidget* parent)
    : QWidget(parent)
    , _colour(colour)
    , _diameter(diameter)
    , _spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin->setStartValue(0);
    _spin->setEndValue(360);
    _spin->setDuration(900);
    // A loop count of -1 repeats until stop is called.
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _angle = value.toInt();
        update();
    });
}

void ProgressRing::setColour(const QColor& colour) {
    _colour = colour;
    update();
}

void ProgressRing::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _spin->start();
}

void ProgressRing::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _spin->stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Diameter 36 gives a pen of 4; diameter 16 would give 1.8 and is raised to 2.
    const qreal pen = std::max(2.0, _diameter / 9.0);
    // Inset by half the pen, or the stroke's outer half would be cut off.
    const QRectF area = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    QColor track = _colour;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, pen));
    painter.drawEllipse(area);
    painter.setPen(QPen(_colour, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus sign makes the
    // 100-degree arc turn clockwise.
    painter.drawArc(area, -_angle * 16, 100 * 16);
}
