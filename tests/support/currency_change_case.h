#pragma once

#include "core/values/currency_format.h"
#include "desktop_screens/my_app.h"
#include "models/digital_account.h"
#include "models/shift_model.h"
#include "models/sim.h"
#include "models/sim_package.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_service_module_service.h"
#include "services/local_settings_service.h"
#include "services/local_shift_service.h"
#include "services/restore_gate.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_restore.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/shift_sales.h"
#include "support/test_environment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <optional>

// The ground of the tests of what the screens write with the shop's currency when it changes while
// they are open: the program's window shown, offline, the owner signed in, and a shop whose currency
// is "PKR" before the amount. A test class derives from it beside QObject, calls installFakes() from
// initTestCase(), startCase() from init() and endCase() from cleanup().
class CurrencyChangeCase {
public:
    // How the shop's currency changes: a save of the tax and currency card, or a restore whose
    // settings hold another currency.
    enum class Change { taxSave, restore };

protected:
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;

    void installFakes() { ConnectivityMonitor::setInstance(monitor); }

    void startCase() {
        env.resetDatabase();
        monitor->setConnected(false);
        CurrencyFormat::setSaved(CurrencyFormat());
        shell = std::make_unique<ShellFixture>();
        QVERIFY(signInForProducts(*shell, true));
    }

    void endCase() {
        shell.reset();
        CurrencyFormat::setSaved(CurrencyFormat());
    }

    SettingsProvider& settings() const { return shell->providers().settings(); }
    qint64 ownerId() const { return *shell->providers().user().currentUser()->id; }

    // The shop set up in "PKR", its settings read, and something of everything that shows an amount:
    // Tea sold at 100 (in the cart too), a sale of 100 today, the owner's shift opened with 100 in the
    // drawer, a SIM Jazz with a package of 100, a digital account holding 100.
    void setUpShop() {
        Settings row;
        row.companyName = QStringLiteral("Corner Shop");
        row.phone = QStringLiteral("042-1234567");
        row.address = QStringLiteral("12 Mall Road");
        row.printerType = QStringLiteral("80mm Thermal");
        row.posPin = QStringLiteral("1234");
        row.currency = QStringLiteral("PKR");
        row.currencyPosition = QStringLiteral("Before Amount");
        LocalSettingsService& store = LocalSettingsService::instance();
        store.init();
        store.saveAllSections(row);
        store.updateSyncStatus(*store.getSettings()->id);
        settings().init();
        runTask(settings().loadSettings());

        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        shell->providers().pos().addToCart(tea);
        sellInShift(ownerId(), 100, QStringLiteral("Cash"));
        ShiftModel shift;
        shift.userId = ownerId();
        shift.userName = QStringLiteral("owner");
        shift.cashInHand = Money::fromWhole(100);
        shift.startTime = QDateTime::currentDateTime().addSecs(-3600);
        shift.createdOn = shift.startTime;
        shift.status = QStringLiteral("active");
        LocalShiftService::instance().startShift(shift);
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.balance = sim.loadAmount = sim.salePrice = Money::fromWhole(100);
        SimPackage package;
        package.name = QStringLiteral("Daily");
        package.simId = LocalServiceModuleService::instance().addSim(sim);
        package.price = Money::fromWhole(100);
        LocalServiceModuleService::instance().addPackage(package);
        DigitalAccount account;
        account.bankName = QStringLiteral("EasyPaisa");
        account.accountTitle = QStringLiteral("Corner Shop");
        account.accountNumber = QStringLiteral("0300-7654321");
        account.balance = Money::fromWhole(100);
        LocalDigitalBankingService::instance().addAccount(account);
    }

    // The route's screen in the shown window.
    QWidget* openInWindow(const QString& route) {
        shell->root().show();
        return QTest::qWaitForWindowExposed(&shell->root()) ? shell->open(route) : nullptr;
    }

    void changeCurrency(Change change, const QString& currency, const QString& position) {
        if (change == Change::taxSave) {
            saveCurrency(currency, position);
        } else {
            restoreCurrency(currency, position);
        }
    }

    // The currency saved from the tax and currency card.
    void saveCurrency(const QString& currency, const QString& position) {
        SettingsProvider::TaxEdit tax;
        tax.currency = currency;
        tax.currencyPosition = position;
        settings().updateTax(tax);
        QVERIFY(runTask(settings().saveTax()));
    }

    // A restore of a backup whose settings hold this currency (every other table stays as it is).
    void restoreCurrency(const QString& currency, const QString& position) {
        const QJsonObject row{{"id", 7},
                              {"companyName", "Corner Shop"},
                              {"phone", "042-1234567"},
                              {"address", "12 Mall Road"},
                              {"printerType", "80mm Thermal"},
                              {"posPin", "1234"},
                              {"currency", currency},
                              {"currencyPosition", position},
                              {"updatedOn", "2026-01-02T09:00:00.000"}};
        const QJsonObject backup{{"success", true}, {"data", QJsonObject{{"settings", QJsonArray{row}}}}};
        const QString path = env.path(QStringLiteral("backup.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(backup).toJson(QJsonDocument::Compact));
        file.close();
        markEverythingSent();
        std::optional<RestoreGate::Restore> restoring{std::in_place};
        HeldRestore rebuild(path, HeldRestore::End::commits);
        QVERIFY(rebuild.waitUntilHeld());
        rebuild.release();
        runTask(rebuild.running());
        restoring.reset();
    }

private:
    // Every row as the server holds it: nothing waits to be sent, so a restore may go on.
    static void markEverythingSent() {
        const QList<RowMap> tables = SqlRows::query(
            DatabaseService::db(),
            QStringLiteral("SELECT name FROM sqlite_master AS m WHERE type = 'table' AND "
                           "EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'isSynced') AND "
                           "EXISTS (SELECT 1 FROM pragma_table_info(m.name) WHERE name = 'serverId')"));
        for (const RowMap& table : tables) {
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE %1 SET serverId = id, isSynced = 1")
                                 .arg(SqlRows::identifier(table.value(QStringLiteral("name")).toString())));
        }
    }
};

Q_DECLARE_METATYPE(CurrencyChangeCase::Change)
