/*
 * Runs a CategoryProvider against a local category table and a development server, and checks what
 * each operation leaves in the table, in the provider's own list, in the deletion queue and on the
 * server. Before each case init() gives an empty database, no faults, an empty request log, a
 * connected monitor and a newly signed-in account, so cases share no rows. A case sets its
 * starting state through the local services, the monitor or the server's faults, runs the
 * provider's coroutines with runTask and then reads the stores. Overlapping work is made by
 * starting a coroutine and awaiting it only later.
 */
#include "core/security/token_store.h"
#include "providers/category_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "services/local_pending_delete_service.h"
#include "services/server_side_services/remote_category_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
// Leaves id and serverId unset, so the result looks like a row that was not stored yet. A caller
// that means an existing row has to assign the id itself, as the rename case does.
Category newCategory(const QString& name, bool active = true) {
    Category category;
    category.name = name;
    category.status = active;
    category.createdOn = QDateTime::currentDateTime();
    return category;
}

LocalCategoryService& categories() {
    return LocalCategoryService::instance();
}

// A category stored here as if the server already had it.
qint64 storeSyncedCategory(const QString& name, qint64 serverId) {
    // The insert returns the local id that both following calls need. The sync mark comes last, so
    // the row does not count as synced before it has a server id.
    const qint64 id = categories().addCategory(newCategory(name));
    categories().updateServerId(id, serverId);
    categories().updateSyncStatus(id);
    return id;
}

// Compares only the end of the path: a prefix before /categories does not matter, and
// /categories/5 is not counted for /categories. A default-constructed path matches any request of
// the method, which is how the overlap case counts PUTs.
int requestsTo(const QList<DevRecordedRequest>& requests, const QString& method, const QString& path) {
    int count = 0;
    for (const DevRecordedRequest& request : requests) {
        if (request.method == method && request.path.endsWith(path)) {
            ++count;
        }
    }
    return count;
}
} // namespace

