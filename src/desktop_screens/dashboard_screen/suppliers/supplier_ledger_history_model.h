#pragma once

#include "models/supplier_ledger_model.h"

#include <QAbstractTableModel>
#include <QList>

// The statement table of the ledger screen: one row per line in the order things happened, oldest
// first (SupplierLedgerHistory::statement), each with the balance just after its line: each row's
// balance is the one above it plus its own change, and the last row's is the net balance the cards
// show. Columns: kind icon, date, entry (title and detail), change, balance.
class SupplierLedgerHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kind, date, entry, change, balance, columnCount_ };
    // The detail line under an entry's title.
    static constexpr int detailRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The holder's history (newest first) and its net balance.
    void setLines(const QList<LedgerEntry>& lines, Money net);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "+12.50", "−12.50" (a minus sign) or "—" for nothing.
    static QString changeText(Money amount);

private:
    QList<LedgerStatementRow> _rows;
};
