/*
 * Drives the suppliers list page inside a shell over a test database and checks what the user then
 * sees: buttons, rows, dialogs, toasts and footer. A case signs in, writes its suppliers straight
 * into the table and only then opens the page, so that the page's first read finds them. After
 * that it clicks, waits with the QTRY macros for what comes later, and compares the widgets, the
 * provider or the stored rows. The shell, the connectivity monitor and the development server come
 * from the shared list page base, which is prepared before each case and ended after it.
 */
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "services/csv_import_service.h"
#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/add_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/edit_supplier_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_details_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_table_model.h"
#include "desktop_screens/dashboard_screen/suppliers/suppliers_screen.h"
#include "desktop_screens/dashboard_screen/widgets/list_footer.h"
#include "providers/app_providers.h"
#include "providers/supplier_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_supplier_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/list_actions.h"
#include "support/list_page_case.h"
#include "support/open_dialogs.h"
#include "support/run_task.h"
#include "support/scripted_file_picker.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {
// A supplier stored straight into the table; answers its id.
qint64 storedSupplier(const QString& firstName, const QVariant& email, int status = 1, int synced = 0,
                      const QVariant& serverId = QVariant()) {
    // Goes past the provider and its checks, so a case can set states such as already synced or
    // known to the server. By default the row is active, has no server id and shows as "Pending",
    // because isSynced is 0. The last name is fixed, which is why the cases expect full names such
    // as "Ali Traders".
    return SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                           {{QStringLiteral("firstName"), firstName},
                            {QStringLiteral("lastName"), QStringLiteral("Traders")},
                            {QStringLiteral("email"), email},
                            {QStringLiteral("phone"), QStringLiteral("042-111")},
                            {QStringLiteral("status"), status},
                            {QStringLiteral("serverId"), serverId},
                            {QStringLiteral("createdOn"), IsoDateTime::now()},
                            {QStringLiteral("isSynced"), synced}});
}
} // namespace

// QObject has to be the first base, as moc requires for a class with Q_OBJECT. The list page base
// is private: its helpers serve the cases here and are no part of the test's interface.
class SuppliersScreenTest : public QObject, private ListPageCase<SuppliersScreen> {
    Q_OBJECT

public:
    SuppliersScreenTest()
        : ListPageCase({QStringLiteral("suppliers"), AppRoutes::suppliers, QStringLiteral("supplierArea"),
                        QStringLiteral("suppliersLoading"), SupplierTableModel::actions}) {}

private:
    // Answers the base from the provider's own loading flag, so its waiting follows the supplier
    // list and not a fixed delay.
    bool holderLoading() const override { return suppliers().isLoading(); }
    // Asked of the shell at each call and not kept, since init() opens a shell anew for each case.
    SupplierProvider& suppliers() const { return shell->providers().supplier(); }

private slots:
    // Runs once, before the first init(), so the fakes are in place when the first shell is
    // opened.
    void initTestCase() { installFakes(); }

    // Qt Test calls this before each test function and again before each data row, so no row
    // builds on the suppliers of the one before. The supplier service is made ready before the
    // shell that shows its data.
    void init() {
        startCase();
        LocalSupplierService::instance().init();
        openShell();
    }

    // Runs after a failed case too. The ledger opener is static and would outlive the case, and
    // the one set in actionsOpenTheirDialogs() refers to a local variable of that function, so it
    // must be taken away here.
    void cleanup() {
        endCase();
        SuppliersScreen::setLedgerOpener(nullptr);
    }

