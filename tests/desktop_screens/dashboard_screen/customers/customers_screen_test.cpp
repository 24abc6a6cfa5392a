/*
 * Checks the customers screen as a whole: what a user's rights show and allow, how stored
 * customers appear in cells, filters and dialogs, and how deletions and pushes travel to the
 * development server. Unlike a shared set-up that opens the screen, init() stops at a fresh shell,
 * an empty store and no connection; each test then signs in, stores its customers and opens the
 * screen, in that order, because the screen reads its rows as it opens. Being online takes two
 * steps, a token from signInOnServer() and a connected monitor. Results are read from the table's
 * model, the toasts, the local store and the server's own list.
 */
#include "core/shell/app_routes.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/customers/customer_details_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_form_dialog.h"
#include "desktop_screens/dashboard_screen/customers/customer_table_model.h"
#include "desktop_screens/dashboard_screen/customers/customers_screen.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "providers/app_providers.h"
#include "providers/customer_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_customer_service.h"
#include "services/local_pending_delete_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

namespace {
// Stores a customer directly in the local store, as if added before the screen opened. Tests that
// look at the order of rows must give different minutes, since the default gives equal creation
// times.
qint64 storeShopCustomer(const QString& firstName, const std::optional<QString>& email = std::nullopt,
                         bool active = true, int minute = 0) {
    Customer customer;
    customer.firstName = firstName;
    customer.lastName = QStringLiteral("Khan");
    customer.email = email;
    customer.phone = QStringLiteral("0300 1234567");
    customer.country = QStringLiteral("Pakistan");
    customer.status = active;
    // A fixed day keeps the order independent of the clock. The table lists the newest first:
    // minutes 1, 2 and 3 for Sana, Omar and Ali show as Ali, Omar, Sana. The minute must stay
    // within 0 to 59 for the time to be valid.
    customer.createdOn = QDateTime(QDate(2026, 3, 1), QTime(9, minute));
    return LocalCustomerService::instance().addCustomer(customer);
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as the filter.
QStringList shownCustomerNames(const CustomerTableModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, CustomerTableModel::NameColumn).data().toString();
    }
    return names;
}

// Suits roles that hold text. The status colour is a QColor and the actions are a list, so the
// tests read those two from the model directly.
QString customerCell(const CustomerTableModel* model, int row, int column, int role = Qt::DisplayRole) {
    return model->index(row, column).data(role).toString();
}
} // namespace

