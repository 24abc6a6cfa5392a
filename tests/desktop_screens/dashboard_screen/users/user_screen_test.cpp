/*
 * Drives the users page through a shell against the local database, one scenario per slot. A slot
 * signs somebody in, stores sub-users straight into the users table, opens the page, works its
 * buttons and dialogs by mouse, then reads back cells, toasts and stored rows. The sign-in and the
 * stored rows come before the page opens, so the list's first load already has them. Rows are
 * addressed by position: the owner is row 0, a signed-in sub-user row 1, and users stored
 * afterwards follow. Much of the page's work ends after the event loop has run, hence the many
 * QTRY checks.
 */
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/users/edit_user_dialog.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_view.h"
#include "desktop_screens/dashboard_screen/users/user_permissions_dialog.h"
#include "desktop_screens/dashboard_screen/users/user_screen.h"
#include "desktop_screens/dashboard_screen/users/user_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "providers/app_providers.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_permission_service.h"
#include "services/local_user_service.h"
#include "support/list_page_case.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// A sub-user of the owner (local id 1) stored straight into the table; answers its id.
qint64 storedUser(const QString& name, const QString& email, const QString& role, int synced = 1,
                  const QVariant& username = QVariant(),
                  const QString& createdOn = QStringLiteral("2025-03-05T09:30:00.000")) {
    return SqlRows::insert(DatabaseService::db(), QStringLiteral("users"),
                           {{QStringLiteral("parentId"), 1},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("username"), username},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("password"), QString()},
                            {QStringLiteral("role"), role},
                            {QStringLiteral("createdOn"), createdOn},
                            {QStringLiteral("isSynced"), synced}});
}

// Grants are filed under parent id 1, the same owner that storedUser() writes as parentId, so both
// helpers describe one shop.
void grant(qint64 subUserId, const QString& module, const QStringList& actions) {
    ShellFixture::grantActions(1, subUserId, module, actions);
}

// The ticks of a line of a permission table, "All" included when it has one.
QList<bool> ticksOf(const PermissionMatrixModel* matrix, int row) {
    // Column 0 holds the module's name, so counting starts at 1. The answer runs view, add, edit,
    // delete, then "All": a line lacking only "add" reads {true, false, true, true, false}.
    QList<bool> ticks;
    for (int column = 1; column < matrix->columnCount(); ++column) {
        ticks << (matrix->index(row, column).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked);
    }
    return ticks;
}

// visualRect() answers in viewport coordinates, so the click has to go to the viewport and not to
// the view itself. Hitting the middle of the cell takes the same path as a user's click, including
// any refusal to change a locked tick.
void clickCell(PermissionMatrixView* view, int row, int column) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}
} // namespace

// Qt Test runs the private slots as tests and pairs each with the _data slot of the same name; the
// helpers stand outside that section so that they are not run as tests themselves. The base brings
// what the slots share, such as the shell, the screen and the row clicks.
class UserScreenTest : public QObject, private ListPageCase<UserScreen> {
    Q_OBJECT

public:
    // The last argument is the column of the row actions, the same one the slots hand to
    // ListActions::of() when they ask which icons a row offers.
    UserScreenTest()
        : ListPageCase({QStringLiteral("users"), AppRoutes::users, QStringLiteral("userArea"),
                        QStringLiteral("usersLoading"), UserTableModel::actions}) {}

private:
    // Answers from the provider, not from the widgets, so the state is that of the data itself.
    bool holderLoading() const override { return users().isLoading(); }
    // Reaches the provider through the shell, so call it only after openShell(), as init() does.
    UserAdministrationProvider& users() const { return shell->providers().userAdministration(); }

    // Opens the editor of a row and returns once its rights have been loaded. It returns a
    // pointer, so QVERIFY, which leaves by a plain return, cannot be used inside; a timeout is
    // reported as nullptr and the caller must check that before touching the dialog. The row has
    // to offer the pencil, which owner rows do not.
    EditUserDialog* openEditor(int row) {
        clickAction(row, QStringLiteral("edit"));
        EditUserDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&dialog] { return (dialog = openDialog<EditUserDialog>()) != nullptr; })) {
            return nullptr;
        }
        // The spy is set up before isLoading() is asked, and no events run in between, so the
        // signal cannot slip past. When loading has already ended there is nothing left to wait
        // for, and waiting would only run into the five seconds.
        QSignalSpy loaded(dialog, &EditUserDialog::rightsLoaded);
        if (dialog->isLoading() && !loaded.wait(5000)) {
            return nullptr;
        }
        return dialog;
    }

