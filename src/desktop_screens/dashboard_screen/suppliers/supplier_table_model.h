#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class SupplierProvider;
struct Supplier;

// The suppliers screen's table over the suppliers that pass the state holder's search and status
// filter, in its order: check-box mark, code ("SU" and the local id), the supplier with a small
// round picture, e-mail, phone, status, sync state and the action icons, as ListCellDelegate paints
// them. A picture is shown only from a picture file on this computer (ThumbnailCache).
class SupplierTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { check, code, supplier, email, phone, status, sync, actions, columnTotal };

    explicit SupplierTableModel(SupplierProvider* suppliers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Supplier& supplierAt(int row) const;
    // "SU" followed by the local id.
    static QString codeOf(const Supplier& supplier);
    // The action icons of every row ("eye", "ledger", "edit", "delete").
    void setActions(const QStringList& icons);

private:
    QPointer<SupplierProvider> _suppliers;
    QStringList _actions;
    QStringList _tips;
};
