/*
 * Turns a label's value into bars through zint and paints them at any size. forLabel picks the
 * symbology and prepares the value, and the constructor then does the whole encoding, leaving
 * either an error text or bars stored as fractions of the symbol's own box. The zint symbol lives
 * only inside the constructor, so paint works from the object's own members. paint scales the
 * fractions onto a target and answers false after a failed encoding, which is the caller's cue for
 * the static paintFallback.
 */
#include "core/documents/barcode_symbol.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <memory>
#include <zint.h>

namespace {

constexpr int ean13DataDigits = 12;

// Lets a unique_ptr own the zint symbol, so that the constructor's early returns release it too.
struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Code 128 leaves the switch and shares the final return, which also answers for a value outside
// the enumerators.
int symbologyOf(BarcodeSymbol::Type type) {
    switch (type) {
    case BarcodeSymbol::Type::ean13:
        return BARCODE_EANX;
    case BarcodeSymbol::Type::qrCode:
        return BARCODE_QRCODE;
    case BarcodeSymbol::Type::code128:
        break;
    }
    return BARCODE_CODE128;
}

} // namespace

BarcodeSymbol::Type BarcodeSymbol::getBarcodeType(const QString& barcodeFormat) {
    if (barcodeFormat == QLatin1String("EAN13")) {
        return Type::ean13;
    }
    if (barcodeFormat == QLatin1String("QR Code")) {
        return Type::qrCode;
    }
    return Type::code128;
}

// For EAN-13, "590-1234" keeps 7 digits and becomes "000005901234", while the 13 digits
// "5901234123457" are cut to "590123412345", since zint works out the check digit again. A value
// without digits becomes twelve zeros.
QString BarcodeSymbol::sanitizeBarcodeValue(const QString& barcodeValue, const QString& barcodeFormat) {
    if (getBarcodeType(barcodeFormat) != Type::ean13) {
        return barcodeValue;
    }
    QString digits;
    for (const QChar c : barcodeValue) {
        // The plain range "0" to "9" is tested because QChar::isDigit would also let digits of
        // other scripts through.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    if (digits.size() < ean13DataDigits) {
        return digits.rightJustified(ean13DataDigits, QLatin1Char('0'));
    }
    return digits.left(ean13DataDigits);
}

BarcodeSymbol BarcodeSymbol::forLabel(const QString& barcodeValue, const QString& barcodeFormat) {
    return BarcodeSymbol(getBarcodeType(barcodeFormat), sanitizeBarcodeValue(barcodeValue, barcodeFormat));
}

BarcodeSymbol::BarcodeSymbol(Type type, const QString& value)
    : _type(type)
    , _value(value) {
    const std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        _error = QStringLiteral("Out of memory");
        return;
    }
    symbol->symbology = symbologyOf(type);
    // Tells zint that the bytes are UTF-8, which must agree with the toUtf8 call below.
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    if (type == Type::qrCode) {
        symbol->option_1 = 1; // error correction level L
    }
    if (type == Type::ean13) {
        symbol->output_options |= BARCODE_NO_QUIET_ZONES;
        // Keeps the guard bars from reaching below the others, so they do not stretch the bounding
        // box measured further down.
        symbol->guard_descent = 0;
    }
    const QByteArray data = value.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()), 0);
    // Codes below ZINT_ERROR are success or warnings, for which zint still builds a symbol, so
    // they are accepted.
    if (result >= ZINT_ERROR) {
        _error = QString::fromUtf8(symbol->errtxt);
        // isValid looks only at whether _error is empty, so a failure without a text of its own
        // must be given one or it would pass as a valid symbol.
        if (_error.isEmpty()) {
            _error = QStringLiteral("The value cannot be encoded");
        }
        return;
    }
    _readable = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    _modules = QSize(symbol->width, symbol->rows);

    QRectF bounds;
    QList<QRectF> bars;
    // A missing vector skips the loop and ends in the "no bars" error below.
    for (const zint_vector_rect* rect = symbol->vector != nullptr ? symbol->vector->rectangles : nullptr;
         rect != nullptr; rect = rect->next) {
        if (rect->colour != -1) {
            continue; // only the foreground is drawn; the label supplies the white
        }
        const QRectF bar(rect->x, rect->y, rect->width, rect->height);
        bars.append(bar);
        bounds = bounds.isNull() ? bar : bounds.united(bar);
    }
    // The width and height divide every bar below, so neither may be zero.
    if (bars.isEmpty() || bounds.width() <= 0 || bounds.height() <= 0) {
        _error = QStringLiteral("The symbol has no bars");
        return;
    }
    _bars.reserve(bars.size());
    for (const QRectF& bar : bars) {
        // Moves the box's corner to (0, 0) and its size to 1 by 1. In a box that starts at x 10
        // and is 200 wide, a bar at x 30 of width 4 is stored with x 0.1 and width 0.02.
        _bars.append(QRectF((bar.x() - bounds.x()) / bounds.width(), (bar.y() - bounds.y()) / bounds.height(),
                            bar.width() / bounds.width(), bar.height() / bounds.height()));
    }
}

