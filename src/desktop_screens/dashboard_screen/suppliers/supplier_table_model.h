#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>
#include <QPointer>

class SupplierProvider;
struct Supplier;

// The suppliers screen's table over the suppliers that pass the state holder's search and status
// filter, in its order: check-box mark, code ("SU" and the local id), the supplier with a small
// round picture, e-mail, phone, status, sync state and the action icons. A picture is read only from
// a picture file on this computer (PictureFile) and kept, scaled down, until the list changes.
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

private:
    QPixmap avatarOf(const Supplier& supplier) const;

    QPointer<SupplierProvider> _suppliers;
    mutable QHash<QString, QPixmap> _avatars;
};
