/*
 * Drives the purchase list page through the app shell with clicks and typed keys, then checks the
 * table, footer, toasts, dialogs, local database and the development server's rows. A typical case
 * signs in, stores bills or products, opens the page and then acts on it, because rights and
 * stored rows must be in place when the page is built. Work that finishes later, such as paused
 * typing, dialogs, imports and pushes, is waited for with the QTRY macros, while a plain QCOMPARE
 * checks what must already hold. The import cases script the picked file and make chosen database
 * inserts fail. The server cases store a token and set the fake monitor online before anything is
 * sent.
 */
#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "services/csv_import_service.h"
#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "core/widgets/date_field.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/add_purchase_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_details_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_list_screen.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_table_model.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "providers/app_providers.h"
#include "providers/purchase_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_purchase_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/list_actions.h"
#include "support/list_page_case.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/scripted_file_picker.h"
#include "support/shell_fixture.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {
// A bill of one line of the product, stored unsynced; answers its id.
qint64 listBill(const QString& reference, const QString& paymentStatus, int minutesAgo, qint64 productId = 1,
                const std::optional<QString>& description = std::nullopt) {
    // The line adds up: 4 pieces at 2.5 make the 10 that is also the bill's subtotal, total and
    // due amount. Cases that read "10.00" or "Qty: 4" rely on these numbers.
    PurchaseItem item;
    item.productId = productId;
    item.productName = QStringLiteral("Tea");
    item.quantity = 4;
    item.purchasePrice = Money::fromDouble(2.5);
    item.unitCost = Money::fromDouble(2.5);
    item.totalCost = Money::fromWhole(10);
    Purchase purchase;
    purchase.supplierName = QStringLiteral("Acme Traders");
    purchase.reference = reference;
    purchase.paymentStatus = paymentStatus;
    purchase.description = description;
    purchase.items = {item};
    // The whole total is left due whatever paymentStatus says, so a "Partial" bill still owes 10
    // until a case updates the amounts itself.
    purchase.subtotal = purchase.totalAmount = purchase.dueAmount = Money::fromWhole(10);
    // A smaller minutesAgo makes a newer bill. Cases with two bills pass 1 and 2 and expect the
    // first of them in row 0, whatever order they were stored in.
    purchase.createdOn = IsoDateTime::format(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
    // A fixed day, unlike the creation time, so that the date column can be compared with
    // "2024-03-05" on whatever day the test runs.
    purchase.purchaseDate = QStringLiteral("2024-03-05T00:00:00.000");
    return LocalPurchaseService::instance().addPurchaseWithItems(purchase);
}
} // namespace

class PurchaseListScreenTest : public QObject, private ListPageCase<PurchaseListScreen> {
    Q_OBJECT

public:
    // Sets up the shared page case with this page's route, object names and actions column, so
    // helpers such as openScreen() and clickAction() can be called without naming the page.
    PurchaseListScreenTest()
        : ListPageCase({QStringLiteral("purchases"), AppRoutes::purchaseList, QStringLiteral("purchaseArea"),
                        QStringLiteral("purchasesLoading"), PurchaseTableModel::actions}) {}

private:
    // Lets the shared base, which knows the page type but not its provider, ask whether the
    // purchases are still loading.
    bool holderLoading() const override { return purchases().isLoading(); }
    // Looked up through the shell at each call, because init() opens a shell for every case and a
    // kept reference could belong to an earlier one.
    PurchaseProvider& purchases() const { return shell->providers().purchase(); }
    // Needs the page to be open: the footer found is used without a null check.
    QString footer() const { return screen()->findChild<ListFooter*>(QStringLiteral("purchaseFooter"))->text(); }

private slots:
    void initTestCase() { installFakes(); }

    // Qt Test calls this before each test function and again before each data row, so the rows of
    // one table do not share a shell. The purchase service is initialised before the shell opens,
    // so it is ready for whatever the shell's providers ask of it.
    void init() {
        startCase();
        LocalPurchaseService::instance().init();
        openShell();
    }

    // Qt Test calls this after a failed check too, so a case that returned early from a QCOMPARE
    // is still ended.
    void cleanup() { endCase(); }

