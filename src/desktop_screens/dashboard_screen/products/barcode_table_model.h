#pragma once

#include "models/generated_barcode.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>

class BarcodeProvider;

// The label rows of the barcode state as a table for ListCellDelegate: product, SKU, barcode value,
// the sync badge ("Synced" on green, "Pending" on orange) and the action icons (preview, download,
// print, and delete when the user may delete). It reads the holder's rows as they stand and follows
// them: a load resets it, a row added, changed or deleted is inserted, changed or removed alone.
class BarcodeTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { productColumn, skuColumn, barcodeColumn, syncColumn, actionColumn, columnCount_ };
    // Whether the row is on the server (a bool), in every column.
    static constexpr int syncedRole = Qt::UserRole + 1;
    // The names of the row's actions (their icons), as ListCellDelegate reports a click.
    static const QString previewAction;
    static const QString downloadAction;
    static const QString printAction;
    static const QString deleteAction;

    explicit BarcodeTableModel(BarcodeProvider* barcodes, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row at the position; the caller checks the position.
    const GeneratedBarcode& barcodeAt(int row) const;

    // The bin only for a user who may delete.
    void setCanDelete(bool canDelete);
    bool canDelete() const { return _canDelete; }
    // The icons of the action cells, left to right.
    QStringList actions() const;

private:
    const QList<GeneratedBarcode>& rows() const;
    void beginPatch(int patch, int row);
    void endPatch(int patch, int row);

    QPointer<BarcodeProvider> _barcodes;
    bool _canDelete = false;
};
