#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class UserProvider;
struct FrameHolders;
class ListPage;
class QComboBox;
class QTableView;
class SearchField;
class UserAdministrationProvider;
class UserTableModel;
struct User;

// The shop's user accounts: the users of the user state holder with a search field (applied a moment
// after the last keystroke) and a role filter, each row with its rights, edit and delete actions as
// the signed-in user's rights allow; "Add User" opens the registration form over the page, and "Sync"
// reads the list, sends the users still waiting for the server and reads it again, as the page does
// when it opens. The search and the filter belong to the holder and outlive the page; the field shows
// the search kept. The list is one page.
class UserScreen : public QWidget {
    Q_OBJECT
public:
    UserScreen(const FrameHolders& frame, UserAdministrationProvider& administration,
               QWidget* parent = nullptr);

    // The page's flows, as its buttons and icons run them.
    void showPermissions(const User& user);
    void editUser(const User& user);
    void deleteUser(const User& user);
    QCoro::Task<void> syncNow();

    QTableView* table() const { return _table; }

signals:
    // The first reading of the list (and the push between its two reads) has ended.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openList();
    QCoro::Task<void> deleteConfirmed(qint64 id);
    void refresh();
    bool may(const QString& action) const;

    QPointer<UserProvider> _signedIn;
    QPointer<UserAdministrationProvider> _users;
    ListPage* _page = nullptr;
    SearchField* _search = nullptr;
    QComboBox* _filter = nullptr;
    QTableView* _table = nullptr;
    UserTableModel* _model = nullptr;
    bool _opened = false;
};
