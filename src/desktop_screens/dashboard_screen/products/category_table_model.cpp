/*
 * Serves the categories table from its own list of categories and the actions each row offers.
 * setCategories() passes a new list on with the comparison that tells which rows differ, and
 * data() answers column by column, leaving the check, status, sync and action cells to shared
 * helpers.
 */
#include "desktop_screens/dashboard_screen/products/category_table_model.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

namespace {
// Compares the fields that the rows display. A field newly shown in data() belongs here as well,
// or its changes could go unnoticed.
bool sameCategoryRow(const Category& a, const Category& b) {
    return a.name == b.name && a.status == b.status && a.isSynced == b.isSynced && a.createdOn == b.createdOn;
}
} // namespace

CategoryTableModel::CategoryTableModel(QObject* parent)
    : ListTableModel({"", "Category", "Created On", "Status", "Sync", "Action"}, parent) {}

QString CategoryTableModel::createdOnText(const QDateTime& moment) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = moment.date();
    // Months count from 1 and the array from 0: 5 March 2025 has month 3, reads months[2] and
    // gives "5 Mar 2025". An invalid date has month 0 and would read index -1.
    if (!date.isValid()) {
        return QString();
    }
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}

void CategoryTableModel::setCategories(const QList<Category>& categories, const QStringList& actions) {
    // Different actions alter the last cell of every row even when the categories are equal, so
    // that comparison is passed along too.
    takeRows(_categories, categories, actions == _actions, sameCategoryRow, [&] { _actions = actions; });
}

int CategoryTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no rows below a cell, hence 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(_categories.size());
}

QVariant CategoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _categories.size()) {
        return {};
    }
    const Category& category = _categories.at(index.row());
    switch (index.column()) {
    case CheckColumn:
        return checkCell(role);
    case NameColumn:
        return role == Qt::DisplayRole ? QVariant(category.name) : QVariant();
    case CreatedColumn:
        if (role == Qt::DisplayRole) {
            return createdOnText(category.createdOn);
        }
        if (role == ListCell::ColourRole) {
            return AppTheme::textMuted();
        }
        return {};
    case StatusColumn:
        return statusCell(category.status, role, AppTheme::success(), AppTheme::danger());
    case SyncColumn:
        return syncCell(category.isSynced == 1, role);
    case ActionColumn:
        return actionsCell(role, _actions);
    default:
        return {};
    }
}
