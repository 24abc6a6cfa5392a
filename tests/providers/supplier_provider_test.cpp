/*
 * Drives SupplierProvider against a local database, a development server and a fake connectivity
 * monitor, then compares what it left in up to three places: its own list, the local suppliers
 * table, and the rows or requests on the server. One test object serves every test, so init() must
 * put the shared database, token, connection and server faults back before each one. Tests that
 * need the server call signIn() first; the others go offline and work from local rows alone. The
 * remaining tests cover search and status filters, duplicate e-mails, unsent rows, queued
 * deletions and log redaction.
 */
#include "core/network/api_client.h"
#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "providers/supplier_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_supplier_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QtTest>

namespace {
LocalSupplierService& supplierRows() {
    return LocalSupplierService::instance();
}

// Last name, phone and city are the same for each supplier made here, so tests tell them apart by
// first name and only the e-mail is left to vary. The e-mail may be absent (nullopt) or present
// but empty, which are two different inputs to the provider.
Supplier newSupplier(const QString& firstName, const std::optional<QString>& email) {
    Supplier supplier;
    supplier.firstName = firstName;
    supplier.lastName = QStringLiteral("Traders");
    supplier.email = email;
    supplier.phone = QStringLiteral("0300-1234567");
    supplier.city = QStringLiteral("Lahore");
    return supplier;
}

// Keeps the order of the list, so a comparison with the expected names checks the sorting as well
// as the contents.
QStringList firstNamesOf(const QList<Supplier>& suppliers) {
    QStringList names;
    for (const Supplier& supplier : suppliers) {
        names << supplier.firstName;
    }
    return names;
}

// Matches method and whole path exactly. The conditional binds looser than the comparisons and the
// &&, so each request adds 1 or 0.
int postsTo(const QList<DevRecordedRequest>& requests, const QString& path) {
    int count = 0;
    for (const DevRecordedRequest& request : requests) {
        count += request.method == QLatin1String("POST") && request.path == path ? 1 : 0;
    }
    return count;
}
} // namespace

class SupplierProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Kept here after being handed to ConnectivityMonitor, because the tests switch the connection
    // through this pointer.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Filled by signIn(). serverSuppliers() lists by this account's id, so it means something only
    // after that call.
    DevServerFixture::SignedIn account;

    // The time in the address gives a test its own account, so its count of server suppliers
    // starts from zero. init() clears the token before each test, which is why a test that needs
    // the server has to call this itself.
    void signIn() {
        account = server.createAccount(QStringLiteral("buyer%1@shop.pk").arg(QDateTime::currentMSecsSinceEpoch()),
                                       QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
    }

    // Reads the server's store directly instead of asking through the provider, so it shows what
    // really arrived there. The lambda writes into a local by reference and has to have run before
    // the rows are returned.
    QJsonArray serverSuppliers() {
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(account.id, QStringLiteral("suppliers")); });
        return rows;
    }

    // A supplier stored straight into the table, newest last.
    static qint64 storeRow(const QString& firstName, const QString& lastName, const QVariant& email,
                           const QString& phone, const QVariant& status, int minutesAgo) {
        // Goes around the provider and its checks, which lets a test store a NULL e-mail or status
        // through an empty QVariant. A larger minutesAgo makes an older row: 4 puts createdOn 240
        // seconds back.
        return SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                               {{QStringLiteral("firstName"), firstName},
                                {QStringLiteral("lastName"), lastName},
                                {QStringLiteral("email"), email},
                                {QStringLiteral("phone"), phone},
                                {QStringLiteral("status"), status},
                                {QStringLiteral("createdOn"),
                                 IsoDateTime::format(QDateTime::currentDateTime().addSecs(-60 * minutesAgo))}});
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Qt Test runs this before each test and again before each data row. Without the reset, the
    // second row of searchAndStatus would find eight suppliers where it expects four.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void searchAndStatus_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("everyone, newest first") << "" << "All" << QStringList{"Hamid", "Bilal", "ALI", "Zara"};
        QTest::newRow("first name in another case") << "ali" << "All" << QStringList{"ALI"};
        QTest::newRow("last name") << "mills" << "All" << QStringList{"Bilal"};
        QTest::newRow("e-mail in capitals") << "ORDERS@" << "All" << QStringList{"Hamid"};
        // "4567" is part of both "0300-4567 ext 2" and "0321-4567000", but not of "042-111" or
        // "042-222". Hamid comes first because his row is one minute old and Zara's is four.
        QTest::newRow("digits of a phone") << "4567" << "All" << QStringList{"Hamid", "Zara"};
        QTest::newRow("a phone is matched as typed") << "EXT" << "All" << QStringList();
        QTest::newRow("phone letters as stored") << "ext" << "All" << QStringList{"Zara"};
        QTest::newRow("active") << "" << "Active" << QStringList{"Hamid", "Bilal"};
        // Zara is stored with a NULL status and ALI with 0, and both count as inactive; only a
        // stored 1 is active.
        QTest::newRow("inactive: 0 and NULL") << "" << "Inactive" << QStringList{"ALI", "Zara"};
        // The status word is compared with its case, and an unknown word gives an empty list
        // instead of falling back to everyone.
        QTest::newRow("another word") << "" << "active" << QStringList();
    }

    void searchAndStatus() {
        QFETCH(QString, query);
        QFETCH(QString, status);
        QFETCH(QStringList, expected);
        storeRow(QStringLiteral("Zara"), QStringLiteral("Foods"), QVariant(), QStringLiteral("0300-4567 ext 2"),
                 QVariant(), 4);
        storeRow(QStringLiteral("ALI"), QStringLiteral("Traders"), QStringLiteral("ali@traders.pk"),
                 QStringLiteral("042-111"), 0, 3);
        storeRow(QStringLiteral("Bilal"), QStringLiteral("Mills"), QVariant(), QStringLiteral("042-222"), 1, 2);
        storeRow(QStringLiteral("Hamid"), QStringLiteral("Sons"), QStringLiteral("Orders@Hamid.pk"),
                 QStringLiteral("0321-4567000"), 1, 1);
        // Offline, the list can come only from the four rows stored above.
        monitor->setConnected(false);
        SupplierProvider suppliers;
        suppliers.init();
        runTask(suppliers.loadSuppliers());
        suppliers.setSearchQuery(query);
        suppliers.setSelectedStatus(status);
        QCOMPARE(firstNamesOf(suppliers.filteredSuppliers()), expected);
        // The filters narrow only filteredSuppliers(); the full list keeps its four suppliers
        // whatever the query or status.
        QCOMPARE(suppliers.suppliers().size(), 4);
    }

    // The search looks in names and e-mails lowered letter by letter, letters beyond ASCII included.
    void searchLowersEveryLetter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a first name beyond ASCII") << "ömer" << QStringList{"ÖMER"};
        QTest::newRow("a last name beyond ASCII") << "çel" << QStringList{"ÖMER"};
        QTest::newRow("an e-mail beyond ASCII") << "satiş@çelik" << QStringList{"ÖMER"};
        QTest::newRow("ASCII capitals") << "zara foods" << QStringList();
        QTest::newRow("ASCII capitals in a name") << "zara" << QStringList{"ZARA"};
        // ÖMER ends in r and ÇELİK begins with ç, so this query would match if the two names were
        // joined with a blank. "zara foods" above finds nothing for the same reason.
        QTest::newRow("the separator is not a blank") << "r ç" << QStringList();
    }
    void searchLowersEveryLetter() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        storeRow(QStringLiteral("ZARA"), QStringLiteral("FOODS"), QVariant(), QStringLiteral("042-1"), 1, 2);
        storeRow(QStringLiteral("ÖMER"), QStringLiteral("ÇELİK"), QStringLiteral("SATIŞ@Çelik.pk"),
                 QStringLiteral("042-2"), 1, 1);
        monitor->setConnected(false);
        SupplierProvider suppliers;
        runTask(suppliers.loadSuppliers());
        suppliers.setSearchQuery(query);
        QCOMPARE(firstNamesOf(suppliers.filteredSuppliers()), expected);
    }

    void addChecksOnlyARealEmail_data() {
        QTest::addColumn<QString>("firstEmail");
        QTest::addColumn<QString>("secondEmail");
        QTest::addColumn<bool>("secondAdded");
        QTest::newRow("the same e-mail") << "ali@traders.pk" << "ali@traders.pk" << false;
        // The duplicate check compares e-mails with their case, so these two count as different
        // addresses.
        QTest::newRow("the same letters in another case") << "ali@traders.pk" << "ALI@traders.pk" << true;
        // Suppliers without e-mail are stored without one, so any number of them may be.
        QTest::newRow("both without e-mail") << "" << "" << true;
    }

    void addChecksOnlyARealEmail() {
        QFETCH(QString, firstEmail);
        QFETCH(QString, secondEmail);
        QFETCH(bool, secondAdded);
        signIn();
        SupplierProvider suppliers;
        QVERIFY(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), firstEmail))));
        // Forgets the first supplier's POST, so the count below belongs to the second add alone. A
        // duplicate must give 0: it is turned down before anything is sent.
        server.clearRequests();
        QCOMPARE(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Bilal"), secondEmail))), secondAdded);
        QCOMPARE(supplierRows().getAllSuppliers().size(), secondAdded ? 2 : 1);
        QCOMPARE(suppliers.suppliers().size(), secondAdded ? 2 : 1);
        QCOMPARE(postsTo(server.requests(), QStringLiteral("/suppliers")), secondAdded ? 1 : 0);
        QCOMPARE(serverSuppliers().size(), secondAdded ? 2 : 1);
    }

    void addByAnswer_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("synced");
        QTest::newRow("offline") << false << 0 << QByteArray() << false;
        QTest::newRow("online") << true << 0 << QByteArray() << true;
        // Success without an id is not enough: the row has no server id to keep, so it stays
        // unsynced and is sent again later.
        QTest::newRow("answer without id") << true << 200 << QByteArray(R"({"success":true})") << false;
        QTest::newRow("refused") << true << 422 << QByteArray() << false;
    }

    void addByAnswer() {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, synced);
        signIn();
        monitor->setConnected(online);
        // Status 0 in the data means no fault is set, so the server gives its ordinary answer.
        if (status != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers"), fault(status, body));
        }
        SupplierProvider suppliers;
        QVERIFY(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")))));
        const Supplier stored = supplierRows().getAllSuppliers().first();
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        QCOMPARE(stored.serverId.has_value(), synced);
        QCOMPARE(suppliers.suppliers().first().isSynced, stored.isSynced);
        // What did not get there goes with the next push.
        server.faults().clear();
        monitor->setConnected(true);
        // The row that was already synced goes through this push too, and must still leave exactly
        // one supplier on the server.
        QVERIFY(runTask(suppliers.syncUnsyncedSuppliers()).complete());
        QVERIFY(supplierRows().getAllSuppliers().first().serverId.has_value());
        QCOMPARE(serverSuppliers().size(), 1);
    }

    // An add, an edit and a delete each put their one supplier in place, found by the search at once;
    // the register is never read again for them.
    void writesPatchTheirSupplier() {
        monitor->setConnected(false);
        supplierRows().addSupplier(newSupplier(QStringLiteral("Bilal"), std::nullopt));
        SupplierProvider suppliers;
        runTask(suppliers.loadSuppliers());
        // Set up after the load, so that only a replacement of the rows caused by the writes below
        // would be counted.
        QSignalSpy readAgain(&suppliers.syncedRows(), &SyncedListBase::rowsReplaced);
        QVERIFY(runTask(
            suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")))));
        QCOMPARE(firstNamesOf(suppliers.suppliers()), (QStringList{"Ali", "Bilal"}));
        Supplier edited = suppliers.suppliers().first();
        edited.firstName = QStringLiteral("Aslam");
        QVERIFY(runTask(suppliers.updateSupplier(edited)));
        // "asl" matches Aslam but not the earlier Ali, so a hit proves the text being searched
        // changed with the edit. The query stays set during the delete, which must empty the
        // filtered list.
        suppliers.setSearchQuery(QStringLiteral("asl"));
        QCOMPARE(firstNamesOf(suppliers.filteredSuppliers()), QStringList{"Aslam"});
        QVERIFY(runTask(suppliers.deleteSupplier(*edited.id)));
        QVERIFY(suppliers.filteredSuppliers().isEmpty());
        QCOMPARE(firstNamesOf(suppliers.suppliers()), QStringList{"Bilal"});
        QCOMPARE(readAgain.size(), 0);
    }

    // The edit dialog passes no e-mail for a blank one: the stored row, which reads back with the
    // empty e-mail, is what goes to the server.
    void anEditWithoutEmailIsSentAsStored() {
        signIn();
        SupplierProvider suppliers;
        QVERIFY(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")))));
        Supplier edited = supplierRows().getAllSuppliers().first();
        // The edit carries no server id, yet the stored row must keep the one it has: the last
        // check reads it and compares it with the server's.
        edited.serverId.reset();
        edited.email.reset();
        edited.city = QStringLiteral("Multan");
        QVERIFY(runTask(suppliers.updateSupplier(edited)));
        const Supplier stored = supplierRows().getAllSuppliers().first();
        QCOMPARE(stored.isSynced, 1);
        QCOMPARE(stored.email, std::optional<QString>(QString()));
        const QJsonObject onServer = serverSuppliers().first().toObject();
        QCOMPARE(onServer.value(QStringLiteral("city")).toString(), QStringLiteral("Multan"));
        QCOMPARE(onServer.value(QStringLiteral("email")).toString(), QString());
        QCOMPARE(onServer.value(QStringLiteral("id")).toInteger(), stored.serverId.value());
    }

    void deleteQueuesOnlyWhatTheServerKnows_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("queued");
        // A supplier added offline has no server id, so there is nothing to delete on the server
        // and nothing is queued.
        QTest::newRow("never sent") << false << 0;
        QTest::newRow("sent, deleted offline") << true << 1;
    }

    void deleteQueuesOnlyWhatTheServerKnows() {
        QFETCH(bool, sent);
        QFETCH(int, queued);
        signIn();
        monitor->setConnected(sent);
        SupplierProvider suppliers;
        QVERIFY(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")))));
        const Supplier stored = supplierRows().getAllSuppliers().first();
        // The connection goes before the delete, so a deletion the server needs to hear of can
        // only wait in the queue. It waits under the server's id, not the local one.
        monitor->setConnected(false);
        QVERIFY(runTask(suppliers.deleteSupplier(*stored.id)));
        QVERIFY(suppliers.suppliers().isEmpty());
        const QList<PendingDelete> pending = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(pending.size(), queued);
        if (queued > 0) {
            QCOMPARE(pending.first().entity, QStringLiteral("supplier"));
            QCOMPARE(pending.first().serverId, stored.serverId.value());
        }
    }

    // On an empty table, the server's suppliers come in as synced rows, except one whose deletion is
    // still queued here.
    void pullSkipsQueuedDeletions() {
        signIn();
        QList<qint64> serverIds;
        server.inServer([&](DevAccountServer& dev) {
            for (const char* name : {"Ali", "Bilal"}) {
                serverIds << dev.store()
                                 .insert(account.id, QStringLiteral("suppliers"),
                                         {{QStringLiteral("firstName"), QString::fromLatin1(name)},
                                          {QStringLiteral("status"), 1},
                                          {QStringLiteral("createdOn"), IsoDateTime::now()}})
                                 .value(QStringLiteral("id"))
                                 .toInteger();
            }
        });
        // Index 1 is Bilal, since the ids were collected in the order of insertion. No local row
        // exists for him; the queued deletion alone must keep him out.
        LocalPendingDeleteService::instance().add(QStringLiteral("supplier"), serverIds.at(1));
        SupplierProvider suppliers;
        runTask(suppliers.loadSuppliers());
        QCOMPARE(firstNamesOf(suppliers.suppliers()), QStringList{"Ali"});
        QCOMPARE(suppliers.suppliers().first().isSynced, 1);
        QCOMPARE(suppliers.suppliers().first().serverId, serverIds.at(0));
    }

    void twoPushesAtOnceSendEachSupplierOnce() {
        signIn();
        monitor->setConnected(false);
        SupplierProvider suppliers;
        for (const char* name : {"Ali", "Bilal", "Hamid"}) {
            QVERIFY(runTask(suppliers.addSupplier(newSupplier(QString::fromLatin1(name), QString()))));
        }
        monitor->setConnected(true);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers"), fault(0, {}, 100));
        server.clearRequests();
        // A QCoro task starts running when called, so this push is already under way when the
        // second begins. Each supplier must still be posted once: 3 requests, not 6.
        QCoro::Task<SyncReport> first = suppliers.syncUnsyncedSuppliers();
        const SyncReport second = runTask(suppliers.syncUnsyncedSuppliers());
        QVERIFY(runTask(std::move(first)).complete());
        QVERIFY(second.complete());
        QCOMPARE(postsTo(server.requests(), QStringLiteral("/suppliers")), 3);
        QCOMPARE(serverSuppliers().size(), 3);
    }

    // An answer of the server reaches the log only with its secrets hidden.
    void answersAreRedactedInTheLog() {
        signIn();
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers"),
                            fault(200, R"({"id":7,"token":"abc.def.ghi"})"));
        LogCapture log;
        SupplierProvider suppliers;
        QVERIFY(runTask(suppliers.addSupplier(newSupplier(QStringLiteral("Ali"), QStringLiteral("ali@traders.pk")))));
        // Shows that the answer was logged at all; without this, the next check would also pass on
        // an empty log.
        QVERIFY(log.mentions(QStringLiteral("Supplier create body: ")));
        QVERIFY(!log.mentions(QStringLiteral("abc.def.ghi")));
    }
};

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(SupplierProviderTest)
#include "supplier_provider_test.moc"
