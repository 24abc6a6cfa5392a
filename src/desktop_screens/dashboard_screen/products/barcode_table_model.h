#pragma once

#include "models/generated_barcode.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class BarcodeProvider;

// The label rows of the barcode state as a table: product, SKU, barcode value, sync state and the
// action icons. It follows the holder: a reload resets it, a deletion removes its one row.
class BarcodeTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { productColumn, skuColumn, barcodeColumn, syncColumn, actionColumn, columnCount_ };
    // Whether the row is on the server (a bool), in every column.
    static constexpr int syncedRole = Qt::UserRole + 1;

    explicit BarcodeTableModel(BarcodeProvider* barcodes, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row at the position; the caller checks the position.
    const GeneratedBarcode& barcodeAt(int row) const { return _rows.at(row); }

private:
    void reset();
    void removeRow(int row);

    QPointer<BarcodeProvider> _barcodes;
    QList<GeneratedBarcode> _rows;
};
