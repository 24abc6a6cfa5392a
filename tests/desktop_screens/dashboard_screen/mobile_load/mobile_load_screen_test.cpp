/*
 * Runs the mobile load screen inside a shell fixture, with a local database and a development
 * server, and checks its two tables, their tabs, dialogs and sync states. init() resets the
 * database, builds a new shell and signs a user in locally; tests that need the server add an
 * account and token before openScreen(), which waits until the screen has loaded and the network
 * is quiet. Cells are then compared through the table models, and row actions are clicked at
 * painted positions. Offline cases point the server URL at a closed origin, and cleanup() sets it
 * back.
 */
#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/security/token_store.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/account_table_model.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_edit_digital_account_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"
#include "desktop_screens/dashboard_screen/mobile_load/mobile_load_screen.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_table_model.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/service_module_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_pending_delete_service.h"
#include "services/local_service_module_service.h"
#include "services/server_side_services/remote_digital_banking_service.h"
#include "services/server_side_services/remote_service_module_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace {

// Writes past the provider and the server, so the SIM shows as "Pending" and the screen learns of
// it at its next load. The balance starts equal to the load.
qint64 storeSim(const QString& name, std::optional<QString> number, double load, double sale) {
    Sim sim;
    sim.name = name;
    sim.number = number;
    sim.balance = Money::fromDouble(load);
    sim.loadAmount = Money::fromDouble(load);
    sim.salePrice = Money::fromDouble(sale);
    sim.margin = sim.salePrice - sim.loadAmount;
    return LocalServiceModuleService::instance().addSim(sim);
}

void storePackage(const QString& name, std::optional<qint64> simId, double price) {
    SimPackage package;
    package.name = name;
    package.simId = simId;
    package.price = Money::fromDouble(price);
    LocalServiceModuleService::instance().addPackage(package);
}

qint64 storeAccount(const QString& bankName, double balance) {
    DigitalAccount account;
    account.bankName = bankName;
    account.accountTitle = QStringLiteral("Corner Shop");
    account.accountNumber = QStringLiteral("0300-7654321");
    account.balance = Money::fromDouble(balance);
    return LocalDigitalBankingService::instance().addAccount(account);
}

} // namespace

class MobileLoadScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    std::unique_ptr<ShellFixture> shell;
    DevServerFixture::SignedIn owner;
    // Counts on across cases: the server is not recreated between them, so each account needs a
    // new name, screen1, screen2 and so on.
    int accounts = 0;

    // Null when the shell shows another page; openScreen() checks that once for the tests that go
    // on to use it.
    MobileLoadScreen* screen() const { return qobject_cast<MobileLoadScreen*>(shell->page()); }

    // Gives the shell a session without a token. The id must be in the preferences before the
    // session is restored, since the restore is not told which user to take.
    void signInLocally() {
        const qint64 id = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                                QStringLiteral("owner"));
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
        QVERIFY(runTask(shell->providers().user().restoreLocalSessionForPin()));
    }

    // Adds a server account and its token to the local session. Called before openScreen(), so
    // that the first load already has the token.
    void signInOnServer() {
        owner = server.createAccount(QStringLiteral("screen%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    void openScreen() {
        shell->open(AppRoutes::mobileLoad);
        QVERIFY(screen() != nullptr);
        // Loading may leave requests running, so the network is awaited as a second step;
        // otherwise a late reply could change a table in the middle of a test.
        QTRY_VERIFY(screen()->hasLoaded());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
    }

    QString simCell(int row, int column) const {
        return screen()->simModel()->index(row, column).data().toString();
    }

    QString accountCell(int row, int column) const {
        return screen()->accountModel()->index(row, column).data().toString();
    }

    // The edit and remove icons are painted by the delegate, not widgets of their own, so the
    // click goes to the viewport at the centre of the rectangle the delegate gives for that
    // action.
    void clickAction(QAbstractItemView* view, const QModelIndex& cell, FinanceTableDelegate::Action action) {
        const QPoint point = FinanceTableDelegate::actionRect(view->visualRect(cell), action).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }

    // Finds a visible dialog by type, and by object name where one is given. The name is needed
    // for the confirmations, since they are looked up as plain QDialog and other dialogs would
    // match that type too. Null means that none is open, which the tests use to wait for closing.
    template <typename Dialog> Dialog* openedDialog(const QString& name = QString()) const {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (dialog != nullptr && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) {
                return dialog;
            }
        }
        // A dialog shown as a child widget within the shell is not among the top-level widgets, so
        // the shell's tree is searched as well.
        const QList<Dialog*> children = shell->root().findChildren<Dialog*>();
        for (Dialog* dialog : children) {
            if (dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) {
                return dialog;
            }
        }
        return nullptr;
    }

private slots:
    void init() {
        // Database, token and saved user are cleared before the shell is built, so it cannot start
        // with the session of the case before.
        env.resetDatabase();
        runTask(TokenStore::clear());
        AppConfig::instance().setServerUrl(server.origin());
        server.faults().clear();
        server.clearRequests();
        Preferences::instance().remove(QString::fromLatin1(UserProvider::currentUserKey));
        shell = std::make_unique<ShellFixture>();
        signInLocally();
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        AppConfig::instance().setServerUrl(server.origin());
        shell.reset();
    }

    // The SIM table: "-" for a SIM without a number, the margin as a whole percentage of the load,
    // amounts with the currency symbol, the balance alone; an unfolded row lists its packages and those of
    // every SIM.
    void simTableShowsTheStoredSims() {
        // 10500 - 10000 = 500, and 500 / 10000 = 5%; the next SIM loses the same amount and reads
        // -5%.
        const qint64 gain = storeSim(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"), 10000, 10500);
        storeSim(QStringLiteral("Telenor"), std::nullopt, 10000, 9500);
        // A load of 0 gives no base for a percentage, so the margin reads 0% although the stored
        // margin is 500.
        storeSim(QStringLiteral("Ufone"), QStringLiteral("0333"), 0, 500);
        storePackage(QStringLiteral("Daily"), std::nullopt, 25);
        storePackage(QStringLiteral("Jazz Weekly"), gain, 180.5);
        openScreen();
        // Page 2 holds the table; with no SIMs the stack shows the page named noSimsState instead.
        QCOMPARE(screen()->simContent()->currentIndex(), 2);
        QCOMPARE(simCell(0, SimTableModel::name), QStringLiteral("Jazz"));
        QCOMPARE(simCell(0, SimTableModel::load), QStringLiteral("Rs 10000"));
        QCOMPARE(simCell(0, SimTableModel::margin), QStringLiteral("5%"));
        QCOMPARE(simCell(0, SimTableModel::salePrice), QStringLiteral("Rs 10500"));
        QCOMPARE(simCell(0, SimTableModel::balance), QStringLiteral("10000"));
        QCOMPARE(simCell(0, SimTableModel::sync), QStringLiteral("Pending"));
        QCOMPARE(simCell(1, SimTableModel::number), QStringLiteral("-"));
        QCOMPARE(simCell(1, SimTableModel::margin), QStringLiteral("-5%"));
        QCOMPARE(simCell(2, SimTableModel::margin), QStringLiteral("0%"));

        QTreeView* table = screen()->simTable();
        const QModelIndex jazz = screen()->simModel()->index(0, SimTableModel::number);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(jazz).center());
        QVERIFY(table->isExpanded(screen()->simModel()->index(0, 0)));
        // The packages sit in child row 0 of the SIM, as a list of texts under ChipsRole; 180.5 is
        // rounded to Rs 181.
        const QModelIndex chips = screen()->simModel()->index(0, 0, screen()->simModel()->index(0, 0));
        QCOMPARE(chips.data(FinanceTableDelegate::ChipsRole).toStringList(),
                 (QStringList{QStringLiteral("Daily - Rs 25"), QStringLiteral("Jazz Weekly - Rs 181")}));
        const QModelIndex telenorChips = screen()->simModel()->index(0, 0, screen()->simModel()->index(1, 0));
        QCOMPARE(telenorChips.data(FinanceTableDelegate::ChipsRole).toStringList(),
                 QStringList{QStringLiteral("Daily - Rs 25")});

        // A change of the list patches the rows in place: the unfolded row stays unfolded.
        runTask(shell->providers().serviceModule().loadSims());
        QVERIFY(table->isExpanded(screen()->simModel()->index(0, 0)));
        // jazz was taken before the reload and still points at the row, because the rows were
        // kept; a model reset would have made it invalid.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(jazz).center());
        QVERIFY(!table->isExpanded(screen()->simModel()->index(0, 0)));
    }

    void tabsSwitchTitleButtonsAndContent() {
        openScreen();
        auto* heading = screen()->findChild<QLabel*>(QStringLiteral("managementHeading"));
        QCOMPARE(heading->text(), QStringLiteral("Mobile Load Services"));
        QCOMPARE(screen()->simContent()->currentWidget()->objectName(), QStringLiteral("noSimsState"));
        QVERIFY(screen()->addSimButton()->isVisibleTo(screen()));
        QVERIFY(!screen()->addAccountButton()->isVisibleTo(screen()));
        QTest::mouseClick(screen()->tabButton(MobileLoadScreen::digitalAccounts), Qt::LeftButton);
        QCOMPARE(screen()->selectedTab(), int(MobileLoadScreen::digitalAccounts));
        QCOMPARE(heading->text(), QStringLiteral("Digital Banking"));
        QCOMPARE(screen()->findChild<QLabel*>(QStringLiteral("managementLine"))->text(),
                 QStringLiteral("Dashboard > Digital Banking"));
        QVERIFY(!screen()->addSimButton()->isVisibleTo(screen()));
        QVERIFY(!screen()->addPackageButton()->isVisibleTo(screen()));
        QVERIFY(screen()->addAccountButton()->isVisibleTo(screen()));
        QCOMPARE(screen()->accountContent()->currentWidget()->objectName(), QStringLiteral("noAccountsState"));
    }

    // A SIM added through the screen shows "Synced" when the server took it, else "Pending" until a
    // push reaches the server.
    void addedSimShowsItsSyncState_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("token but offline") << false;
    }

    void addedSimShowsItsSyncState() {
        QFETCH(bool, online);
        signInOnServer();
        openScreen();
        // Cut off after loading, so it is the save that meets the closed origin.
        if (!online) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        QTest::mouseClick(screen()->addSimButton(), Qt::LeftButton);
        AddSimDialog* dialog = nullptr;
        // The assignment sits inside the retried condition: each attempt searches again, and the
        // pointer is set when the dialog has appeared.
        QTRY_VERIFY((dialog = openedDialog<AddSimDialog>()) != nullptr);
        QTest::keyClicks(dialog->fields()->name(), QStringLiteral("Zong"));
        QTest::keyClicks(dialog->fields()->loadAmount(), QStringLiteral("5000"));
        QTest::keyClicks(dialog->fields()->salePrice(), QStringLiteral("5200"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(screen()->simModel()->rowCount(), 1);
        QTRY_VERIFY(openedDialog<AddSimDialog>() == nullptr);
        // The row can be in the table before the server has answered, so the sync text is read
        // after the last request.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        QCOMPARE(simCell(0, SimTableModel::sync), online ? QStringLiteral("Synced") : QStringLiteral("Pending"));
        if (!online) {
            AppConfig::instance().setServerUrl(server.origin());
            // The push must turn the waiting row to "Synced" in the shown table, with no reload by
            // the test.
            runTask(shell->providers().serviceModule().syncSims());
            QCOMPARE(simCell(0, SimTableModel::sync), QStringLiteral("Synced"));
        }
        QJsonArray serverSims;
        server.inServer([&](DevAccountServer& dev) { serverSims = dev.store().list(owner.id, QStringLiteral("sims")); });
        // One SIM in both rows: the late push does not add a second after the failed attempt.
        QCOMPARE(serverSims.size(), 1);
    }

    // A SIM deleted while offline goes from the table and its deletion waits in the queue.
    void simDeletedOfflineIsQueued() {
        signInOnServer();
        openScreen();
        // Added while the server is reachable, so the SIM gets a server id. The queued deletion
        // needs that id to name the SIM to the server later.
        QVERIFY(runTask(shell->providers().serviceModule().addSim(QStringLiteral("Jazz"), std::nullopt,
                                                                  Money::fromWhole(100), Money::fromWhole(5),
                                                                  Money::fromWhole(105))));
        // Taken now, since the row is gone after the deletion; value() throws if the server did
        // not take the SIM.
        const qint64 serverId = shell->providers().serviceModule().sims().first().serverId.value();
        AppConfig::instance().setServerUrl(closedOrigin());
        clickAction(screen()->simTable(), screen()->simModel()->index(0, SimTableModel::action),
                    FinanceTableDelegate::Action::remove);
        QDialog* confirmation = nullptr;
        QTRY_VERIFY((confirmation = openedDialog<QDialog>(QStringLiteral("deleteSimDialog"))) != nullptr);
        QVERIFY(confirmation->findChild<QLabel*>() != nullptr);
        QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("deleteSimConfirm")), Qt::LeftButton);
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("SIM deleted")));
        QTRY_VERIFY(openedDialog<QDialog>(QStringLiteral("deleteSimDialog")) == nullptr);
        QCOMPARE(screen()->simContent()->currentWidget()->objectName(), QStringLiteral("noSimsState"));
        const QList<PendingDelete> queued = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, QStringLiteral("sim"));
        QCOMPARE(queued.first().serverId, serverId);
    }

    // However the account dialog ends, the accounts are read again.
    void closingTheAccountDialogReloads() {
        openScreen();
        screen()->selectTab(MobileLoadScreen::digitalAccounts);
        // Stored behind the provider after the screen has loaded, so the row can reach the table
        // only through a reload.
        storeAccount(QStringLiteral("EasyPaisa"), 1500.5);
        QTest::mouseClick(screen()->addAccountButton(), Qt::LeftButton);
        AddEditDigitalAccountDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openedDialog<AddEditDigitalAccountDialog>()) != nullptr);
        // Cancelling changes no data, so a reload that ran just after saving would leave the table
        // empty.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(screen()->accountModel()->rowCount(), 1);
        QCOMPARE(accountCell(0, AccountTableModel::bank), QStringLiteral("EasyPaisa"));
        // The table rounds 1500.5 to whole rupees; the edit field further down opens with the
        // exact amount.
        QCOMPARE(accountCell(0, AccountTableModel::balance), QStringLiteral("Rs 1501"));
        QCOMPARE(accountCell(0, AccountTableModel::sync), QStringLiteral("Pending"));

        clickAction(screen()->accountTable(), screen()->accountModel()->index(0, AccountTableModel::action),
                    FinanceTableDelegate::Action::edit);
        QTRY_VERIFY((dialog = openedDialog<AddEditDigitalAccountDialog>()) != nullptr);
        // Shows that the pointer is the new dialog for the stored account and not the earlier one,
        // which was opened to add.
        QVERIFY(dialog->isEditing());
        QCOMPARE(dialog->balance()->text(), QStringLiteral("1500.5"));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(openedDialog<AddEditDigitalAccountDialog>() == nullptr);
    }

    // A failed account deletion always says "Failed to delete account".
    void failedAccountDeletionShowsItsFixedText() {
        storeAccount(QStringLiteral("JazzCash"), 10);
        openScreen();
        screen()->selectTab(MobileLoadScreen::digitalAccounts);
        // Makes SQLite refuse each delete on the table with its own text, "disk full", which must
        // not replace the fixed text in the toast. A TEMP trigger belongs to the connection that
        // created it, so it is made on DatabaseService's connection, the one the deletion has to
        // use to be refused.
        DatabaseService::instance().database().exec(
            "CREATE TEMP TRIGGER refuse_account_delete BEFORE DELETE ON digital_accounts "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        clickAction(screen()->accountTable(), screen()->accountModel()->index(0, AccountTableModel::action),
                    FinanceTableDelegate::Action::remove);
        QDialog* confirmation = nullptr;
        QTRY_VERIFY((confirmation = openedDialog<QDialog>(QStringLiteral("deleteAccountDialog"))) != nullptr);
        QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("deleteAccountConfirm")), Qt::LeftButton);
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("Failed to delete account")));
        QCOMPARE(LocalDigitalBankingService::instance().getAllAccounts().size(), 1);
        // The trigger would otherwise refuse deletions in later cases on the same connection.
        DatabaseService::instance().database().exec("DROP TRIGGER refuse_account_delete");
    }

    // A new computer of a signed-in shop: both tables fill from the server's lists, synced.
    void emptyTablesFillFromTheServer() {
        signInOnServer();
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.loadAmount = Money::fromWhole(1000);
        sim.balance = Money::fromWhole(1000);
        sim.salePrice = Money::fromWhole(1050);
        sim.margin = Money::fromWhole(50);
        // The rows are created on the server through the remote services and bypass the local
        // store, which init() has reset. They have to be there before openScreen(), whose load
        // fetches them.
        runTask(RemoteServiceModuleService::createSim(sim, owner.token));
        DigitalAccount account;
        account.bankName = QStringLiteral("Meezan");
        account.accountTitle = QStringLiteral("Corner Shop");
        account.accountNumber = QStringLiteral("0101");
        account.balance = Money::fromWhole(2000);
        runTask(RemoteDigitalBankingService::createAccount(account, owner.token));
        openScreen();
        QTRY_COMPARE(screen()->simModel()->rowCount(), 1);
        QCOMPARE(simCell(0, SimTableModel::sync), QStringLiteral("Synced"));
        QTRY_COMPARE(screen()->accountModel()->rowCount(), 1);
        QCOMPARE(accountCell(0, AccountTableModel::sync), QStringLiteral("Synced"));
    }
};

QTEST_MAIN(MobileLoadScreenTest)
#include "mobile_load_screen_test.moc"
