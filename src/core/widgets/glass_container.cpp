/*
 * Lays one child out inside a translucent rounded panel and paints that panel with its shadow. The
 * layout margins and the painting both start from the same shadow room, so the child stays within
 * the painted panel.
 */
#include "core/widgets/glass_container.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {
// Room kept around the panel for its shadow, in pixels.
constexpr int glassShadowRoom = 4;
} // namespace

GlassContainer::GlassContainer(QWidget* child, double padding, QWidget* parent)
    : QWidget(parent)
    , _child(child) {
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(child);
    DesignScale::bind(this, [layout, padding](const DesignScale& scale) {
        // The shadow room stays in plain pixels while the padding is scaled. It is split into 2
        // above and 6 below, as in paintEvent(), because the shadow falls downwards.
        const int inner = scale.r(padding);
        layout->setContentsMargins(glassShadowRoom + inner, glassShadowRoom / 2 + inner,
                                   glassShadowRoom + inner, glassShadowRoom * 3 / 2 + inner);
    });
}

void GlassContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = DesignScale::instance().r(14);
    const QRectF panel = QRectF(rect()).adjusted(glassShadowRoom, glassShadowRoom / 2.0, -glassShadowRoom,
                                                 -glassShadowRoom * 1.5);
    // The shadow: a few widening outlines, fainter outwards and a little lower.
    painter.setBrush(Qt::NoBrush);
    // Opacity falls 14, 11, 8, 5 over the four steps; the last outline still lies half a pixel
    // inside the widget's sides.
    for (int step = 1; step <= glassShadowRoom; ++step) {
        painter.setPen(QPen(QColor(15, 23, 42, 14 - 3 * (step - 1)), 1));
        painter.drawRoundedRect(panel.adjusted(-step + 0.5, -step / 2.0 + 1, step - 0.5, step + 0.5),
                                radius + step, radius + step);
    }
    painter.setPen(QPen(AppTheme::border(), 1));
    painter.setBrush(QColor(255, 255, 255, 166));
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}
