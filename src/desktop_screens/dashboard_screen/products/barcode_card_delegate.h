#pragma once

#include "core/documents/barcode_symbol.h"
#include "models/generated_barcode.h"

#include <QStyledItemDelegate>

// Paints the preview card of one label row, as often as the list asks: the sequence badge ("#" and
// the number, at least three digits), the company and the product name (two lines at most) and the
// price as chosen, the symbol (a QR code, or the bars of Code 128 or EAN-13; a stand-in with the
// value when the value cannot be drawn) and the SKU. Every card of a row looks alike, so the symbol
// is encoded once.
class BarcodeCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    BarcodeCardDelegate(const GeneratedBarcode& row, bool showCompanyName, bool showProductName, bool showPrice,
                        QObject* parent = nullptr);

    // "#007" for 7; longer numbers unpadded.
    static QString sequenceText(qint64 sequenceNumber);

    const BarcodeSymbol& symbol() const { return _symbol; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Layout;
    Layout layout() const;

    GeneratedBarcode _row;
    bool _showCompanyName;
    bool _showProductName;
    bool _showPrice;
    BarcodeSymbol _symbol;
};