    // The values of each row must follow the order and types of these columns; the test fetches
    // them by column name. The owner's list of rights is empty, yet everything is expected to be
    // offered.
    void rightsDecideWhatIsOffered_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("actions");
        // "—" follows the View icon when neither edit nor delete is allowed.
        QTest::newRow("owner") << "owner" << QStringList() << true << QStringList{"eye", "edit", "delete"};
        QTest::newRow("view only") << "staff" << QStringList{"view"} << false << QStringList{"eye", "—"};
        // "add" brings the Add and Import buttons above the table but changes nothing in the row,
        // which keeps its "—".
        QTest::newRow("view and add")
            << "staff" << QStringList{"view", "add"} << true << QStringList{"eye", "—"};
        // An admin is held to the granted rights as well: without "add", neither Add nor Import is
        // shown.
        QTest::newRow("edit and delete") << "admin" << QStringList{"view", "edit", "delete"} << false
                                         << QStringList{"eye", "edit", "delete"};
    }

    void rightsDecideWhatIsOffered() {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(bool, addShown);
        QFETCH(QStringList, actions);
        // Comes before openScreen(), since the buttons and icons are chosen from the rights of the
        // signed-in user. The bill stored next gives the table a row 0 whose icons can be read.
        signIn(role, rights);
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        openScreen();
        QCOMPARE(button("addPurchaseButton")->isVisible(), addShown);
        QCOMPARE(button("importPurchasesButton")->isVisible(), addShown);
        // Checked without regard to the data row: Sync is offered even to a user who may only
        // view.
        QVERIFY(button("syncPurchasesButton")->isVisible());
        QCOMPARE(ListActions::of(screen()->table(), 0, PurchaseTableModel::actions), actions);
    }

    // A right withdrawn while the page is open is caught when its control is used.
    void withdrawnRightsAreCaughtOnUse() {
        const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                   QStringLiteral("owner"));
        // The staff user is created under the owner, whose id is also needed to grant the rights.
        const qint64 staff =
            ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"), QStringLiteral("staff"), owner);
        ShellFixture::grantActions(owner, staff, QStringLiteral("purchases"), {"view", "add", "edit", "delete"});
        QVERIFY(shell->signInAs(staff));
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        openScreen();
        // There is no WHERE, so the rights go from every stored permission row. The right to view
        // is left alone, and the list stays a page this user may see.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE permissions SET canAdd = 0, canEdit = 0, canDelete = 0"));
        // The signed-in user's rights are read again (as after a restore), the page stays as it was built.
        runTask(shell->providers().user().rebindSessionAfterRestore());
        // Makes sure the provider has really dropped the right before the clicks. Otherwise a
        // missing toast could not be told from a session that was not read again.
        QVERIFY(!shell->providers().user().hasPermission(QStringLiteral("purchases"), QStringLiteral("add")));
        // The button and the row's icons are still there because the page was built with the old
        // rights, so the refusal has to come from the click handlers.
        QTest::mouseClick(button("addPurchaseButton"), Qt::LeftButton);
        clickAction(0, QStringLiteral("edit"));
        clickAction(0, QStringLiteral("delete"));
        // The whole list is compared, so each of the three clicks gives exactly one toast, in the
        // order of the clicks.
        QCOMPARE(ShellFixture::toastMessages(),
                 (QStringList{"You don't have permission to add purchases.",
                              "You don't have permission to edit purchases.",
                              "You don't have permission to delete purchases."}));
        // The refusal comes before any window: neither the purchase form nor a message dialog is
        // open.
        QVERIFY(openDialog<AddPurchaseDialog>() == nullptr);
        QVERIFY(openDialog<MessageDialog>() == nullptr);
    }

    void listShowsTheHoldersRows() {
        signIn(QStringLiteral("owner"), {});
        // This bill is the newer one and becomes row 0; the update below settles its amounts and
        // marks it synced. Its stored payment status stays "Partial".
        const qint64 paid = listBill(QStringLiteral("PUR-00000002"), QStringLiteral("Partial"), 1);
        const qint64 unnamed = listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 2);
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE purchases SET paidAmount = 10, dueAmount = 0, isSynced = 1 WHERE id = ?"),
                         {paid});
        // A bill pulled without a supplier name, its supplier not stored here.
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("UPDATE purchases SET supplierName = '', supplierId = 0, supplierServerId = 9 "
                           "WHERE id = ?"),
            {unnamed});
        // Opened after both updates, so the rows loaded for the page already carry the changed
        // values.
        openScreen();
        QCOMPARE(areaShown(), QStringLiteral("purchaseTable"));
        QCOMPARE(cell(0, PurchaseTableModel::supplier), QStringLiteral("Acme Traders"));
        QCOMPARE(cell(1, PurchaseTableModel::supplier), QStringLiteral("Unknown supplier"));
        QCOMPARE(cell(0, PurchaseTableModel::reference), QStringLiteral("PUR-00000002"));
        QCOMPARE(cell(0, PurchaseTableModel::date), QStringLiteral("2024-03-05"));
        QCOMPARE(cell(0, PurchaseTableModel::total), QStringLiteral("10.00"));
        QCOMPARE(cell(0, PurchaseTableModel::due), QStringLiteral("0.00"));
        QCOMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Synced"));
        QCOMPARE(cell(1, PurchaseTableModel::sync), QStringLiteral("Pending"));
        const QAbstractItemModel* model = screen()->table()->model();
        // The colour of the due amount follows what is owed: green for row 0, where 0 is due, and
        // red for row 1, which still owes 10.
        QCOMPARE(model->index(0, PurchaseTableModel::due).data(ListCell::ColourRole).value<QColor>(),
                 QColor(0xFF00C853));
        QCOMPARE(model->index(1, PurchaseTableModel::due).data(ListCell::ColourRole).value<QColor>(),
                 QColor(0xFFEF4444));
        QCOMPARE(
            model->index(0, PurchaseTableModel::paymentStatus).data(ListCell::ColourRole).value<QColor>(),
            QColor(0xFF455A64));
        QCOMPARE(footer(), QStringLiteral("Total Purchases: 2"));

        // The search applies once typing pauses; the footer still counts every purchase.
        auto* search = screen()->findChild<QLineEdit*>(QStringLiteral("purchaseSearch"));
        QTest::keyClicks(search, QStringLiteral("00001"));
        // Straight after the keys both rows are still listed, which shows that the search waits.
        // Then "00001" matches PUR-00000001 but not PUR-00000002, leaving one row.
        QCOMPARE(model->rowCount(), 2);
        QTRY_COMPARE(model->rowCount(), 1);
        auto* filter = screen()->findChild<QComboBox*>(QStringLiteral("paymentStatusFilter"));
        filter->setCurrentIndex(3);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand.
        emit filter->activated(3);
        QCOMPARE(purchases().paymentStatusFilter(), QStringLiteral("Overdue"));
        // Neither bill is "Overdue", so nothing is left to list and the empty area replaces the
        // table. The footer checked next still says 2, because it does not count the filtered
        // rows.
        QCOMPARE(areaShown(), QStringLiteral("noPurchases"));
        QCOMPARE(footer(), QStringLiteral("Total Purchases: 2"));
    }

    void anEmptyList() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        // With nothing stored the page shows its empty area, the same one as for a filter that
        // matches nothing; here the footer's 0 tells the two apart.
        QCOMPARE(areaShown(), QStringLiteral("noPurchases"));
        QCOMPARE(footer(), QStringLiteral("Total Purchases: 0"));
    }

    void detailsShowTheBill_data() {
        QTest::addColumn<bool>("withDescription");
        QTest::newRow("with a description") << true;
        QTest::newRow("without") << false;
    }

    void detailsShowTheBill() {
        QFETCH(bool, withDescription);
        signIn(QStringLiteral("owner"), {});
        // Without a description the bill is stored with nullopt rather than an empty text, which
        // is the case the dialog has to tell apart.
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1, 1,
                 withDescription ? std::optional<QString>(QStringLiteral("Half by cheque")) : std::nullopt);
        openScreen();
        clickAction(0, QStringLiteral("eye"));
        PurchaseDetailsDialog* details = nullptr;
        QTRY_VERIFY((details = openDialog<PurchaseDetailsDialog>()) != nullptr);
        QCOMPARE(details->windowTitle(), QStringLiteral("Purchase PUR-00000001"));
        // The label must be absent when there is no description, not merely empty, so its
        // existence is compared with the flag.
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("detailDescription")) != nullptr, withDescription);
        const QList<QLabel*> items = details->findChildren<QLabel*>(QStringLiteral("detailItem"));
        QCOMPARE(items.size(), 1);
        // The text comes from listBill(): 4 pieces at 2.5 give the total of 10.00.
        QCOMPARE(items.first()->text(), QStringLiteral("• Tea - Qty: 4, Total: 10.00"));
    }

