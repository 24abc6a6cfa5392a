/*
 * Checks barcode symbols from the label value to the pixels. The first tests cover the choice of
 * symbology from a format name, the clean-up of the value and the encoded result. The drawing
 * tests then paint onto a white image and measure the dark area with inkBounds, so they judge
 * where the ink lands and not whether a scanner could read it.
 */
#include "core/documents/barcode_symbol.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Lets the enum be the type of a test data column, so that QFETCH can hand it back.
Q_DECLARE_METATYPE(BarcodeSymbol::Type)

namespace {

// The bounding box of the pixels darker than mid grey; null when none is.
QRect inkBounds(const QImage& image) {
    // Starts null, and uniting a null rectangle with a pixel gives that pixel alone; a blank image
    // therefore leaves it null.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return bounds;
}

// Larger than the rectangles the tests draw in, so that ink straying past an edge shows up in the
// bounds.
QImage whiteCanvas() {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class BarcodeSymbolTest : public QObject {
    Q_OBJECT

private slots:
    void symbologyOfFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<BarcodeSymbol::Type>("type");
        QTest::newRow("EAN13") << "EAN13" << BarcodeSymbol::Type::ean13;
        QTest::newRow("QR Code") << "QR Code" << BarcodeSymbol::Type::qrCode;
        QTest::newRow("Code128") << "Code128" << BarcodeSymbol::Type::code128;
        // Names are matched with their exact case, and those that match neither EAN13 nor QR Code
        // become Code 128, the empty one included.
        QTest::newRow("lower-case ean13 is not EAN-13") << "ean13" << BarcodeSymbol::Type::code128;
        QTest::newRow("QR code with a small c") << "QR code" << BarcodeSymbol::Type::code128;
        QTest::newRow("empty") << "" << BarcodeSymbol::Type::code128;
    }

    void symbologyOfFormat() {
        QFETCH(QString, format);
        QFETCH(BarcodeSymbol::Type, type);
        QCOMPARE(BarcodeSymbol::getBarcodeType(format), type);
    }

    // What each label value encodes, and whether it can be drawn at all.
    void labelValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("encoded");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("readable");
        QTest::addColumn<QSize>("modules");
        // The digits 12345 are padded on the left to twelve. The check digit weighs the places 1
        // and 3 in turn: 1x3 + 2x1 + 3x3 + 4x1 + 5x3 = 33, and 7 brings that to 40, so the
        // readable text ends in 7.
        QTest::newRow("letters in an EAN-13 value")
            << "AB-12345" << "EAN13" << "000000012345" << true << "0000000123457" << QSize(95, 1);
        // Only the first twelve digits are kept; their weighted sum is 26 + 22x3 = 92, which gives
        // the check digit 8 in place of the 3 that was typed.
        QTest::newRow("15 digits as EAN-13")
            << "123456789012345" << "EAN13" << "123456789012" << true << "1234567890128" << QSize(95, 1);
        // No digits at all still makes a valid symbol, twelve zeros with check digit 0.
        QTest::newRow("EAN-13 without a digit") << "" << "EAN13" << "000000000000" << true << "0000000000000"
                                                << QSize(95, 1);
        QTest::newRow("QR code") << "AB-12345" << "QR Code" << "AB-12345" << true << "" << QSize(21, 21);
        // The default QSize is invalid, which tells labelValues to skip the module count for this
        // row.
        QTest::newRow("Code 128") << "SKU-00042" << "Code128" << "SKU-00042" << true << "SKU-00042"
                                  << QSize();
        // A value that cannot be encoded is kept as it is and reported through isValid and
        // errorText; it is not replaced.
        QTest::newRow("Urdu as Code 128") << "چائے" << "Code128" << "چائے" << false << "" << QSize();
        QTest::newRow("empty Code 128") << "" << "Code128" << "" << false << "" << QSize();
    }

    void labelValues() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, encoded);
        QFETCH(bool, valid);
        QFETCH(QString, readable);
        QFETCH(QSize, modules);
        QCOMPARE(BarcodeSymbol::sanitizeBarcodeValue(value, format), encoded);
        const BarcodeSymbol symbol = BarcodeSymbol::forLabel(value, format);
        // forLabel has to apply the same clean-up as sanitizeBarcodeValue, so both are held to one
        // expected value.
        QCOMPARE(symbol.value(), encoded);
        QCOMPARE(symbol.isValid(), valid);
        // An error text is there exactly when the symbol is invalid.
        QCOMPARE(symbol.errorText().isEmpty(), valid);
        if (valid) {
            QCOMPARE(symbol.readableText(), readable);
            if (modules.isValid()) {
                QCOMPARE(symbol.modules(), modules);
            }
        }
    }

    // Linear bars fill the rectangle they are given; a QR code is the centred square; a symbol that
    // cannot be encoded draws nothing.
    void drawingFillsItsRectangle_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QRect>("ink");
        QTest::newRow("Code 128 spans the rectangle") << "SKU-00042" << "Code128" << QRect(20, 30, 200, 60);
        QTest::newRow("EAN-13 spans the rectangle") << "5012345678900" << "EAN13" << QRect(20, 30, 200, 60);
        // The side is the smaller dimension, 60, and the square is centred across the width: 20 +
        // (200 - 60) / 2 = 90.
        QTest::newRow("QR code is a centred square") << "SKU-00042" << "QR Code" << QRect(90, 30, 60, 60);
        QTest::newRow("nothing for a bad value") << "چائے" << "Code128" << QRect();
    }

    void drawingFillsItsRectangle() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QRect, ink);
        QImage image = whiteCanvas();
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            const bool drawn = BarcodeSymbol::forLabel(value, format).paint(painter, QRectF(20, 30, 200, 60));
            // The result of paint must tell whether anything was drawn, so a caller can act on it.
            QCOMPARE(drawn, !ink.isNull());
        }
        const QRect bounds = inkBounds(image);
        if (ink.isNull()) {
            QVERIFY(bounds.isNull());
            return;
        }
        // Bars start and end on fractional pixels: a pixel of slack on each side.
        QVERIFY2(qAbs(bounds.left() - ink.left()) <= 1 && qAbs(bounds.right() - ink.right()) <= 1 &&
                     qAbs(bounds.top() - ink.top()) <= 1 && qAbs(bounds.bottom() - ink.bottom()) <= 1,
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4")
                                .arg(bounds.x())
                                .arg(bounds.y())
                                .arg(bounds.width())
                                .arg(bounds.height())));
    }

    void fallbackStaysInItsRectangle() {
        QImage image = whiteCanvas();
        {
            QPainter painter(&image);
            BarcodeSymbol::paintFallback(painter, QRectF(40, 40, 160, 60), QStringLiteral("چائے"));
        }
        const QRect bounds = inkBounds(image);
        QVERIFY(!bounds.isNull());
        // No slack here, unlike the symbols: the fallback may leave room inside its rectangle but
        // must not cross an edge.
        QVERIFY(QRect(40, 40, 160, 60).contains(bounds));
    }
};

QTEST_MAIN(BarcodeSymbolTest)
#include "barcode_symbol_test.moc"
