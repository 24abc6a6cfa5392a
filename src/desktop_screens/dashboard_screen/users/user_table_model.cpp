/*
 * Keeps its own copy of the state holder's filtered users and answers the view's questions from
 * that copy. The constructor takes the first copy and subscribes to the holder's change signal;
 * refresh then fetches a new list and merges it through takeRows. The action icons are the
 * exception: whether an account may be changed is asked of the holder anew on each read, on top of
 * the two rights fixed at construction.
 */
#include "desktop_screens/dashboard_screen/users/user_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/list_cell.h"
#include "providers/user_administration_provider.h"

#include <QColor>

namespace {
const QColor ownerTeal(0xFF009688);
const QColor roleGrey(0xFF757575);
} // namespace

UserTableModel::UserTableModel(UserAdministrationProvider* users, bool mayEdit, bool mayDelete,
                               QObject* parent)
    : ListTableModel({"Name", "Email / Username", "Role", "Created On", "Sync", "Action"}, parent)
    , _users(users)
    , _mayEdit(mayEdit)
    , _mayDelete(mayDelete) {
    // Without a holder the table stays empty, and the action checks then leave just the eye icon.
    if (users != nullptr) {
        _rows = users->filteredUsers();
        connect(users, &UserAdministrationProvider::changed, this, &UserTableModel::refresh);
    }
}

void UserTableModel::refresh() {
    // The guarded pointer turns null once the holder is destroyed; the rows last read then stay as
    // they are.
    if (!_users) {
        return;
    }
    const QList<User> next = _users->filteredUsers();
    // Two users count as equal when their maps match, so a field that toMap leaves out cannot mark
    // a row as changed.
    takeRows(
        _rows, next, true, [](const User& a, const User& b) { return a.toMap() == b.toMap(); }, [] {});
}

int UserTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: under a valid parent there are no rows, as Qt expects of models that are not
    // trees.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QString UserTableModel::dayOf(const QDateTime& moment) {
    const QDate day = moment.date();
    // The day is taken in the moment's own time zone, without conversion; 5 March 2025 gives
    // "5/3/2025".
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QStringList UserTableModel::actionsOf(const User& user) const {
    QStringList icons{QStringLiteral("eye")};
    // Both must agree: the user's general right and the holder's verdict on this particular
    // account.
    if (_users && _mayEdit && _users->mayChangeUser(user, QStringLiteral("edit"))) {
        icons << QStringLiteral("edit");
    }
    if (_users && _mayDelete && _users->mayChangeUser(user, QStringLiteral("delete"))) {
        icons << QStringLiteral("delete");
    }
    return icons;
}

QVariant UserTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const User& user = _rows.at(index.row());
    switch (index.column()) {
    case name:
    case email:
    case createdOn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            return index.column() == name    ? user.name
                   : index.column() == email ? user.login()
                                             : dayOf(user.createdOn);
        }
        return role == ListCell::KindRole ? QVariant(ListCell::Text) : QVariant();
    // Qualified because the parameter named role hides the enumerator of the same name.
    case Column::role:
        switch (role) {
        case Qt::DisplayRole:
            // The upper-case form is the translation key: a role "admin" is looked up as "ADMIN".
            return Lang::translate(user.role.toUpper());
        case ListCell::KindRole:
            return ListCell::Badge;
        case ListCell::ColourRole:
            return user.isOwner() ? ownerTeal : roleGrey;
        default:
            return {};
        }
    case sync:
        return syncCell(user.isSynced == 1, role, true);
    case actions: {
        const QStringList icons = actionsOf(user);
        // Tips are built in step with the icons, so position i of one belongs to position i of the
        // other. The last branch takes whatever is neither "eye" nor "edit" for delete, so a
        // further icon needs a case of its own.
        QStringList tips;
        for (const QString& icon : icons) {
            tips << Lang::translate(icon == QLatin1String("eye")    ? QStringLiteral("View Permissions")
                                    : icon == QLatin1String("edit") ? QStringLiteral("Edit User")
                                                                    : QStringLiteral("Delete User"));
        }
        return actionsCell(role, icons, tips);
    }
    default:
        return {};
    }
}

QVariant UserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DecorationRole) {
        return {};
    }
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == name) {
        return Lang::translate(QStringLiteral("Name"));
    }
    return ListTableModel::headerData(section, orientation, role);
}
