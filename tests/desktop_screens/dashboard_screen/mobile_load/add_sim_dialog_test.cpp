/*
 * Types into the dialog that adds a SIM and presses its buttons as a user would, then checks the
 * margin preview, the toasts, the local store and the development server. init() builds a provider
 * and a dialog on top of it before each test function and data row, with no token set. The cases
 * share one server, so its faults are cleared between them. cleanup() lets running requests end,
 * then closes the case before it frees the provider the dialog refers to.
 */
#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/margin_preview.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "providers/service_module_provider.h"
#include "services/local_service_module_service.h"
#include "support/dev_server_fixture.h"
#include "support/dialog_case.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>

// QObject has to be the first base, as moc requires; the private base supplies dialog and host.
class AddSimDialogTest : public QObject, private DialogCase<AddSimDialog> {
    Q_OBJECT

    DevServerFixture server;
    std::unique_ptr<ServiceModuleProvider> sims;

    QLabel* label(const char* name) const { return dialog->findChild<QLabel*>(QString::fromLatin1(name)); }

    // Sends the text as single key events, so the dialog reacts after each character. An empty
    // string types nothing and leaves its field as it is.
    void fill(const QString& name, const QString& number, const QString& load, const QString& sale) {
        QTest::keyClicks(dialog->fields()->name(), name);
        QTest::keyClicks(dialog->fields()->number(), number);
        QTest::keyClicks(dialog->fields()->loadAmount(), load);
        QTest::keyClicks(dialog->fields()->salePrice(), sale);
    }

private slots:
    void initTestCase() { AppTheme::loadResources(); }

    void init() {
        startCase();
        runTask(TokenStore::clear());
        AppConfig::instance().setServerUrl(server.origin());
        // doublePressStoresOneSim leaves a delay on the server, which would slow later saves.
        server.faults().clear();
        sims = std::make_unique<ServiceModuleProvider>();
        present(new AddSimDialog(*sims, host.get()));
    }

    void cleanup() {
        // Keeps the event loop turning until the last reply is in, so no request outlives the
        // case.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        endCase();
        sims.reset();
    }

    // The preview follows every change of the two amounts.
    void marginPreview_data() {
        QTest::addColumn<QString>("load");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("warning");
        QTest::newRow("gain") << "10000" << "10500" << "Rs 500" << "5.0%" << false;
        QTest::newRow("loss") << "10000" << "9500" << "Rs -500" << "-5.0%" << true;
        QTest::newRow("a third") << "3" << "4" << "Rs 1" << "33.3%" << false;
        // 900.5 - 800 = 100.5 shows as Rs 101, and 100.5 / 800 = 12.5625% as 12.6%.
        QTest::newRow("half a rupee rounds away") << "800" << "900.5" << "Rs 101" << "12.6%" << false;
        QTest::newRow("equal") << "500" << "500" << "Rs 0" << "0.0%" << false;
        // Without a load above zero there is no base for a percentage, so the amount stays at Rs 0
        // as well, not Rs 500.
        QTest::newRow("sale only") << "" << "500" << "Rs 0" << "0.0%" << false;
        QTest::newRow("load of letters") << "abc" << "500" << "Rs 0" << "0.0%" << false;
        QTest::newRow("load zero") << "0" << "500" << "Rs 0" << "0.0%" << false;
    }

    void marginPreview() {
        QFETCH(QString, load);
        QFETCH(QString, sale);
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(bool, warning);
        // The untouched dialog starts at zero. In the row "equal" the preview leaves it, with 5 -
        // 500 = -495 after the first digit of the price, and has to come back to Rs 0.
        QCOMPARE(label("marginAmount")->text(), QStringLiteral("Rs 0"));
        QCOMPARE(label("marginPercent")->text(), QStringLiteral("0.0%"));
        fill(QString(), QString(), load, sale);
        QCOMPARE(label("marginAmount")->text(), amount);
        QCOMPARE(label("marginPercent")->text(), percent);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("marginWarning"))->isVisibleTo(dialog), warning);
        QVERIFY(dialog->findChild<QLabel*>(warning ? QStringLiteral("trending_down") : QStringLiteral("trending_up")));
    }

    // Each row breaks one field and keeps the other two valid, so the expected text can come from
    // that field alone.
    void refusedInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("load");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no name") << "" << "100" << "110" << "Please enter SIM Name";
        QTest::newRow("load of letters") << "Jazz" << "abc" << "110" << "Please enter valid Load Amount";
        QTest::newRow("load zero") << "Jazz" << "0" << "500" << "Please enter valid Load Amount";
        QTest::newRow("negative sale") << "Jazz" << "100" << "-1" << "Please enter valid Sale Price";
        QTest::newRow("no sale") << "Jazz" << "100" << "" << "Please enter valid Sale Price";
    }

    void refusedInput() {
        QFETCH(QString, name);
        QFETCH(QString, load);
        QFETCH(QString, sale);
        QFETCH(QString, warning);
        fill(name, QString(), load, sale);
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // Compared without waiting: the refusal has to come within the click itself.
        QCOMPARE(toastTexts(), QStringList{warning});
        QCOMPARE(AppNotifier::queue().toasts().first().type, AppNotifType::warning);
        QVERIFY(dialog->isVisible());
        QVERIFY(LocalServiceModuleService::instance().getAllSims().isEmpty());
    }

    // The margin is stored as the exact difference; a SIM without a number has none.
    void savesTheExactMargin() {
        // The difference is 100.5. The preview rounds the same pair to Rs 101, so storing the
        // shown figure would fail here.
        fill(QStringLiteral("Zong"), QString(), QStringLiteral("800"), QStringLiteral("900.5"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("SIM Saved Successfully!")});
        const QList<Sim> stored = LocalServiceModuleService::instance().getAllSims();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().margin, Money::fromDouble(100.5));
        QCOMPARE(stored.first().balance, Money::fromWhole(800));
        QCOMPARE(stored.first().salePrice, Money::fromDouble(900.5));
        QVERIFY(!stored.first().number.has_value());
        QCOMPARE(sims->sims().size(), 1);
    }

    // While the save runs the button is disabled: a second press stores no second SIM.
    void doublePressStoresOneSim() {
        const auto owner = server.createAccount(QStringLiteral("double@shop.test"), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        DevFault slow;
        // Holds the reply back for 300 ms, so the second press falls while the first save is
        // running.
        slow.delayMs = 300;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), slow);
        fill(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"), QStringLiteral("1000"), QStringLiteral("1050"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(!dialog->saveButton()->isEnabled());
        // Qt drops mouse events for a disabled widget, so this press reaches no handler.
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull() || !dialog->isVisible());
        QCOMPARE(LocalServiceModuleService::instance().getAllSims().size(), 1);
        QJsonArray serverSims;
        server.inServer([&](DevAccountServer& dev) { serverSims = dev.store().list(owner.id, QStringLiteral("sims")); });
        QCOMPARE(serverSims.size(), 1);
        QCOMPARE(LocalServiceModuleService::instance().getAllSims().first().isSynced, 1);
    }

    void cancelStoresNothing() {
        // These values would pass the checks, so the empty store comes from cancelling and not
        // from a refusal.
        fill(QStringLiteral("Jazz"), QString(), QStringLiteral("1000"), QStringLiteral("1050"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(LocalServiceModuleService::instance().getAllSims().isEmpty());
    }
};

// Makes this test a program of its own with a QApplication. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AddSimDialogTest)
#include "add_sim_dialog_test.moc"
