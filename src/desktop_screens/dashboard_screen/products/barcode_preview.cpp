#include "desktop_screens/dashboard_screen/products/barcode_preview.h"

#include "core/documents/barcode_symbol.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"

#include <QPainter>

BarcodePreview::BarcodePreview(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("barcodePreview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

QSize BarcodePreview::sizeHint() const {
    const DesignScale& scale = DesignScale::instance();
    return {scale.w(240), scale.h(72)};
}

void BarcodePreview::setValue(const QString& value) {
    const QString trimmed = value.trimmed();
    // Visibility is compared too: isVisible() is false while a parent is not yet shown, so an
    // equal value is then processed again.
    if (trimmed == _value && isVisible() == !trimmed.isEmpty()) {
        return;
    }
    _value = trimmed;
    _encodable = !_value.isEmpty() && BarcodeSymbol(BarcodeSymbol::Type::code128, _value).isValid();
    setVisible(!_value.isEmpty());
    update();
}

void BarcodePreview::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(AppTheme::border());
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 6, 6);
    if (!_encodable) {
        painter.setPen(AppTheme::textMuted());
        painter.drawText(rect(), Qt::AlignCenter, Lang::translate(QStringLiteral("Barcode preview")));
        return;
    }
    const QRectF inner = box.adjusted(10, 6, -10, -6);
    QFont font = painter.font();
    // A fifth of the inner height, at least 9 px: a widget 72 px high leaves 59 inside, which
    // gives 11 px.
    font.setPixelSize(std::max(9, static_cast<int>(inner.height() * 0.2)));
    painter.setFont(font);
    const qreal textHeight = QFontMetricsF(font).height();
    const QRectF bars(inner.left(), inner.top(), inner.width(), inner.height() - textHeight - 2);
    BarcodeSymbol(BarcodeSymbol::Type::code128, _value).paint(painter, bars);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(inner.left(), bars.bottom() + 2, inner.width(), textHeight), Qt::AlignCenter, _value);
}
