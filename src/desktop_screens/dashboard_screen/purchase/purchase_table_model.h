#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QStringList>

class PurchaseProvider;
struct Purchase;

// The purchase list's table over the purchases that pass the state holder's search and filter, in
// its order: check-box mark, supplier, reference, date, total, paid, due, payment status, sync state
// and the action icons. Amounts have two decimals and no currency; the due amount is red above 0,
// else green. It follows the holder: every change notice resets it (nothing is read again).
class PurchaseTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { check, supplier, reference, date, total, paid, due, paymentStatus, sync, actions, columnTotal };

    explicit PurchaseTableModel(PurchaseProvider* purchases, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Purchase& purchaseAt(int row) const;
    // The action icons of every row ("eye", "edit", "delete"; "—" for a dash), as ListCellDelegate
    // shows them and reports their clicks.
    void setActions(const QStringList& icons);

    // The colour of a payment status word ("Paid" green, "Unpaid" red, "Overdue" amber, any other
    // blue-grey) and of a purchase status word ("Received" green, "Ordered" amber, "Pending" cyan, any
    // other blue-grey). Words are matched exactly.
    static QColor paymentStatusColour(const QString& status);
    static QColor purchaseStatusColour(const QString& status);
    // The bill's supplier name, or "Unknown supplier" (translated) when it names none.
    static QString supplierText(const Purchase& purchase);

private:
    QPointer<PurchaseProvider> _purchases;
    QStringList _actions;
    QStringList _tips;
};
