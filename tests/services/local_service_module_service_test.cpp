#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_service_module_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalServiceModuleService& store() {
    return LocalServiceModuleService::instance();
}

Sim sim(const QString& name, double balance) {
    Sim sim;
    sim.name = name;
    sim.number = QStringLiteral("0300-1234567");
    sim.balance = balance;
    sim.loadAmount = balance;
    sim.salePrice = balance * 1.05;
    sim.margin = balance * 0.05;
    return sim;
}
} // namespace

class LocalServiceModuleServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        store().init();
    }

    void simsAreListedByNameAndPackagesByPrice() {
        store().addSim(sim(QStringLiteral("Zong"), 100));
        store().addSim(sim(QStringLiteral("Jazz"), 200));
        QCOMPARE(store().getAllSims().first().name, QStringLiteral("Jazz"));
        SimPackage cheap;
        cheap.name = QStringLiteral("Daily");
        cheap.price = 15;
        SimPackage dear = cheap;
        dear.name = QStringLiteral("Monthly");
        dear.price = 900;
        store().addPackage(dear);
        store().addPackage(cheap);
        QCOMPARE(store().getAllPackages().first().name, QStringLiteral("Daily"));
        QCOMPARE(store().getUnsyncedPackages().size(), 2);
        QCOMPARE(store().deletePackage(store().getAllPackages().first().id.value()), 1);
    }

    void updateWithoutServerIdKeepsTheStoredOne() {
        const qint64 id = store().addSim(sim(QStringLiteral("Jazz"), 1000));
        store().updateSimServerId(id, 12);
        store().updateSimSyncStatus(id, 1);
        Sim lowered = sim(QStringLiteral("Jazz"), 850);
        lowered.id = id;
        QCOMPARE(store().updateSim(lowered), 1);
        const Sim stored = store().getSimById(id).value();
        QCOMPARE(stored.serverId, 12);
        QCOMPARE(stored.balance, 850.0);
        QCOMPARE(stored.isSynced, 0);
    }

    void updateNeedsAnIdAndAnExistingRow() {
        QVERIFY_THROWS_EXCEPTION(AppError, store().updateSim(sim(QStringLiteral("Jazz"), 1)));
        Sim ghost = sim(QStringLiteral("Ghost"), 1);
        ghost.id = 999;
        QCOMPARE(store().updateSim(ghost), 0);
        QVERIFY(!store().getSimById(999));
    }

    void syncStatusCanBeSetBack() {
        const qint64 id = store().addSim(sim(QStringLiteral("Ufone"), 10));
        store().updateSimSyncStatus(id, 1);
        QVERIFY(store().getUnsyncedSims().isEmpty());
        store().updateSimSyncStatus(id, 0);
        QCOMPARE(store().getUnsyncedSims().size(), 1);
    }

    void pullingTwiceStoresEverythingTwice() {
        Sim pulled = sim(QStringLiteral("Jazz"), 500);
        pulled.id = 77;
        pulled.serverId = 5;
        SimPackage package;
        package.id = 3;
        package.serverId = 8;
        package.name = QStringLiteral("Weekly");
        package.price = 250;
        for (int round = 0; round < 2; ++round) {
            store().insertFullSims({pulled});
            store().insertFullPackages({package});
        }
        const QList<Sim> sims = store().getAllSims();
        QCOMPARE(sims.size(), 2);
        QVERIFY(sims.at(0).id != sims.at(1).id);
        QVERIFY(sims.at(0).id != 77 && sims.at(1).id != 77);
        QCOMPARE(sims.at(0).serverId, 5);
        QCOMPARE(sims.at(0).isSynced, 1);
        QCOMPARE(store().getAllPackages().size(), 2);
        QVERIFY(store().getUnsyncedPackages().isEmpty());
    }

    void transactionsAreWrittenAsDebitsOfLoad() {
        ServiceTransaction sale;
        sale.simId = 1;
        sale.amount = 100;
        sale.description = QStringLiteral("Jazz load 100");
        const qint64 id = store().addTransaction(sale);
        const auto row =
            SqlRows::queryOne(DatabaseService::instance().database(),
                              QStringLiteral("SELECT * FROM service_transactions WHERE id = ?"), {id});
        QCOMPARE(row->value(QStringLiteral("type")).toString(), QStringLiteral("debit"));
        QCOMPARE(row->value(QStringLiteral("category")).toString(), QStringLiteral("load"));
        QCOMPARE(row->value(QStringLiteral("isSynced")).toInt(), 0);
        QVERIFY(!row->value(QStringLiteral("packageId")).isValid());
    }
};

QTEST_GUILESS_MAIN(LocalServiceModuleServiceTest)
#include "local_service_module_service_test.moc"
