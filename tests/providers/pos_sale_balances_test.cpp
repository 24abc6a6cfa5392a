#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/service_module_provider.h"
#include "services/local_digital_banking_service.h"
#include "services/local_service_module_service.h"
#include "support/offline_till.h"

#include <QtTest>

namespace {

qint64 storeBalanceSim(const QString& name, double balance) {
    Sim sim;
    sim.name = name;
    sim.number = QStringLiteral("0300-1234567");
    sim.balance = Money::fromDouble(balance);
    return LocalServiceModuleService::instance().addSim(sim);
}

qint64 storeBalanceAccount(const QString& bank, double balance) {
    DigitalAccount account;
    account.bankName = bank;
    account.accountTitle = QStringLiteral("Corner Shop");
    account.accountNumber = QStringLiteral("03001234567");
    account.balance = Money::fromDouble(balance);
    return LocalDigitalBankingService::instance().addAccount(account);
}

// A sale of one SIM load and one digital cash out.
// Nobody is signed in here: the till is let sell, the balances being under test, not the rights.
void allowSales(PosProvider& till) {
    till.setPermissionTest({});
}

void cartOfServices(PosProvider& till, qint64 simId, const char* load, qint64 accountId, const char* cashOut) {
    PosProvider::ServiceLine simLine;
    simLine.title = QStringLiteral("Load");
    simLine.price = *Money::parse(QString::fromLatin1(load));
    simLine.simId = simId;
    till.addServiceToCart(simLine);
    PosProvider::ServiceLine transfer;
    transfer.title = QStringLiteral("Cash out");
    transfer.price = *Money::parse(QString::fromLatin1(cashOut));
    transfer.accountId = accountId;
    transfer.digitalTxType = QStringLiteral("Cash Out");
    till.addServiceToCart(transfer);
}

std::optional<Sim> listedSim(const ServiceModuleProvider& holder, qint64 id) {
    return holder.simById(id);
}

} // namespace

// After a sale the SIMs and digital accounts it debited show their new balances in the lists the
// screens already hold, read again row by row from this computer, never waiting for the server.
class PosSaleBalancesTest : public QObject {
    Q_OBJECT

    OfflineTill offline;

private slots:
    void initTestCase() { offline.install(); }
    void init() { offline.startCase(); }

    // Only the debited rows are read again: a change made behind the lists' back to another row
    // stays unseen until the next whole load.
    void aSalePatchesTheDebitedRows() {
        const qint64 jazz = storeBalanceSim(QStringLiteral("Jazz"), 500);
        const qint64 zong = storeBalanceSim(QStringLiteral("Zong"), 200);
        const qint64 wallet = storeBalanceAccount(QStringLiteral("Easypaisa"), 1000);
        const qint64 bank = storeBalanceAccount(QStringLiteral("Meezan"), 50);
        AppProviders providers(nullptr);
        ServiceModuleProvider& sims = providers.serviceModule();
        DigitalBankingProvider& accounts = providers.digitalBanking();
        QVERIFY(sims.reloadFromStore());
        QVERIFY(accounts.reloadFromStore());
        Sim renamed = *LocalServiceModuleService::instance().getSimById(zong);
        renamed.name = QStringLiteral("Zong renamed");
        LocalServiceModuleService::instance().updateSim(renamed);
        DigitalAccount retitled = *LocalDigitalBankingService::instance().getAccountById(bank);
        retitled.accountTitle = QStringLiteral("Retitled");
        LocalDigitalBankingService::instance().updateAccount(retitled);

        QSignalSpy simsChanged(&sims, &ServiceModuleProvider::changed);
        QSignalSpy accountsChanged(&accounts, &DigitalBankingProvider::changed);
        PosProvider& till = providers.pos();
        allowSales(till);
        cartOfServices(till, jazz, "120", wallet, "300");
        QVERIFY(till.placeOrder(1));

        QCOMPARE(simsChanged.size(), 1);
        QCOMPARE(accountsChanged.size(), 1);
        QCOMPARE(listedSim(sims, jazz)->balance, *Money::parse(QStringLiteral("380")));
        QCOMPARE(listedSim(sims, zong)->name, QStringLiteral("Zong"));
        QCOMPARE(sims.sims().size(), 2);
        QCOMPARE(sims.sims().first().id, jazz); // the name order stays
        QCOMPARE(accounts.accountById(wallet)->balance, *Money::parse(QStringLiteral("700")));
        QCOMPARE(accounts.accountById(bank)->accountTitle, QStringLiteral("Corner Shop"));
        QVERIFY(!sims.errorMessage());
        QVERIFY(!accounts.errorMessage());
        QTRY_VERIFY(!till.isPushing());
    }