private:
    // The bill of 5 Tea from a supplier typed in, entered in the purchase dialog and saved.
    void enterTeaBill() {
        // Needs the page open and Tea stored as a product. A check that fails in this helper
        // returns from the helper alone, and the calling test goes on with its own checks.
        QTest::mouseClick(button("addPurchaseButton"), Qt::LeftButton);
        AddPurchaseDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<AddPurchaseDialog>()) != nullptr);
        // No bill is stored yet, so the form offers the first number of its series. A caller that
        // stored bills under such references beforehand would fail here.
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("purchaseReference"))->text(),
                 QStringLiteral("PUR-00000001"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("purchaseSupplier")), QStringLiteral("Noor Mills"));
        dialog->findChild<DateField*>(QStringLiteral("purchaseDate"))->setDate(QDate(2024, 5, 3));
        auto* product = dialog->findChild<SuggestionField*>(QStringLiteral("purchaseProduct"));
        QTest::keyClicks(product, QStringLiteral("te"));
        // Typed before the catalogue may be in from the database reader: it is offered once it is.
        QTRY_COMPARE(product->suggestions().size(), 1);
        // Picking the suggestion, rather than only typing "te", is what fills in the price checked
        // on the next line.
        product->pickRow(0);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("purchasePrice"))->text(), QStringLiteral("10.0"));
        auto* quantity = dialog->findChild<QLineEdit*>(QStringLiteral("purchaseQuantity"));
        quantity->setText(QStringLiteral("5"));
        // The line has to be added to the bill before Save is pressed. It holds 5 pieces at 10.0,
        // which is the 50.00 the list shows later.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("purchaseAddLine")), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("purchaseSave")), Qt::LeftButton);
        // The dialog closes once the bill is saved, so callers can check the stock and the table
        // after this wait.
        QTRY_VERIFY(openDialog<AddPurchaseDialog>() == nullptr);
    }

    // The owner's rows of a collection on the server.
    QJsonArray serverRowsOf(qint64 ownerId, const QString& collection) {
        QJsonArray rows;
        // The store is read inside the server through inServer(), and the rows are copied out into
        // the local array. They are asked for by owner, so rows of other accounts are not counted.
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(ownerId, collection); });
        return rows;
    }

