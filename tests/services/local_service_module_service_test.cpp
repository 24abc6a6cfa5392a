/*
 * Tests how LocalServiceModuleService stores SIMs, SIM packages and service transactions, and
 * above all how it keeps their server ids and sync marks. The tests write through the shared
 * instance, read the rows back and compare them. Three situations recur: a local edit makes a row
 * unsynced again, an answer from the server marks a row only if it still holds what was sent, and
 * a pull stores its whole list or nothing. Each test relies on init having reset the database and
 * initialised the service.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_service_module_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalServiceModuleService& serviceModuleStore() {
    return LocalServiceModuleService::instance();
}

// Builds a SIM without an id or a server id, as one entered locally. A balance of 1000 gives a
// load amount of 1000, a sale price of 1050 and a margin of 50.
Sim sim(const QString& name, double balance) {
    Sim sim;
    sim.name = name;
    sim.number = QStringLiteral("0300-1234567");
    sim.balance = Money::fromDouble(balance);
    sim.loadAmount = Money::fromDouble(balance);
    sim.salePrice = sim.loadAmount.times(1.05);
    sim.margin = sim.loadAmount.percent(5);
    return sim;
}
} // namespace

class LocalServiceModuleServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        serviceModuleStore().init();
    }

    // Both pairs are added in the opposite of the expected order, so a list in order of insertion
    // would fail.
    void simsAreListedByNameAndPackagesByPrice() {
        serviceModuleStore().addSim(sim(QStringLiteral("Zong"), 100));
        serviceModuleStore().addSim(sim(QStringLiteral("Jazz"), 200));
        QCOMPARE(serviceModuleStore().getAllSims().first().name, QStringLiteral("Jazz"));
        SimPackage cheap;
        cheap.name = QStringLiteral("Daily");
        cheap.price = Money::fromWhole(15);
        SimPackage dear = cheap;
        dear.name = QStringLiteral("Monthly");
        dear.price = Money::fromWhole(900);
        serviceModuleStore().addPackage(dear);
        serviceModuleStore().addPackage(cheap);
        QCOMPARE(serviceModuleStore().getAllPackages().first().name, QStringLiteral("Daily"));
        QCOMPARE(serviceModuleStore().getUnsyncedPackages().size(), 2);
        // The delete returns the number of rows removed, here 1.
        QCOMPARE(serviceModuleStore().deletePackage(serviceModuleStore().getAllPackages().first().id.value()), 1);
    }

    void updateWithoutServerIdKeepsTheStoredOne() {
        const qint64 id = serviceModuleStore().addSim(sim(QStringLiteral("Jazz"), 1000));
        // The row first gets a server id and a synced mark, so that the update below has something
        // to keep and something to clear.
        serviceModuleStore().updateSimServerId(id, 12);
        serviceModuleStore().updateSimSyncStatus(id, 1);
        // This copy carries no server id. The update must read that as "not given" and leave the
        // stored 12 alone, or the link to the server's record would be lost; the sync mark does go
        // back to 0, because the balance changed.
        Sim lowered = sim(QStringLiteral("Jazz"), 850);
        lowered.id = id;
        QCOMPARE(serviceModuleStore().updateSim(lowered), 1);
        const Sim stored = serviceModuleStore().getSimById(id).value();
        QCOMPARE(stored.serverId, 12);
        QCOMPARE(stored.balance, Money::fromWhole(850));
        QCOMPARE(stored.isSynced, 0);
    }

    void updateNeedsAnIdAndAnExistingRow() {
        // A SIM without an id is a caller's mistake and throws, whereas an id that matches no row
        // only gives a count of 0. The update never falls back to inserting, as the last check
        // shows.
        QVERIFY_THROWS_EXCEPTION(AppError, serviceModuleStore().updateSim(sim(QStringLiteral("Jazz"), 1)));
        Sim ghost = sim(QStringLiteral("Ghost"), 1);
        ghost.id = 999;
        QCOMPARE(serviceModuleStore().updateSim(ghost), 0);
        QVERIFY(!serviceModuleStore().getSimById(999));
    }

    // The server took the SIM as it was sent: marked synced with its server id, unless the row changed
    // meanwhile (the server id is kept all the same, so the next push updates instead of creating).
    void sentRowsAreMarkedOnlyWhileUnchanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("marked");
        QTest::newRow("unchanged") << QString() << true;
        // An absent number needs a row of its own because in SQL a plain comparison of NULL with
        // NULL is not true; the stored and the sent number must still count as equal here.
        QTest::newRow("unchanged without a number") << "no number" << true;
        QTest::newRow("balance lowered by a sale") << "balance" << false;
        QTest::newRow("renamed") << "name" << false;
        QTest::newRow("number removed") << "number removed" << false;
    }

    void sentRowsAreMarkedOnlyWhileUnchanged() {
        QFETCH(QString, change);
        QFETCH(bool, marked);
        Sim original = sim(QStringLiteral("Jazz"), 1000);
        if (change == QLatin1String("no number")) {
            original.number.reset();
        }
        const qint64 id = serviceModuleStore().addSim(original);
        // The row is read back instead of using original, because the mark needs the id and the
        // values as they were stored.
        const Sim sent = serviceModuleStore().getSimById(id).value();
        Sim later = sent;
        if (change == QLatin1String("balance")) {
            later.balance = Money::fromWhole(850);
        } else if (change == QLatin1String("name")) {
            later.name = QStringLiteral("Jazz 2");
        } else if (change == QLatin1String("number removed")) {
            later.number.reset();
        }
        // The update runs in the unchanged cases too, writing the same values again. The mark must
        // therefore depend on what the row holds, not on whether it was written since.
        serviceModuleStore().updateSim(later);
        QCOMPARE(serviceModuleStore().markSimSent(sent, 77), marked);
        const Sim stored = serviceModuleStore().getSimById(id).value();
        // The server id is expected in every case, while isSynced follows the outcome: a renamed
        // SIM ends with server id 77 and isSynced 0, so it is still pushed later.
        QCOMPARE(stored.serverId, std::optional<qint64>(77));
        QCOMPARE(stored.isSynced, marked ? 1 : 0);
    }

    void sentPackagesAreMarkedOnlyWhileUnchanged() {
        SimPackage package;
        package.name = QStringLiteral("Daily");
        package.price = Money::fromWhole(25);
        package.simId = 3;
        const qint64 id = serviceModuleStore().addPackage(package);
        const SimPackage sent = serviceModuleStore().getPackageById(id).value();
        QVERIFY(serviceModuleStore().markPackageSent(sent, 9));
        QCOMPARE(serviceModuleStore().getPackageById(id)->isSynced, 1);
        // Here the difference is on the other side: the stored price stays 25 and the package
        // passed as sent says 30. The mark compares the two, so it is refused just as if the row
        // had changed.
        SimPackage other = sent;
        other.price = Money::fromWhole(30);
        QVERIFY(!serviceModuleStore().markPackageSent(other, std::nullopt));
        QVERIFY(!serviceModuleStore().getPackageById(id + 1).has_value());
    }

    void syncStatusCanBeSetBack() {
        const qint64 id = serviceModuleStore().addSim(sim(QStringLiteral("Ufone"), 10));
        serviceModuleStore().updateSimSyncStatus(id, 1);
        // The empty list shows that the mark took effect; without this check the count of 1 below
        // could come from a row that was never marked.
        QVERIFY(serviceModuleStore().getUnsyncedSims().isEmpty());
        serviceModuleStore().updateSimSyncStatus(id, 0);
        QCOMPARE(serviceModuleStore().getUnsyncedSims().size(), 1);
    }

    // A pull neither updates nor skips a row with a known server id. Two rounds give two rows with
    // server id 5, so a caller who wants no duplicates has to clear the table before pulling.
    void pullingTwiceStoresEverythingTwice() {
        Sim pulled = sim(QStringLiteral("Jazz"), 500);
        pulled.id = 77;
        pulled.serverId = 5;
        SimPackage package;
        package.id = 3;
        package.serverId = 8;
        package.name = QStringLiteral("Weekly");
        package.price = Money::fromWhole(250);
        for (int round = 0; round < 2; ++round) {
            serviceModuleStore().insertFullSims({pulled});
            serviceModuleStore().insertFullPackages({package});
        }
        const QList<Sim> sims = serviceModuleStore().getAllSims();
        QCOMPARE(sims.size(), 2);
        QVERIFY(sims.at(0).id != sims.at(1).id);
        // The id that came with the pulled SIM is dropped and each row gets a new local one;
        // keeping 77 would make the two rows collide.
        QVERIFY(sims.at(0).id != 77 && sims.at(1).id != 77);
        QCOMPARE(sims.at(0).serverId, 5);
        // Nothing above sets isSynced on the pulled SIM: the insert itself stores it as synced, so
        // it is not pushed back to the server.
        QCOMPARE(sims.at(0).isSynced, 1);
        QCOMPARE(serviceModuleStore().getAllPackages().size(), 2);
        QVERIFY(serviceModuleStore().getUnsyncedPackages().isEmpty());
    }

    void pullFailingMidwayKeepsTheTablesAsTheyWere() {
        const qint64 local = serviceModuleStore().addSim(sim(QStringLiteral("Local"), 100));
        SimPackage localPackage;
        localPackage.name = QStringLiteral("Daily");
        localPackage.price = Money::fromWhole(15);
        serviceModuleStore().addPackage(localPackage);
        // The second of three rows is made to fail, so that the row with server id 5 has already
        // gone in and must be undone.
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("sims"),
                        QStringLiteral("NEW.serverId = 6"));
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("sim_packages"),
                        QStringLiteral("NEW.serverId = 6"));
        QList<Sim> pulledSims;
        QList<SimPackage> pulledPackages;
        for (qint64 serverId : {5, 6, 7}) {
            Sim pulled = sim(QStringLiteral("Jazz %1").arg(serverId), 500);
            pulled.serverId = serverId;
            pulledSims.append(pulled);
            SimPackage package = localPackage;
            package.serverId = serverId;
            pulledPackages.append(package);
        }

        QVERIFY_THROWS_EXCEPTION(AppError, serviceModuleStore().insertFullSims(pulledSims));
        QVERIFY_THROWS_EXCEPTION(AppError, serviceModuleStore().insertFullPackages(pulledPackages));

        const QList<Sim> sims = serviceModuleStore().getAllSims();
        QCOMPARE(sims.size(), 1);
        // The one remaining row is the local SIM with its old id, so the failed pull neither left
        // a part behind nor replaced what was there.
        QCOMPARE(sims.first().id, local);
        QCOMPARE(serviceModuleStore().getAllPackages().size(), 1);
    }

    // The debit happens only when the balance covers the amount, in exact minor units.
    void simDebitNeedsTheBalance_data() {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("debited");
        QTest::addColumn<double>("left");

        QTest::newRow("covered") << 500.0 << "120.50" << true << 379.5;
        // A balance of 100.1 has no exact binary form, but both sides become 10010 minor units, so
        // the debit is covered and leaves 0. In the next row 10011 is more than 10010 and the
        // debit is refused.
        QTest::newRow("exactly the balance") << 100.1 << "100.10" << true << 0.0;
        QTest::newRow("one paisa short") << 100.1 << "100.11" << false << 100.1;
        QTest::newRow("empty SIM") << 0.0 << "1" << false << 0.0;
        // A debit of zero succeeds even on an empty SIM, because a balance of 0 covers it.
        QTest::newRow("nothing to debit") << 0.0 << "0" << true << 0.0;
    }

    void simDebitNeedsTheBalance() {
        QFETCH(double, balance);
        QFETCH(QString, amount);
        QFETCH(bool, debited);
        QFETCH(double, left);
        const qint64 id = serviceModuleStore().addSim(sim(QStringLiteral("Jazz"), balance));
        // Marked synced first, so that the effect on the mark can be seen: a debit sets it to 0
        // for the next push, and a refused one leaves it at 1.
        serviceModuleStore().updateSimSyncStatus(id, 1);
        QCOMPARE(serviceModuleStore().debitSim(id, *Money::parse(amount)), debited);
        const Sim stored = *serviceModuleStore().getSimById(id);
        QCOMPARE(stored.balance, Money::fromDouble(left));
        QCOMPARE(stored.isSynced, debited ? 0 : 1);
        QVERIFY(!serviceModuleStore().debitSim(id + 100, Money::fromWhole(1))); // no such SIM
    }

    void transactionsAreWrittenAsDebitsOfLoad() {
        // Type, category and package are left unset here; the checks below show what ends up in
        // the row for such a transaction.
        ServiceTransaction sale;
        sale.simId = 1;
        sale.amount = Money::fromWhole(100);
        sale.description = QStringLiteral("Jazz load 100");
        const qint64 id = serviceModuleStore().addTransaction(sale);
        const auto row =
            SqlRows::queryOne(DatabaseService::instance().database(),
                              QStringLiteral("SELECT * FROM service_transactions WHERE id = ?"), {id});
        QCOMPARE(row->value(QStringLiteral("type")).toString(), QStringLiteral("debit"));
        QCOMPARE(row->value(QStringLiteral("category")).toString(), QStringLiteral("load"));
        QCOMPARE(row->value(QStringLiteral("isSynced")).toInt(), 0);
        // With no package given the column holds NULL, which reads back as an invalid QVariant,
        // not as an id of 0.
        QVERIFY(!row->value(QStringLiteral("packageId")).isValid());
    }
};

QTEST_GUILESS_MAIN(LocalServiceModuleServiceTest)
#include "local_service_module_service_test.moc"
