#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/shell/shortcut_context_manager.h"
#include "core/security/session_manager.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/icon_line_edit.h"
#include "core/widgets/in_window_dialog.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "desktop_screens/pos/service_sale_launcher.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_service_module_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace {

// A SIM with two packages of its own (50 and 100) and one account, stored before the till opens.
qint64 stockTheTillServices() {
    LocalServiceModuleService& sims = LocalServiceModuleService::instance();
    sims.init();
    Sim jazz;
    jazz.name = QStringLiteral("Jazz");
    jazz.number = QStringLiteral("0300-1111111");
    jazz.balance = Money::fromWhole(1000);
    jazz.loadAmount = Money::fromWhole(1000);
    const qint64 simId = sims.addSim(jazz);
    for (const double price : {100.0, 50.0}) {
        SimPackage package;
        package.name = QStringLiteral("Jazz %1").arg(price);
        package.price = Money::fromDouble(price);
        package.simId = simId;
        sims.addPackage(package);
    }
    LocalDigitalBankingService::instance().init();
    DigitalAccount wallet;
    wallet.bankName = QStringLiteral("EasyPaisa");
    wallet.accountTitle = QStringLiteral("Corner Shop");
    wallet.accountNumber = QStringLiteral("03001234567");
    wallet.balance = Money::fromWhole(5000);
    LocalDigitalBankingService::instance().addAccount(wallet);
    return simId;
}

} // namespace

