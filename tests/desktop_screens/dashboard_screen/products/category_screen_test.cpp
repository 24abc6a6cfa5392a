/*
 * Drives the categories screen inside a shell, as the owner or as staff with chosen rights, and
 * checks what it shows, what it stores and what its toasts say. The order of steps matters: sign
 * in, store categories straight in the local service, then open the screen, which loads them.
 * Clicks and keys go to the real widgets, and dialogs are reached through the screen or by object
 * name under its window. Only the Sync test goes online and lets the development server answer.
 * The monitor and the server live as long as the class, so init() sets both back before each test.
 */
#include "core/shell/app_routes.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/products/category_dialog.h"
#include "desktop_screens/dashboard_screen/products/category_screen.h"
#include "desktop_screens/dashboard_screen/products/category_table_model.h"
#include "services/local_category_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {
// Writes past the screen, straight into the local service, so it has to run before the screen
// opens to be part of its first load. The default time is taken anew at each call.
void storeCategory(const QString& name, bool active = true,
                   const QDateTime& createdOn = QDateTime::currentDateTime()) {
    Category category;
    category.name = name;
    category.status = active;
    category.createdOn = createdOn;
    LocalCategoryService::instance().addCategory(category);
}

// Reads the names as the table shows them, in row order, so a filter or a search shows up here as
// missing rows.
QStringList namesShown(const CategoryTableModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, CategoryTableModel::NameColumn).data().toString();
    }
    return names;
}

// Gives the first row with exactly this name, letter case counted, or -1 when it is not shown.
int rowOf(const CategoryTableModel* model, const QString& name) {
    return static_cast<int>(namesShown(model).indexOf(name));
}

// Returns the shown text and not the stored value: a full date and time reads "5 Mar 2025" here.
QString cellText(const CategoryTableModel* model, int row, int column) {
    return model->index(row, column).data().toString();
}
} // namespace

// The categories screen: rights, the add and edit dialog, delete, the status filter and the Sync
// button, against the development server.
class CategoryScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Declared last, so that it is destroyed before the server and the environment it works with.
    std::unique_ptr<ShellFixture> shell;

    // The opening push and load run after the first frame.
    CategoryScreen* openScreen() { return shell->openLoaded<CategoryScreen>(AppRoutes::category); }

    // Clears the field first because key clicks add to the text already there, and the edit dialog
    // opens with a name in it.
    void typeName(CategoryDialog* dialog, const QString& name) {
        dialog->nameField()->clear();
        QTest::keyClicks(dialog->nameField(), name);
    }

