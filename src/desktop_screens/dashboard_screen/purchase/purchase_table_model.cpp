/*
 * Turns the holder's filtered purchases into table cells for the list delegate to paint. Counts
 * and purchase values are read from the holder when a view asks, so no copy of them is kept here;
 * only the action icons and their tips are. The holder's change notice resets the model, which
 * makes the views ask again. data() first answers what kind of cell a column is, then deals with
 * the badge and action columns in blocks that return for each role, and lets the plain text
 * columns run on into shared code.
 */
#include "desktop_screens/dashboard_screen/purchase/purchase_table_model.h"

#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_model.h"
#include "providers/purchase_provider.h"

namespace {
// The leading FF is the alpha byte of a QRgb, which this QColor constructor ignores: the colours
// are opaque.
const QColor purchaseGreen(0xFF00C853);
const QColor purchaseRed(0xFFEF4444);
const QColor purchaseAmber(0xFFFFB74D);
const QColor purchaseCyan(0xFF00BCD4);
const QColor purchaseBlueGrey(0xFF455A64);
const QColor purchaseOrange(0xFFFF9800);

} // namespace

PurchaseTableModel::PurchaseTableModel(PurchaseProvider* purchases, QObject* parent)
    : QAbstractTableModel(parent)
    , _purchases(purchases) {
    // A null holder is allowed: the table then has no rows and data() answers nothing.
    if (purchases != nullptr) {
        connect(purchases, &PurchaseProvider::changed, this, [this] {
            // Nothing happens between the two calls because there is no copy to renew; the pair
            // makes the views drop their old indexes and read the rows again.
            beginResetModel();
            endResetModel();
        });
    }
}

int PurchaseTableModel::rowCount(const QModelIndex& parent) const {
    // The QPointer turns null when the holder is destroyed, so the table goes empty instead of
    // reading a dead object. A valid parent has no children, as the table is flat.
    return parent.isValid() || !_purchases ? 0 : _purchases->filteredCount();
}

int PurchaseTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columnTotal;
}

void PurchaseTableModel::setActions(const QStringList& icons) {
    // An unchanged list of icons causes no repaint.
    if (icons == _actions) {
        return;
    }
    _actions = icons;
    _tips = ListTableModel::actionTips(icons);
    // Without rows there is no valid index to announce; otherwise the action column alone is
    // repainted, from the first row to the last.
    if (rowCount() > 0) {
        emit dataChanged(index(0, actions), index(rowCount() - 1, actions));
    }
}

const Purchase& PurchaseTableModel::purchaseAt(int row) const {
    // The row must lie within the filtered count and the holder must be alive; neither is checked
    // here, so data() tests both before it calls this.
    return _purchases->filteredAt(row);
}

QString PurchaseTableModel::supplierText(const Purchase& purchase) {
    const QString shown = Purchase::supplierShown(purchase.supplierName);
    // A name that came back unchanged is the supplier's own and is shown as written; only words
    // put in its place are translated.
    return shown == purchase.supplierName ? shown : Lang::translate(shown);
}

QColor PurchaseTableModel::paymentStatusColour(const QString& status) {
    if (status == QLatin1String("Paid")) {
        return purchaseGreen;
    }
    if (status == QLatin1String("Unpaid")) {
        return purchaseRed;
    }
    if (status == QLatin1String("Overdue")) {
        return purchaseAmber;
    }
    return purchaseBlueGrey;
}

QColor PurchaseTableModel::purchaseStatusColour(const QString& status) {
    if (status == QLatin1String("Received")) {
        return purchaseGreen;
    }
    if (status == QLatin1String("Ordered")) {
        return purchaseAmber;
    }
    if (status == QLatin1String("Pending")) {
        return purchaseCyan;
    }
    return purchaseBlueGrey;
}

QVariant PurchaseTableModel::data(const QModelIndex& index, int role) const {
    // The row is held against the count of this moment, as the filtered list may be shorter than
    // when the index was made: with 3 purchases, row 3 gives nothing.
    if (!index.isValid() || !_purchases || index.row() >= _purchases->filteredCount()) {
        return {};
    }
    const Purchase& purchase = purchaseAt(index.row());
    const int column = index.column();
    // Answered before the column blocks below, because the badge blocks return for every role and
    // would swallow this one.
    if (role == ListCell::KindRole) {
        switch (column) {
        case check:
            return ListCell::Check;
        case paymentStatus:
        case sync:
            return ListCell::Badge;
        case actions:
            return ListCell::Actions;
        default:
            return ListCell::Text;
        }
    }
    if (column == paymentStatus) {
        if (role == Qt::DisplayRole) {
            return Lang::translate(purchase.paymentStatus);
        }
        if (role == ListCell::ColourRole) {
            return paymentStatusColour(purchase.paymentStatus);
        }
        return {};
    }
    if (column == sync) {
        // Only exactly 1 counts as synced; any other number shows as pending.
        const bool synced = purchase.isSynced == 1;
        switch (role) {
        case Qt::DisplayRole:
            return Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        case ListCell::ColourRole:
            return synced ? purchaseGreen : purchaseOrange;
        case ListCell::SolidRole:
            return true;
        case ListCell::IconRole:
            return synced ? QStringLiteral("check") : QStringLiteral("sync_problem");
        default:
            return {};
        }
    }
    if (column == actions) {
        return ListTableModel::actionsCell(role, _actions, _tips);
    }
    // The tooltip repeats the cell's text, so a value cut short by a narrow column can still be
    // read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (column) {
        case supplier:
            return supplierText(purchase);
        case reference:
            return purchase.reference;
        case date:
            return purchase.purchaseDay().toString(QStringLiteral("yyyy-MM-dd"));
        case total:
            return purchase.totalAmount.toString();
        case paid:
            return purchase.paidAmount.toString();
        case due:
            return purchase.dueAmount.toString();
        default:
            return {};
        }
    }
    if (column == due && role == ListCell::ColourRole) {
        // A due amount of 0 or below is green, 0.01 is already red.
        return purchase.dueAmount.isPositive() ? purchaseRed : purchaseGreen;
    }
    if (column == due && role == ListCell::BoldRole) {
        return true;
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    }
    return {};
}

QVariant PurchaseTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    // The order must follow the Column enumeration, since the section number picks the label:
    // section 6 is due and reads "Due". A new column needs its label at the same place.
    static const char* const labels[] = {"",      "Supplier Name", "Reference",      "Date", "Total",
                                         "Paid", "Due",           "Payment Status", "Sync", "Action"};
    if (role == Qt::DisplayRole && section >= 0 && section < columnTotal) {
        return Lang::translate(QString::fromLatin1(labels[section]));
    }
    if (role == Qt::DecorationRole) {
        if (section == check) {
            return AppIcons::icon(QStringLiteral("square"), AppTheme::borderStrong());
        }
        if (section == supplier || section == date) {
            return AppIcons::icon(QStringLiteral("unfold"), AppTheme::textMuted());
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter | (section == actions ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}
