/*
 * Feeds the ledger screen's table from statement rows that are rebuilt as a whole on each update.
 * setLines swaps the rows inside a model reset, and the row count and cell methods read only from
 * that list. Cells are answered by column first and by role second; a pair with nothing to say
 * gives an empty QVariant.
 */
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_history_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"

#include <QColor>
#include <QLocale>

namespace {
const QColor ledgerRed(0xFFEF4444);
const QColor ledgerGreen(0xFF00C853);
const QColor ledgerGrey(0xFF455A64);
const QColor ledgerTeal(0xFF00ACC1);
const QColor ledgerAmber(0xFFFFB74D);
} // namespace

void SupplierLedgerHistoryModel::setLines(const QList<LedgerEntry>& lines, Money net) {
    // The row count and the contents change together, so the swap sits between the two reset
    // calls; views then drop their old indexes instead of reading rows that are gone.
    beginResetModel();
    _rows = SupplierLedgerHistory::statement(lines, net);
    endResetModel();
}

int SupplierLedgerHistoryModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent answers 0.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int SupplierLedgerHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QString SupplierLedgerHistoryModel::changeText(Money amount) {
    if (amount.isPositive()) {
        return QLatin1Char('+') + amount.toString();
    }
    if (amount.isNegative()) {
        // abs() keeps the sign from appearing twice: an amount of -12.50 becomes U+2212 followed
        // by 12.50.
        return QChar(0x2212) + amount.abs().toString();
    }
    return QString(QChar(0x2014));
}

QVariant SupplierLedgerHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const LedgerEntry& line = _rows.at(index.row()).entry;
    switch (index.column()) {
    case kind:
        if (role == Qt::DecorationRole) {
            switch (line.kind) {
            case LedgerEntryKind::purchase:
                return AppIcons::icon(QStringLiteral("cart"), ledgerTeal);
            case LedgerEntryKind::payment:
                return AppIcons::icon(QStringLiteral("payments"), ledgerGreen);
            case LedgerEntryKind::creditNote:
                return AppIcons::icon(QStringLiteral("receipt"), ledgerTeal);
            case LedgerEntryKind::returned:
                return AppIcons::icon(QStringLiteral("package"), ledgerAmber);
            }
        }
        return {};
    case date:
        if (role == Qt::DisplayRole) {
            return QLocale::c().toString(line.date.date(), QStringLiteral("dd/MM/yyyy"));
        }
        return {};
    case entry:
        if (role == Qt::DisplayRole) {
            return line.detail.isEmpty() ? line.title : line.title + QLatin1Char('\n') + line.detail;
        }
        // Both roles give the detail on its own. It is empty for an entry without one, whose
        // display text above is then the title on a single line.
        if (role == Qt::ToolTipRole || role == detailRole) {
            return line.detail;
        }
        return {};
    case change:
        if (role == Qt::DisplayRole) {
            return changeText(line.amount);
        }
        if (role == Qt::ForegroundRole) {
            // The red and green match the direction card of the ledger screen; a zero change is
            // grey, beside the dash from changeText.
            return line.amount.isPositive() ? ledgerRed : line.amount.isNegative() ? ledgerGreen : ledgerGrey;
        }
        return {};
    case balance:
        if (role == Qt::DisplayRole) {
            // The running balance belongs to the statement row, not to the ledger entry inside it.
            return _rows.at(index.row()).balance.toString();
        }
        return {};
    default:
        return {};
    }
}

QVariant SupplierLedgerHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case date:
        return Lang::translate(QStringLiteral("Date"));
    case entry:
        return Lang::translate(QStringLiteral("Entry"));
    case change:
        return Lang::translate(QStringLiteral("Change"));
    case balance:
        return Lang::translate(QStringLiteral("Balance"));
    default:
        return QString();
    }
}
