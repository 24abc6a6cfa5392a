/*
 * Answers a view's questions about a fixed list of rights: the module column gives bold text, and
 * the other four give a letter and a colour that shows whether the right is granted. The rows are
 * set once, in the constructor, so no change signal is needed.
 */
#include "desktop_screens/dashboard_screen/users/user_rights_model.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/list_cell.h"

#include <QColor>

UserRightsModel::UserRightsModel(QList<UserPermission> rights, QObject* parent)
    : QAbstractTableModel(parent)
    , _rights(std::move(rights)) {}

int UserRightsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rights.size());
}

int UserRightsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

QVariant UserRightsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rights.size()) {
        return {};
    }
    const UserPermission& row = _rights.at(index.row());
    if (index.column() == module) {
        switch (role) {
        case Qt::DisplayRole:
            return row.module.toUpper();
        case ListCell::KindRole:
            return ListCell::Text;
        case ListCell::BoldRole:
            return true;
        default:
            return {};
        }
    }
    // Indexed by the Column value, so view (1) finds "V"; the empty first entry only fills the
    // place of module, which has returned above.
    static const char* const letters[] = {"", "V", "A", "E", "D"};
    // The last branch stands for remove, the one column left.
    const bool granted = index.column() == view   ? row.canView
                         : index.column() == add  ? row.canAdd
                         : index.column() == edit ? row.canEdit
                                                  : row.canDelete;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromLatin1(letters[index.column()]);
    case ListCell::KindRole:
        return ListCell::Badge;
    case ListCell::ColourRole:
        return granted ? AppTheme::success() : AppTheme::borderStrong();
    default:
        return {};
    }
}
