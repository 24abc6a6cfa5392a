/*
 * Runs ServiceModuleProvider against a development server and a local store, and checks that SIMs
 * and packages end up in the right state on both sides. A typical case signs in, writes rows
 * through the provider or straight to the store, bends the server's answers (a refusal, a delay, a
 * held answer or an address that nobody answers), and then compares the local rows, the server's
 * rows, the request log and the queue of pending deletes. The order of these steps carries the
 * meaning: a fault or address set before an add keeps the row unsent, while one set after it
 * affects only what follows. Tasks that are started and awaited later give the overlapping pushes
 * and loads.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "providers/service_module_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_service_module_service.h"
#include "services/server_side_services/remote_service_module_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/holder_server_case.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The same store instance that the provider's results are checked against, so a case can change a
// row behind the provider's back, as a till sale would.
LocalServiceModuleService& simRows() {
    return LocalServiceModuleService::instance();
}

// Reads the row afresh from the store, not from the provider's list. value() throws when the row
// is gone, so use it just for ids that must still exist.
Sim storedSim(qint64 id) {
    return simRows().getSimById(id).value();
}

// Finds a SIM by name because the provider's addSim answers success or failure, not the new id.
// The first match wins, so names have to be unique within a case. A missing row throws, so it
// can't pass for an empty, unsynced SIM.
Sim simNamed(const QString& name) {
    for (const Sim& sim : simRows().getAllSims()) {
        if (sim.name == name) {
            return sim;
        }
    }
    throw AppError(QStringLiteral("no SIM named ") + name);
}

// A SIM or package written straight to the store, unsynced.
qint64 unsentSim(const QString& name, double load = 1000) {
    Sim sim;
    sim.name = name;
    sim.balance = Money::fromDouble(load);
    sim.loadAmount = Money::fromDouble(load);
    // The figures agree with each other: a load of 1000 gives a sale price of 1050 and a margin of
    // 50.
    sim.salePrice = sim.loadAmount + Money::fromWhole(50);
    sim.margin = Money::fromWhole(50);
    return simRows().addSim(sim);
}

// simId is the local id of the SIM, not its server id; nullopt makes a package that is linked to
// no SIM.
qint64 unsentPackage(const QString& name, std::optional<qint64> simId, double price) {
    SimPackage package;
    package.name = name;
    package.simId = simId;
    package.price = Money::fromDouble(price);
    return simRows().addPackage(package);
}

QList<PendingDelete> queuedDeletes() {
    return LocalPendingDeleteService::instance().getAll();
}

} // namespace

// QObject has to stay the first base, because moc requires it. The private base supplies the
// server, the owner, the environment and the sign-in that the cases use.
class ServiceModuleProviderTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    ServiceModuleProviderTest() : HolderServerCase(QStringLiteral("sims")) {}

private:

    // A SIM created on the server by another computer of the shop.
    qint64 serverSim(const QString& name) {
        // Goes straight to the remote service with the owner's token, past any provider, and
        // answers the server's id. toInteger gives 0 if the answer holds no integer id.
        Sim sim;
        sim.name = name;
        sim.loadAmount = Money::fromWhole(500);
        sim.balance = Money::fromWhole(500);
        sim.salePrice = Money::fromWhole(520);
        sim.margin = Money::fromWhole(20);
        return runTask(RemoteServiceModuleService::createSim(sim, owner.token)).value(QStringLiteral("id")).toInteger();
    }

private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain case, so the rows
    // of a table-driven case don't share one startCase.
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // A SIM is stored whatever the server does; only a create answered with an integer id marks it
    // synced, and a failed send leaves it for the push.
    void addSimByServerState_data() {
        QTest::addColumn<QString>("situation");
        // The one number also tells whether a server id is expected: 1 means flagged and with an
        // id, 0 means neither.
        QTest::addColumn<int>("isSynced");
        QTest::newRow("online") << "online" << 1;
        QTest::newRow("token but offline") << "offline" << 0;
        QTest::newRow("200 without id") << "no id" << 0;
        QTest::newRow("id as text") << "text id" << 0;
        QTest::newRow("refused with 422") << "422" << 0;
        QTest::newRow("signed out") << "signed out" << 0;
    }

    void addSimByServerState() {
        QFETCH(QString, situation);
        QFETCH(int, isSynced);
        if (situation != QLatin1String("signed out")) {
            signIn();
        }
        // The address changes after the sign-in, so the provider has a token but its request gets
        // no answer.
        if (situation == QLatin1String("offline")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        } else if (situation == QLatin1String("no id")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), fault(200, R"({"success":true})"));
        } else if (situation == QLatin1String("text id")) {
            // The id is the text "7", not the number 7. It must not be taken for a server id, so
            // the SIM stays unsynced although the status is 200.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"),
                                fault(200, R"({"success":true,"id":"7"})"));
        } else if (situation == QLatin1String("422")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), fault(422));
        }
        ServiceModuleProvider sims;
        QVERIFY(runTask(sims.addSim(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"),
                                    Money::fromWhole(10000), Money::fromDouble(500.5),
                                    Money::fromDouble(10500.5))));

        QCOMPARE(sims.sims().size(), 1);
        const Sim sim = sims.sims().first();
        QCOMPARE(sim.isSynced, isSynced);
        // The flag and the id have to change together: a SIM with a server id but no flag, or the
        // reverse, fails here.
        QCOMPARE(sim.serverId.has_value(), isSynced == 1);
        // The balance isn't an argument of addSim; it starts at the load, 10000. The sale price is
        // load plus margin: 10000 + 500.5 = 10500.5.
        QCOMPARE(sim.balance, Money::fromWhole(10000));
        QCOMPARE(sim.loadAmount, Money::fromWhole(10000));
        QCOMPARE(sim.margin, Money::fromDouble(500.5));
        QCOMPARE(sim.salePrice, Money::fromDouble(10500.5));
        // A send that fails is no error for the user, since the row is stored and waits for the
        // push.
        QVERIFY(!sims.errorMessage().has_value());
        if (isSynced == 1) {
            const QJsonArray rows = serverRows(QStringLiteral("sims"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().toObject().value(QStringLiteral("id")).toInteger(), *sim.serverId);
            // The half in 500.5 shows that the amount isn't rounded to a whole number on its way
            // to the server.
            QCOMPARE(rows.first().toObject().value(QStringLiteral("margin")).toDouble(), 500.5);
        }
        QVERIFY(queuedDeletes().isEmpty());
    }

    // A SIM added while offline reaches the server once, by the next push.
    void simAddedOfflineReachesTheServerOnce() {
        signIn();
        // The sign-in comes first, while the server can still be reached.
        AppConfig::instance().setServerUrl(closedOrigin());
        ServiceModuleProvider sims;
        QVERIFY(runTask(sims.addSim(QStringLiteral("Zong"), std::nullopt, Money::fromWhole(800),
                                    Money::fromDouble(100.5), Money::fromDouble(900.5))));
        QCOMPARE(sims.sims().first().isSynced, 0);

        AppConfig::instance().setServerUrl(server.origin());
        // The first push sends the SIM, the second must find nothing left to send. The failed
        // attempt of addSim went to the closed address, so this server's log counts the pushes'
        // requests alone.
        runTask(sims.syncSims());
        runTask(sims.syncSims());
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 1);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sims")), 1);
        QCOMPARE(simNamed(QStringLiteral("Zong")).isSynced, 1);
        // The store was checked above; this checks that the push refreshes the provider's own list
        // as well.
        QCOMPARE(sims.sims().first().isSynced, 1);
    }

    // The push goes on past a row the server refuses; only a request without an answer ends it.
    void pushOutcomes_data() {
        QTest::addColumn<QString>("firstAnswer");
        // The expected isSynced of A, B and C, in the order they are written. {0, 1, 1} means that
        // B and C went although A was refused; {0, 0, 0} means that the push ended at A.
        QTest::addColumn<QList<int>>("synced");
        QTest::newRow("all taken") << "ok" << QList<int>{1, 1, 1};
        QTest::newRow("first refused") << "422" << QList<int>{0, 1, 1};
        QTest::newRow("first without id") << "no id" << QList<int>{0, 1, 1};
        QTest::newRow("first times out") << "timeout" << QList<int>{0, 0, 0};
    }

    void pushOutcomes() {
        QFETCH(QString, firstAnswer);
        QFETCH(QList<int>, synced);
        signIn();
        const QList<qint64> ids{unsentSim(QStringLiteral("A")), unsentSim(QStringLiteral("B")),
                                unsentSim(QStringLiteral("C"))};
        DevFault first;
        HeldAnswer late;
        if (firstAnswer == QLatin1String("422")) {
            first = fault(422);
        } else if (firstAnswer == QLatin1String("no id")) {
            first = fault(200, R"({"success":true})");
        } else if (firstAnswer == QLatin1String("timeout")) {
            // The held answer is never released in this case, so the shortened limit of 300 ms is
            // what ends the request.
            ApiClient::setTimeLimit(std::chrono::milliseconds(300));
            first = late.on();
        }
        // The fault meets one request, that of A. B and C get the server's normal answer if the
        // push gets to them.
        first.times = 1;
        if (firstAnswer != QLatin1String("ok")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), first);
        }
        ServiceModuleProvider sims;
        // Has to exist before the push starts, or the message about the request without an answer
        // would be missed.
        LogCapture log;
        runTask(sims.syncSims());
        for (int index = 0; index < ids.size(); ++index) {
            QCOMPARE(storedSim(ids.at(index)).isSynced, synced.at(index));
            QCOMPARE(storedSim(ids.at(index)).serverId.has_value(), synced.at(index) == 1);
        }
        if (firstAnswer == QLatin1String("timeout")) {
            QVERIFY(log.mentions(QStringLiteral("SIM sync error: ")));
        }
    }

    // An update the server refuses leaves the SIM unsynced for the next push.
    void refusedUpdateStaysUnsynced() {
        signIn();
        ServiceModuleProvider sims;
        QVERIFY(runTask(sims.addSim(QStringLiteral("Ufone"), std::nullopt, Money::fromWhole(1000),
                                    Money::fromWhole(50), Money::fromWhole(1050))));
        // A copy of the list's entry, with the local id and the server id it got from the create,
        // so the update goes to the existing server row.
        Sim changed = sims.sims().first();
        changed.name = QStringLiteral("Ufone Main");
        // Set after the add, so the create gets through and just the update is refused.
        server.faults().set(QStringLiteral("PUT"), QStringLiteral("/finance/sims/{id}"), fault(422));
        // updateSim still answers true: the local change stands, and the refusal shows only in the
        // isSynced flag.
        QVERIFY(runTask(sims.updateSim(changed)));
        QCOMPARE(simNamed(QStringLiteral("Ufone Main")).isSynced, 0);

        server.faults().clear();
        runTask(sims.syncSims());
        QCOMPARE(simNamed(QStringLiteral("Ufone Main")).isSynced, 1);
        QCOMPARE(serverRows(QStringLiteral("sims")).first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Ufone Main"));
    }

    // Two pushes at once send every row once.
    void overlappingPushesSendEachRowOnce() {
        signIn();
        unsentSim(QStringLiteral("A"));
        unsentSim(QStringLiteral("B"));
        DevFault slow;
        // The delay keeps the first push's request under way while the second push is asked for.
        slow.delayMs = 150;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), slow);
        ServiceModuleProvider sims;
        // A QCoro task starts when it is called, not when it is awaited, so both pushes are
        // running before the first runTask.
        auto first = sims.syncSims();
        auto second = sims.syncSims();
        runTask(std::move(first));
        runTask(std::move(second));
        // Two rows, two requests. Pushes that each went through the rows on their own would make
        // it up to four.
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sims")), 2);
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 2);
    }

    // A push asked for while one runs joins it, and the running push goes round again for what was
    // written meanwhile.
    void joinedPushSendsWhatWasWrittenMeanwhile() {
        signIn();
        unsentSim(QStringLiteral("First"));
        DevFault slow;
        slow.delayMs = 200;
        // Only the first create is slow; the one for the row written meanwhile is answered at
        // once.
        slow.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), slow);
        ServiceModuleProvider sims;
        auto running = sims.syncSims();
        // Waits until the create is on its way, so that the next SIM is written after the running
        // push has begun.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 1);
        const qint64 later = unsentSim(QStringLiteral("Later"));
        runTask(sims.syncSims());
        // Checked before the first task is awaited: the joined push may not report its end until
        // the row written meanwhile has been sent.
        QCOMPARE(storedSim(later).isSynced, 1);
        runTask(std::move(running));
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 2);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sims")), 2);
    }

    // A till sale lowers the balance while the SIM's send is on its way: the SIM stays unsynced and
    // the lowered balance reaches the server with the next push.
    // A SIM changed while its create is on its way: the create's answer is followed by an update with
    // the change, and the SIM counts as synced only then.
    void rowChangedDuringItsSendIsUpdatedAfterItsCreate() {
        signIn();
        const qint64 id = unsentSim(QStringLiteral("Telenor"), 5000);
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), travelling.on());
        ServiceModuleProvider sims;
        auto push = sims.syncSims();
        // The server has received the create with a balance of 5000, and its answer is held, so
        // the store doesn't know the server id yet.
        QTRY_COMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sims")), 1);
        Sim sold = storedSim(id);
        // Changes the row from 5000 to 4850 while its create is unanswered. This has to happen
        // before the release; afterwards the push could finish with an unchanged row and send no
        // update.
        sold.balance = Money::fromWhole(4850);
        sold.serverId.reset();
        simRows().updateSim(sold);
        travelling.release(server);
        runTask(std::move(push));

        QVERIFY(storedSim(id).serverId.has_value());
        QCOMPARE(storedSim(id).isSynced, 1);
        const QJsonArray rows = serverRows(QStringLiteral("sims"));
        // One row with 4850 shows that the change went as an update of the row just created, not
        // as a second create.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(QStringLiteral("balance")).toDouble(), 4850.0);
    }

    // A SIM deleted while its create was on its way: the server's copy is queued for deletion.
    void rowDeletedDuringItsCreateIsQueued() {
        signIn();
        const qint64 id = unsentSim(QStringLiteral("Gone"));
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), travelling.on());
        ServiceModuleProvider sims;
        auto push = sims.syncSims();
        QTRY_COMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sims")), 1);
        // Deletes through the store, not the provider, so the queue entry checked below can come
        // only from the push that finds its row gone.
        simRows().deleteSim(id);
        travelling.release(server);
        runTask(std::move(push));
        const QList<PendingDelete> queued = queuedDeletes();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, QStringLiteral("sim"));
        // With the local row gone, the queue is the place that still holds the server id needed to
        // delete the server's copy.
        QCOMPARE(queued.first().serverId, serverRows(QStringLiteral("sims")).first().toObject().value("id").toInteger());
    }

    // Deletions of rows the server knows are sent at once or queued; the local row goes either way.
    void deleteByServerState_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("situation");
        // Nothing is queued when the server took the deletion, or when the row never had a server
        // id to delete.
        QTest::addColumn<bool>("queued");
        for (const QString& entity : {QStringLiteral("sim"), QStringLiteral("sim_package")}) {
            QTest::addRow("%s online", qPrintable(entity)) << entity << "online" << false;
            QTest::addRow("%s token but offline", qPrintable(entity)) << entity << "offline" << true;
            QTest::addRow("%s refused", qPrintable(entity)) << entity << "500" << true;
            QTest::addRow("%s signed out", qPrintable(entity)) << entity << "signed out" << true;
            QTest::addRow("%s never sent", qPrintable(entity)) << entity << "never sent" << false;
        }
    }

    void deleteByServerState() {
        QFETCH(QString, entity);
        QFETCH(QString, situation);
        QFETCH(bool, queued);
        const bool isSim = entity == QLatin1String("sim");
        signIn();
        ServiceModuleProvider sims;
        // Closed before the adds, so neither row gets a server id. The offline situation below
        // closes the address after them, when both rows have one.
        if (situation == QLatin1String("never sent")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        QVERIFY(runTask(sims.addSim(QStringLiteral("Jazz"), std::nullopt, Money::fromWhole(1000),
                                    Money::fromWhole(50), Money::fromWhole(1050))));
        const qint64 simId = *sims.sims().first().id;
        // Linked to no SIM, so it doesn't have to wait for a SIM's server id and the two deletions
        // don't affect each other.
        QVERIFY(runTask(sims.addPackage(QStringLiteral("Daily"), std::nullopt, Money::fromWhole(25))));
        const qint64 packageId = *sims.packages().first().id;
        // Read before the deletion, because afterwards neither the store nor the list has the row
        // to compare the queue with.
        const std::optional<qint64> serverId =
            isSim ? sims.sims().first().serverId : sims.packages().first().serverId;
        QCOMPARE(serverId.has_value(), situation != QLatin1String("never sent"));

        if (situation == QLatin1String("offline")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        } else if (situation == QLatin1String("500")) {
            server.faults().set(QStringLiteral("DELETE"),
                                isSim ? QStringLiteral("/finance/sims/{id}") : QStringLiteral("/finance/sim-packages/{id}"),
                                fault(500));
        } else if (situation == QLatin1String("signed out")) {
            // Signing out here means dropping the token: the rows were already sent, and the
            // server can still be reached.
            runTask(TokenStore::clear());
        }
        const bool deleted = isSim ? runTask(sims.deleteSim(simId)) : runTask(sims.deletePackage(packageId));
        // The deletion succeeds in every situation; the server's answer decides only whether it is
        // queued.
        QVERIFY(deleted);
        QVERIFY(isSim ? !simRows().getSimById(simId).has_value() : !simRows().getPackageById(packageId).has_value());
        const QList<PendingDelete> pending = queuedDeletes();
        QCOMPARE(pending.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(pending.first().entity, entity);
            QCOMPARE(pending.first().serverId, *serverId);
        }
        if (situation == QLatin1String("online")) {
            QCOMPARE(serverRows(isSim ? QStringLiteral("sims") : QStringLiteral("sim_packages")).size(), 0);
        }
    }

    // A SIM deleted here takes its packages that never reached the server with it, whether the SIM
    // itself was sent or not: none of them is left waiting for a SIM that will never have a server
    // id, so nothing stays pending. Its packages the server knows stay.
    void unsentPackagesGoWithTheirSim_data() {
        QTest::addColumn<bool>("simSent");
        QTest::newRow("SIM never sent") << false;
        QTest::newRow("SIM sent, its package not") << true;
    }

    void unsentPackagesGoWithTheirSim() {
        QFETCH(bool, simSent);
        signIn();
        ServiceModuleProvider sims;
        if (!simSent) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        runTask(sims.addSim(QStringLiteral("Jazz"), std::nullopt, Money::fromWhole(1000),
                            Money::fromWhole(50), Money::fromWhole(1050)));
        const qint64 simId = *simNamed(QStringLiteral("Jazz")).id;
        QCOMPARE(storedSim(simId).serverId.has_value(), simSent);
        // The order makes the difference between the two packages: "Known" is sent before the
        // fault is set and gets a server id, while "Daily" meets the 500 and stays unsent.
        if (simSent) {
            QVERIFY(runTask(sims.addPackage(QStringLiteral("Known"), simId, Money::fromWhole(300))));
            QCOMPARE(simRows().getAllPackages().first().isSynced, 1);
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sim-packages"), fault(500));
        }
        QVERIFY(runTask(sims.addPackage(QStringLiteral("Daily"), simId, Money::fromWhole(25))));
        const qint64 offeredOnAll = unsentPackage(QStringLiteral("Weekly"), std::nullopt, 90);
        // With the SIM sent, "Daily" and "Weekly" wait, which makes 2. Otherwise the SIM waits
        // too, which makes 3.
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), simSent ? 2 : 3);

        AppConfig::instance().setServerUrl(server.origin());
        server.faults().clear();
        QVERIFY(runTask(sims.deleteSim(simId)));
        QStringList left;
        for (const SimPackage& package : simRows().getAllPackages()) {
            left << package.name;
        }
        // The order counts as well: "Weekly" at 90 comes before "Known" at 300, although "Known"
        // was added first.
        QCOMPARE(left, simSent ? (QStringList{QStringLiteral("Weekly"), QStringLiteral("Known")})
                               : QStringList{QStringLiteral("Weekly")});
        QCOMPARE(sims.packages().size(), left.size());
        // The next run: the create that went without an answer (the SIM's, or the package's under the
        // SIM it went under, though that SIM is gone here) goes again under its key, and what the
        // server answers is queued for deletion; nothing else waits.
        runTask(sims.syncSims());
        // Runs after the SIMs, because a package can go only under a SIM that has a server id.
        runTask(sims.syncPackages());
        QVERIFY(simRows().getPackageById(offeredOnAll)->isSynced == 1);
        const QList<PendingDelete> withdrawn = queuedDeletes();
        // One entry in either case. With the SIM unsent, its package was never tried, as it was
        // waiting for the SIM; with the SIM sent, only the create of "Daily" had failed.
        QCOMPARE(withdrawn.size(), 1);
        QCOMPARE(withdrawn.first().entity, simSent ? QStringLiteral("sim_package") : QStringLiteral("sim"));
        // The 1 is the queued deletion itself, which this count includes: "Weekly" has been sent
        // by now.
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 1);
    }

    // A package an earlier version left behind when its unsent SIM was deleted is dropped by the next
    // push instead of waiting for ever.
    void aPackageLeftWithoutItsSimIsDroppedByThePush() {
        signIn();
        const qint64 simId = unsentSim(QStringLiteral("Jazz"));
        const qint64 orphan = unsentPackage(QStringLiteral("Daily"), simId, 25);
        // Plain SQL removes the SIM alone. Deleting it through the provider would take the unsent
        // package along and leave nothing to test.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM sims WHERE id = ?"), {simId});
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 1);
        ServiceModuleProvider sims;
        runTask(sims.syncPackages());
        QVERIFY(!simRows().getPackageById(orphan));
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 0);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sim-packages")), 0);
    }

    // A SIM missing here is a failure, unlike a server that refuses: deleteSim answers false and
    // the reason follows the fixed start of the error text.
    void deletingAnUnknownSimFails() {
        ServiceModuleProvider sims;
        QVERIFY(!runTask(sims.deleteSim(99)));
        QCOMPARE(sims.errorMessage().value_or(QString()), QStringLiteral("Failed to delete SIM: SIM not found"));
    }

    // The server's lists carry their own key as "id": the pulled rows keep it as their server id,
    // rows whose deletion is queued stay deleted, and two loads store the list once.
    void firstRunPullTakesTheServersIdAndSkipsQueuedDeletes() {
        signIn();
        const qint64 kept = serverSim(QStringLiteral("Kept"));
        const qint64 deletedHere = serverSim(QStringLiteral("Deleted here"));
        // Stands for a deletion made here that the server hasn't been told of yet, so its list
        // still contains the SIM. Storing that row again would undo the deletion.
        LocalPendingDeleteService::instance().add(QStringLiteral("sim"), deletedHere);
        DevFault slow;
        slow.delayMs = 150;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/sims"), slow);

        // The screen and the till load the one holder at once.
        ServiceModuleProvider sims;
        auto first = sims.loadSims();
        auto second = sims.loadSims();
        runTask(std::move(first));
        runTask(std::move(second));

        QCOMPARE(simRows().getAllSims().size(), 1);
        const Sim pulled = simRows().getAllSims().first();
        QCOMPARE(pulled.name, QStringLiteral("Kept"));
        QCOMPARE(pulled.serverId, std::optional<qint64>(kept));
        QCOMPARE(pulled.isSynced, 1);
        QCOMPARE(sims.sims().size(), 1);
        QVERIFY(!sims.isLoading());
        // The second load joined the first, which was kept waiting by the delay, so the list was
        // asked for once.
        QCOMPARE(requestsTo(QStringLiteral("GET"), QStringLiteral("/finance/sims")), 1);

        // Editing the pulled SIM acts on its own server row.
        Sim changed = pulled;
        changed.name = QStringLiteral("Kept Renamed");
        QVERIFY(runTask(sims.updateSim(changed)));
        // Still "Kept" and "Deleted here" on the server. A third row would mean that the edit was
        // sent as a new SIM.
        QCOMPARE(serverRows(QStringLiteral("sims")).size(), 2);
        QCOMPARE(simNamed(QStringLiteral("Kept Renamed")).isSynced, 1);
    }

    void loadFailuresSetTheErrorText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("SIMs") << "/finance/sims" << "Failed to load SIMs: Failed to fetch sims";
        QTest::newRow("packages") << "/finance/sim-packages" << "Failed to load packages: Failed to fetch packages";
    }

    void loadFailuresSetTheErrorText() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        signIn();
        server.faults().set(QStringLiteral("GET"), path, fault(500));
        ServiceModuleProvider sims;
        // The packages path ends in "packages", so this picks the loader without mistaking one
        // path for the other.
        if (path.endsWith(QLatin1String("sims"))) {
            runTask(sims.loadSims());
        } else {
            runTask(sims.loadPackages());
        }
        QCOMPARE(sims.errorMessage().value_or(QString()), message);
        QVERIFY(!sims.isLoading());
    }

    // A package travels with its SIM's server id and waits until the SIM has one; pulled back on
    // another computer it belongs to that computer's copy of the SIM.
    void packagesTravelWithTheirSimsServerId() {
        signIn();
        AppConfig::instance().setServerUrl(closedOrigin());
        ServiceModuleProvider sims;
        QVERIFY(runTask(sims.addSim(QStringLiteral("Padding"), std::nullopt, Money::fromWhole(100),
                                    Money::fromWhole(10), Money::fromWhole(110))));
        QVERIFY(runTask(sims.addSim(QStringLiteral("Zong"), std::nullopt, Money::fromWhole(1000),
                                    Money::fromWhole(50), Money::fromWhole(1050))));
        // Opened again before the package is added: that no request for it follows is then due to
        // its SIM having no server id, not to the closed address.
        AppConfig::instance().setServerUrl(server.origin());
        const qint64 localSim = *simNamed(QStringLiteral("Zong")).id;
        QVERIFY(runTask(sims.addPackage(QStringLiteral("Monthly"), localSim, Money::fromWhole(650))));
        QCOMPARE(sims.packages().first().isSynced, 0);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/sim-packages")), 0);

        // The SIMs go first, since their answers bring the server id under which the package is
        // sent.
        runTask(sims.syncSims());
        runTask(sims.syncPackages());
        const qint64 simServerId = *simNamed(QStringLiteral("Zong")).serverId;
        const QJsonArray packages = serverRows(QStringLiteral("sim_packages"));
        QCOMPARE(packages.size(), 1);
        QCOMPARE(packages.first().toObject().value(QStringLiteral("simId")).toInteger(), simServerId);
        QCOMPARE(simRows().getAllPackages().first().isSynced, 1);

        // Another computer of the shop, with empty tables.
        env.resetDatabase();
        ServiceModuleProvider other;
        // The SIMs are loaded before the packages, so that the server's simId can be turned into
        // the id of the local copy.
        runTask(other.loadSims());
        runTask(other.loadPackages());
        QCOMPARE(other.packages().size(), 1);
        const qint64 otherZong = *simNamed(QStringLiteral("Zong")).id;
        QCOMPARE(other.packages().first().simId, std::optional<qint64>(otherZong));
        QCOMPARE(other.getPackagesForSim(otherZong).size(), 1);
        // The second SIM shows that the package is linked to the right one and not treated as
        // linked to none, which would offer it on both.
        QCOMPARE(other.getPackagesForSim(*simNamed(QStringLiteral("Padding")).id).size(), 0);
    }

    // The packages offered on a SIM: its own and those linked to no SIM, in price order.
    void packagesForSim_data() {
        QTest::addColumn<QString>("sim");
        QTest::addColumn<QStringList>("offered");
        // The prices are 25, 180 and 650. The packages are written in another order, Monthly,
        // Daily, Super, Weekly, so a list in the order of writing fails.
        QTest::newRow("own and unlinked") << "Jazz" << QStringList{"Daily", "Jazz Weekly", "Jazz Monthly"};
        QTest::newRow("only unlinked") << "Ufone" << QStringList{"Daily"};
        QTest::newRow("other SIM's own") << "Zong" << QStringList{"Daily", "Zong Super"};
    }

    void packagesForSim() {
        QFETCH(QString, sim);
        QFETCH(QStringList, offered);
        const qint64 jazz = unsentSim(QStringLiteral("Jazz"));
        const qint64 zong = unsentSim(QStringLiteral("Zong"));
        unsentSim(QStringLiteral("Ufone"));
        unsentPackage(QStringLiteral("Jazz Monthly"), jazz, 650);
        unsentPackage(QStringLiteral("Daily"), std::nullopt, 25);
        unsentPackage(QStringLiteral("Zong Super"), zong, 300);
        unsentPackage(QStringLiteral("Jazz Weekly"), jazz, 180);
        // Nobody is signed in, so the lists come from the rows just written to the store.
        ServiceModuleProvider sims;
        runTask(sims.loadSims());
        runTask(sims.loadPackages());
        const qint64 id = *simNamed(sim).id;
        QStringList names;
        for (const SimPackage& package : sims.getPackagesForSim(id)) {
            names << package.name;
        }
        QCOMPARE(names, offered);
        QStringList fromMap;
        // The map has to agree with the lookup for each SIM, even for "Ufone", which has no
        // package of its own and still needs an entry with "Daily".
        for (const SimPackage& package : sims.packagesBySim().value(id)) {
            fromMap << package.name;
        }
        QCOMPARE(fromMap, offered);
        // "Daily" is offered on three SIMs but counts once in the full list.
        QCOMPARE(sims.packages().size(), 4);
    }

    // Deleting a SIM leaves its packages, which then belong to no SIM of the list.
    // A package the server knows stays when its SIM is deleted here (one it never received goes with
    // the SIM: unsentPackagesGoWithTheirSim).
    void deletedSimLeavesItsPackages() {
        const qint64 jazz = unsentSim(QStringLiteral("Jazz"));
        const qint64 zong = unsentSim(QStringLiteral("Zong"));
        const qint64 weekly = unsentPackage(QStringLiteral("Jazz Weekly"), jazz, 180);
        // Makes the package look as if the server had it, without a server call. This is what
        // saves it when the SIM is deleted.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE sim_packages SET serverId = 55, isSynced = 1 WHERE id = ?"),
                         {weekly});
        ServiceModuleProvider sims;
        runTask(sims.loadSims());
        runTask(sims.loadPackages());
        QVERIFY(runTask(sims.deleteSim(jazz)));
        QCOMPARE(sims.packages().size(), 1);
        // The package left behind must not turn into one linked to no SIM, or it would be offered
        // on "Zong" too.
        QVERIFY(sims.getPackagesForSim(zong).isEmpty());
        QVERIFY(!sims.packagesBySim().contains(jazz));
    }

    // Editing keeps the balance as stored (a sale may have lowered it since the SIM was read) and the
    // number as given: none removes it.
    void updateKeepsTheStoredBalanceAndWritesTheNumber() {
        const qint64 id = unsentSim(QStringLiteral("Jazz"), 1000);
        Sim numbered = storedSim(id);
        numbered.number = QStringLiteral("0300-1111111");
        simRows().updateSim(numbered);
        ServiceModuleProvider sims;
        runTask(sims.loadSims());
        // Read before the sale below, so this copy still carries the balance of 1000, as an open
        // edit form would.
        Sim opened = sims.sims().first();

        Sim sold = storedSim(id);
        // The store's own updateSim writes the balance it is given; the provider's must not, as
        // the check on 850 shows.
        sold.balance = Money::fromWhole(850);
        simRows().updateSim(sold);

        opened.number.reset();
        opened.loadAmount = Money::fromWhole(1200);
        QVERIFY(runTask(sims.updateSim(opened)));
        // The outdated 1000 in the opened copy gives way to the stored 850, while the load and the
        // cleared number are taken from the copy.
        QCOMPARE(storedSim(id).balance, Money::fromWhole(850));
        QCOMPARE(storedSim(id).loadAmount, Money::fromWhole(1200));
        QVERIFY(!storedSim(id).number.has_value());
        QCOMPARE(sims.sims().first().loadAmount, Money::fromWhole(1200));
    }

    void updateOfADeletedSimFails() {
        const qint64 id = unsentSim(QStringLiteral("Jazz"));
        ServiceModuleProvider sims;
        runTask(sims.loadSims());
        const Sim opened = sims.sims().first();
        // Removed behind the provider's back: its list still shows the SIM, so the update has to
        // check the store.
        simRows().deleteSim(id);
        QVERIFY(!runTask(sims.updateSim(opened)));
        QCOMPARE(sims.errorMessage().value_or(QString()), QStringLiteral("Failed to update SIM: The SIM no longer exists"));
        // The failed update may not write the SIM back.
        QVERIFY(simRows().getAllSims().isEmpty());
    }

    // The till's reload after a sale reads the store only.
    void reloadFromStoreAsksNoServer() {
        signIn();
        const qint64 id = unsentSim(QStringLiteral("Jazz"), 1000);
        ServiceModuleProvider sims;
        runTask(sims.loadSims());
        // Drops what loading may have asked the server, so the log checked at the end covers the
        // reload alone.
        server.clearRequests();
        Sim sold = storedSim(id);
        sold.balance = Money::fromWhole(900);
        simRows().updateSim(sold);
        // Called directly and not through runTask: it answers at once, without waiting for a task.
        QVERIFY(sims.reloadFromStore());
        QCOMPARE(sims.simById(id)->balance, Money::fromWhole(900));
        QVERIFY(server.requests().isEmpty());
    }
};

// Runs the cases with an event loop but no GUI, which the tasks and network calls need. The moc
// file is included after it because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(ServiceModuleProviderTest)
#include "service_module_provider_test.moc"
