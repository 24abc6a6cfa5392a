/*
 * Fills in and submits the form that registers a sub-user, then checks both what the form shows
 * and what reached the local user and permission stores. Each case gets a reset database and a new
 * shell, signs in as the owner, an admin or a staff user, and opens the form over the users page,
 * so that closing it leads back there. Registration and closing finish after the click, so the
 * cases poll the last toast, the route or the store before reading on.
 */
#include "core/shell/app_routes.h"
#include "core/security/token_store.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/icon_line_edit.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/dashboard_screen/users/add_user_screen.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_view.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/local_permission_service.h"
#include "services/local_user_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// Reads the store through the service and not through the provider, so it shows what was really
// saved. It returns a copy, or nullopt when no user has that e-mail.
std::optional<User> storedWithEmail(const QString& email) {
    for (const User& user : LocalUserService::instance().getAllUsers()) {
        if (user.email == email) {
            return user;
        }
    }
    return std::nullopt;
}
} // namespace

// The registration form of a sub-user, opened over the users screen as the "Add User" button does.
class AddUserScreenTest : public QObject {
    Q_OBJECT

private:
    // Null whenever the page on top is not the form, for instance after it has closed itself.
    // field() and registerButton() use the result unchecked, so they may be called only while the
    // form is open.
    AddUserScreen* screen() const { return qobject_cast<AddUserScreen*>(shell->page()); }
    IconLineEdit* field(const char* name) const {
        return screen()->findChild<IconLineEdit*>(QLatin1String(name));
    }
    QPushButton* registerButton() const {
        return screen()->findChild<QPushButton*>(QStringLiteral("registerUser"));
    }

    // Opens the users screen, then the form over it; false when the form did not open.
    bool openForm() {
        // The users page goes first so that the form has a page beneath it; the cases recognise a
        // closed form by the route being that of the users page again.
        shell->open(AppRoutes::users);
        return shell->navigator().pushNamed(AppRoutes::addUser) != nullptr && screen() != nullptr;
    }

    // Replaces the text of all four fields exactly as given, blanks included. The role and the
    // ticks are left as they are, so a case sets those itself.
    void fill(const QString& name, const QString& identifier, const QString& password,
              const QString& confirmation) {
        field("newUserName")->setText(name);
        field("newUserIdentifier")->setText(identifier);
        field("newUserPassword")->setText(password);
        field("newUserConfirmation")->setText(confirmation);
    }