// Services sold from the till screen: the keys and the "Add Service" button open the dialog (or say
// why not), Enter adds the line and then belongs to the till again, and a sale lowers the SIM.
class ServiceSaleTillTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    qint64 simId = 0;

    PosScreen* openTill() {
        auto* screen = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        if (screen != nullptr) {
            shell->root().show();
            (void)QTest::qWaitForWindowExposed(&shell->root());
        }
        return screen;
    }

    ServiceSaleDialog* openDialog(PosScreen* screen) const {
        ServiceSaleDialog* dialog = screen->orderList()->serviceLauncher()->dialog();
        if (dialog != nullptr) {
            (void)QTest::qWaitForWindowExposed(dialog);
        }
        return dialog;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
        server.faults().clear();
        simId = stockTheTillServices();
        shell = std::make_unique<ShellFixture>();
        signInOwner(*shell);
        AppNotifier::reset();
    }

    void cleanup() {
        QTRY_VERIFY_WITH_TIMEOUT(!shell->providers().serviceModule().isLoading() &&
                                     !shell->providers().pos().isPushing() &&
                                     !shell->providers().shift().isPushing(),
                                 20000);
        ShortcutContextManager::clearEnterHandler();
        shell.reset();
    }

    // Ctrl+1 to Ctrl+8 on the till, with the finance switch on or off: the dialog preset to the key,
    // or the warning and no dialog.
    void serviceKeys_data() {
        QTest::addColumn<int>("digit");
        QTest::addColumn<bool>("finance");
        QTest::addColumn<QString>("warning"); // empty: the dialog opens
        QTest::addColumn<QString>("kind");

        const QString off = QStringLiteral("Mobile Load is off. Turn it on in Settings to use this service.");
        QTest::newRow("Ctrl+1, finance off") << 1 << false << off << "";
        QTest::newRow("Ctrl+4, finance off") << 4 << false << off << "";
        QTest::newRow("Ctrl+5, finance off") << 5 << false << "" << "Bag";
        QTest::newRow("Ctrl+8, finance off") << 8 << false << "" << "Repair";
        QTest::newRow("Ctrl+1, finance on") << 1 << true << "" << "Easy Load";
        QTest::newRow("Ctrl+3, finance on") << 3 << true << "" << "Digital Transfer";
        QTest::newRow("Ctrl+6, finance on") << 6 << true << "" << "Delivery";
    }

    void serviceKeys() {
        QFETCH(int, digit);
        QFETCH(bool, finance);
        QFETCH(QString, warning);
        QFETCH(QString, kind);
        shell->providers().settings().setFinanceEnabled(finance);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QTest::keyClick(screen, static_cast<Qt::Key>(Qt::Key_0 + digit), Qt::ControlModifier);
        ServiceSaleDialog* dialog = screen->orderList()->serviceLauncher()->dialog();
        if (!warning.isEmpty()) {
            QVERIFY(!dialog);
            QCOMPARE(lastToast()->message, warning);
            QCOMPARE(lastToast()->type, AppNotifType::warning);
            return;
        }
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedService(), kind);
        // A second key while it is open opens nothing more over it.
        QTest::keyClick(dialog, Qt::Key_7, Qt::ControlModifier);
        QCOMPARE(screen->orderList()->serviceLauncher()->dialog(), dialog);
        QCOMPARE(dialog->selectedService(), kind);
        dialog->reject();
        QVERIFY(toastTexts().isEmpty());
    }

    // Ctrl+2 takes the cheapest package of the first SIM; Enter in the dialog adds it to the cart
    // with a success toast and closes it, and the next Enter is the till's again. Placing the sale
    // lowers the SIM, which the till reads again.
    void ctrl2SellsTheFirstPackage() {
        shell->providers().settings().setFinanceEnabled(true);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        int tillEnters = 0;
        ShortcutContextManager::setEnterHandler([&tillEnters] { ++tillEnters; }, screen);

        QTest::keyClick(screen, Qt::Key_2, Qt::ControlModifier);
        ServiceSaleDialog* dialog = openDialog(screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedSim()->name, QStringLiteral("Jazz"));
        QCOMPARE(dialog->selectedPackage()->name, QStringLiteral("Jazz 50"));
        QCOMPARE(dialog->amountField()->text(), QStringLiteral("50"));
        QPointer<ServiceSaleDialog> watched(dialog);
        QTest::keyClick(dialog->amountField(), Qt::Key_Return);
        QCOMPARE(tillEnters, 0);
        QTRY_VERIFY(!watched);

        PosProvider& pos = shell->providers().pos();
        QCOMPARE(pos.itemCount(), 1);
        const CartItem& line = pos.cartItems().first();
        QCOMPARE(line.product.name, QStringLiteral("Easy Load - Jazz"));
        QCOMPARE(line.product.description, std::optional<QString>(QStringLiteral("Package: Jazz 50")));
        QCOMPARE(PosProvider::unitPrice(line), Money::fromWhole(50));
        QCOMPARE(line.simId, std::optional<qint64>(simId));
        QVERIFY(line.packageId);
        QCOMPARE(lastToast()->message, QStringLiteral("Service added to cart"));
        QCOMPARE(lastToast()->type, AppNotifType::success);

        QTest::keyClick(screen, Qt::Key_Return);
        QCOMPARE(tillEnters, 1);
        QCOMPARE(pos.itemCount(), 1);

        // Paid by card (no calculator) on an open shift.
        const qint64 userId = *shell->providers().user().currentUser()->id;
        QVERIFY(runTask(shell->providers().shift().startShift(userId, QStringLiteral("Owner"), Money::fromWhole(100))));
        pos.setPaymentMethod(QStringLiteral("Card"));
        QTest::mouseClick(screen->orderList()->paymentButton(), Qt::LeftButton);
        QCOMPARE(pos.itemCount(), 0);
        QCOMPARE(LocalServiceModuleService::instance().getSimById(simId)->balance, Money::fromWhole(950));
        QCOMPARE(shell->providers().serviceModule().simById(simId)->balance, Money::fromWhole(950));
    }

    // "Add Service" opens the dialog with nothing chosen whatever the finance switch says, and an Easy
    // Load line can be added there.
    void addServiceButtonOffersEveryKind() {
        shell->providers().settings().setFinanceEnabled(false);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        BadgeButton* button = screen->orderList()->addServiceButton();
        QCOMPARE(button->labelText(), QStringLiteral("Add Service"));
        QTest::mouseClick(button, Qt::LeftButton);
        ServiceSaleDialog* dialog = openDialog(screen);
        QVERIFY(dialog);
        QVERIFY(dialog->selectedService().isEmpty());
        QVERIFY(!dialog->addButton()->isEnabled());
        QTest::mouseClick(dialog->chip(QStringLiteral("Easy Load")), Qt::LeftButton);
        dialog->simBox()->setCurrentIndex(0);
        QTest::keyClicks(dialog->amountField(), QStringLiteral("120"));
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        QCOMPARE(PosProvider::unitPrice(shell->providers().pos().cartItems().first()), Money::fromWhole(120));
    }

    // The server ends the session (the owner signed in on another computer) while the dialog is open
    // with a bag typed in: the sign-in page comes up with nothing over it and takes the next click,
    // and neither Enter nor the dialog puts the bag in the cart the next session finds.
    void aForcedSignOutEndsTheDialog() {
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QTest::keyClick(screen, Qt::Key_5, Qt::ControlModifier);
        const QPointer<ServiceSaleDialog> dialog = openDialog(screen);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->amountField(), QStringLiteral("30"));

        QVERIFY(SessionManager::instance().inspect(
            401, QJsonObject{{QStringLiteral("code"), QStringLiteral("SESSION_SUPERSEDED")}}));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(shell->page()));

        QVERIFY(InWindowDialog::dialogsIn(&shell->root()).isEmpty());
        ShortcutContextManager::triggerEnter();
        QTRY_VERIFY(!dialog);
        QCOMPARE(shell->providers().pos().itemCount(), 0);
        auto* identifier = shell->page()->findChild<IconLineEdit*>(QStringLiteral("identifierField"));
        QVERIFY(identifier);
        QTest::mouseClick(shell->root().windowHandle(), Qt::LeftButton, {},
                          identifier->mapTo(&shell->root(), identifier->rect().center()));
        QTRY_VERIFY(identifier->isAncestorOf(QApplication::focusWidget()) || identifier->hasFocus());
    }

    // While the SIMs are loading, the button and every key are refused (the finance keys with the
    // switch on); the finance warning comes first with it off.
    void loadingServicesRefuseTheDialog() {
        const DevServerFixture::SignedIn account =
            server.createAccount(QStringLiteral("service-till@shop.test"), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        // An empty SIM table makes the load ask the server, which takes its time. Nothing else is
        // left to send, so no push is still on its way when the till goes.
        SQLite::Database& db = DatabaseService::db();
        db.exec("DELETE FROM sim_packages");
        db.exec("DELETE FROM sims");
        db.exec("DELETE FROM digital_accounts");
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/sims"), fault(0, {}, 1500));
        shell->providers().settings().setFinanceEnabled(true);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        ServiceModuleProvider& sims = shell->providers().serviceModule();
        DetachedTask::start(sims.loadSims(), QStringLiteral("SIM load"));
        QVERIFY(sims.isLoading());

        const QString loading = QStringLiteral("Services are loading, please wait...");
        QTest::mouseClick(screen->orderList()->addServiceButton(), Qt::LeftButton);
        QCOMPARE(lastToast()->message, loading);
        QTest::keyClick(screen, Qt::Key_5, Qt::ControlModifier);
        QTest::keyClick(screen, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(toastTexts(), QStringList{loading}); // the same toast is not stacked
        QVERIFY(!screen->orderList()->serviceLauncher()->dialog());
        shell->providers().settings().setFinanceEnabled(false);
        QTest::keyClick(screen, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(lastToast()->message,
                 QStringLiteral("Mobile Load is off. Turn it on in Settings to use this service."));
        QVERIFY(!screen->orderList()->serviceLauncher()->dialog());
    }
};

QTEST_MAIN(ServiceSaleTillTest)
#include "service_sale_till_test.moc"