private slots:
    void initTestCase() { installFakes(); }

    // Runs before every data row as well as every plain slot. The order matters: the user service
    // is set up before the shell opens, and the provider is reached through the shell. Search text
    // and role filter live in the provider and outlast the page, so both are put back, or a search
    // for "sana" could hide rows another slot counts on.
    void init() {
        startCase();
        LocalUserService::instance().init();
        openShell();
        users().setSearchQuery(QString());
        users().setStatusFilter(QStringLiteral("All"));
    }

    void cleanup() { endCase(); }

    // The signed-in user is the owner (row 0) or "staff@shop.test" (row 1); row 2 is another sub-user.
    void rightsDecideWhatIsOffered_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("ownRow");
        QTest::addColumn<QStringList>("otherRow");
        // The owner needs no listed rights: the empty list still gives the add button and all
        // three icons on a sub-user's row.
        QTest::newRow("owner") << "owner" << QStringList() << true << QStringList{"eye"}
                               << QStringList{"eye", "edit", "delete"};
        QTest::newRow("view only") << "staff" << QStringList{"view"} << false << QStringList{"eye"}
                                   << QStringList{"eye"};
        // "add" governs the button alone; the icons of the other user's row stay the same as with
        // "view" by itself.
        QTest::newRow("view and add")
            << "admin" << QStringList{"view", "add"} << true << QStringList{"eye"} << QStringList{"eye"};
        QTest::newRow("edit only") << "admin" << QStringList{"view", "edit"} << false << QStringList{"eye"}
                                   << QStringList{"eye", "edit"};
        QTest::newRow("delete only") << "admin" << QStringList{"view", "delete"} << false
                                     << QStringList{"eye"} << QStringList{"eye", "delete"};
    }

    void rightsDecideWhatIsOffered() {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(bool, addShown);
        QFETCH(QStringList, ownRow);
        QFETCH(QStringList, otherRow);
        // Signing in comes before storing the clerk, which is what puts a signed-in sub-user at
        // row 1 and the clerk at row 2.
        signIn(role, rights);
        storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"), QStringLiteral("staff"));
        openScreen();
        QCOMPARE(button("addUserButton")->isVisible(), addShown);
        // The sync button is expected under every set of rights, "view" alone included.
        QVERIFY(button("syncUsersButton")->isVisible());
        // Users are not imported.
        QCOMPARE(button("importUsersButton"), nullptr);
        // The owner's own row is the first; anybody else signed in is a sub-user and sits right
        // below it.
        const int own = role == QLatin1String("owner") ? 0 : 1;
        // Owner rows never offer the pencil or the bin, not even to the owner.
        QCOMPARE(ListActions::of(screen()->table(), 0, UserTableModel::actions), QStringList{"eye"});
        QCOMPARE(ListActions::of(screen()->table(), own, UserTableModel::actions), ownRow);
        // The clerk's row depends on who signed in. For the owner the table holds owner and clerk,
        // so it is 2 - 1 = 1; for a sub-user it holds owner, sub-user and clerk, so it is 2 - 0 =
        // 2.
        QCOMPARE(ListActions::of(screen()->table(), 2 - (own == 0 ? 1 : 0), UserTableModel::actions),
                 otherRow);
    }

    void rowsShowRoleDayAndSync() {
        signIn(QStringLiteral("owner"), {});
        // No e-mail, not synced and a username: this one row covers the username fallback and the
        // "Pending" state. Its creation day is the helper's default, 2025-03-05.
        storedUser(QStringLiteral("Kashif"), QString(), QStringLiteral("staff"), 0,
                   QStringLiteral("kashif_1"));
        openScreen();
        QCOMPARE(screen()->table()->model()->rowCount(), 2);
        const QModelIndex ownerRole = screen()->table()->model()->index(0, UserTableModel::role);
        QCOMPARE(ownerRole.data().toString(), QStringLiteral("OWNER"));
        QCOMPARE(ownerRole.data(ListCell::KindRole).toInt(), int(ListCell::Badge));
        // Only the difference between the owner's and the staff badge colour is checked, so the
        // palette may change without touching this test.
        QVERIFY(ownerRole.data(ListCell::ColourRole).value<QColor>() != screen()
                                                                            ->table()
                                                                            ->model()
                                                                            ->index(1, UserTableModel::role)
                                                                            .data(ListCell::ColourRole)
                                                                            .value<QColor>());
        QCOMPARE(cell(1, UserTableModel::name), QStringLiteral("Kashif"));
        QCOMPARE(cell(1, UserTableModel::role), QStringLiteral("STAFF"));
        // A user known by its username alone shows its username, in the list and in the edit dialog.
        QCOMPARE(cell(1, UserTableModel::email), QStringLiteral("kashif_1"));
        // Day first and without leading zeros: 2025-03-05 becomes 5/3/2025.
        QCOMPARE(cell(1, UserTableModel::createdOn), QStringLiteral("5/3/2025"));
        QCOMPARE(cell(1, UserTableModel::sync), QStringLiteral("Pending"));
        // A day above 12 proves the order of day and month, which 5/3 alone could not. The time of
        // 23:59 shows that a late hour does not push the date into the next day.
        QCOMPARE(UserTableModel::dayOf(QDateTime(QDate(2025, 12, 25), QTime(23, 59))),
                 QStringLiteral("25/12/2025"));
        // One page: the strip's arrows lead nowhere and no count is shown.
        auto* footer = screen()->findChild<ListFooter*>(QStringLiteral("userFooter"));
        QVERIFY(!footer->findChild<QToolButton*>(QStringLiteral("listFooterPrevious"))->isEnabled());
        QVERIFY(!footer->findChild<QToolButton*>(QStringLiteral("listFooterNext"))->isEnabled());
        QVERIFY(!footer->findChild<QLabel*>(QStringLiteral("listFooterCount"))->isVisible());
        EditUserDialog* dialog = openEditor(1);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("editUserIdentifier"))->text(),
                 QStringLiteral("kashif_1"));
    }

    // Covers the role filter first and the search second; the filter goes back to its first entry
    // in between, so the two never narrow the list together.
    void searchAndRoleFilter() {
        signIn(QStringLiteral("owner"), {});
        storedUser(QStringLiteral("Sana"), QStringLiteral("sana@shop.test"), QStringLiteral("admin"));
        storedUser(QStringLiteral("Kashif"), QString(), QStringLiteral("staff"), 1,
                   QStringLiteral("kashif_1"));
        openScreen();
        auto* role = screen()->findChild<QComboBox*>(QStringLiteral("userRoleFilter"));
        QCOMPARE(role->currentText(), QStringLiteral("Status"));
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand after each change. Entry 1 leaves only the owner;
        // entry 0, labelled "Status", lifts the filter and brings back owner, Sana and Kashif.
        role->setCurrentIndex(1);
        emit role->activated(1);
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
        QCOMPARE(cell(0, UserTableModel::role), QStringLiteral("OWNER"));
        role->setCurrentIndex(0);
        emit role->activated(0);
        QCOMPARE(screen()->table()->model()->rowCount(), 3);
        auto* search = screen()->findChild<QLineEdit*>(QStringLiteral("userSearch"));
        // The username is shown in the e-mail column but is not searched, so typing it finds
        // nobody and the empty area takes the table's place. The checks poll because the list need
        // not have followed the field at once.
        search->setText(QStringLiteral("kashif_1"));
        QTRY_COMPARE(areaShown(), QStringLiteral("noUsers"));
        // Upper case finds "Sana", so case is ignored. The text is kept in lower case, which is
        // why the reopened field below reads "sana" and not what was typed.
        search->setText(QStringLiteral("SANA"));
        QTRY_COMPARE(screen()->table()->model()->rowCount(), 1);
        // The search outlives the page; the field shows it when the page opens again.
        shell->open(AppRoutes::customers);
        openScreen();
        QCOMPARE(screen()->findChild<QLineEdit*>(QStringLiteral("userSearch"))->text(),
                 QStringLiteral("sana"));
        QCOMPARE(cell(0, UserTableModel::name), QStringLiteral("Sana"));
    }

    void permissionsOfARow_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withRights");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("owner") << "owner" << false << "Owner Access"
                               << "Owner has full access to all modules and actions.";
        QTest::newRow("no rights rows") << "staff" << false << "User Permissions"
                                        << "No permissions assigned";
        // The empty text marks the case that expects a table of rights instead of a sentence.
        QTest::newRow("rights rows") << "staff" << true << "User Permissions"
                                     << "";
    }

    void permissionsOfARow() {
        QFETCH(QString, role);
        QFETCH(bool, withRights);
        QFETCH(QString, title);
        QFETCH(QString, text);
        signIn(QStringLiteral("owner"), {});
        const qint64 clerk =
            storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"), QStringLiteral("staff"));
        if (withRights) {
            grant(clerk, QStringLiteral("low_stocks"), {QStringLiteral("view"), QStringLiteral("delete")});
        }
        openScreen();
        // The owner case looks at row 0; the two staff cases look at the clerk in row 1.
        clickAction(role == QLatin1String("owner") ? 0 : 1, QStringLiteral("eye"));
        MessageDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<MessageDialog>()) != nullptr);
        QCOMPARE(dialog->windowTitle(), title);
        // Only visible labels count, so a text the dialog holds but hides would not pass for one
        // shown to the user.
        QStringList shown;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                shown << label->text();
            }
        }
        // With a text given, some label must read exactly that. With none given, the comparison
        // turns round: no visible label may be blank.
        QCOMPARE(shown.contains(text), !text.isEmpty());
        auto* rights = dialog->findChild<QTableView*>(QStringLiteral("userRightsTable"));
        // The table exists only when there are rights to list; for the owner and for a user
        // without rights it is not created at all, rather than left empty.
        QCOMPARE(rights != nullptr, withRights);
        if (withRights) {
            const QAbstractItemModel* lines = rights->model();
            // Only modules with a stored row are listed, unlike the edit dialog's matrix, which
            // has lines for modules the user has no rights in. The name is the key in capitals
            // here, "LOW_STOCKS", while the matrix spells it "Low Stocks".
            QCOMPARE(lines->rowCount(), 1);
            QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("LOW_STOCKS"));
            QStringList granted;
            // Each of the four actions has a chip, and the colour tells whether it is granted.
            // Here view and delete are stored, so of the four only "V" and "D" carry the success
            // colour.
            for (int column = 1; column <= 4; ++column) {
                const QModelIndex chip = lines->index(0, column);
                if (chip.data(ListCell::ColourRole).value<QColor>() == AppTheme::success()) {
                    granted << chip.data().toString();
                }
            }
            QCOMPARE(granted, (QStringList{"V", "D"}));
        }
    }

    // One long pass through the editor: locked ticks, the "All" column, two refused saves and a
    // good one. The signed-in user holds all four rights on products but none on reports, so
    // products can be changed and reports cannot. Later steps build on the ticks left by earlier
    // ones, so their order must be kept.
    void editDialogTicksAndSaves() {
        signInStaff(*shell, {{QStringLiteral("users"), {QStringLiteral("view"), QStringLiteral("edit")}},
                             {QStringLiteral("products"),
                              {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"),
                               QStringLiteral("delete")}},
                             {QStringLiteral("sales"), {QStringLiteral("view")}}});
        const qint64 clerk =
            storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"), QStringLiteral("staff"));
        grant(clerk, QStringLiteral("reports"), {QStringLiteral("view")});
        openScreen();
        EditUserDialog* dialog = openEditor(2);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->width(), DesignScale::instance().w(700));
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("editUserIdentifier"))->isReadOnly());
        PermissionMatrixView* view = dialog->matrixView();
        PermissionMatrixModel* matrix = view->matrix();
        // A module's place in keys() is also its row in the matrix, so the tests look it up
        // instead of fixing a number that a new module would shift.
        const int products = static_cast<int>(PermissionModules::keys().indexOf(QStringLiteral("products")));
        const int lowStocks =
            static_cast<int>(PermissionModules::keys().indexOf(QStringLiteral("low_stocks")));
        const int reports = static_cast<int>(PermissionModules::keys().indexOf(QStringLiteral("reports")));
        QCOMPARE(matrix->index(lowStocks, 0).data().toString(), QStringLiteral("Low Stocks"));
        // The stored right is shown, and a right the signed-in user lacks cannot be changed.
        QCOMPARE(ticksOf(matrix, reports), (QList<bool>{true, false, false, false, false}));
        // The signed-in user has no right on reports, so this click must leave the stored "view"
        // ticked.
        clickCell(view, reports, PermissionMatrixModel::columnOf(QStringLiteral("view")));
        QCOMPARE(ticksOf(matrix, reports).first(), true);
        // Four rights one by one tick "All"; unticking one unticks it; "All" unticks all four.
        for (const QString& action : PermissionModules::actions()) {
            clickCell(view, products, PermissionMatrixModel::columnOf(action));
        }
        QCOMPARE(ticksOf(matrix, products), (QList<bool>{true, true, true, true, true}));
        clickCell(view, products, PermissionMatrixModel::columnOf(QStringLiteral("add")));
        QCOMPARE(ticksOf(matrix, products), (QList<bool>{true, false, true, true, false}));
        // With one right missing, "All" fills the gap; clicked again on a full line, it clears the
        // line.
        clickCell(view, products, PermissionMatrixModel::columnOf(QStringLiteral("all")));
        QCOMPARE(ticksOf(matrix, products), (QList<bool>{true, true, true, true, true}));
        clickCell(view, products, PermissionMatrixModel::columnOf(QStringLiteral("all")));
        QCOMPARE(ticksOf(matrix, products), (QList<bool>{false, false, false, false, false}));
        // Leaves products with "view" alone, which is what the saved rows at the end are checked
        // for.
        clickCell(view, products, PermissionMatrixModel::columnOf(QStringLiteral("view")));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("editUserName"));
        // Blanks count as no name. The dialog stays open after the refusal, so the same field is
        // filled again and saved below.
        name->setText(QStringLiteral("   "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveUserChanges")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Name is required"));
        name->setText(QStringLiteral("  Clerk Two "));
        auto* role = dialog->findChild<QComboBox*>(QStringLiteral("editUserRole"));
        QCOMPARE(role->currentText(), QStringLiteral("STAFF"));
        // Made an admin with rights by someone who is not the owner: refused, and the dialog stays.
        role->setCurrentIndex(1);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveUserChanges")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Only the shop's owner can change an admin's rights."));
        // The refusal must not close the dialog; going back to staff makes the same ticks
        // acceptable.
        QVERIFY(openDialog<EditUserDialog>() == dialog);
        role->setCurrentIndex(0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveUserChanges")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("User updated successfully"));
        QTRY_VERIFY(openDialog<EditUserDialog>() == nullptr);
        // Read from the database and not from the table, so it proves what was saved: the name has
        // lost its outer blanks and the refused admin role left no trace.
        const User stored = *LocalUserService::instance().getUserById(clerk);
        QCOMPARE(stored.name, QStringLiteral("Clerk Two"));
        QCOMPARE(stored.role, QStringLiteral("staff"));
        QStringList rows;
        // Rows without a single right are passed over, so it makes no difference whether the save
        // stores such rows. Reports must still be there: saving keeps a right the editor was not
        // allowed to change.
        for (const UserPermission& row : LocalPermissionService::instance().getPermissionsBySubUser(clerk)) {
            if (row.canView || row.canAdd || row.canEdit || row.canDelete) {
                rows << row.module;
            }
        }
        QCOMPARE(rows, (QStringList{"products", "reports"}));
        QTRY_COMPARE(cell(2, UserTableModel::name), QStringLiteral("Clerk Two"));
    }

    // The account server takes no change of a name or role: for an account it knows, the dialog says
    // such a change stays on this computer, and so does the toast after it. One it does not know yet
    // takes them with its registration.
    void aNameOrRoleChangeStaysOnThisComputer_data() {
        QTest::addColumn<bool>("knownToServer");
        QTest::addColumn<QString>("toast");
        QTest::newRow("known to the server")
            << true << "User updated. A change of name or role stays on this computer.";
        QTest::newRow("not registered yet") << false << "User updated successfully";
    }

    void aNameOrRoleChangeStaysOnThisComputer() {
        QFETCH(bool, knownToServer);
        QFETCH(QString, toast);
        signIn(QStringLiteral("owner"), {});
        const qint64 clerk =
            storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"), QStringLiteral("staff"));
        if (knownToServer) {
            // A serverId is what makes an account one the server knows; the number itself does not
            // matter here.
            SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET serverId = 77 WHERE id = ?"),
                             {clerk});
        }
        openScreen();
        EditUserDialog* dialog = openEditor(1);
        QVERIFY(dialog != nullptr);
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("editUserLocalOnlyNote"));
        // The note exists only for an account known to the server; for the other the label is not
        // created.
        QCOMPARE(note != nullptr, knownToServer);
        if (note != nullptr) {
            QVERIFY(note->text().startsWith(QLatin1String("A change of name or role stays on this computer")));
        }
        dialog->findChild<QLineEdit*>(QStringLiteral("editUserName"))->setText(QStringLiteral("Clerk Two"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveUserChanges")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, toast);
        // The new name is stored locally in both cases; only the toast differs.
        QCOMPARE(LocalUserService::instance().getUserById(clerk)->name, QStringLiteral("Clerk Two"));
    }

    void unreadableRightsKeepSaveDisabled() {
        signIn(QStringLiteral("owner"), {});
        storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"), QStringLiteral("staff"));
        openScreen();
        // Renaming the table makes the dialog's read fail for real. It happens after the page has
        // opened, so the list loads normally first.
        DatabaseService::db().exec("ALTER TABLE permissions RENAME TO permissions_away");
        EditUserDialog* dialog = openEditor(1);
        // Put the table back before the first check: a failing QVERIFY leaves the slot at once,
        // and the table would stay renamed.
        DatabaseService::db().exec("ALTER TABLE permissions_away RENAME TO permissions");
        QVERIFY(dialog != nullptr);
        QCOMPARE(lastToast()->message, QStringLiteral("Failed to load permissions"));
        // Save stays disabled because the ticks on screen are not the stored rights; saving them
        // could overwrite rights that were merely unreadable.
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("saveUserChanges"))->isEnabled());
    }

    void ownerRowsAreNotEdited() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        // Owner rows offer no pencil to click, so the page's method is called directly to reach
        // its own refusal. The toast is checked without polling, so the refusal has to come within
        // the call.
        screen()->editUser(users().users().first());
        QCOMPARE(lastToast()->message, QStringLiteral("Owner account cannot be edited."));
        QCOMPARE(lastToast()->type, AppNotifType::warning);
        QVERIFY(openDialog<EditUserDialog>() == nullptr);
    }

    void deleteAsksThenTells_data() {
        QTest::addColumn<bool>("knownToServer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("rowsAfter");
        // Two rows to begin with, owner and clerk. An account the server never knew goes at once
        // and leaves 1; a known one needs the server to withdraw its access, so offline it is
        // refused and 2 remain.
        QTest::newRow("never registered") << false << "User deleted" << 1;
        QTest::newRow("known to the server, offline")
            << true << "Connect to the internet to remove this user's access." << 2;
    }

    void deleteAsksThenTells() {
        QFETCH(bool, knownToServer);
        QFETCH(QString, toast);
        QFETCH(int, rowsAfter);
        signIn(QStringLiteral("owner"), {});
        const qint64 clerk = storedUser(QStringLiteral("Clerk"), QStringLiteral("clerk@shop.test"),
                                        QStringLiteral("staff"), 0);
        if (knownToServer) {
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE users SET serverId = 77 WHERE id = ?"), {clerk});
        }
        openScreen();
        clickAction(1, QStringLiteral("delete"));
        MessageDialog* confirm = nullptr;
        // Nothing is deleted by the icon alone: the confirmation has to appear, and its own button
        // starts the deletion.
        QTRY_VERIFY((confirm = openDialog<MessageDialog>()) != nullptr);
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete User"));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteUserConfirm")),
                          Qt::LeftButton);
        // Compares the whole list of toasts, so a second message besides the expected one fails
        // the test too.
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{toast});
        QTRY_COMPARE(screen()->table()->model()->rowCount(), rowsAfter);
    }

    void syncOfflineSaysSo() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        QTest::mouseClick(button("syncUsersButton"), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("You're offline")});
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(UserScreenTest)
#include "user_screen_test.moc"
