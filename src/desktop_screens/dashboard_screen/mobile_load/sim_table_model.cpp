/*
 * Presents SIMs as a two-level tree: a top row for each SIM and under it a single child row with
 * the texts of its packages. An index tells the levels apart by its internal id, which index()
 * writes and parent(), rowCount() and data() read back. The SIMs and their package texts sit in
 * two lists matched by position, so they must be replaced together. New data either resets the
 * model or only refreshes the cells, depending on whether the same SIMs stand in the same order.
 */
#include "desktop_screens/dashboard_screen/mobile_load/sim_table_model.h"

#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"

#include <cmath>

namespace {

// Child rows carry their SIM's row + 1; SIM rows carry 0.
constexpr quintptr simRowTag = 0;

QString wholeRupees(Money amount) {
    return MoneyText::shown(amount, 0);
}

} // namespace

// Shows 0% unless both load amount and sale price are positive, which also keeps the division away
// from a zero load. A margin of 500 on a load of 10000 gives 0.05, shown as 5%.
QString SimTableModel::marginPercentText(const Sim& sim) {
    double percent = 0;
    if (sim.loadAmount.isPositive() && sim.salePrice.isPositive()) {
        percent = std::round(sim.margin.ratioTo(sim.loadAmount) * 100.0);
    }
    // Rounding a small negative such as -0.3 gives negative zero, which equals 0.0 and is replaced
    // here so that no minus sign can show.
    return QString::number(percent == 0.0 ? 0.0 : percent, 'f', 0) + QLatin1Char('%');
}

QString SimTableModel::chipText(const SimPackage& package) {
    return package.name + QStringLiteral(" - ") + MoneyText::shown(package.price, 0);
}

void SimTableModel::setSims(const QList<Sim>& sims, const QHash<qint64, QList<SimPackage>>& packagesBySim) {
    QList<QStringList> chips;
    chips.reserve(sims.size());
    for (const Sim& sim : sims) {
        QStringList texts;
        // A SIM with no entry in the hash gets an empty list, which keeps the chip texts aligned
        // with the SIM rows. The texts are stored as formatted now, so a change in how money is
        // shown reaches them only through another call.
        for (const SimPackage& package : packagesBySim.value(sim.id.value_or(0))) {
            texts.append(chipText(package));
        }
        chips.append(texts);
    }
    // Compares ids position by position, so a new order counts as a change too: ids 3, 5 becoming
    // 5, 3 lead to a reset.
    bool sameRows = sims.size() == _sims.size();
    for (qsizetype row = 0; sameRows && row < sims.size(); ++row) {
        sameRows = sims.at(row).id == _sims.at(row).id;
    }
    // A reset makes a tree view forget which rows are unfolded, so it is kept for when the rows
    // really differ.
    if (!sameRows) {
        beginResetModel();
        _sims = sims;
        _chips = chips;
        endResetModel();
        return;
    }
    _sims = sims;
    _chips = chips;
    // With no rows there is no valid first or last index to announce.
    if (_sims.isEmpty()) {
        return;
    }
    emit dataChanged(index(0, 0), index(int(_sims.size()) - 1, columnCount_ - 1));
    // The signal above covers only the top level. Each child row has a different parent and needs
    // its own.
    for (int row = 0; row < _sims.size(); ++row) {
        const QModelIndex chipRow = index(0, 0, index(row, 0));
        emit dataChanged(chipRow, chipRow);
    }
}

int SimTableModel::rowOf(qint64 simId) const {
    for (int row = 0; row < _sims.size(); ++row) {
        // A SIM without an id never matches.
        if (_sims.at(row).id == simId) {
            return row;
        }
    }
    return -1;
}

QModelIndex SimTableModel::index(int row, int column, const QModelIndex& parent) const {
    if (!parent.isValid()) {
        if (row < 0 || row >= _sims.size() || column < 0 || column >= columnCount_) {
            return {};
        }
        return createIndex(row, column, simRowTag);
    }
    // Only column 0 of a SIM row has a child, and only row 0 exists under it; child rows have no
    // children of their own.
    if (parent.internalId() != simRowTag || parent.column() != 0 || row != 0 || column < 0 ||
        column >= columnCount_) {
        return {};
    }
    // The added 1 keeps the child of SIM row 0 apart from the tag of the SIM rows. The child of
    // SIM row 2 carries 3, and parent() takes the 1 off again.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex SimTableModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == simRowTag) {
        return {};
    }
    return createIndex(int(child.internalId() - 1), 0, simRowTag);
}

int SimTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return int(_sims.size());
    }
    // A SIM without packages still has its child row, which then says so in words.
    return parent.internalId() == simRowTag && parent.column() == 0 ? 1 : 0;
}

int SimTableModel::columnCount(const QModelIndex&) const {
    return columnCount_;
}

QVariant SimTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // The titles must stand in the order of the columns that simData() answers for. They are kept
    // untranslated and translated at each request.
    static const QStringList titles{QStringLiteral("Name"),       QStringLiteral("Number"),  QStringLiteral("Load"),
                                    QStringLiteral("Margin"),     QStringLiteral("Sale Price"), QStringLiteral("Balance"),
                                    QStringLiteral("Sync"),       QStringLiteral("Action")};
    return section >= 0 && section < titles.size() ? Lang::translate(titles.at(section)) : QVariant();
}

QVariant SimTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    using Kind = FinanceTableDelegate::Kind;
    // A child row's content is found through its internal id, as its own row number is 0 under
    // every SIM.
    if (index.internalId() != simRowTag) {
        const int simRow = int(index.internalId() - 1);
        if (simRow >= _sims.size() || index.column() != 0) {
            return {};
        }
        switch (role) {
        case FinanceTableDelegate::KindRole:
            return int(Kind::chips);
        case FinanceTableDelegate::ChipsRole:
            return _chips.at(simRow);
        case Qt::DisplayRole:
            return _chips.at(simRow).isEmpty() ? Lang::translate(QStringLiteral("No packages added."))
                                               : _chips.at(simRow).join(QStringLiteral(", "));
        default:
            return {};
        }
    }
    if (index.row() >= _sims.size()) {
        return {};
    }
    return simData(_sims.at(index.row()), index.column(), role);
}

QVariant SimTableModel::simData(const Sim& sim, int column, int role) const {
    using Kind = FinanceTableDelegate::Kind;
    // The row id and sync state are answered for every column, so any cell of the row can supply
    // them.
    if (role == FinanceTableDelegate::RowIdRole) {
        return QVariant::fromValue<qlonglong>(sim.id.value_or(0));
    }
    if (role == FinanceTableDelegate::SyncedRole) {
        return sim.isSynced;
    }
    if (role == FinanceTableDelegate::IconRole && column == name) {
        return QStringLiteral("sim_card");
    }
    if (role == FinanceTableDelegate::KindRole) {
        switch (column) {
        case name:
            return int(Kind::name);
        case salePrice:
            return int(Kind::salePrice);
        case sync:
            return int(Kind::sync);
        case action:
            return int(Kind::actions);
        default:
            return int(Kind::plain);
        }
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column) {
    case name:
        return sim.name;
    case number:
        // A missing number and an empty one both show as a dash.
        return sim.number && !sim.number->isEmpty() ? *sim.number : QStringLiteral("-");
    case load:
        return wholeRupees(sim.loadAmount);
    case margin:
        return marginPercentText(sim);
    case salePrice:
        return wholeRupees(sim.salePrice);
    case balance:
        return sim.balance.toString(0);
    case sync:
        return Lang::translate(sim.isSynced == 1 ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    default:
        return {};
    }
}
