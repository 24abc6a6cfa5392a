#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// A barcode or QR code of a label, encoded once by zint and kept as its bars, drawn with QPainter
// into any rectangle (a widget, a PDF page) as vector shapes, without human-readable text under
// the bars. Building and drawing one needs no GUI thread.
//
//   const BarcodeSymbol symbol = BarcodeSymbol::forLabel(row.barcodeValue, row.barcodeFormat);
//   if (!symbol.paint(painter, rect)) BarcodeSymbol::paintFallback(painter, rect, symbol.value());
class BarcodeSymbol {
public:
    enum class Type { code128, ean13, qrCode };

    // The symbology of a label format, compared exactly: "EAN13" is EAN-13, "QR Code" a QR code,
    // anything else Code 128.
    static Type getBarcodeType(const QString& barcodeFormat);
    // What a label of this format encodes. "EAN13": the decimal digits of the value only, padded on
    // the left with "0" to 12 or cut to the first 12 (the symbol adds the check digit). Any other
    // format: the value unchanged.
    static QString sanitizeBarcodeValue(const QString& barcodeValue, const QString& barcodeFormat);

    // Encodes the value as given: Code 128 from UTF-8 (only ISO 8859-1 characters encode), EAN-13
    // from 12 digits, QR at error correction level L.
    BarcodeSymbol(Type type, const QString& value);
    // The symbol of a label: the type of its format and its sanitised value.
    static BarcodeSymbol forLabel(const QString& barcodeValue, const QString& barcodeFormat);

    bool isValid() const { return _error.isEmpty(); }
    // Why the value could not be encoded; empty for a valid symbol.
    const QString& errorText() const { return _error; }
    Type type() const { return _type; }
    // The value encoded (or refused).
    const QString& value() const { return _value; }
    // The symbol's data as characters: the EAN-13 number with its check digit, the Code 128 text;
    // empty for a QR code.
    const QString& readableText() const { return _readable; }
    // Width and height in modules (EAN-13 is 95 wide; a QR code is square).
    QSize modules() const { return _modules; }

    // Draws the bars. A linear symbol fills the rectangle; a QR code takes the largest square
    // centred in it. An invalid symbol draws nothing and answers false.
    bool paint(QPainter& painter, const QRectF& target, const QColor& colour = Qt::black) const;
    // The stand-in for a value that cannot be drawn: a barcode-like mark with the value under it.
    static void paintFallback(QPainter& painter, const QRectF& target, const QString& value);

private:
    Type _type;
    QString _value;
    QString _error;
    QString _readable;
    QSize _modules;
    // The dark areas, in fractions of the symbol's width and height.
    QList<QRectF> _bars;
};