private slots:
    // Installed once, before init() builds the first shell; after that the tests only change its
    // state.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        // A fault set by the "server refuses" row would otherwise still answer later tests.
        server.faults().clear();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
        // Built last, so that the shell starts on the emptied database, offline and without a
        // token.
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() { shell.reset(); }

    void bothRoutesOpenTheScreen() {
        signInOwner(*shell);
        // The cast gives null for any other page, so this checks which screen the route opens and
        // not merely that one opens.
        QVERIFY(qobject_cast<CategoryScreen*>(shell->open(AppRoutes::posCategory)));
        QVERIFY(qobject_cast<CategoryScreen*>(shell->open(AppRoutes::category)));
    }

    void rightsDecideTheControls_data() {
        QTest::addColumn<QStringList>("actions"); // of the staff user; empty list: the owner
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("rowActions");
        // The order counts: clickingTheRowIcons() finds the pencil first and the bin second.
        QTest::newRow("owner") << QStringList() << true << true << QStringList{"edit", "delete"};
        QTest::newRow("staff without rights") << QStringList{"view"} << false << false << QStringList();
        // The right to add brings only the Add button; a row has no icon for it.
        QTest::newRow("staff who may add") << QStringList{"view", "add"} << false << true << QStringList();
        QTest::newRow("staff who may edit")
            << QStringList{"view", "edit"} << false << false << QStringList{"edit"};
        QTest::newRow("staff who may delete")
            << QStringList{"view", "delete"} << false << false << QStringList{"delete"};
    }

    void rightsDecideTheControls() {
        QFETCH(QStringList, actions);
        QFETCH(bool, owner);
        QFETCH(bool, addShown);
        QFETCH(QStringList, rowActions);
        if (owner) {
            signInOwner(*shell);
        } else {
            signInStaff(*shell, {{QStringLiteral("category"), actions}});
        }
        storeCategory(QStringLiteral("Tea"));
        CategoryScreen* screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->addButton()->isVisible(), addShown);
        // Sync needs none of the rights varied here, so the button is there in each row of the
        // table.
        QVERIFY(screen->syncButton()->isVisible());
        // The model names the icons a row may offer. Row 0 is the only category.
        QCOMPARE(screen->model()
                     ->index(0, CategoryTableModel::ActionColumn)
                     .data(ListCell::ActionsRole)
                     .toStringList(),
                 rowActions);
    }

    // The painted icons of a row answer clicks: the pencil edits, the bin asks before deleting.
    void clickingTheRowIcons() {
        signInOwner(*shell);
        storeCategory(QStringLiteral("Tea"));
        CategoryScreen* screen = openScreen();
        // The icons are no widgets, so their places are worked out from the cell; the 2 below is
        // the number of icons an owner gets.
        const QRect cell =
            screen->table()->visualRect(screen->model()->index(0, CategoryTableModel::ActionColumn));
        const QList<QRect> icons = ListCellDelegate::actionRects(cell, 2);
        // visualRect() gives viewport coordinates, so the viewport takes the click.
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, icons.at(0).center());
        QVERIFY(screen->dialog());
        QCOMPARE(screen->dialog()->nameField()->text(), QStringLiteral("Tea"));
        // Closed first, so that the click on the bin does not meet an open dialog.
        screen->dialog()->reject();
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, icons.at(1).center());
        auto* confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCategoryDialog"));
        QVERIFY(confirm && confirm->isVisible());
        confirm->reject();
    }

    void refusalsSayWhy() {
        signInStaff(*shell, {{QStringLiteral("category"), {QStringLiteral("view")}}});
        storeCategory(QStringLiteral("Tea"));
        CategoryScreen* screen = openScreen();
        // Called directly, because with these rights neither the button nor the icons are offered;
        // the refusal has to come from the methods themselves.
        screen->showAddCategoryDialog();
        QVERIFY(!screen->dialog());
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to add categories."));
        QCOMPARE(lastToast()->type, AppNotifType::error);
        screen->editRow(0);
        QVERIFY(!screen->dialog());
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to edit categories."));
        screen->deleteRow(0);
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to delete categories."));
        QCOMPARE(LocalCategoryService::instance().getAllCategories().size(), 1);
    }

    void addingThroughTheDialog() {
        signInOwner(*shell);
        CategoryScreen* screen = openScreen();
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // A QPointer turns null when its dialog is deleted, so the waits below accept a closed
        // dialog whether it is only hidden or already gone.
        QPointer<CategoryDialog> dialog = screen->dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->statusSwitch()->isChecked());
        // Blanks alone count as no name, though blanks around a name are kept, as the next step
        // shows.
        typeName(dialog, QStringLiteral("   "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QCOMPARE(lastToast()->message, QStringLiteral("Category name is required"));
        QVERIFY(dialog->isVisible());

        typeName(dialog, QStringLiteral(" Green Tea "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // The category is stored and the list reloaded by the time the dialog has closed, so the
        // compares that follow need no waiting.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(lastToast()->message, QStringLiteral("Category added successfully"));
        QCOMPARE(lastToast()->type, AppNotifType::success);
        // Stored as typed, blanks included; offline it waits for the push.
        QCOMPARE(LocalCategoryService::instance().getAllCategories().first().name,
                 QStringLiteral(" Green Tea "));
        QCOMPARE(namesShown(screen->model()), QStringList{QStringLiteral(" Green Tea ")});
        QCOMPARE(cellText(screen->model(), 0, CategoryTableModel::SyncColumn), QStringLiteral("Pending"));
        QCOMPARE(screen->shownArea(), screen->table());

        // The same name again is refused and the dialog keeps what was typed.
        QTest::mouseClick(screen->addButton(), Qt::LeftButton);
        // Points at the newly opened dialog; the first one is closed and may be gone.
        dialog = screen->dialog();
        typeName(dialog, QStringLiteral(" Green Tea "));
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Waits, because the toast of the first save stays the last one until the refusal arrives.
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Category already exists"));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral(" Green Tea "));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(LocalCategoryService::instance().getAllCategories().size(), 1);
    }

    void switchingOffMakesItInactive() {
        signInOwner(*shell);
        storeCategory(QStringLiteral("Tea"));
        // A second category that stays active, so that the filter at the end has something to
        // keep.
        storeCategory(QStringLiteral("Milk"));
        CategoryScreen* screen = openScreen();
        // Looked up by name, here and again after the update, so the test does not rely on the
        // order of the rows.
        const int tea = rowOf(screen->model(), QStringLiteral("Tea"));
        screen->editRow(tea);
        QPointer<CategoryDialog> dialog = screen->dialog();
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Tea"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Update Category"));
        QTest::mouseClick(dialog->statusSwitch(), Qt::LeftButton);
        QVERIFY(!dialog->statusSwitch()->isChecked());
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Category updated successfully"));
        QCOMPARE(cellText(screen->model(), rowOf(screen->model(), QStringLiteral("Tea")),
                          CategoryTableModel::StatusColumn),
                 QStringLiteral("Inactive"));
        screen->statusBox()->setCurrentIndex(screen->statusBox()->findData(QStringLiteral("Active")));
        // QComboBox sends activated() only for a user's choice and not for setCurrentIndex(), so
        // the test sends it itself.
        emit screen->statusBox()->activated(screen->statusBox()->currentIndex());
        QCOMPARE(namesShown(screen->model()), QStringList{QStringLiteral("Milk")});
    }

    void deletingAsksFirst() {
        signInOwner(*shell);
        storeCategory(QStringLiteral("Tea"));
        CategoryScreen* screen = openScreen();
        screen->deleteRow(0);
        auto* confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCategoryDialog"));
        QVERIFY(confirm && confirm->isVisible());
        // Cancel comes first, to show that asking alone deletes nothing.
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton);
        QCOMPARE(LocalCategoryService::instance().getAllCategories().size(), 1);

        screen->deleteRow(0);
        confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCategoryDialog"));
        // The cancelled dialog may still exist, hidden under the same name, so the search is
        // repeated on each try until it finds a visible one.
        QTRY_VERIFY(
            (confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCategoryDialog"))) &&
            confirm->isVisible());
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Category deleted successfully"));
        QVERIFY(LocalCategoryService::instance().getAllCategories().isEmpty());
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
    }

    void createdOnAndSearch() {
        signInOwner(*shell);
        storeCategory(QStringLiteral("Cold Drinks"), true, QDateTime(QDate(2025, 3, 5), QTime(14, 7)));
        storeCategory(QStringLiteral("Snacks"));
        CategoryScreen* screen = openScreen();
        // Neither the time 14:07 nor a leading zero on the day is shown.
        QCOMPARE(cellText(screen->model(), rowOf(screen->model(), QStringLiteral("Cold Drinks")),
                          CategoryTableModel::CreatedColumn),
                 QStringLiteral("5 Mar 2025"));
        // Finds "Cold Drinks" by a part from its middle, in another letter case.
        QTest::keyClicks(screen->searchField(), QStringLiteral("DRINK"));
        // The list follows once the typing pauses.
        QCOMPARE(screen->model()->rowCount(), 2);
        QTRY_COMPARE(namesShown(screen->model()), QStringList{QStringLiteral("Cold Drinks")});
    }

    void syncButtonSaysWhatHappened_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("token"); // the session has a sign-in token to send with
        QTest::addColumn<int>("failure"); // status the server answers creates with; 0: none
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("badge");
        QTest::newRow("offline") << false << true << 0 << int(AppNotifType::warning) << "You're offline"
                                 << "Pending";
        QTest::newRow("online without a token") << true << false << 0 << int(AppNotifType::warning)
                                                << "Sign in again to send changes" << "Pending";
        QTest::newRow("sent") << true << true << 0 << int(AppNotifType::success) << "Sync completed"
                              << "Synced";
        // The test stores two categories and the server refuses both, hence the 2 in the message
        // and "Pending" on both rows.
        QTest::newRow("server refuses")
            << true << true << 500 << int(AppNotifType::error) << "2 change(s) still pending"
            << "Pending";
    }

    void syncButtonSaysWhatHappened() {
        QFETCH(bool, online);
        QFETCH(bool, token);
        QFETCH(int, failure);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, badge);
        signInOwner(*shell);
        storeCategory(QStringLiteral("Tea"));
        storeCategory(QStringLiteral("Milk"));
        // Opened while the monitor is still offline, so the opening push cannot send the
        // categories and both are pending when the button is clicked.
        CategoryScreen* screen = openScreen();
        // Counts across the rows of the table: the server outlives them, so each round asks for a
        // new account name, first sync1, then sync2.
        static int round = 0;
        const auto account =
            server.createAccount(QStringLiteral("sync%1@shop.test").arg(++round), QStringLiteral("secret1"));
        if (token) {
            runTask(TokenStore::setToken(account.token));
        } else {
            // Cleared again after the sign-in, so that the session surely has no token.
            runTask(TokenStore::clear());
        }
        monitor->setConnected(online);
        if (failure != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault(failure));
        }
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        // A request to the server may be under way, so the wait is 10 seconds and not the default
        // 5.
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        QCOMPARE(lastToast()->message, message);
        QCOMPARE(int(lastToast()->type), type);
        // Both rows must carry the badge; a sync that sent only one of the two would not do.
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            QCOMPARE(cellText(screen->model(), row, CategoryTableModel::SyncColumn), badge);
        }
    }
};

QTEST_MAIN(CategoryScreenTest)
#include "category_screen_test.moc"