    // A refused sale changes no balance, so the lists are left alone.
    void aRefusedSaleLeavesTheListsAlone() {
        const qint64 jazz = storeBalanceSim(QStringLiteral("Jazz"), 100);
        const qint64 wallet = storeBalanceAccount(QStringLiteral("Easypaisa"), 1000);
        AppProviders providers(nullptr);
        ServiceModuleProvider& sims = providers.serviceModule();
        DigitalBankingProvider& accounts = providers.digitalBanking();
        QVERIFY(sims.reloadFromStore());
        QVERIFY(accounts.reloadFromStore());
        QSignalSpy simsChanged(&sims, &ServiceModuleProvider::changed);
        QSignalSpy accountsChanged(&accounts, &DigitalBankingProvider::changed);
        PosProvider& till = providers.pos();
        allowSales(till);
        cartOfServices(till, jazz, "120", wallet, "300");
        QVERIFY(!till.placeOrder(1));
        QCOMPARE(simsChanged.size(), 0);
        QCOMPARE(accountsChanged.size(), 0);
    }

    // Holders nobody has opened yet read nothing for a sale: they read the store when they are. The
    // SIMs' and the accounts' holders are made only for the pushes of the SIM debited and of the
    // transfer recorded, and their lists stay unread.
    void aSaleReadsNoUnopenedList() {
        const qint64 jazz = storeBalanceSim(QStringLiteral("Jazz"), 500);
        const qint64 wallet = storeBalanceAccount(QStringLiteral("Easypaisa"), 1000);
        AppProviders providers(nullptr);
        PosProvider& till = providers.pos();
        allowSales(till);
        cartOfServices(till, jazz, "120", wallet, "300");
        QVERIFY(till.placeOrder(1));
        QVERIFY(providers.createdHolders().contains(QStringLiteral("ServiceModuleProvider")));
        QVERIFY(providers.serviceModule().sims().isEmpty());
        QVERIFY(providers.createdHolders().contains(QStringLiteral("DigitalBankingProvider")));
        QVERIFY(providers.digitalBanking().accounts().isEmpty());
        QTRY_VERIFY(!till.isPushing());
        QTRY_VERIFY(!providers.serviceModule().simRows().isPushing());
        QTRY_VERIFY(!providers.digitalBanking().transactionRows().isPushing());
    }

    // A row gone from the store leaves the list; a row the list never held makes it read whole.
    void rowsTheListDoesNotMatch() {
        const qint64 jazz = storeBalanceSim(QStringLiteral("Jazz"), 500);
        const qint64 wallet = storeBalanceAccount(QStringLiteral("Easypaisa"), 1000);
        ServiceModuleProvider sims;
        DigitalBankingProvider accounts;
        QVERIFY(sims.reloadFromStore());
        QVERIFY(accounts.reloadFromStore());

        LocalServiceModuleService::instance().deleteSim(jazz);
        LocalDigitalBankingService::instance().deleteAccount(wallet);
        QVERIFY(sims.refreshSims({jazz}));
        QVERIFY(accounts.refreshAccounts({wallet}));
        QVERIFY(sims.sims().isEmpty());
        QVERIFY(accounts.accounts().isEmpty());

        const qint64 ufone = storeBalanceSim(QStringLiteral("Ufone"), 10);
        const qint64 warid = storeBalanceSim(QStringLiteral("Abc"), 20);
        const qint64 bank = storeBalanceAccount(QStringLiteral("Meezan"), 50);
        const qint64 other = storeBalanceAccount(QStringLiteral("Sadapay"), 60);
        QVERIFY(sims.refreshSims({ufone}));
        QVERIFY(accounts.refreshAccounts({bank}));
        QCOMPARE(sims.sims().size(), 2);
        QCOMPARE(sims.sims().first().id, warid);
        QCOMPARE(accounts.accounts().size(), 2);
        QCOMPARE(accounts.accounts().first().id, other); // newest first
    }
};

QTEST_MAIN(PosSaleBalancesTest)
#include "pos_sale_balances_test.moc"
