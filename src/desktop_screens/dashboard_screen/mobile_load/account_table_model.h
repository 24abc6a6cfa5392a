#pragma once

#include "models/digital_account.h"

#include <QAbstractTableModel>
#include <QList>

// The account table of the mobile load screen: Bank/Service, Account Title, Account Number,
// Current Balance (whole rupees with the saved currency), Sync, Action.
class AccountTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { bank, title, number, balance, sync, action, columnCount_ };

    using QAbstractTableModel::QAbstractTableModel;

    // The same accounts in the same order are patched in place; any other list replaces the rows.
    void setAccounts(const QList<DigitalAccount>& accounts);
    const QList<DigitalAccount>& accounts() const { return _accounts; }
    int rowOf(qint64 accountId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<DigitalAccount> _accounts;
};
