#pragma once

#include "core/documents/barcode_symbol.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <algorithm>

// The page and text helpers of the printed documents. One painting routine serves measuring and
// drawing: without a painter it only advances the cursor, so the same steps first give the
// content's height and then draw it.
class ReceiptSheet {
public:
    ReceiptSheet(QPaintDevice* device, QPainter* painter, double width)
        : _device(device)
        , _painter(painter)
        , _width(width) {}

    QPainter* painter() const { return _painter; }
    double width() const { return _width; }
    ReceiptSheet withoutPainter() const { return ReceiptSheet(_device, nullptr, _width); }
    double y = 0;

    QFont font(double size, bool bold = false, bool italic = false) const {
        QFont font;
        font.setPointSizeF(size);
        font.setBold(bold);
        font.setItalic(italic);
        return font;
    }

    double heightOf(const QFont& font, double width, const QString& text) const {
        const QFontMetricsF metrics(font, _device);
        if (text.isEmpty()) {
            return metrics.height();
        }
        return metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap, text).height();
    }

    double widthOf(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, _device).horizontalAdvance(text);
    }

    // Wrapped text in a box at the cursor's height; answers its height (the cursor stays).
    double textAt(double x, double width, const QFont& font, const QString& text, Qt::Alignment align,
                  const QColor& colour = Qt::black) const {
        const double height = heightOf(font, width, text);
        if (_painter != nullptr) {
            _painter->setFont(font);
            _painter->setPen(colour);
            _painter->drawText(QRectF(x, y, width, height), static_cast<int>(align) | Qt::TextWordWrap, text);
        }
        return height;
    }

    // A block of text across the given span, the cursor moved below it.
    void line(double x, double width, const QFont& font, const QString& text, Qt::Alignment align,
              const QColor& colour = Qt::black) {
        y += textAt(x, width, font, text, align, colour);
    }

    void fill(const QRectF& rect, const QColor& colour) const {
        if (_painter != nullptr) {
            _painter->fillRect(rect, colour);
        }
    }

    void hline(double x1, double x2, double at, double thickness, const QColor& colour) const {
        if (_painter != nullptr) {
            _painter->setPen(QPen(colour, thickness));
            _painter->drawLine(QPointF(x1, at), QPointF(x2, at));
        }
    }

    // Code 128 of the value with the value under the bars, in the box.
    void barcode(const QRectF& box, const QString& value, double textSize) const {
        if (_painter == nullptr) {
            return;
        }
        const QFont valueFont = font(textSize);
        const double textHeight = heightOf(valueFont, box.width(), value);
        const QRectF bars(box.x(), box.y(), box.width(), std::max(1.0, box.height() - textHeight - 1));
        const BarcodeSymbol symbol(BarcodeSymbol::Type::code128, value);
        if (!symbol.paint(*_painter, bars, Qt::black)) {
            BarcodeSymbol::paintFallback(*_painter, bars, value);
        }
        _painter->setFont(valueFont);
        _painter->setPen(Qt::black);
        _painter->drawText(QRectF(box.x() - 20, bars.bottom() + 1, box.width() + 40, textHeight), Qt::AlignHCenter,
                           value);
    }

private:
    QPaintDevice* _device;
    QPainter* _painter;
    double _width;
};