// The categories' state holder against the development server: local first, sent when online and
// signed in, marked synced only when the server confirmed the row with its id.
class CategoryProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Installed once as the global monitor, so setConnected() here decides whether the provider
    // under test believes it is online. The server stays reachable for the test's own direct calls
    // either way.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn account;

    // Asks the server directly with the account's token, past the provider and the local table, so
    // a case can compare what the server holds with what was recorded here.
    QList<Category> serverCategories() {
        return runTask(RemoteCategoryService::getCategories(account.token));
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Qt runs this before each case and again before each data row. The database is replaced
    // before the category service is initialised on it, and the connection is switched back on
    // because cases turn it off.
    void init() {
        env.resetDatabase();
        categories().init();
        server.faults().clear();
        server.clearRequests();
        monitor->setConnected(true);
        // Every case works with a shop of its own on the server.
        static int round = 0;
        // round is static and keeps counting over cases and data rows (categories1, categories2,
        // ...). The server outlives the single case, so a repeated name would meet an account that
        // already exists.
        account = server.createAccount(QStringLiteral("categories%1@shop.test").arg(++round),
                                       QStringLiteral("secret1"));
        // Creating the account only returns a token; storing it is what signs the provider in. The
        // signed-out row further down clears it again.
        runTask(TokenStore::setToken(account.token));
    }

    void createAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty: the server answers itself
        QTest::addColumn<bool>("synced");
        QTest::newRow("answer with its id") << 0 << QByteArray() << true;
        // A 200 is not enough to mark a row synced. The answer must carry the id as a JSON number,
        // so a missing id and the text "12" both leave the row waiting.
        QTest::newRow("answer without id") << 200 << QByteArray(R"({"success": true})") << false;
        QTest::newRow("id as text") << 200 << QByteArray(R"({"id": "12"})") << false;
        QTest::newRow("refused") << 422 << QByteArray() << false;
        QTest::newRow("server error") << 500 << QByteArray() << false;
    }

    // The immediate send of an add and the later push treat the answer alike.
    void createAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, synced);
        // Status 0 sets no fault: the request reaches the server's own handler, which stores the
        // category and answers with a real id.
        if (status != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault(status, body));
        }
        CategoryProvider provider;
        // True in each data row, after a 500 too: the result reports the local insert, while a
        // failed send shows only in isSynced and serverId.
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("Tea")))));
        const Category added = categories().getAllCategories().first();
        QCOMPARE(added.isSynced, synced ? 1 : 0);
        QCOMPARE(added.serverId.has_value(), synced);
        QVERIFY(!provider.error());
        // The list held by the provider must show the same flag as the table, so it has to be
        // brought up to date after the send and not only after the insert.
        QCOMPARE(provider.categories().first().isSynced, added.isSynced);

        // Written past the provider, so only the push can send it. In the failing rows Tea is
        // still unsynced as well and the push tries it a second time.
        categories().addCategory(newCategory(QStringLiteral("Milk")));
        runTask(provider.syncUnsyncedCategories());
        for (const Category& category : categories().getAllCategories()) {
            QCOMPARE(category.isSynced, synced ? 1 : 0);
            QCOMPARE(category.serverId.has_value(), synced);
        }
        // Two and not three: the push must not create Tea again after the add has already sent it.
        if (synced) {
            QCOMPARE(serverCategories().size(), 2);
        }
    }

    // An edit made while the create is on its way: the create's answer is followed by an update with
    // the newer name before the row counts as synced; the server holds one category.
    void anEditWhileTheCreateIsOnTheWayIsSentAfterIt() {
        // Status 0 with an empty body keeps the server's own answer, and the third argument delays
        // it, which holds the create open long enough for the edit below.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault(0, {}, 300));
        CategoryProvider provider;
        // Started but not awaited. The coroutine runs on its own until it first suspends, and by
        // then the row is in the table, so the next line can already read its id.
        QCoro::Task<bool> adding = provider.addCategory(newCategory(QStringLiteral("Tea")));
        const qint64 id = categories().getAllCategories().first().id.value();
        // Carries the local id but no server id, as the create has not been answered yet. The
        // later update has to take the server id from the stored row.
        Category renamed = newCategory(QStringLiteral("Green Tea"));
        renamed.id = id;
        QVERIFY(runTask(provider.updateCategory(renamed)));
        QVERIFY(runTask(std::move(adding)));
        const Category stored = categories().getCategoryById(id).value();
        QVERIFY(stored.serverId.has_value());
        QCOMPARE(stored.isSynced, 1);
        QCOMPARE(serverCategories().first().name, QStringLiteral("Green Tea"));
        QCOMPARE(serverCategories().size(), 1);
    }

    // Two pushes and an add overlap. If both pushes listed A, B and C while the delayed creates
    // were open, 3 + 3 + 1 = 7 POSTs would go out instead of 3 + 1 = 4.
    void pushesGoOneAtATime() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault(0, {}, 100));
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            categories().addCategory(newCategory(name));
        }
        CategoryProvider provider;
        // All three coroutines are started before the first one is awaited; awaiting each in turn
        // would leave nothing to overlap.
        QCoro::Task<void> first = provider.syncUnsyncedCategories();
        QCoro::Task<void> second = provider.syncUnsyncedCategories();
        QCoro::Task<bool> adding = provider.addCategory(newCategory(QStringLiteral("D")));
        runTask(std::move(first));
        runTask(std::move(second));
        QVERIFY(runTask(std::move(adding)));
        // Each category went out exactly once.
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/categories")), 4);
        // No row changed while its create was open, so no create needs a following update.
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("PUT"), QString()), 0);
        QCOMPARE(serverCategories().size(), 4);
        QCOMPARE(provider.pendingChanges(), 0);
    }

    // The blank row goes in through the service, so the push itself has to hold it back. It stays
    // in the table with isSynced 0 instead of being dropped.
    void aBlankNameIsNeverSent() {
        const qint64 blank = categories().addCategory(newCategory(QStringLiteral("   ")));
        CategoryProvider provider;
        // Must exist before the push starts, or the skip message would be written before anyone
        // collects it.
        LogCapture log;
        runTask(provider.syncUnsyncedCategories());
        QVERIFY(log.mentions(QStringLiteral("⏭️ Skipping category %1 with empty name").arg(blank)));
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/categories")), 0);
        QCOMPARE(categories().getCategoryById(blank)->isSynced, 0);
    }

    void anUpdateGoesToTheServer() {
        CategoryProvider provider;
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("Tea")))));
        // Read back from the table so that the copy carries the local id and the server id the add
        // has just received.
        Category edited = categories().getAllCategories().first();
        edited.name = QStringLiteral("Black Tea");
        edited.status = false;
        QVERIFY(runTask(provider.updateCategory(edited)));
        QCOMPARE(categories().getCategoryById(*edited.id)->isSynced, 1);
        QCOMPARE(serverCategories().first().name, QStringLiteral("Black Tea"));
        QCOMPARE(serverCategories().first().status, false);
        // A failing update leaves the row unsent.
        server.faults().set(QStringLiteral("PUT"), QStringLiteral("/categories/{id}"), fault(500));
        edited.name = QStringLiteral("Tea");
        // Still true, because the local write succeeded. The refused PUT shows only in the sync
        // mark, which falls from 1 to 0.
        QVERIFY(runTask(provider.updateCategory(edited)));
        QCOMPARE(categories().getCategoryById(*edited.id)->isSynced, 0);
    }

    // A deletion is queued only when the server knows the row and cannot be told now. Online it is
    // told at once, and a category that was never sent has nothing to delete there.
    void deletes_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<int>("queued");
        QTest::newRow("online, known to the server") << true << true << 0;
        QTest::newRow("offline, known to the server") << false << true << 1;
        QTest::newRow("offline, never sent") << false << false << 0;
    }

    void deletes() {
        QFETCH(bool, online);
        QFETCH(bool, sent);
        QFETCH(int, queued);
        CategoryProvider provider;
        // The connection during the add decides whether the category gets a server id. It is set
        // to the value the deletion should meet only after that has been checked.
        monitor->setConnected(sent);
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("Tea")))));
        const Category stored = categories().getAllCategories().first();
        QCOMPARE(stored.serverId.has_value(), sent);
        monitor->setConnected(online);
        QVERIFY(runTask(provider.deleteCategory(*stored.id)));
        QVERIFY(categories().getAllCategories().isEmpty());
        QVERIFY(provider.categories().isEmpty());
        const QList<PendingDelete> pending = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(pending.size(), queued);
        if (queued > 0) {
            QCOMPARE(pending.first().entity, QStringLiteral("category"));
            // The queue needs the server's id: the local row is already gone when the deletion is
            // sent later.
            QCOMPARE(pending.first().serverId, *stored.serverId);
        }
        if (online) {
            QVERIFY(serverCategories().isEmpty());
        }
    }

    void theFirstPullSkipsQueuedDeletionsAndKeepsLocalIds() {
        // Created directly on the server, so the local table stays empty, which is what makes
        // loadCategories() pull.
        const qint64 tea = runTask(RemoteCategoryService::createCategory(QStringLiteral("Tea"),
                                                                         QStringLiteral("1"), account.token))
                               .value(QStringLiteral("id"))
                               .toInteger();
        const qint64 gone = runTask(RemoteCategoryService::createCategory(QStringLiteral("Gone"),
                                                                          QStringLiteral("1"), account.token))
                                .value(QStringLiteral("id"))
                                .toInteger();
        runTask(
            RemoteCategoryService::createCategory(QStringLiteral("Old"), QStringLiteral("0"), account.token));
        // The entity is part of the match. Gone is queued as a category and left out, while Tea's
        // id is queued as a product and must not hide Tea: three on the server minus one gives the
        // two expected below.
        LocalPendingDeleteService::instance().add(QStringLiteral("category"), gone);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), tea);

        CategoryProvider provider;
        runTask(provider.loadCategories());
        QVERIFY(!provider.error());
        QCOMPARE(provider.categories().size(), 2);
        for (const Category& category : provider.categories()) {
            QVERIFY(category.id.has_value());
            QCOMPARE(category.isSynced, 1);
            QVERIFY(category.name != QLatin1String("Gone"));
            // The held list must carry the ids of the local table. Looking a category up by its id
            // has to give the same name, or an edit would reach another row.
            QCOMPARE(categories().getCategoryById(*category.id)->name, category.name);
        }
        // Pulled categories can be edited at once.
        Category first = provider.categories().first();
        first.name += QStringLiteral(" (edited)");
        QVERIFY(runTask(provider.updateCategory(first)));
    }

    void theFirstPullNeedsAShopOnline_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("offline") << false << true;
        QTest::newRow("signed out") << true << false;
        // The counterpart to the two rows above: here exactly one GET is expected, so their zero
        // means the pull was held back and not that the count misses requests.
        QTest::newRow("empty server list") << true << true;
    }

    void theFirstPullNeedsAShopOnline() {
        QFETCH(bool, online);
        QFETCH(bool, signedIn);
        monitor->setConnected(online);
        if (!signedIn) {
            runTask(TokenStore::clear());
        }
        CategoryProvider provider;
        runTask(provider.loadCategories());
        QVERIFY(provider.categories().isEmpty());
        QVERIFY(!provider.error());
        QVERIFY(!provider.isLoading());
        QCOMPARE(requestsTo(server.requests(), QStringLiteral("GET"), QStringLiteral("/categories")),
                 online && signedIn ? 1 : 0);
    }

    // Pending counts the unsent categories and the queued category deletion: 2 + 1 = 3, and 1 once
    // both categories are sent. The queued product deletion is not counted. A refusing server
    // leaves 3 as well, but is not reported as offline.
    void syncReports_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("postStatus"); // 0: the server answers itself
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("pending");
        // The queued category deletion is sent by the synchronisation manager, so it still waits.
        QTest::newRow("everything sent") << true << 0 << false << 1;
        QTest::newRow("offline") << false << 0 << true << 3;
        QTest::newRow("server refuses") << true << 500 << false << 3;
    }

    void syncReports() {
        QFETCH(bool, online);
        QFETCH(int, postStatus);
        QFETCH(bool, offline);
        QFETCH(int, pending);
        monitor->setConnected(online);
        if (postStatus != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"), fault(postStatus));
        }
        categories().addCategory(newCategory(QStringLiteral("A")));
        categories().addCategory(newCategory(QStringLiteral("B")));
        LocalPendingDeleteService::instance().add(QStringLiteral("category"), 77);
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 78);
        CategoryProvider provider;
        const CategoryProvider::SyncReport report = runTask(provider.syncNow());
        QCOMPARE(report.offline, offline);
        QCOMPARE(report.pending, pending);
        // Nothing was loaded before, so syncNow() fills the held list itself, in the offline and
        // refused rows too.
        QCOMPARE(provider.categories().size(), 2);
    }

    // Offline throughout, so only the local rules decide. "Tea", "tea" and "Tea " are three
    // different names; only an exact repeat is refused, and the next successful add clears the
    // error.
    void namesAreComparedExactly() {
        monitor->setConnected(false);
        CategoryProvider provider;
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("Tea")))));
        QVERIFY(!runTask(provider.addCategory(newCategory(QStringLiteral("Tea")))));
        QCOMPARE(provider.error(), std::optional<QString>(QStringLiteral("Category already exists")));
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("tea")))));
        QVERIFY(runTask(provider.addCategory(newCategory(QStringLiteral("Tea ")))));
        QVERIFY(!provider.error());
        QCOMPARE(provider.categories().size(), 3);

        Category tea;
        for (const Category& category : provider.categories()) {
            if (category.name == QLatin1String("Tea")) {
                tea = category;
            }
        }
        // The duplicate check has to leave out the row being edited, or saving it without a new
        // name would be refused.
        QVERIFY(runTask(provider.updateCategory(tea))); // its own name
        tea.name = QStringLiteral("tea");
        QVERIFY(!runTask(provider.updateCategory(tea)));
        QCOMPARE(provider.error(), std::optional<QString>(QStringLiteral("Category already exists")));
        // Deleted past the provider, whose held list has not been told. The update must notice
        // that the row is gone from the table.
        categories().deleteCategory(*tea.id);
        tea.name = QStringLiteral("Chai");
        QVERIFY(!runTask(provider.updateCategory(tea)));
        QCOMPARE(provider.error(), std::optional<QString>(QStringLiteral("Category not found")));
        Category withoutId = newCategory(QStringLiteral("X"));
        QVERIFY(!runTask(provider.updateCategory(withoutId)));
        QVERIFY(provider.error()->startsWith(QLatin1String("Failed to update category: ")));
    }

    void theCheckIgnoringCaseAsksTheStore_data() {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("known");
        QTest::newRow("same") << QStringLiteral("Çay") << true;
        // A comparison that folds only A to Z would miss Ç against ç. The last row shows that
        // blanks are not trimmed here either.
        QTest::newRow("other case, beyond ASCII") << QStringLiteral("çAY") << true;
        QTest::newRow("other name") << QStringLiteral("Chai") << false;
        QTest::newRow("with a blank") << QStringLiteral("Çay ") << false;
    }

    void theCheckIgnoringCaseAsksTheStore() {
        QFETCH(QString, asked);
        QFETCH(bool, known);
        categories().addCategory(newCategory(QStringLiteral("Çay")));
        // The held list is still empty, so a yes can only come from the table.
        const CategoryProvider provider; // nothing read yet
        QCOMPARE(provider.hasNameIgnoringCase(asked), known);
    }

    void filters() {
        storeSyncedCategory(QStringLiteral("Cold Drinks"), 1);
        const qint64 hot = categories().addCategory(newCategory(QStringLiteral("Hot drinks"), false));
        categories().addCategory(newCategory(QStringLiteral("Snacks"), false));
        CategoryProvider provider;
        runTask(provider.loadCategories());
        // Inactive leaves Hot drinks and Snacks, and DRINK in any case then leaves only Hot
        // drinks. Both conditions must hold at once.
        provider.setStatusFilter(QStringLiteral("Inactive"));
        provider.setSearchQuery(QStringLiteral("DRINK"));
        QCOMPARE(provider.filteredCategories().size(), 1);
        QCOMPARE(provider.filteredCategories().first().id, hot);
        provider.setStatusFilter(QStringLiteral("Active"));
        QCOMPARE(provider.filteredCategories().first().name, QStringLiteral("Cold Drinks"));
        provider.setStatusFilter(QStringLiteral("All"));
        // The leading blank matches the one inside "Cold Drinks" and "Hot drinks".
        provider.setSearchQuery(QStringLiteral(" drinks"));
        QCOMPARE(provider.filteredCategories().size(), 2); // the search text is not trimmed
        // A status outside the three known ones shows nothing instead of falling back to All.
        provider.setStatusFilter(QStringLiteral("Other"));
        QVERIFY(provider.filteredCategories().isEmpty());
    }

    void aFailingLoadKeepsTheList() {
        categories().addCategory(newCategory(QStringLiteral("Tea")));
        CategoryProvider provider;
        runTask(provider.loadCategories());
        QCOMPARE(provider.categories().size(), 1);
        // The text cannot be read as a date, so the next load fails while reading the rows and not
        // while opening the table.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE categories SET createdOn = 'soon'"));
        runTask(provider.loadCategories());
        QVERIFY(provider.error()->startsWith(
            QLatin1String("Failed to load categories: Get categories failed: ")));
        QCOMPARE(provider.categories().size(), 1);
        // The loading flag has to fall on the failing path too, or the list would look busy for
        // good.
        QVERIFY(!provider.isLoading());
    }
};

// Creates a QCoreApplication without a GUI, whose event loop the coroutines need. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(CategoryProviderTest)
#include "category_provider_test.moc"
