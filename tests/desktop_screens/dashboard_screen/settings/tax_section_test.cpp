#include "core/values/money.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/toggle_switch.h"
#include "desktop_screens/dashboard_screen/settings/widgets/tax_section.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/pos_provider.h"
#include "services/local_product_service.h"
#include "support/product_rows.h"
#include "support/settings_page_case.h"

#include <QComboBox>
#include <QtTest>

// The tax card: the percentage field, the refused percentages, what an untouched card stores, the
// save button during a save, and a percentage saved here reaching the till.
class TaxSectionTest : public QObject, private SettingsPageCase {
    Q_OBJECT

    QLineEdit* percentField() const { return find<QLineEdit>(QStringLiteral("taxPercentField")); }
    ToggleSwitch* enableTax() const { return find<ToggleSwitch>(QStringLiteral("enableTaxRowSwitch")); }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    void percentageField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("not a number") << "abc" << false << "0.0";
        QTest::newRow("cleared") << "" << false << "0.0";
        QTest::newRow("whole") << "7" << false << "7.0";
        QTest::newRow("with a fraction") << "12.5" << false << "12.5";
        QTest::newRow("the whole price") << "100" << false << "100.0";
        QTest::newRow("below 0") << "-5" << true << QString();
        QTest::newRow("above 100") << "150" << true << QString();
    }

    // What the field shows once the save has reloaded the settings; a percentage the server refuses
    // is refused here with a warning, and nothing is stored.
    void percentageField() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        signInOwner(false);
        QVERIFY(openSettings());
        QCOMPARE(percentField()->text(), QStringLiteral("0.0"));
        type(QStringLiteral("taxPercentField"), typed);
        AppNotifier::reset();
        click(QStringLiteral("saveTaxButton"));
        QTRY_VERIFY(lastToast().has_value());
        if (refused) {
            QCOMPARE(lastToast()->type, AppNotifType::warning);
            QCOMPARE(lastToast()->message, QStringLiteral("Tax % must be between 0 and 100"));
            QVERIFY(!storedSettings().has_value());
            QCOMPARE(percentField()->text(), typed);
            return;
        }
        QCOMPARE(lastToast()->message, QStringLiteral("Tax settings saved"));
        QCOMPARE(percentField()->text(), shown);
        QCOMPARE(storedSettings()->taxPercent, std::optional<double>(shown.toDouble()));
    }

    // Untouched, the controls show PKR, Before Amount, No Rounding and tax off, and the save stores
    // these; chosen, they are stored as the English words shown. With tax on at 17 %, the receipt's
    // tax breakdown can be used.
    void choicesAreStoredAsShown() {
        signInOwner(false);
        QVERIFY(openSettings());
        QCOMPARE(find<QComboBox>(QStringLiteral("currencyBox"))->currentText(), QStringLiteral("PKR"));
        QCOMPARE(find<QComboBox>(QStringLiteral("currencyPositionBox"))->currentText(),
                 QStringLiteral("Before Amount"));
        QCOMPARE(find<QComboBox>(QStringLiteral("roundingBox"))->currentText(),
                 QStringLiteral("No Rounding"));
        QVERIFY(!enableTax()->isChecked());
        type(QStringLiteral("taxPercentField"), QStringLiteral("17"));
        click(QStringLiteral("saveTaxButton"));
        QTRY_VERIFY(storedSettings().has_value());
        QCOMPARE(storedSettings()->currency, std::optional<QString>(QStringLiteral("PKR")));
        QCOMPARE(storedSettings()->currencyPosition, std::optional<QString>(QStringLiteral("Before Amount")));
        QCOMPARE(storedSettings()->rounding, std::optional<QString>(QStringLiteral("No Rounding")));
        QCOMPARE(storedSettings()->enableTax, std::optional<bool>(false));
        QVERIFY(!settings().canUseTaxSystem());
        QTRY_VERIFY(!settings().isSaving());

        click(QStringLiteral("enableTaxRowSwitch"));
        QVERIFY(settings().canUseTaxSystem());
        find<QComboBox>(QStringLiteral("currencyBox"))->activated(1);
        find<QComboBox>(QStringLiteral("currencyPositionBox"))->activated(1);
        click(QStringLiteral("saveTaxButton"));
        QTRY_COMPARE(storedSettings()->currency, std::optional<QString>(QStringLiteral("USD")));
        QCOMPARE(storedSettings()->currencyPosition, std::optional<QString>(QStringLiteral("After Amount")));
        QCOMPARE(storedSettings()->enableTax, std::optional<bool>(true));
    }

    // While a save waits for the server the button is off, and the card starts no second save.
    void oneSaveAtATime() {
        signInOwner(true);
        QVERIFY(openSettings());
        DevFault slow;
        slow.delayMs = 400;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/settings/tax"), slow);
        server.clearRequests();
        click(QStringLiteral("saveTaxButton"));
        auto* button = find<BusyButton>(QStringLiteral("saveTaxButton"));
        QTRY_VERIFY(button->isBusy());
        QVERIFY(!button->isEnabled());
        runTask(find<TaxSection>(QStringLiteral("taxSection"))->save());
        QTRY_VERIFY_WITH_TIMEOUT(!settings().isSaving(), 5000);
        int sent = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            sent += request.path.endsWith(QLatin1String("/settings/tax")) ? 1 : 0;
        }
        QCOMPARE(sent, 1);
    }

    // 17 % saved with "Enable Tax" untouched: the switch shows off, tax is stored off and the till
    // shows no tax, its amounts in the currency shown and stored (PKR); switched on and saved, the
    // till shows "Tax (17%)" and charges it.
    void seventeenPercentReachesTheTillWithTheSwitchOn() {
        signInOwner(false);
        storeSettings(completeSettings());
        LocalProductService::instance().init();
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"));
        QVERIFY(openSettings());
        type(QStringLiteral("taxPercentField"), QStringLiteral("17"));
        click(QStringLiteral("saveTaxButton"));
        QTRY_COMPARE(storedSettings()->taxPercent, std::optional<double>(17));
        QCOMPARE(storedSettings()->enableTax, std::optional<bool>(false));
        QVERIFY(!enableTax()->isChecked());

        auto* till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        QTRY_VERIFY(till->productGrid()->model()->rowCount() > 0);
        PosProvider& pos = shell->providers().pos();
        pos.addToCart(LocalProductService::instance().getAllProducts().first());
        PosOrderList* panel = till->orderList();
        QTRY_COMPARE(panel->totalLabel()->text(), QStringLiteral("PKR 100.00"));
        QVERIFY(!panel->taxCaption()->isVisibleTo(panel));
        QCOMPARE(pos.totalPayable(), Money::fromMinorUnits(10000));

        QVERIFY(openSettings());
        click(QStringLiteral("enableTaxRowSwitch"));
        click(QStringLiteral("saveTaxButton"));
        QTRY_COMPARE(storedSettings()->enableTax, std::optional<bool>(true));

        till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        panel = till->orderList();
        QTRY_VERIFY(panel->taxCaption()->isVisibleTo(panel));
        QCOMPARE(panel->taxCaption()->text(), QStringLiteral("Tax (17%)"));
        QCOMPARE(panel->taxLabel()->text(), QStringLiteral("PKR 17.00"));
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("PKR 117.00"));
        QCOMPARE(pos.totalPayable(), Money::fromMinorUnits(11700));
    }

    // The currency and its position chosen and saved here are what the till writes its amounts with;
    // before that, "Rs" before the amount.
    void savedCurrencyReachesTheTill() {
        signInOwner(false);
        storeSettings(completeSettings());
        LocalProductService::instance().init();
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"));
        auto* till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        QTRY_VERIFY(till->productGrid()->model()->rowCount() > 0);
        shell->providers().pos().addToCart(LocalProductService::instance().getAllProducts().first());
        QTRY_COMPARE(till->orderList()->totalLabel()->text(), QStringLiteral("Rs 100.00"));

        QVERIFY(openSettings());
        find<QComboBox>(QStringLiteral("currencyBox"))->activated(1);
        find<QComboBox>(QStringLiteral("currencyPositionBox"))->activated(1);
        click(QStringLiteral("saveTaxButton"));
        QTRY_COMPARE(storedSettings()->currency, std::optional<QString>(QStringLiteral("USD")));

        till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        QTRY_COMPARE(till->orderList()->totalLabel()->text(), QStringLiteral("100.00 USD"));
        const QModelIndex tile = till->productGrid()->model()->index(0, 0);
        QCOMPARE(tile.data(PosProductGridModel::priceTextRole).toString(), QStringLiteral("100.00 USD"));
    }
};

QTEST_MAIN(TaxSectionTest)
#include "tax_section_test.moc"