    // The owner has an empty rights list and is still offered everything, while the other roles
    // get what their list names. "add" governs the buttons above the list and leaves the row
    // actions alone; "edit" and "delete" do the reverse. The eye and the ledger come with "view".
    void rightsDecideWhatIsOffered_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("addShown");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("owner") << "owner" << QStringList() << true
                               << QStringList{"eye", "ledger", "edit", "delete"};
        QTest::newRow("view only") << "staff" << QStringList{"view"} << false << QStringList{"eye", "ledger"};
        QTest::newRow("add") << "staff" << QStringList{"view", "add"} << true << QStringList{"eye", "ledger"};
        QTest::newRow("edit, delete") << "admin" << QStringList{"view", "edit", "delete"} << false
                                      << QStringList{"eye", "ledger", "edit", "delete"};
    }

    // One supplier is stored because the actions are read from row 0, which an empty list lacks.
    // The lists are compared in order, so moving an action fails the case as well. Import follows
    // the same right as Add, whereas Sync must be visible for every row of the data.
    void rightsDecideWhatIsOffered() {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(bool, addShown);
        QFETCH(QStringList, actions);
        signIn(role, rights);
        storedSupplier(QStringLiteral("Ali"), QVariant());
        openScreen();
        QCOMPARE(button("addSupplierButton")->isVisible(), addShown);
        QCOMPARE(button("importSuppliersButton")->isVisible(), addShown);
        QVERIFY(button("syncSuppliersButton")->isVisible());
        QCOMPARE(ListActions::of(screen()->table(), 0, SupplierTableModel::actions), actions);
    }

    void anEmptyRegister() {
        signIn(QStringLiteral("owner"), {});
        openScreen();
        QCOMPARE(areaShown(), QStringLiteral("noSuppliers"));
        QCOMPARE(screen()->findChild<ListFooter*>(QStringLiteral("supplierFooter"))->text(),
                 QStringLiteral("Total Suppliers: 0"));
    }

    void rowsShowCodesAndBadges() {
        signIn(QStringLiteral("owner"), {});
        // Sets SQLite's counter of used ids to 11, so the supplier inserted next gets id 12 and
        // its code reads "SU12". This has to come before the insert.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('suppliers', 11)"));
        // Status 0 and synced 1 are the opposites of the helper's defaults, so the "Inactive" and
        // "Synced" badges below cannot come from a row stored with default values.
        storedSupplier(QStringLiteral("Ali"), QVariant(), 0, 1);
        openScreen();
        QCOMPARE(cell(0, SupplierTableModel::code), QStringLiteral("SU12"));
        QCOMPARE(cell(0, SupplierTableModel::supplier), QStringLiteral("Ali Traders"));
        QCOMPARE(cell(0, SupplierTableModel::status), QStringLiteral("Inactive"));
        QCOMPARE(cell(0, SupplierTableModel::sync), QStringLiteral("Synced"));
        // The code is shown, not searched.
        screen()->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->setText(QStringLiteral("SU12"));
        // Polled, since the search need not have been applied when setText() returns. The footer
        // still says 1 afterwards: it counts the stored suppliers, not the rows that match.
        QTRY_COMPARE(areaShown(), QStringLiteral("noSuppliers"));
        QCOMPARE(screen()->findChild<ListFooter*>(QStringLiteral("supplierFooter"))->text(),
                 QStringLiteral("Total Suppliers: 1"));
    }

    // The Sync button says what came of its push: sent; nothing sent while offline; nothing sent
    // online by a session without a sign-in token (signed in offline, or the token not kept over a
    // restart), which must sign in again, not told that it is offline.
    void syncButtonSaysWhatCameOfIt_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("badge");
        // This row holds a token, so the missing connection alone accounts for the warning. The
        // next one turns that round: connected, but without a token.
        QTest::newRow("offline") << false << true << int(AppNotifType::warning) << "You're offline" << "Pending";
        QTest::newRow("online without a token")
            << true << false << int(AppNotifType::warning) << "Sign in again to send changes" << "Pending";
        QTest::newRow("online with a token") << true << true << int(AppNotifType::success) << "Sync completed"
                                             << "Synced";
    }

    void syncButtonSaysWhatCameOfIt() {
        QFETCH(bool, online);
        QFETCH(bool, token);
        QFETCH(int, type);
        QFETCH(QString, told);
        QFETCH(QString, badge);
        signIn(QStringLiteral("owner"), {});
        storedSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk"));
        openScreen();
        QCOMPARE(cell(0, SupplierTableModel::sync), QStringLiteral("Pending"));
        static int accounts = 0;
        if (token) {
            runTask(TokenStore::setToken(
                server.createAccount(QStringLiteral("suppliers%1@shop.pk").arg(++accounts), QStringLiteral("secret1"))
                    .token));
        }
        monitor->setConnected(online);
        // Drops whatever was announced up to here. The whole list of toasts is compared below, so
        // one left from before the click would fail the case.
        AppNotifier::reset();
        QTest::mouseClick(button("syncSuppliersButton"), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{told});
        QCOMPARE(int(lastToast()->type), type);
        QCOMPARE(cell(0, SupplierTableModel::sync), badge);
        // The token store is not part of the page or the shell, so it is emptied here lest the
        // token follow into a later row, such as the one that must have none.
        runTask(TokenStore::clear());
    }

    void deleteOfflineQueuesOnePair() {
        signIn(QStringLiteral("owner"), {});
        // Stored as synced and with server id 55, the number that has to turn up in the delete
        // queue below.
        storedSupplier(QStringLiteral("Ali"), QVariant(), 1, 1, 55);
        openScreen();
        clickAction(0, QStringLiteral("delete"));
        MessageDialog* confirm = nullptr;
        // The inner parentheses hold an assignment: each poll looks for the dialog again and keeps
        // the pointer once it is there. The other cases wait for their dialogs in the same way.
        QTRY_VERIFY((confirm = openDialog<MessageDialog>()) != nullptr);
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("deleteSupplierConfirm")), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Supplier deleted successfully")});
        QCOMPARE(areaShown(), QStringLiteral("noSuppliers"));
        const QList<PendingDelete> queued = LocalPendingDeleteService::instance().getAll();
        // The size is checked before first() is read, since first() must not be called on an empty
        // list. A second entry for the same supplier would fail here too.
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, QStringLiteral("supplier"));
        QCOMPARE(queued.first().serverId, 55);
    }

    void actionsOpenTheirDialogs() {
        signIn(QStringLiteral("owner"), {});
        storedSupplier(QStringLiteral("Ali"), QVariant());
        openScreen();
        clickAction(0, QStringLiteral("eye"));
        SupplierDetailsDialog* details = nullptr;
        QTRY_VERIFY((details = openDialog<SupplierDetailsDialog>()) != nullptr);
        QCOMPARE(details->windowTitle(), QStringLiteral("Ali Traders"));
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("supplierDetailStatus"))->text(), QStringLiteral("Active"));
        // The helper stores no picture, so the dialog must leave the picture widget out altogether
        // and not show an empty one.
        QVERIFY(details->findChild<QWidget*>(QStringLiteral("supplierDetailPicture")) == nullptr);
        // Each dialog is closed before the next action is clicked, so the page beneath is free to
        // take the click.
        details->close();
        clickAction(0, QStringLiteral("edit"));
        EditSupplierDialog* edit = nullptr;
        QTRY_VERIFY((edit = openDialog<EditSupplierDialog>()) != nullptr);
        QCOMPARE(edit->findChild<QLineEdit*>(QStringLiteral("supplierFirstName"))->text(), QStringLiteral("Ali"));
        edit->close();
        QTest::mouseClick(button("addSupplierButton"), Qt::LeftButton);
        QTRY_VERIFY(openDialog<AddSupplierDialog>() != nullptr);
        openDialog<AddSupplierDialog>()->close();
        // The ledger goes to whatever opens it.
        QString opened;
        // Records the name in place of opening a ledger page. It is compared right after the click
        // without polling, so the opener has to be called within the click itself.
        SuppliersScreen::setLedgerOpener([&opened](QWidget*, const Supplier& supplier) { opened = supplier.fullName(); });
        clickAction(0, QStringLiteral("ledger"));
        QCOMPARE(opened, QStringLiteral("Ali Traders"));
    }

    // Seven rows of which six repeat stored e-mails: the counts and the first five refusals, in the
    // file's order; the list then shows the stored and the imported suppliers.
    void importListsCountsAndFiveErrors() {
        signIn(QStringLiteral("owner"), {});
        QByteArray csv = "firstname,lastname,email\nNew,Supplier,new@x.pk\n";
        for (int n = 1; n <= 6; ++n) {
            storedSupplier(QStringLiteral("Old%1").arg(n), QStringLiteral("s%1@x.pk").arg(n));
            csv += QStringLiteral("Copy,%1,s%1@x.pk\n").arg(n).toUtf8();
        }
        // The file is lined up before the click, because the import asks the scripted picker for
        // it as soon as it starts.
        pickImportFile(csv);
        openScreen();
        QTest::mouseClick(button("importSuppliersButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        QCOMPARE(result->objectName(), QStringLiteral("supplierImportResult"));
        const QStringList texts = labelTexts(result);
        QString expected = QStringLiteral("Successfully Imported: 1\nFailed: 6\nTotal: 7\n");
        for (int n = 1; n <= 5; ++n) {
            expected += QStringLiteral("\ns%1@x.pk already exists").arg(n);
        }
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
        // Read again beneath the result.
        QTRY_COMPARE(screen()->table()->model()->rowCount(), 7);
    }

    // A file whose second batch the database loses (a full disk ends the transaction the same way):
    // the first 500 suppliers stay, the list shows them, and "Import Result" says so with the failure
    // and how far the file got; no toast that goes by itself carries it.
    void aStoppedImportShowsWhatItKeptInTheResult() {
        signIn(QStringLiteral("owner"), {});
        QByteArray csv = "firstname,lastname\n";
        for (int n = 1; n <= 600; ++n) {
            csv += QStringLiteral("Co,%1\n").arg(n).toUtf8();
        }
        pickImportFile(csv);
        // Row 550 lies in the second batch, rows 501 to 600. Rows 501 to 549 are therefore lost
        // with it although they were inserted without trouble, and 500 remain.
        loseTransactionAt(DatabaseService::db(), QStringLiteral("suppliers"),
                          QStringLiteral("NEW.lastName = '550'"));
        openScreen();
        QTest::mouseClick(button("importSuppliersButton"), Qt::LeftButton);
        MessageDialog* result = nullptr;
        QTRY_VERIFY((result = openDialog<MessageDialog>()) != nullptr);
        // Lifted as soon as the result is up and ahead of the checks, so a failing check cannot
        // leave the forced failure in the database.
        keepTransactions(DatabaseService::db(), QStringLiteral("suppliers"));
        QCOMPARE(result->objectName(), QStringLiteral("supplierImportResult"));
        const QStringList texts = labelTexts(result);
        // "Failed" counts refused rows only, so it stays 0 while 100 of the 600 are not stored;
        // the paragraph after the counts accounts for those.
        const QString expected = QStringLiteral("Successfully Imported: 500\nFailed: 0\nTotal: 600\n\nImport "
                                                "failed: Add supplier failed: forced failure. "
                                                "Before the failure, the file's first 500 suppliers were "
                                                "done: 500 stored. Import only the later ones "
                                                "again.");
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(ShellFixture::toastMessages().isEmpty());
        QTRY_COMPARE(suppliers().suppliers().size(), 500);
    }

    // No file is lined up for the picker, which stands for a user who closes the file dialog. The
    // outcome is a toast and not the result dialog, and the list keeps its one row.
    void cancelledImportShowsTheFailureOnly() {
        signIn(QStringLiteral("owner"), {});
        storedSupplier(QStringLiteral("Ali"), QVariant());
        openScreen();
        QTest::mouseClick(button("importSuppliersButton"), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Import failed: No file selected")});
        QVERIFY(openDialog<MessageDialog>() == nullptr);
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
    }

    void theSearchAndStatusOutliveThePage() {
        signIn(QStringLiteral("owner"), {});
        storedSupplier(QStringLiteral("Ali"), QVariant(), 1);
        storedSupplier(QStringLiteral("Bilal"), QVariant(), 0);
        openScreen();
        screen()->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->setText(QStringLiteral("BIL"));
        auto* status = screen()->findChild<QComboBox*>(QStringLiteral("supplierStatusFilter"));
        status->setCurrentIndex(2);
        // setCurrentIndex() does not emit activated(), which QComboBox sends only for a choice
        // made by the user, so the signal is sent by hand. Index 2 is the "Inactive" entry, as the
        // text compared below confirms.
        emit status->activated(2);
        QTRY_COMPARE(suppliers().searchQuery(), QStringLiteral("BIL"));
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
        // Another page takes the place of this one before it is opened again. The widgets are then
        // looked up anew, since the earlier pointers belong to the page that was left.
        shell->open(AppRoutes::purchaseList);
        openScreen();
        QCOMPARE(screen()->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->text(), QStringLiteral("BIL"));
        QCOMPARE(screen()->findChild<QComboBox*>(QStringLiteral("supplierStatusFilter"))->currentText(),
                 QStringLiteral("Inactive"));
        QCOMPARE(cell(0, SupplierTableModel::supplier), QStringLiteral("Bilal Traders"));
        screen()->findChild<QLineEdit*>(QStringLiteral("supplierSearch"))->clear();
        QTRY_COMPARE(suppliers().searchQuery(), QString());
        // Still one row, though two suppliers are stored: clearing the search leaves the status
        // filter on "Inactive", which hides Ali.
        QCOMPARE(screen()->table()->model()->rowCount(), 1);
    }
};

// Makes main() with a QApplication, which the widgets need. The .moc file is included because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(SuppliersScreenTest)
#include "suppliers_screen_test.moc"
