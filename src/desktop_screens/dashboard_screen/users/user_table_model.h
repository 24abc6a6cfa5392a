#pragma once

#include "core/widgets/list_table_model.h"
#include "models/user.h"

#include <QList>
#include <QPointer>

class UserAdministrationProvider;

// The users screen's table over the users that pass the state holder's search and role filter, in its
// order: name, e-mail (empty for a user known by its username alone), the role as a chip (teal for the
// owner, grey for the others), the day of creation ("5/3/2025"), the sync badge and the row's action
// icons: "View Permissions" on every row, "Edit User" and "Delete User" where the signed-in user may
// change the account (never the owner's, never its own). Rows the holder changes are patched in place.
class UserTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column { name, email, role, createdOn, sync, actions, columnTotal };

    // mayEdit, mayDelete: the signed-in user's "edit" and "delete" rights in "users", as the screen
    // read them when it was built.
    UserTableModel(UserAdministrationProvider* users, bool mayEdit, bool mayDelete,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const User& userAt(int row) const { return _rows.at(row); }
    // The action icons of a row: "eye", then "edit" and "delete" where allowed.
    QStringList actionsOf(const User& user) const;
    // "d/M/yyyy", without leading zeros.
    static QString dayOf(const QDateTime& moment);

private:
    void refresh();

    QPointer<UserAdministrationProvider> _users;
    bool _mayEdit;
    bool _mayDelete;
    QList<User> _rows;
};
