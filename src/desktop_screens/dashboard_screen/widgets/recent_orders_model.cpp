/*
 * Presents a list of orders as a flat, read-only table, one row for each order, and computes every
 * cell on request from the stored list. Besides the usual Qt roles it answers the ListCell roles
 * and its own detailRole, from which the delegate picks icon, badge and second line. Fixed wording
 * goes through shown, which translates it only when the model was created for that. setOrders
 * replaces the whole list, and the two constructor flags stay as they were given.
 */
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"

#include "core/localization/app_language.h"
#include "core/values/money_text.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_model.h"

#include <QColor>

namespace {

const QColor completedGreen(0x00, 0xC8, 0x53);
const QColor pendingAmber(0xFF, 0xB7, 0x4D);

} // namespace

RecentOrdersModel::RecentOrdersModel(bool translated, bool withAction, QObject* parent)
    : QAbstractTableModel(parent)
    , _translated(translated)
    , _withAction(withAction) {}

// Translates at each call and caches nothing, so a changed language appears when the view next
// asks for the text.
QString RecentOrdersModel::shown(const char* text) const {
    const QString english = QString::fromUtf8(text);
    return _translated ? Lang::translate(english) : english;
}

void RecentOrdersModel::setOrders(const QList<Order>& orders) {
    // The list may change only between the two reset calls, as views drop their indexes and reread
    // the row count there.
    beginResetModel();
    _orders = orders;
    endResetModel();
}

int RecentOrdersModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(_orders.size());
}

int RecentOrdersModel::columnCount(const QModelIndex& parent) const {
    // actionColumn serves as the column count without the action, so it has to stay the last
    // column.
    return parent.isValid() ? 0 : (_withAction ? actionColumn + 1 : actionColumn);
}

QVariant RecentOrdersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        // Applies to the amount and every column after it, so the action heading is right-aligned
        // too.
        return QVariant::fromValue<int>(section >= amountColumn ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                : int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case numberColumn:
        return QStringLiteral("#");
    case customerColumn:
        return shown("Customer");
    case paymentColumn:
        return shown("Payment");
    case statusColumn:
        return shown("Status");
    case syncColumn:
        return shown("Sync");
    case amountColumn:
        return shown("Amount");
    case actionColumn:
        return shown("Action");
    default:
        return {};
    }
}

QVariant RecentOrdersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _orders.size()) {
        return {};
    }
    const Order& order = _orders.at(index.row());
    switch (index.column()) {
    case numberColumn:
        // The position in the list, counted from 1, not the order's own number.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    case customerColumn: {
        // Trimmed only for the test below: a name of blanks counts as missing, while a real one is
        // shown as stored, with its spaces.
        const QString name = order.customerName.value_or(QString()).trimmed();
        switch (role) {
        case Qt::DisplayRole:
            // Orders pulled from the server may carry no name: they were sold to a walk-in customer.
            return name.isEmpty() ? shown("Walk-in Customer") : order.customerName.value_or(QString());
        case detailRole:
            // The pattern is translated before the number is filled in, so a translation must keep
            // the %1.
            return shown("Order: %1").arg(order.orderNumber);
        case ListCell::IconRole:
            return QStringLiteral("person");
        default:
            return {};
        }
    }
    case paymentColumn:
        if (role == Qt::DisplayRole) {
            return order.paymentMethod;
        }
        // An order without an id shows #0 here.
        return role == detailRole ? QVariant(QStringLiteral("#") + QString::number(order.id.value_or(0)))
                                  : QVariant();
    case statusColumn: {
        // The comparison is exact and case-sensitive, and every other status, an empty one
        // included, shows as Pending in amber.
        const bool completed = order.status == QLatin1String("completed");
        switch (role) {
        case Qt::DisplayRole:
            return completed ? shown("Success") : shown("Pending");
        case ListCell::KindRole:
            return ListCell::Badge;
        case ListCell::ColourRole:
            return completed ? completedGreen : pendingAmber;
        default:
            return {};
        }
    }
    case syncColumn:
        // Only the value 1 counts as synced.
        return ListTableModel::syncCell(order.isSynced == 1, role);
    case amountColumn:
        if (role == Qt::TextAlignmentRole) {
            // Matches the alignment headerData gives this column, so the amounts stand under their
            // heading.
            return QVariant::fromValue<int>(int(Qt::AlignRight | Qt::AlignVCenter));
        }
        if (role == ListCell::BoldRole) {
            return true;
        }
        return role == Qt::DisplayRole ? QVariant(MoneyText::shown(order.totalAmount)) : QVariant();
    case actionColumn:
        // Asked for only when columnCount includes this column. The icon and its label are
        // parallel lists, so a further action needs an entry in both.
        return ListTableModel::actionsCell(role, {QStringLiteral("printer")}, {shown("Reprint")});
    default:
        return {};
    }
}