// An empty target draws nothing, yet a valid symbol still answers true, so that a caller does not
// turn to the fallback merely for lack of room.
bool BarcodeSymbol::paint(QPainter& painter, const QRectF& target, const QColor& colour) const {
    if (!isValid() || target.isEmpty()) {
        return isValid();
    }
    QRectF area = target;
    if (_type == Type::qrCode) {
        const qreal side = qMin(target.width(), target.height());
        // A target of 100 by 60 at (0, 0) gives a side of 60 and a square that starts at (20, 0).
        area = QRectF(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
    }
    const bool linear = _type != Type::qrCode;
    for (const QRectF& bar : _bars) {
        // Linear symbols: every bar runs the full height, guard bars included.
        const QRectF drawn(area.x() + bar.x() * area.width(), linear ? area.y() : area.y() + bar.y() * area.height(),
                           bar.width() * area.width(), linear ? area.height() : bar.height() * area.height());
        painter.fillRect(drawn, colour);
    }
    return true;
}

// Splits the target into a mark above and a text strip below, which takes 28% of the height but at
// least 6 units. A target of 100 by 50 gives a strip of 14 and a mark 28.8 high and 40.32 wide.
// The painter's font and pen are put back at the end.
void BarcodeSymbol::paintFallback(QPainter& painter, const QRectF& target, const QString& value) {
    if (target.isEmpty()) {
        return;
    }
    painter.save();
    const QColor grey(0x75, 0x75, 0x75);
    const qreal textHeight = qMax<qreal>(6, target.height() * 0.28);
    const QRectF markArea(target.x(), target.y(), target.width(), target.height() - textHeight);
    // A few bars of differing widths in the middle of the upper part.
    const qreal markHeight = markArea.height() * 0.8;
    const qreal markWidth = qMin(markArea.width(), markHeight * 1.4);
    const qreal left = markArea.center().x() - markWidth / 2;
    const qreal top = markArea.center().y() - markHeight / 2;
    static constexpr int widths[] = {2, 1, 1, 3, 1, 2, 1, 1, 2, 1, 3, 1};
    // Each bar is followed by a gap of one unit, so the twelve widths, 19 in sum, take 31 units
    // with the last gap counted.
    int units = 0;
    for (const int width : widths) {
        units += width + 1;
    }
    const qreal unit = markWidth / units;
    qreal x = left;
    for (const int width : widths) {
        painter.fillRect(QRectF(x, top, width * unit, markHeight), grey);
        x += (width + 1) * unit;
    }
    QFont font = painter.font();
    // QFont needs a pixel size above zero; the floor of 4 keeps it so for a low strip.
    font.setPixelSize(qMax(4, qRound(textHeight * 0.6)));
    painter.setFont(font);
    painter.setPen(grey);
    const QRectF textArea(target.x(), markArea.bottom(), target.width(), textHeight);
    // Measured for the painter's own device, so that the cut matches the width at which the text
    // is drawn there.
    const QString shown = QFontMetricsF(font, painter.device()).elidedText(value, Qt::ElideRight, textArea.width());
    painter.drawText(textArea, Qt::AlignCenter, shown);
    painter.restore();
}
