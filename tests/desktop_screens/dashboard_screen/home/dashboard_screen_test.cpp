#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/values/currency_format.h"
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/app_providers.h"
#include "providers/dashboard_provider.h"
#include "providers/low_stock_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "services/database/database_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/language_rows.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

SettingsProvider::BusinessEdit homeBusiness() {
    SettingsProvider::BusinessEdit edit;
    edit.companyName = QStringLiteral("Corner Shop");
    edit.phone = QStringLiteral("042-1234567");
    edit.address = QStringLiteral("12 Mall Road");
    return edit;
}

QStringList homeTexts(const QWidget& root, const QString& name) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name)) {
        texts << label->text();
    }
    return texts;
}

QString homeText(const QWidget& root, const QString& name) {
    const auto* label = root.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// The home dashboard on screen: the setup alert, the figures and lists it shows, and its reloads
// after synchronisation runs.
class DashboardScreenTest : public QObject {
    Q_OBJECT

    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::optional<TestEnvironment> environment;
    // The holders of the frame around the screen.
    std::unique_ptr<AppProviders> holders;

    FrameHolders frame() const { return FrameHolders::of(*holders); }

    // The screen's loads: each raises the provider's loading flag once.
    static void countLoads(DashboardProvider& dashboard, int* loads) {
        QObject::connect(&dashboard, &DashboardProvider::changed, &dashboard, [&dashboard, loads] {
            if (dashboard.isLoading()) {
                ++*loads;
            }
        });
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        environment.emplace();
        monitor->setConnected(false);
        runTask(TokenStore::clear());
        // The currency a settings save of an earlier case stored is the whole program's: each case
        // starts with none saved.
        CurrencyFormat::setSaved(CurrencyFormat());
        holders = std::make_unique<AppProviders>(nullptr);
    }

    void cleanup() {
        Lang::setCurrent(AppLanguage::en);
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        holders.reset();
        environment.reset();
    }

    // Until the business setup is complete there is no side menu and the alert shows; once the
    // settings holder reports it complete, the menu instead.
    void setupAlertUntilComplete() {
        SettingsProvider settings;
        settings.init();
        DashboardProvider dashboard;
        DashboardScreen screen(frame(), &dashboard, &settings, nullptr, nullptr);
        screen.resize(1440, 1024);
        screen.show();
        QVERIFY(screen.setupAlert()->isVisible());
        QVERIFY(!screen.sideMenu()->isVisible());
        settings.updateBusiness(homeBusiness());
        SettingsProvider::ReceiptEdit receipt;
        receipt.printerType = QStringLiteral("80mm");
        settings.updateReceipt(receipt);
        settings.updateSecurity(QStringLiteral("1234"));
        QVERIFY(runTask(settings.saveAll()));
        QVERIFY(settings.isSetupComplete());
        QVERIFY(!screen.setupAlert()->isVisible());
        QVERIFY(screen.sideMenu()->isVisible());
    }

    void emptyShop() {
        DashboardProvider dashboard;
        DashboardScreen screen(frame(), &dashboard, nullptr, nullptr, nullptr);
        screen.show();
        QTRY_VERIFY(dashboard.isLoading());
        QTRY_VERIFY(!dashboard.isLoading());
        for (const char* card : {"monthlySalesCardValue", "todaySalesCardValue", "lastHourCardValue"}) {
            QCOMPARE(homeText(screen, QString::fromLatin1(card)), QStringLiteral("Rs 0.00"));
        }
        QCOMPARE(homeText(screen, QStringLiteral("todayOrdersCardValue")), QStringLiteral("0"));
        QCOMPARE(homeTexts(screen, QStringLiteral("noDataText")).size(), 3);
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("noTransactionsText"))->isVisible());
        QCOMPARE(homeText(screen, QStringLiteral("lowStockItemsCardTrend")), QStringLiteral("+0"));
        QVERIFY(!screen.findChild<QFrame*>(QStringLiteral("lowStockBanner"))->isVisible());
        QCOMPARE(homeText(screen, QStringLiteral("welcomeLine")), QStringLiteral("You have 0+ orders today"));
    }

    // Figures that could not be read are not passed off as the shop's: the screen says so, in the
    // language chosen, with the cause.
    void figuresThatCannotBeReadAreSaid_data() { addLanguageRows(); }

    void figuresThatCannotBeReadAreSaid() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        DatabaseService::db().exec("ALTER TABLE orders RENAME TO orders_away");
        AppNotifier::reset();
        DashboardProvider dashboard;
        DashboardScreen screen(frame(), &dashboard, nullptr, nullptr, nullptr);
        screen.show();
        QTRY_COMPARE(toastTexts().size(), 1);
        const QString told = inLanguage(urdu, QStringLiteral("The dashboard's figures could not be read.")) +
                             QLatin1Char('\n');
        QVERIFY2(toastTexts().constFirst().startsWith(told), qPrintable(toastTexts().constFirst()));
        QVERIFY(dashboard.loadFailure().has_value());
        // A read that works again forgets the failure.
        DatabaseService::db().exec("ALTER TABLE orders_away RENAME TO orders");
        runTask(dashboard.loadDashboardData());
        QVERIFY(!dashboard.loadFailure().has_value());
    }

    // One low-stock product: the banner and the card say so; the lists show their entries. The
    // sentences and badges in the language chosen.
    void oneLowStockProduct_data() { addLanguageRows(); }

    void oneLowStockProduct() {
        QFETCH(bool, urdu);
        const auto say = [urdu](const char* english) {
            return inLanguage(urdu, QString::fromUtf8(english));
        };
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        storeReportProduct(QStringLiteral("Milk"), QStringLiteral("M"), QStringLiteral("Dairy"), QString(), 1,
                           2, 5);
        const qint64 rice = storeReportProduct(QStringLiteral("Rice"), QStringLiteral("R"),
                                               QStringLiteral("Grains"), QString(), 1, 50, 5);
        const QDate day = QDate::currentDate();
        ReportOrder walkIn{QStringLiteral("ORD-9"),
                           day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000"),
                           {ReportItem{QStringLiteral("Rice"), 3, 120, QJsonValue(QJsonValue::Undefined), rice}},
                           120};
        walkIn.status = QStringLiteral("pending");
        storeReportOrder(walkIn);
        // An order of an earlier month counts neither today nor among this month's sales.
        storeReportOrder(ReportOrder{QStringLiteral("ORD-1"),
                                     QDate(day.year(), day.month(), 1).addDays(-1).toString(Qt::ISODate) +
                                         QStringLiteral("T12:00:00.000"),
                                     {ReportItem{QStringLiteral("Rice"), 7, 280, QJsonValue(QJsonValue::Undefined), rice}},
                                     280});
        DashboardProvider dashboard;
        DashboardScreen screen(frame(), &dashboard, nullptr, nullptr, nullptr);
        screen.show();
        QTRY_COMPARE(homeText(screen, QStringLiteral("lowStockItemsCardValue")), QStringLiteral("1"));
        QVERIFY(screen.findChild<QFrame*>(QStringLiteral("lowStockBanner"))->isVisible());
        QCOMPARE(homeText(screen, QStringLiteral("lowStockText")),
                 say("You have %1 products running low on stock!").arg(1));
        QCOMPARE(homeText(screen, QStringLiteral("lowStockItemsCardTrend")), say("Alert"));
        QCOMPARE(homeText(screen, QStringLiteral("todayOrdersCardValue")), QStringLiteral("1"));
        QCOMPARE(homeText(screen, QStringLiteral("todaySalesCardValue")), QStringLiteral("Rs 120.00"));
        const QStringList shown = homeTexts(screen, QString());
        QVERIFY(shown.contains(QStringLiteral("Rs 0.0")));
        // The best seller shows the units sold this month, not its stock.
        QVERIFY2(shown.contains(say("%1 Sold").arg(3)), qPrintable(shown.join('|')));
        QVERIFY(!shown.contains(say("%1 Sold").arg(50)));
        QCOMPARE(homeText(screen, QStringLiteral("welcomeLine")), say("You have %1+ orders today").arg(1));
        QVERIFY2(shown.contains(say("%1 pcs").arg(2)), qPrintable(shown.join('|')));
        QVERIFY(!screen.findChild<QLabel*>(QStringLiteral("noTransactionsText"))->isVisible());
    }

    // A run that starts and ends gives one reload when it ends; a closed dashboard reloads no more.
    void syncRunReloadsOnce() {
        SyncManager sync;
        DashboardProvider dashboard;
        int loads = 0;
        countLoads(dashboard, &loads);
        auto screen = std::make_unique<DashboardScreen>(frame(), &dashboard, nullptr, &sync, nullptr);
        screen->show();
        QTRY_COMPARE(loads, 1);
        QTRY_VERIFY(!dashboard.isLoading());
        // A run happens only online and signed in; nothing answers on the test's address, so it ends soon.
        monitor->setConnected(true);
        runTask(TokenStore::setToken(QStringLiteral("dashboard-test-token")));
        QVERIFY(runTask(sync.flush()));
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        QTRY_VERIFY(!dashboard.isLoading());
        QCOMPARE(loads, 2);
        // A change of the count alone is no run.
        sync.refreshPendingCount();
        QTest::qWait(20);
        QCOMPARE(loads, 2);
        screen.reset();
        runTask(sync.flush());
        QTest::qWait(20);
        QCOMPARE(loads, 2);
    }

    void dateChip_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("no leading zero") << QDate(2026, 3, 5) << "5 Mar 2026";
        QTest::newRow("two digits") << QDate(2026, 12, 25) << "25 Dec 2026";
        QTest::newRow("year in four digits") << QDate(987, 1, 1) << "1 Jan 0987";
    }

    void dateChip() {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(DashboardScreen::dateChipText(day), text);
    }
};

QTEST_MAIN(DashboardScreenTest)
#include "dashboard_screen_test.moc"
