/*
 * Answers view queries one role at a time: each cell builder is static, keeps no state and returns
 * either the value for the role it is given or an invalid QVariant, which leaves the view to its
 * default. The two badge cells share one helper, so kind, colour, icon and fill are spread over
 * the roles alike. Headings come from the title list, whose length also sets the column count.
 */
#include "core/widgets/list_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

ListTableModel::ListTableModel(QList<const char*> titles, QObject* parent)
    : QAbstractTableModel(parent)
    , _titles(std::move(titles)) {}

int ListTableModel::columnCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children, so it must report no
    // columns.
    return parent.isValid() ? 0 : static_cast<int>(_titles.size());
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DecorationRole && section == 0) {
        return AppIcons::icon(QStringLiteral("check_box_outline"), AppTheme::textMuted());
    }
    if (role == Qt::TextAlignmentRole && section == _titles.size() - 1) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The icon and the right alignment are answered above; a test for DisplayRole placed first
    // would drop both.
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Column 0 shows the icon alone, and the bounds check keeps at() in range: with five titles,
    // sections 1 to 4 get a heading.
    if (section <= 0 || section >= _titles.size()) {
        return QString();
    }
    return Lang::translate(QString::fromLatin1(_titles.at(section)));
}

QVariant ListTableModel::checkCell(int role) {
    return role == ListCell::KindRole ? QVariant(ListCell::Check) : QVariant();
}

namespace {
// A badge of the English text (translated when shown) in the colour, with the icon when one is named.
QVariant listBadgeCell(int role, const QString& text, const QColor& colour, const QString& icon, bool solid) {
    switch (role) {
    case ListCell::KindRole:
        return ListCell::Badge;
    case ListCell::SolidRole:
        // An unset value reads as false through toBool(), so only a solid badge answers this role.
        return solid ? QVariant(true) : QVariant();
    case Qt::DisplayRole:
        return Lang::translate(text);
    case ListCell::ColourRole:
        return colour;
    case ListCell::IconRole:
        return icon.isEmpty() ? QVariant() : QVariant(icon);
    default:
        return {};
    }
}
} // namespace

QVariant ListTableModel::syncCell(bool synced, int role, bool solid) {
    return listBadgeCell(role, synced ? QStringLiteral("Synced") : QStringLiteral("Pending"),
                         synced ? AppTheme::success() : AppTheme::warning(),
                         synced ? QStringLiteral("check") : QStringLiteral("sync_problem"), solid);
}

QVariant ListTableModel::statusCell(bool active, int role, const QColor& activeColour,
                                    const QColor& inactiveColour, bool solid) {
    return listBadgeCell(role, active ? QStringLiteral("Active") : QStringLiteral("Inactive"),
                         active ? activeColour : inactiveColour, QString(), solid);
}

QVariant ListTableModel::actionsCell(int role, const QStringList& actions, const QStringList& tips) {
    switch (role) {
    case ListCell::KindRole:
        return ListCell::Actions;
    case ListCell::ActionsRole:
        return actions;
    case ListCell::ActionTipsRole:
        return tips.isEmpty() ? QVariant() : QVariant(tips);
    default:
        return {};
    }
}

// Adds one entry for each action, an empty one for an unknown name, so tips and icons keep the
// same index: "eye" then "dash" gives "View" and "".
QStringList ListTableModel::actionTips(const QStringList& actions) {
    QStringList tips;
    for (const QString& action : actions) {
        tips << (action == QLatin1String("eye")      ? Lang::translate(QStringLiteral("View"))
                 : action == QLatin1String("ledger") ? Lang::translate(QStringLiteral("Ledger"))
                 : action == QLatin1String("edit")   ? Lang::translate(QStringLiteral("Edit"))
                 : action == QLatin1String("delete") ? Lang::translate(QStringLiteral("Delete"))
                                                     : QString());
    }
    return tips;
}

void ListTableModel::rowChanged(int row) {
    // No roles are listed, which tells views that every role of these cells may have changed.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ListTableModel::actionsChanged() {
    const int rows = rowCount();
    // Without rows the lower corner would be row -1, an invalid index; with three rows the range
    // runs from row 0 to row 2.
    if (rows > 0) {
        emit dataChanged(index(0, columnCount() - 1), index(rows - 1, columnCount() - 1));
    }
}
