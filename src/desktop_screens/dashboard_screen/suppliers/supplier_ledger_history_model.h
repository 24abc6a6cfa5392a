#pragma once

#include "models/supplier_ledger_model.h"

#include <QAbstractTableModel>
#include <QList>

// The statement table of the ledger screen: one row per line, newest first, with the balance just
// after each line (the newest row shows the net balance; each older one the balance above it less
// the amount above it). Columns: kind icon, date, entry (title and detail), change, balance.
class SupplierLedgerHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kind, date, entry, change, balance, columnCount_ };
    // The detail line under an entry's title.
    static constexpr int detailRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void setLines(const QList<LedgerEntry>& lines, Money net);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // "+12.50", "−12.50" (a minus sign) or "—" for nothing.
    static QString changeText(Money amount);

private:
    QList<LedgerEntry> _lines;
    QList<Money> _balances;
};