private slots:
    // Offline, a bill for a supplier typed in raises the stock and is listed as pending; Sync online
    // sends the supplier, then the bill, and the row shows it synced.
    void aNewSuppliersBillFromTheDialogToTheServer() {
        signIn(QStringLiteral("owner"), {});
        // Starts with 3 in stock; the bill of 5 raises it to the 8 checked after the dialog
        // closes.
        const qint64 tea = addProduct(QStringLiteral("Tea"), 3);
        openScreen();
        enterTeaBill();
        QCOMPARE(quantityOf(tea), 8);
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
        QCOMPARE(cell(0, PurchaseTableModel::supplier), QStringLiteral("Noor Mills"));
        QCOMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Pending"));
        QCOMPARE(cell(0, PurchaseTableModel::total), QStringLiteral("50.00"));
        QVERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Purchase created successfully!")));

        const DevServerFixture::SignedIn account =
            server.createAccount(QStringLiteral("bills@shop.pk"), QStringLiteral("secret1"));
        // The token is stored before the monitor goes online, so that whatever reacts to the
        // connection already finds the account signed in.
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        QTest::mouseClick(button("syncPurchasesButton"), Qt::LeftButton);
        // Looks for the toast among the others, since the one for the created purchase may still
        // be listed.
        QTRY_VERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Sync completed")));
        QTRY_COMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Synced"));
        const QJsonArray onServer = serverRowsOf(account.id, QStringLiteral("purchases"));
        const QJsonArray supplierRows = serverRowsOf(account.id, QStringLiteral("suppliers"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(supplierRows.size(), 1);
        // The bill on the server must name the supplier by the server's own id. That id exists
        // only after the supplier has been stored there, hence the order of sending.
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("supplierId")).toInteger(),
                 supplierRows.first().toObject().value(QStringLiteral("id")).toInteger());
        runTask(TokenStore::clear());
    }

    // Online and signed in, a saved bill goes to the server as it is saved: no Sync is pressed.
    void aSavedBillIsSentAtOnce() {
        signIn(QStringLiteral("owner"), {});
        addProduct(QStringLiteral("Tea"), 3);
        const DevServerFixture::SignedIn account =
            server.createAccount(QStringLiteral("sent@shop.pk"), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        openScreen();
        // No synchronisation run sends it.
        shell->providers().syncManager().setHeld(true);
        // Token, connection and held sync manager are all set by now, so the push that follows the
        // save is what can turn the row to "Synced".
        enterTeaBill();
        QTRY_COMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Synced"));
        QCOMPARE(serverRowsOf(account.id, QStringLiteral("purchases")).size(), 1);
        // The supplier was typed in and unknown to the server, so saving the bill has to send the
        // supplier as well.
        QCOMPARE(serverRowsOf(account.id, QStringLiteral("suppliers")).size(), 1);
        shell->providers().syncManager().setHeld(false);
        runTask(TokenStore::clear());
    }

    void deleteOfflineQueuesOnePair() {
        signIn(QStringLiteral("owner"), {});
        const qint64 id = listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        // A server id makes this a bill the server knows, so deleting it offline must leave
        // something to send later.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE purchases SET serverId = 77, isSynced = 1 WHERE id = ?"),
                         {id});
        openScreen();
        clickAction(0, QStringLiteral("delete"));
        MessageDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = openDialog<MessageDialog>()) != nullptr);
        // The icon only opens the question; the bill is deleted after this button is pressed.
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deletePurchaseConfirm")), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Purchase deleted successfully")});
        QCOMPARE(areaShown(), QStringLiteral("noPurchases"));
        const QList<PendingDelete> queued = LocalPendingDeleteService::instance().getAll();
        // One queued entry is enough for the whole bill, its line included: the entity "purchase"
        // with the server id 77, not the local id.
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, QStringLiteral("purchase"));
        QCOMPARE(queued.first().serverId, 77);
    }

    void syncOfflineWarns() {
        signIn(QStringLiteral("owner"), {});
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        openScreen();
        QTest::mouseClick(button("syncPurchasesButton"), Qt::LeftButton);
        // The monitor was not set online in this case. Comparing the whole list also shows that no
        // "Sync completed" toast came along.
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("You're offline")});
    }

    // Two bills of Tea are stored; the seven of Salt fail at their line, so the result lists the
    // first five of them, in the file's order, and the list shows the two stored bills.
    void importShowsTheFirstFiveErrors() {
        signIn(QStringLiteral("owner"), {});
        addProduct(QStringLiteral("Tea"), 0);
        const qint64 salt = addProduct(QStringLiteral("Salt"), 0);
        // The insert into purchase_items is refused for Salt alone, so Tea bills from the same
        // file still go in.
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("purchase_items"),
                        QStringLiteral("NEW.productId = %1").arg(salt));
        // The two lines of PO-A share supplier, date and reference and become one bill. Three Tea
        // lines therefore give 2 purchases with 3 items.
        QByteArray csv = "supplier,date,reference,sku,quantity,price\n"
                         "Acme,05/03/2024,PO-A,SKU-Tea,2,3.5\n"
                         "Acme,05/03/2024,PO-A,SKU-Tea,1,3.5\n"
                         "Acme,06/03/2024,PO-B,SKU-Tea,4,3\n";
        for (int n = 1; n <= 7; ++n) {
            csv += QStringLiteral("Acme,06/03/2024,PO-%1,SKU-Salt,1,1\n").arg(n).toUtf8();
        }
        // The picker's answer is prepared before the click, because the import asks for its file
        // as soon as it starts.
        pickImportFile(csv);
        openScreen();
        QTest::mouseClick(button("importPurchasesButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        QCOMPARE(result->objectName(), QStringLiteral("purchaseImportResult"));
        QString text;
        // The dialog holds several labels, so the one with the summary is found by how its text
        // begins.
        for (QLabel* label : result->findChildren<QLabel*>()) {
            if (label->text().startsWith(QLatin1String("Successfully Imported:"))) {
                text = label->text();
            }
        }
        // A blank line parts the summary from the errors, and single line breaks part the errors
        // from each other. An additional blank line would change the count of two.
        const QStringList parts = text.split(QStringLiteral("\n\n"));
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.first(), QStringLiteral("Successfully Imported: 2 purchase • 3 Items"));
        const QStringList errors = parts.last().split(QLatin1Char('\n'));
        QCOMPARE(errors.size(), 5);
        for (int n = 1; n <= 5; ++n) {
            // PO-1 to PO-5 must stand at positions 0 to 4; PO-6 and PO-7 failed too but are left
            // out.
            QVERIFY2(errors.at(n - 1).startsWith(QStringLiteral("PO-%1: ").arg(n)), qPrintable(errors.at(n - 1)));
        }
        QTRY_COMPARE(screen()->table()->model()->rowCount(), 2);
    }

    // A file whose second batch the database loses (a full disk ends the transaction the same way):
    // the first 500 bills stay, the list shows them, and "Import Result" says so with the failure and
    // how far the file got; no toast that goes by itself carries it.
    void aStoppedImportShowsWhatItKeptInTheResult() {
        signIn(QStringLiteral("owner"), {});
        addProduct(QStringLiteral("Tea"), 0);
        QByteArray csv = "supplier,date,reference,sku,quantity,price\n";
        // Each line has its own supplier and reference, so 600 lines are 600 bills, more than one
        // batch of 500.
        for (int n = 1; n <= 600; ++n) {
            csv += QStringLiteral("Co %1,05/03/2024,PO-%1,SKU-Tea,1,3\n").arg(n).toUtf8();
        }
        pickImportFile(csv);
        // Bill 550 lies in the second batch, 501 to 600. Losing the transaction there also takes
        // back bills 501 to 549, so 500 remain and not 549.
        loseTransactionAt(DatabaseService::db(), QStringLiteral("purchases"),
                          QStringLiteral("NEW.supplierName = 'Co 550'"));
        openScreen();
        QTest::mouseClick(button("importPurchasesButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        // Pairs with loseTransactionAt(). The result is already open, so the import has ended and
        // no longer needs the forced loss.
        keepTransactions(DatabaseService::db(), QStringLiteral("purchases"));
        QCOMPARE(result->objectName(), QStringLiteral("purchaseImportResult"));
        const QStringList texts = labelTexts(result);
        const QString expected = QStringLiteral("Successfully Imported: 500 purchase • 500 Items\n\nImport "
                                                "failed: Add purchase failed: forced failure. "
                                                "Before the failure, the file's first 500 purchases were "
                                                "done: 500 stored. Import only the later ones "
                                                "again.");
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(ShellFixture::toastMessages().isEmpty());
        // Waits for the provider to load the bills that were kept; the dialog may be up before the
        // list is read again.
        QTRY_COMPARE(purchases().purchases().size(), 500);
    }

    // The same stop in an Urdu window: the result names the failure in Urdu before its cause.
    void aStoppedImportNamesItsFailureInTheWindowsLanguage() {
        Lang::setCurrent(AppLanguage::ur);
        // The language is set through a static call and would outlast this test. The guard puts
        // English back even when a failed check returns early.
        const auto english = qScopeGuard([] { Lang::setCurrent(AppLanguage::en); });
        signIn(QStringLiteral("owner"), {});
        addProduct(QStringLiteral("Tea"), 0);
        QByteArray csv = "supplier,date,reference,sku,quantity,price\n";
        for (int n = 1; n <= 600; ++n) {
            csv += QStringLiteral("Co %1,05/03/2024,PO-%1,SKU-Tea,1,3\n").arg(n).toUtf8();
        }
        pickImportFile(csv);
        loseTransactionAt(DatabaseService::db(), QStringLiteral("purchases"),
                          QStringLiteral("NEW.supplierName = 'Co 550'"));
        openScreen();
        QTest::mouseClick(button("importPurchasesButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        keepTransactions(DatabaseService::db(), QStringLiteral("purchases"));
        // The heading is expected in Urdu while the cause after it stays in English, as the
        // database layer reports it.
        const QString failure = QStringLiteral("\n\n") + QString::fromUtf8("امپورٹ ناکام رہا:") +
                                QStringLiteral(" Add purchase failed: forced failure.");
        const QStringList texts = labelTexts(result);
        // Searches for a part of the text, because the summary before the failure is shown in the
        // window's language too.
        QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                             [&failure](const QString& text) { return text.contains(failure); }),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(!texts.join(QLatin1Char('|')).contains(QLatin1String("Import failed")));
    }

    // Online and signed in, "Import Result" shows as soon as the import ends, whatever the push behind
    // it does: with the purchases' endpoint holding its answer (slow, or failing once it answers) the
    // push has not ended; with the products' endpoint holding it, the purchases' push has not started,
    // also after an import the database stopped (a full disk ends its transaction the same way). The
    // list shows the new bills meanwhile, a line without a reference under the reference the purchase
    // form offers, and the push goes on behind: that bill reaches the server, or waits.
    void theImportsResultShowsBeforeItsPush_data() {
        QTest::addColumn<QString>("held");  // the route whose answer waits
        QTest::addColumn<int>("status");    // what it answers at last; 0: as usual
        QTest::addColumn<bool>("stopped");  // the import ends early
        QTest::newRow("slow purchases") << "/purchases" << 0 << false;
        // The route waits and then answers 500, so the bill must stay "Pending" here and be absent
        // from the server.
        QTest::newRow("failing purchases") << "/purchases" << 500 << false;
        QTest::newRow("stopped import, products held") << "/products" << 0 << true;
    }

    void theImportsResultShowsBeforeItsPush() {
        QFETCH(QString, held);
        QFETCH(int, status);
        QFETCH(bool, stopped);
        signIn(QStringLiteral("owner"), {});
        const DevServerFixture::SignedIn account =
            server.createAccount(QStringLiteral("import%1@shop.pk").arg(QDateTime::currentMSecsSinceEpoch()),
                                 QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        // No synchronisation run sends anything: only the list's own push does.
        shell->providers().syncManager().setHeld(true);
        addProduct(QStringLiteral("Tea"), 0);
        QByteArray csv = "supplier,date,reference,sku,quantity,price\n";
        // A stopped import needs 600 lines to get past its first batch; the other rows need a
        // single bill.
        const int lines = stopped ? 600 : 1;
        for (int n = 1; n <= lines; ++n) {
            // All lines share one supplier, so the forced loss below goes by reference. The single
            // line leaves its reference empty and is expected to be given PUR-00000001.
            csv += QStringLiteral("NoRef Vendor,17/12/2026,%1,SKU-Tea,2,80\n")
                       .arg(stopped ? QStringLiteral("PO-%1").arg(n) : QString())
                       .toUtf8();
        }
        pickImportFile(csv);
        if (stopped) {
            loseTransactionAt(DatabaseService::db(), QStringLiteral("purchases"),
                              QStringLiteral("NEW.reference = 'PO-550'"));
        }
        openScreen();
        // Shared between the fault on the server, the guard and this test, so the hold lives as
        // long as any of them needs it.
        const auto hold = std::make_shared<DevHold>();
        DevFault slow;
        slow.status = status;
        slow.hold = hold;
        // Set before the import starts, so that the very first POST to the held route already
        // waits.
        server.faults().set(QStringLiteral("POST"), held, slow);
        // Opens the hold when a failed check returns early, so that a request is not left waiting
        // for an answer.
        const auto release = qScopeGuard([hold] { hold->open(); });
        // The count of purchase POSTs starts from nothing here, leaving out requests made while
        // the page was opening.
        server.clearRequests();
        const auto purchasePosts = [this] {
            int count = 0;
            for (const DevRecordedRequest& request : server.requests()) {
                count += request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/purchases"));
            }
            return count;
        };

        QTest::mouseClick(button("importPurchasesButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        // The hold is still closed at this point, so the dialog can appear only if the import does
        // not wait for its push.
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        QCOMPARE(result->objectName(), QStringLiteral("purchaseImportResult"));
        const QStringList texts = labelTexts(result);
        const QString summary = stopped ? QStringLiteral("Successfully Imported: 500 purchase • 500 Items\n\nImport "
                                                         "failed: Add purchase failed: forced failure. "
                                                         "Before the failure, the file's first 500 purchases were "
                                                         "done: 500 stored. Import only the later ones again.")
                                        : QStringLiteral("Successfully Imported: 1 purchase • 1 Items");
        QVERIFY2(texts.contains(summary), qPrintable(texts.join(QLatin1Char('|'))));
        if (stopped) {
            keepTransactions(DatabaseService::db(), QStringLiteral("purchases"));
        }
        QTRY_COMPARE(screen()->table()->model()->rowCount(), stopped ? 500 : 1);
        if (!stopped) {
            QCOMPARE(cell(0, PurchaseTableModel::reference), QStringLiteral("PUR-00000001"));
        }
        QCOMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Pending"));
        if (held == QLatin1String("/products")) {
            // Products are sent before purchases, so while their answer waits no bill may have
            // been posted.
            QCOMPARE(purchasePosts(), 0);
            // The purchases' push ends at its first bill, without an answer.
            DevFault cut;
            cut.cutShortAfter = 0;
            // In place before the hold opens. Without it the push would go on through the 500
            // stored bills instead of ending at the first.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/purchases"), cut);
        }

        hold->open();
        if (stopped) {
            // One POST shows that the push did go on to the purchases once the products were
            // answered.
            QTRY_COMPARE(purchasePosts(), 1);
        }
        // Both conditions are needed: the push must be over and no request may still be running
        // before the results are read or the case ends. The limit is raised to 15 seconds for
        // this.
        QTRY_VERIFY_WITH_TIMEOUT(!purchases().syncedRows().isPushing() && ApiClient::requestsInFlight() == 0, 15000);
        if (stopped) {
            return;
        }
        const QJsonArray onServer = serverRowsOf(account.id, QStringLiteral("purchases"));
        if (status == 0) {
            QTRY_COMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Synced"));
            QCOMPARE(onServer.size(), 1);
            QCOMPARE(onServer.first().toObject().value(QStringLiteral("reference")).toString(),
                     QStringLiteral("PUR-00000001"));
        } else {
            // The server answered with a failure and stored nothing, so the bill waits locally for
            // a later push.
            QCOMPARE(cell(0, PurchaseTableModel::sync), QStringLiteral("Pending"));
            QCOMPARE(onServer.size(), 0);
        }
        runTask(TokenStore::clear());
        shell->providers().syncManager().setHeld(false);
    }

    void cancelledImportShowsTheFailureOnly() {
        signIn(QStringLiteral("owner"), {});
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        openScreen();
        QTest::mouseClick(button("importPurchasesButton"), Qt::LeftButton);
        // No file was prepared for the picker, which stands for a user who cancels. The failure is
        // a toast here, as there is nothing imported to sum up in a dialog.
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Import failed: No file selected")});
        QVERIFY(openDialog<MessageDialog>() == nullptr);
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
    }

    // Leaving the page and coming back: the holder kept the search, and the field shows it.
    void theSearchOutlivesThePage() {
        signIn(QStringLiteral("owner"), {});
        listBill(QStringLiteral("PUR-00000001"), QStringLiteral("Unpaid"), 1);
        listBill(QStringLiteral("INV-7"), QStringLiteral("Unpaid"), 2);
        openScreen();
        // "inv" finds INV-7 whatever the case of the letters and leaves out the PUR bill.
        screen()->findChild<QLineEdit*>(QStringLiteral("purchaseSearch"))->setText(QStringLiteral("inv"));
        QTRY_COMPARE(screen()->table()->model()->rowCount(), 1);
        shell->open(AppRoutes::suppliers);
        openScreen();
        QCOMPARE(screen()->findChild<QLineEdit*>(QStringLiteral("purchaseSearch"))->text(), QStringLiteral("inv"));
        // Compared without waiting: the reopened page is filtered from the start and does not show
        // both bills first.
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
    }
};

// Supplies main() with an application object and runs the private slots. The generated moc source
// is included below because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(PurchaseListScreenTest)
#include "purchase_list_screen_test.moc"
