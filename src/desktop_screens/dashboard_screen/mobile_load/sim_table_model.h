#pragma once

#include "models/sim.h"
#include "models/sim_package.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>

// The SIM table of the mobile load screen: one row per SIM (Name, Number, Load, Margin, Sale Price,
// Balance, Sync, Action), each with one child row that lists the packages offered on it, shown when
// the SIM row is unfolded. Amounts are whole rupees with the saved currency; the margin is the percentage of
// the load amount, without decimals.
class SimTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { name, number, load, margin, salePrice, balance, sync, action, columnCount_ };

    using QAbstractItemModel::QAbstractItemModel;

    // The same SIMs in the same order are patched in place (unfolded rows stay unfolded); any other
    // list replaces the rows.
    void setSims(const QList<Sim>& sims, const QHash<qint64, QList<SimPackage>>& packagesBySim);
    const QList<Sim>& sims() const { return _sims; }
    // The row of the SIM with the local id, or -1.
    int rowOf(qint64 simId) const;

    // "5%", "-5%", "0%": the margin as a percentage of the load amount when both the load amount and
    // the sale price are above 0, else 0; whole, a half away from zero.
    static QString marginPercentText(const Sim& sim);
    // "Tiger 50 - Rs 250"
    static QString chipText(const SimPackage& package);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant simData(const Sim& sim, int column, int role) const;

    QList<Sim> _sims;
    QList<QStringList> _chips;
};