// The customers screen: rights, the table's cells, search and status, the count, view, delete and
// Sync, against the development server.
class CustomersScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Shared by all tests of the class, and init() clears only its faults. Accounts and their
    // customers stay, so a test looks at the rows of its own account.
    DevServerFixture server;
    // The shared monitor instance for the whole run. Switching it here changes what an open screen
    // sees as its connection.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    int accounts = 0;

    // Called by the tests themselves, after the user has signed in and the customers are stored.
    CustomersScreen* openScreen() { return shell->openLoaded<CustomersScreen>(AppRoutes::customers); }

    // Creates an account and stores its token, which is separate from the local user signed in to
    // the shell. It leaves the monitor alone, so the test decides when to go online. The returned
    // id is the owner that customersOnServer() asks for.
    qint64 signInOnServer() {
        const auto account = server.createAccount(QStringLiteral("cs%1@shop.test").arg(++accounts),
                                                  QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        return account.id;
    }

    // Reads the server's store inside inServer(), not directly from the test. The lambda fills a
    // local variable by reference, so this relies on inServer() returning only after the lambda
    // has run.
    QJsonArray customersOnServer(qint64 ownerId) {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& s) { rows = s.store().list(ownerId, QStringLiteral("customers")); });
        return rows;
    }

    // Acts like a user's choice: setCurrentIndex() alone does not emit activated. The status must
    // be one of the box's texts, since findText() gives -1 for others and nothing would be
    // selected.
    void chooseStatus(CustomersScreen* screen, const QString& status) {
        const int index = screen->statusBox()->findText(status);
        screen->statusBox()->setCurrentIndex(index);
        emit screen->statusBox()->activated(index);
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Runs before each test function and each data row. Everything that outlives a shell is put
    // back first, then a new shell is built with nobody signed in yet.
    void init() {
        env.resetDatabase();
        server.faults().clear();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
        shell = std::make_unique<ShellFixture>();
    }

    // Destroys the shell with its screens; pointers that a test got from openScreen() are invalid
    // from here on.
    void cleanup() { shell.reset(); }

    // For the owner the list of actions is empty and not used, because the owner needs no granted
    // rights. "rowActions" holds the icons in the order they are drawn.
    void rightsDecideTheControls_data() {
        QTest::addColumn<QStringList>("actions"); // of the staff user
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("rowActions");
        QTest::newRow("owner") << QStringList() << true << true << QStringList{"eye", "edit", "delete"};
        QTest::newRow("view only") << QStringList{"view"} << false << false << QStringList{"eye"};
        QTest::newRow("add and edit") << QStringList{"view", "add", "edit"} << false << true
                                      << QStringList{"eye", "edit"};
        QTest::newRow("delete") << QStringList{"view", "delete"} << false << false
                                << QStringList{"eye", "delete"};
    }

    void rightsDecideTheControls() {
        QFETCH(QStringList, actions);
        QFETCH(bool, owner);
        QFETCH(bool, addShown);
        QFETCH(QStringList, rowActions);
        if (owner) {
            signInOwner(*shell);
        } else {
            signInStaff(*shell, {{QStringLiteral("customers"), actions}});
        }
        // The action icons belong to a row, so there has to be a customer to read them from.
        storeShopCustomer(QStringLiteral("Sana"));
        CustomersScreen* screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(screen->addButton()->isVisible(), addShown);
        // Sync is there in all four cases, even for a user who may only view.
        QVERIFY(screen->syncButton()->isVisible());
        QCOMPARE(screen->model()->index(0, CustomerTableModel::ActionColumn).data(ListCell::ActionsRole).toStringList(),
                 rowActions);
    }

    // Each action tests its right again when it is used, whatever the screen shows.
    void refusedActionsWarnAndOpenNothing() {
        // With the view right alone the Add button and the edit and delete icons are missing, so
        // the test calls the screen's methods directly to reach the checks behind them.
        signInStaff(*shell, {{QStringLiteral("customers"), {QStringLiteral("view")}}});
        storeShopCustomer(QStringLiteral("Sana"));
        CustomersScreen* screen = openScreen();
        screen->showAddCustomerDialog();
        QVERIFY(!screen->formDialog());
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to add customers."));
        QCOMPARE(lastToast()->type, AppNotifType::warning);
        screen->editRow(0);
        QVERIFY(!screen->formDialog());
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to edit customers."));
        screen->deleteRow(0);
        // The confirmation is looked up by its object name; finding none shows that the refusal
        // came before the question was asked.
        QVERIFY(!screen->window()->findChild<QDialog*>(QStringLiteral("deleteCustomerDialog")));
        QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to delete customers."));
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);
        // Viewing needs no right beyond the screen's own.
        screen->viewRow(0);
        QVERIFY(screen->detailsDialog());
    }

    // The colours are written in the form QColor::name() gives, lower case with a leading #,
    // because both the cell's role and the painted pixels are compared with them as text.
    void cellsOfARow_data() {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("emailCell");
        QTest::addColumn<QString>("statusCell");
        QTest::addColumn<QString>("statusColour");
        // The store keeps no e-mail as NULL and reads it back as the empty text: an empty cell.
        QTest::newRow("no e-mail, active") << std::optional<QString>() << true << "" << "Active" << "#00c853";
        QTest::newRow("empty e-mail, inactive")
            << std::optional<QString>(QString()) << false << "" << "Inactive" << "#ef4444";
        QTest::newRow("e-mail") << std::optional<QString>(QStringLiteral("sana@mail.pk")) << true << "sana@mail.pk"
                                << "Active" << "#00c853";
    }

    void cellsOfARow() {
        QFETCH(std::optional<QString>, email);
        QFETCH(bool, active);
        QFETCH(QString, emailCell);
        QFETCH(QString, statusCell);
        QFETCH(QString, statusColour);
        signInOwner(*shell);
        const qint64 id = storeShopCustomer(QStringLiteral("Sana"), email, active);
        CustomersScreen* screen = openScreen();
        const CustomerTableModel* model = screen->model();
        // The code is the local id behind "CU", so the customer with id 7 would show CU7.
        QCOMPARE(customerCell(model, 0, CustomerTableModel::CodeColumn), QStringLiteral("CU%1").arg(id));
        QCOMPARE(customerCell(model, 0, CustomerTableModel::NameColumn), QStringLiteral("Sana Khan"));
        QCOMPARE(customerCell(model, 0, CustomerTableModel::NameColumn, ListCell::IconRole), QStringLiteral("person"));
        QCOMPARE(customerCell(model, 0, CustomerTableModel::EmailColumn), emailCell);
        QCOMPARE(customerCell(model, 0, CustomerTableModel::StatusColumn), statusCell);
        QCOMPARE(model->index(0, CustomerTableModel::StatusColumn).data(ListCell::ColourRole).value<QColor>().name(),
                 statusColour);
        // The customer was stored offline and has never been sent.
        QCOMPARE(customerCell(model, 0, CustomerTableModel::SyncColumn), QStringLiteral("Pending"));
        // The status pill is filled with its colour, not a light tint of it.
        const QRect cell = screen->table()->visualRect(model->index(0, CustomerTableModel::StatusColumn));
        // Grabs just this cell as painted, since the model can only tell which colour is meant and
        // not how the delegate uses it.
        const QImage shot = screen->table()->viewport()->grab(cell).toImage();
        int filled = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Counts exact matches only. The blended pixels at the edges of the pill and its
                // letters do not count, nor would a lighter tint.
                filled += shot.pixelColor(x, y).name() == statusColour ? 1 : 0;
            }
        }
        // Prints the count when it fails, which tells a pill that is merely smaller from one not
        // filled at all.
        QVERIFY2(filled > 300, qPrintable(QString::number(filled)));
    }

    // The search and the status narrow the table; the count always tells every customer.
    void searchAndStatusNarrowTheTableNotTheCount() {
        signInOwner(*shell);
        storeShopCustomer(QStringLiteral("Sana"), std::nullopt, true, 1);
        storeShopCustomer(QStringLiteral("Omar"), std::nullopt, true, 2);
        storeShopCustomer(QStringLiteral("Ali"), std::nullopt, true, 3);
        CustomersScreen* screen = openScreen();
        // All three are active, and the differing minutes put the last one stored on top.
        QCOMPARE(shownCustomerNames(screen->model()), (QStringList{"Ali Khan", "Omar Khan", "Sana Khan"}));
        QCOMPARE(screen->footer()->text(), QStringLiteral("Total Customers: 3"));
        // Typed in capitals to show that the search ignores letter case. The result is waited for,
        // while the status choice further down takes effect at once.
        QTest::keyClicks(screen->searchField(), QStringLiteral("OMA"));
        QTRY_COMPARE(shownCustomerNames(screen->model()), QStringList{"Omar Khan"});
        QCOMPARE(screen->footer()->text(), QStringLiteral("Total Customers: 3"));
        screen->searchField()->clear();
        // The full list has to be back before the status is chosen; otherwise the empty table
        // below could be due to the search.
        QTRY_COMPARE(screen->model()->rowCount(), 3);
        chooseStatus(screen, QStringLiteral("Inactive"));
        QCOMPARE(screen->model()->rowCount(), 0);
        // An empty result swaps the table for another area, while the footer still counts all
        // three.
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
        QCOMPARE(screen->footer()->text(), QStringLiteral("Total Customers: 3"));
    }

    // The register's search outlives the screen, but the screen opens with an empty field and the
    // whole list; the status choice shows the register's.
    void reopeningClearsTheSearchAndShowsTheStatus() {
        signInOwner(*shell);
        storeShopCustomer(QStringLiteral("Sana"));
        storeShopCustomer(QStringLiteral("Omar"), std::nullopt, false);
        // The trailing underscore is needed because register is a C++ keyword.
        CustomerProvider& register_ = shell->providers().customer();
        // Sana is active and Omar inactive, so search and status together would show nobody.
        // Seeing Omar alone proves that the search was dropped and the status kept.
        register_.setSearchQuery(QStringLiteral("Sana"));
        register_.setSelectedStatus(QStringLiteral("Inactive"));
        CustomersScreen* screen = openScreen();
        QVERIFY(screen->searchField()->text().isEmpty());
        QCOMPARE(screen->statusBox()->currentText(), QStringLiteral("Inactive"));
        QCOMPARE(shownCustomerNames(screen->model()), QStringList{"Omar Khan"});
        register_.setSelectedStatus(QStringLiteral("All"));
    }

    // Covers two kinds of missing e-mail. A customer read back from the store has the empty text
    // and shows an empty value, while one that never went through the store has no value at all
    // and shows N/A.
    void detailsShowTheCustomer() {
        signInOwner(*shell);
        storeShopCustomer(QStringLiteral("Sana"));
        CustomersScreen* screen = openScreen();
        screen->viewRow(0);
        CustomerDetailsDialog* details = screen->detailsDialog();
        QVERIFY(details && details->isVisible());
        QCOMPARE(details->valueOf(QStringLiteral("Email:")), QString()); // stored without: the empty text
        QCOMPARE(details->valueOf(QStringLiteral("Phone:")), QStringLiteral("0300 1234567"));
        QCOMPARE(details->valueOf(QStringLiteral("Country:")), QStringLiteral("Pakistan"));
        QVERIFY(!details->picture()); // no picture path: no picture
        // A record that has no e-mail at all (not read from the store) says so.
        Customer unsaved;
        // The e-mail is left unset, and the dialog is built directly because the screen only shows
        // customers that came from the store.
        unsaved.firstName = QStringLiteral("Omar");
        CustomerDetailsDialog direct(unsaved);
        QCOMPARE(direct.valueOf(QStringLiteral("Email:")), QStringLiteral("N/A"));
    }

    // A picture path from another computer (a share, a URL) is never opened: the person icon instead.
    void foreignPicturePathsShowThePersonIcon_data() {
        // The doubled backslashes are C++ escapes: the share's path really begins with two
        // backslashes. The relative path has no drive or root, so it does not name a definite file
        // on this computer either.
        QTest::addColumn<QString>("path");
        QTest::newRow("share") << QStringLiteral("\\\\127.0.0.1\\share\\x.png");
        QTest::newRow("url") << QStringLiteral("https://cdn.example/x.png");
        QTest::newRow("relative") << QStringLiteral("uploads/x.png");
    }

    // The path goes in through the service, without the form and its checks on picked files. Both
    // places that show a picture are then exercised: the avatar in the table and the details
    // dialog.
    void foreignPicturePathsShowThePersonIcon() {
        QFETCH(QString, path);
        signInOwner(*shell);
        Customer customer;
        customer.firstName = QStringLiteral("Sana");
        customer.imagePath = path;
        LocalCustomerService::instance().addCustomer(customer);
        CustomersScreen* screen = openScreen();
        screen->table()->viewport()->grab(); // paints the avatar
        screen->viewRow(0);
        QLabel* picture = screen->detailsDialog()->picture();
        // The label exists because the customer has a path, even one that is not opened; without a
        // path picture() gives null, as detailsShowTheCustomer() checks.
        QVERIFY(picture);
        const QImage shown = picture->pixmap().toImage();
        QVERIFY(!shown.isNull());
        QVERIFY(shown.width() < picture->width()); // the icon, not a picture filling the box
    }

    // Clicks at the painted icons, which are not widgets, so the positions have to come from the
    // delegate. The owner is signed in because all three icons must be there.
    void clickingTheRowIcons() {
        signInOwner(*shell);
        storeShopCustomer(QStringLiteral("Sana"));
        CustomersScreen* screen = openScreen();
        const QRect cell = screen->table()->visualRect(screen->model()->index(0, CustomerTableModel::ActionColumn));
        // Uses the delegate's own layout, so the test follows any change of icon size or spacing.
        // The 3 must match the number of actions in the row, or the rectangles would not lie where
        // the icons are drawn.
        const QList<QRect> icons = ListCellDelegate::actionRects(cell, 3);
        // Each icon names its action when the pointer rests on it.
        const QStringList tips{"View", "Edit", "Delete"};
        for (int i = 0; i < 3; ++i) {
            const QPoint at = icons.at(i).center();
            // Sends the tooltip event directly instead of resting the pointer and waiting for the
            // delay. It carries the position twice, in the viewport and on the screen.
            QHelpEvent tip(QEvent::ToolTip, at, screen->table()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(screen->table()->viewport(), &tip);
            QCOMPARE(QToolTip::text(), tips.at(i));
        }
        QToolTip::hideText();
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, icons.at(0).center());
        QVERIFY(screen->detailsDialog());
        // Each dialog is closed before the next icon is clicked, so that it cannot stand in the
        // way of the click.
        screen->detailsDialog()->reject();
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, icons.at(1).center());
        QVERIFY(screen->formDialog());
        // The add and edit forms share one class; the object name tells which of them was opened.
        QCOMPARE(screen->formDialog()->objectName(), QStringLiteral("editCustomerDialog"));
        screen->formDialog()->reject();
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, icons.at(2).center());
        auto* confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCustomerDialog"));
        QVERIFY(confirm && confirm->isVisible());
        confirm->reject();
    }

    // Offline: the row goes at once; a customer that had reached the server has its deletion queued.
    void deletingOffline_data() {
        QTest::addColumn<bool>("sent");
        QTest::newRow("never sent") << false;
        QTest::newRow("sent before") << true;
    }

    // Deletes the same customer twice, first answering no and then yes, and looks at the queue of
    // pending deletions at the end.
    void deletingOffline() {
        QFETCH(bool, sent);
        signInOwner(*shell);
        const qint64 id = storeShopCustomer(QStringLiteral("Sana"));
        if (sent) {
            // Makes the customer look as if it had been pushed: it gets a server id, here an
            // arbitrary 77, and is then marked as sent.
            LocalCustomerService::instance().updateServerId(id, 77);
            LocalCustomerService::instance().updateSyncStatus(id);
        }
        CustomersScreen* screen = openScreen();
        QCOMPARE(customerCell(screen->model(), 0, CustomerTableModel::SyncColumn),
                 sent ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        screen->deleteRow(0);
        auto* confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCustomerDialog"));
        QVERIFY(confirm);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("cancelDelete")), Qt::LeftButton);
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);

        screen->deleteRow(0);
        // The cancelled dialog may still be a child of the window for a moment, so a plain lookup
        // could return it. The wait searches again each time until the dialog found is visible.
        QTRY_VERIFY(
            (confirm = screen->window()->findChild<QDialog*>(QStringLiteral("deleteCustomerDialog"))) &&
            confirm->isVisible());
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirmDelete")), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Customer deleted successfully"));
        QVERIFY(LocalCustomerService::instance().getAllCustomers().isEmpty());
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
        QCOMPARE(screen->footer()->text(), QStringLiteral("Total Customers: 0"));
        // A customer the server never saw needs no deletion there, so nothing is queued for it.
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), sent ? 1 : 0);
    }

    // A push that cannot read what waits to be sent says so, with why, rather than leaving the rows
    // Pending without a word.
    void aPushThatCannotReadItsRowsSaysWhy() {
        // Makes the push fail in the local database, not on the network: the table is renamed away
        // after the screen has loaded and before Sync is pressed.
        signInOwner(*shell);
        signInOnServer();
        monitor->setConnected(true);
        CustomersScreen* screen = openScreen();
        QVERIFY(screen);
        // Opening online already pushes once, so its toasts are dropped and the first one left
        // belongs to the press of Sync.
        AppNotifier::reset();
        QSignalSpy synced(screen, &CustomersScreen::synced);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE customers RENAME TO customers_gone"));
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QTRY_COMPARE(synced.count(), 1);
        // Renamed back before the toasts are checked, because a failing check leaves the function
        // at once.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE customers_gone RENAME TO customers"));
        const QStringList toasts = ShellFixture::toastMessages();
        // Compares the beginning only: the cause follows after the line break, and its wording
        // belongs to the database.
        QVERIFY2(!toasts.isEmpty() && toasts.first().startsWith(QStringLiteral("The customers were not sent:\n")),
                 qPrintable(toasts.join(QLatin1Char('|'))));
    }

    // Opening the screen online pushes what waits; Sync pushes what was added since, once each.
    void openingAndSyncSendEachCustomerOnce() {
        // Goes through a whole cycle: three customers stored offline and sent by opening the
        // screen, a fourth that stays behind while offline, and a last Sync pressed twice once the
        // connection is back.
        signInOwner(*shell);
        storeShopCustomer(QStringLiteral("Sana"), std::nullopt, true, 1);
        storeShopCustomer(QStringLiteral("Omar"), std::nullopt, true, 2);
        storeShopCustomer(QStringLiteral("Ali"), std::nullopt, true, 3);
        const qint64 owner = signInOnServer();
        monitor->setConnected(true);
        CustomersScreen* screen = openScreen();
        QVERIFY(screen);
        // Sync has not been pressed yet, so these three were sent by opening the screen.
        QCOMPARE(customersOnServer(owner).size(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(customerCell(screen->model(), row, CustomerTableModel::SyncColumn), QStringLiteral("Synced"));
        }
        monitor->setConnected(false);
        // Stored past the provider, so the open screen learns of Zara only through the next Sync.
        storeShopCustomer(QStringLiteral("Zara"), std::nullopt, true, 4);
        QSignalSpy synced(screen, &CustomersScreen::synced);
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        // Sync reports its end offline as well. It still reads the store again, which brings Zara
        // to the top as the newest, but she stays Pending.
        QTRY_COMPARE(synced.count(), 1);
        QCOMPARE(shownCustomerNames(screen->model()).first(), QStringLiteral("Zara Khan"));
        QCOMPARE(customerCell(screen->model(), 0, CustomerTableModel::SyncColumn), QStringLiteral("Pending"));
        monitor->setConnected(true);
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton); // a second press joins the first push
        // One signal came from the offline press and one comes from each of these two presses, 1 +
        // 2 = 3, although the two share a push.
        QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 3, 10000);
        // Three from opening plus Zara make four. If both presses had sent her, the server would
        // hold five.
        QCOMPARE(customersOnServer(owner).size(), 4);
        QCOMPARE(customerCell(screen->model(), 0, CustomerTableModel::SyncColumn), QStringLiteral("Synced"));
    }
};

// Provides main() with a QApplication. The .moc include has to stay, since this file defines a
// Q_OBJECT class of its own.
QTEST_MAIN(CustomersScreenTest)
#include "customers_screen_test.moc"