    // Gives an admin whose rights are few and known: view and add on users, which the form calls
    // for, and only view on products, which anAdminTicksOnlyWhatItHolds() relies on.
    void signInAdminWithUsersAdd() {
        signInStaff(*shell, {{QStringLiteral("users"), {QStringLiteral("view"), QStringLiteral("add")}},
                             {QStringLiteral("products"), {QStringLiteral("view")}}});
        // signInStaff makes a staff user: make it an admin and sign it in again.
        User staff = *shell->providers().user().currentUser();
        staff.role = QStringLiteral("admin");
        runTask(LocalUserService::instance().updateUserById(staff));
        // The role was changed in the stored user only, so a new sign-in is needed for the session
        // to take it up.
        QVERIFY(shell->signInAs(*staff.id));
    }

private slots:
    // Set once for the whole run and before any shell exists. The same object is kept in the
    // member, so init() can put it back offline for each case.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // The shell comes last, so it starts on a reset database, with no token and no connection, and
    // nothing carries over from the case before.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        LocalUserService::instance().init();
        shell = std::make_unique<ShellFixture>();
    }

    // Open dialogs are closed while the shell still exists, and only then is the shell destroyed.
    void cleanup() {
        closeOpenDialogs();
        shell.reset();
    }

    void theFormAsItOpens() {
        signInOwner(*shell);
        QVERIFY(openForm());
        QCOMPARE(field("newUserName")->placeholderText(), QStringLiteral("Enter name"));
        QCOMPARE(field("newUserIdentifier")->placeholderText(), QStringLiteral("Enter username or email"));
        QCOMPARE(field("newUserConfirmation")->placeholderText(), QStringLiteral("Enter confirm password"));
        QVERIFY(screen()->findChild<StatusChip*>(QStringLiteral("adminMode"))->isVisible());
        auto* role = screen()->findChild<QComboBox*>(QStringLiteral("newUserRole"));
        // Staff is preselected although Admin is the first entry, so the form must choose its
        // default explicitly and not rely on index 0.
        QCOMPARE(role->currentData().toString(), QStringLiteral("staff"));
        QCOMPARE(role->itemText(0), QStringLiteral("Admin"));
        // The eye shows and hides its own field only.
        IconLineEdit* password = field("newUserPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        password->iconAction()->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(field("newUserConfirmation")->echoMode(), QLineEdit::Password);
        PermissionMatrixModel* matrix = screen()->matrixView()->matrix();
        // Column 0 holds the module's name and the other four the rights to view, add, edit and
        // delete. The labels checked below keep the underscore and have only their first letter in
        // upper case.
        QCOMPARE(matrix->columnCount(), 5);
        QCOMPARE(matrix->rowCount(), 14);
        QCOMPARE(matrix->index(3, 0).data().toString(), QStringLiteral("Low_stocks"));
        QCOMPARE(matrix->index(10, 0).data().toString(), QStringLiteral("Cash_register"));
    }

    // Each row breaks a single rule and names the toast for it. The pairs that look alike matter
    // most: an empty password is a field left out, while an empty confirmation is a mismatch, and
    // an empty identifier has a message of its own. "12345" is one character short of the minimum
    // of six. Only the malformed username is also explained in a label on the form.
    void refusedBeforeTheHolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("messageShown");
        QTest::newRow("no name") << ""
                                 << "sana@shop.pk"
                                 << "secret12"
                                 << "secret12"
                                 << "Please fill all fields" << false;
        QTest::newRow("no password") << "Sana"
                                     << "sana_k"
                                     << ""
                                     << ""
                                     << "Please fill all fields" << false;
        QTest::newRow("neither an e-mail nor a username") << "Sana"
                                                          << ""
                                                          << "secret12"
                                                          << "secret12"
                                                          << "An email or a username is required" << false;
        QTest::newRow("a leading blank") << "Sana"
                                         << " sana_k"
                                         << "secret12"
                                         << "secret12"
                                         << "Invalid username (3-30 chars, no spaces)" << true;
        QTest::newRow("an empty confirmation") << "Sana"
                                               << "sana_k"
                                               << "secret12"
                                               << ""
                                               << "Passwords do not match" << false;
        QTest::newRow("five characters") << "Sana"
                                         << "sana_k"
                                         << "12345"
                                         << "12345"
                                         << "Password must be at least 6 characters" << false;
    }

    void refusedBeforeTheHolder() {
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, toast);
        QFETCH(bool, messageShown);
        signInOwner(*shell);
        QVERIFY(openForm());
        fill(name, identifier, password, confirmation);
        QTest::mouseClick(registerButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, toast);
        QCOMPARE(lastToast()->type, AppNotifType::error);
        auto* message = screen()->findChild<QLabel*>(QStringLiteral("identifierMessage"));
        QCOMPARE(message->isVisible(), messageShown);
        if (messageShown) {
            QCOMPARE(message->text(), toast);
        }
        // The owner is the only user stored, so a count of 1 shows that the refused form saved
        // nobody.
        QCOMPARE(LocalUserService::instance().getAllUsers().size(), 1);
        // A refusal must leave the input in place, so that the user can correct one field without
        // typing the rest again.
        QCOMPARE(field("newUserName")->text(), name);
    }

    void registersAndClosesASecondLater() {
        signInOwner(*shell);
        QVERIFY(openForm());
        // The name is two blanks and the identifier starts with one. The refusal that follows is
        // about the identifier; once that alone is corrected, the same name goes through and is
        // stored as "  ", untrimmed.
        fill(QStringLiteral("  "), QStringLiteral(" sana@shop.pk"), QStringLiteral("secret12"),
             QStringLiteral("secret12"));
        // Blanks count as characters, but an identifier is tested as typed.
        QTest::mouseClick(registerButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Invalid username (3-30 chars, no spaces)"));
        field("newUserIdentifier")->setText(QStringLiteral("sana@shop.pk"));
        auto* role = screen()->findChild<QComboBox*>(QStringLiteral("newUserRole"));
        // Index 0 is Admin. A role other than the default is chosen so that the stored role and
        // the form's return to staff can be told apart.
        role->setCurrentIndex(0);
        PermissionMatrixView* view = screen()->matrixView();
        // Row 1 is products. The click goes to the viewport because that is the widget which
        // receives an item view's mouse events, and visualRect() is given in its coordinates.
        const QRect deleteProducts = view->visualRect(
            view->model()->index(1, PermissionMatrixModel::columnOf(QStringLiteral("delete"))));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, deleteProducts.center());
        // A QPointer turns null when the form is deleted, so the comparison with the current page
        // below never uses a dangling pointer.
        QPointer<AddUserScreen> form(screen());
        QTest::mouseClick(registerButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("User registered successfully!"));
        // Emptied at once, the ticks kept, and closed a second later.
        QCOMPARE(field("newUserName")->text(), QString());
        QCOMPARE(field("newUserIdentifier")->text(), QString());
        QCOMPARE(role->currentData().toString(), QStringLiteral("staff"));
        QVERIFY(view->matrix()->matrix().at(1).canDelete);
        // Still the same form right after the success toast. Only the polling on the next line
        // waits for it to close, by which time the widget pointers taken above must no longer be
        // used.
        QVERIFY(shell->page() == form);
        QTRY_COMPARE(shell->routeName(), AppRoutes::users);
        const std::optional<User> stored = storedWithEmail(QStringLiteral("sana@shop.pk"));
        QVERIFY(stored);
        QCOMPARE(stored->name, QStringLiteral("  "));
        QCOMPARE(stored->role, QStringLiteral("admin"));
        const QList<UserPermission> rights =
            LocalPermissionService::instance().getPermissionsBySubUser(*stored->id);
        QCOMPARE(rights.at(1).module, QStringLiteral("products"));
        // Delete alone was ticked and delete alone is stored: ticking it does not bring view
        // along.
        QVERIFY(rights.at(1).canDelete && !rights.at(1).canView && !rights.at(1).canAdd &&
                !rights.at(1).canEdit);
        // A second user known by its username alone is registered beside the first: the empty e-mail is
        // no other account's.
        QVERIFY(shell->navigator().pushNamed(AppRoutes::addUser) != nullptr);
        fill(QStringLiteral("Till"), QStringLiteral("till_one"), QStringLiteral("secret12"),
             QStringLiteral("secret12"));
        QTest::mouseClick(registerButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("User registered successfully!"));
        QTRY_COMPARE(shell->routeName(), AppRoutes::users);
        QVERIFY(shell->navigator().pushNamed(AppRoutes::addUser) != nullptr);
        // Reads the store at each call, so QTRY_COMPARE sees a fresh list each time it polls. A
        // user without a username would appear as an empty string and so fail the comparison.
        const auto usernamesWithoutEmail = [] {
            QStringList usernames;
            for (const User& user : LocalUserService::instance().getAllUsers()) {
                if (user.email.isEmpty()) {
                    usernames << user.username.value_or(QString());
                }
            }
            return usernames;
        };
        QCOMPARE(usernamesWithoutEmail(), QStringList{"till_one"});
        fill(QStringLiteral("Till"), QStringLiteral("till_two"), QStringLiteral("secret12"),
             QStringLiteral("secret12"));
        QTest::mouseClick(registerButton(), Qt::LeftButton);
        // The store is polled before the toast, because the previous registration announced itself
        // in the same words and its toast could be taken for this one.
        QTRY_COMPARE(usernamesWithoutEmail(), (QStringList{"till_one", "till_two"}));
        QTRY_COMPARE(lastToast()->message, QStringLiteral("User registered successfully!"));
        QCOMPARE(lastToast()->type, AppNotifType::success);
        QTRY_COMPARE(shell->routeName(), AppRoutes::users);
    }

    void anAdminTicksOnlyWhatItHolds() {
        signInAdminWithUsersAdd();
        QVERIFY(openForm());
        QVERIFY(screen()->findChild<StatusChip*>(QStringLiteral("adminMode"))->isVisible());
        PermissionMatrixModel* matrix = screen()->matrixView()->matrix();
        const QModelIndex viewProducts =
            matrix->index(1, PermissionMatrixModel::columnOf(QStringLiteral("view")));
        const QModelIndex addProducts =
            matrix->index(1, PermissionMatrixModel::columnOf(QStringLiteral("add")));
        // The signed-in admin may view products but not add them, so in the same row one cell can
        // be ticked and the other is disabled.
        QVERIFY(matrix->flags(viewProducts).testFlag(Qt::ItemIsEnabled));
        QVERIFY(!matrix->flags(addProducts).testFlag(Qt::ItemIsEnabled));
        PermissionMatrixView* view = screen()->matrixView();
        // The disabled cell is clicked first and the enabled one after it. The whole row is then
        // compared, so the first click must have changed nothing while the second ticked view
        // only.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(addProducts).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(viewProducts).center());
        QCOMPARE(matrix->matrix().at(1),
                 (ModuleAccess{QStringLiteral("products"), true, false, false, false}));
    }

    // The right to add users is not enough for the staff role. openForm() still succeeds, because
    // the form does open; it then leaves by itself, which is why the route is polled, and the
    // toast gives the reason.
    void onlyAnAdminOrTheOwnerStays() {
        signInStaff(*shell, {{QStringLiteral("users"), {QStringLiteral("view"), QStringLiteral("add")}}});
        QVERIFY(openForm());
        QTRY_COMPARE(shell->routeName(), AppRoutes::users);
        QCOMPARE(lastToast()->message, QStringLiteral("Only admin or owner can register new users"));
    }

private:
    // Members are destroyed in reverse order, so the environment, declared first, outlives the
    // shell that works on its database.
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
};

// A QApplication is needed here as well, since real widgets are shown and clicked. The included
// .moc supplies the meta-object through which Qt Test finds the private slots.
QTEST_MAIN(AddUserScreenTest)
#include "add_user_screen_test.moc"
