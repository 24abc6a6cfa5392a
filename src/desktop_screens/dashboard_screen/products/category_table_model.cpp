#include "desktop_screens/dashboard_screen/products/category_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

namespace {
bool sameCategoryRow(const Category& a, const Category& b) {
    return a.name == b.name && a.status == b.status && a.isSynced == b.isSynced && a.createdOn == b.createdOn;
}
} // namespace

CategoryTableModel::CategoryTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

QString CategoryTableModel::createdOnText(const QDateTime& moment) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = moment.date();
    if (!date.isValid()) {
        return QString();
    }
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}

void CategoryTableModel::setCategories(const QList<Category>& categories, const QStringList& actions) {
    bool sameRows = categories.size() == _categories.size() && actions == _actions;
    for (qsizetype i = 0; sameRows && i < categories.size(); ++i) {
        sameRows = categories.at(i).id == _categories.at(i).id;
    }
    if (!sameRows) {
        beginResetModel();
        _categories = categories;
        _actions = actions;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < categories.size(); ++i) {
        if (!sameCategoryRow(categories.at(i), _categories.at(i))) {
            _categories[i] = categories.at(i);
            emit dataChanged(index(int(i), 0), index(int(i), ColumnCount - 1));
        }
    }
}

int CategoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_categories.size());
}

int CategoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CategoryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _categories.size()) {
        return {};
    }
    const Category& category = _categories.at(index.row());
    switch (index.column()) {
    case CheckColumn:
        return role == ListCell::KindRole ? QVariant(ListCell::Check) : QVariant();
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
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case Qt::DisplayRole:
            return Lang::translate(category.status ? QStringLiteral("Active") : QStringLiteral("Inactive"));
        case ListCell::ColourRole:
            return category.status ? AppTheme::success() : AppTheme::danger();
        default:
            return {};
        }
    case SyncColumn:
        switch (role) {
        case ListCell::KindRole:
            return ListCell::Badge;
        case Qt::DisplayRole:
            return Lang::translate(category.isSynced == 1 ? QStringLiteral("Synced")
                                                          : QStringLiteral("Pending"));
        case ListCell::ColourRole:
            return category.isSynced == 1 ? AppTheme::success() : AppTheme::warning();
        case ListCell::IconRole:
            return category.isSynced == 1 ? QStringLiteral("check") : QStringLiteral("sync_problem");
        default:
            return {};
        }
    case ActionColumn:
        if (role == ListCell::KindRole) {
            return ListCell::Actions;
        }
        if (role == ListCell::ActionsRole) {
            return _actions;
        }
        return {};
    default:
        return {};
    }
}

QVariant CategoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DecorationRole && section == CheckColumn) {
        return AppIcons::icon(QStringLiteral("check_box_outline"), AppTheme::textMuted());
    }
    if (role == Qt::TextAlignmentRole && section == ActionColumn) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case NameColumn:
        return Lang::translate(QStringLiteral("Category"));
    case CreatedColumn:
        return Lang::translate(QStringLiteral("Created On"));
    case StatusColumn:
        return Lang::translate(QStringLiteral("Status"));
    case SyncColumn:
        return Lang::translate(QStringLiteral("Sync"));
    case ActionColumn:
        return Lang::translate(QStringLiteral("Action"));
    default:
        return QString();
    }
}
