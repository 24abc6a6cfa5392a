/*
 * Exercises ProductProvider end to end: local SQLite rows on one side, a development server with
 * an account on the other. A typical test arranges rows through the store or raw SQL, sets
 * connectivity and server faults, runs one of the holder's tasks, then compares three places: the
 * table, the holder's own lists and what the server received or stored. Those services are shared
 * by the whole run, so init() puts them back before each test and each data row. Tests that need
 * the server must call signIn() first, since server rows belong to an account.
 */
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "core/values/iso_date_time.h"
#include "providers/product_provider.h"
#include "providers/settings_provider.h"
#include "services/csv_exporter.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {

// The tests look into the table through this store as well as through the holder, so a result that
// exists only in the holder's lists does not pass for a stored one.
LocalProductService& catalogueStore() {
    return LocalProductService::instance();
}

// Has the signature of an SQLite commit hook; count is the pointer given at registration. The
// return value matters: 0 lets the commit go on, anything else would turn it into a rollback.
int countStockPushCommit(void* count) {
    ++*static_cast<int*>(count);
    return 0;
}

// Raw access for row states the tests write themselves, such as a row marked unsynced again, a
// foreign SKU or a dropped table.
SQLite::Database& catalogueDb() {
    return DatabaseService::instance().database();
}

// A product stored here: unsynced, with a server id (and then synced) when one is given.
Product keptProduct(const QString& name, const QString& category = QStringLiteral("General"),
                    std::optional<qint64> serverId = std::nullopt, const QString& brand = QStringLiteral("House")) {
    // The fixed numbers are relied on further down: quantity 10 makes a restock by 5 end at 15,
    // and prices 80 and 100 differ by 20, which a test tells apart from a stored margin of 7.
    Product product;
    product.name = name;
    product.sku = QStringLiteral("SKU-") + name;
    product.category = category;
    product.brand = brand;
    product.purchasePrice = Money::fromWhole(80);
    product.salePrice = Money::fromWhole(100);
    product.unit = QStringLiteral("Pc");
    product.quantity = 10;
    product.quantityAlert = 2;
    product.createdBy = QStringLiteral("owner");
    const qint64 id = catalogueStore().addProduct(product);
    // Two steps, because having a server id and being synced are separate states of a row. Tests
    // that need a row known to the server but waiting to be pushed set isSynced back to 0
    // afterwards.
    if (serverId) {
        catalogueStore().updateServerId(id, *serverId);
        catalogueStore().updateSyncStatus(id);
    }
    // Read back instead of returning the local copy, so that the caller gets the row's id, server
    // id and sync state as stored. The row was added just above, hence the dereference without a
    // check.
    return *catalogueStore().getProductById(id);
}

// A product as the forms hand it to the holder.
Product newProduct(const QString& name) {
    // No id and no margin are set: the first is given on storing, and the second lets a test see
    // the margin worked out as 120.5 - 80 = 40.5.
    Product product;
    product.name = name;
    product.sku = QStringLiteral("NEW-") + name;
    product.category = QStringLiteral("Tea");
    product.brand = QStringLiteral("Royal");
    product.purchasePrice = Money::fromWhole(80);
    product.salePrice = Money::fromDouble(120.5);
    product.unit = QStringLiteral("Box");
    product.quantity = 7;
    product.quantityAlert = 2;
    product.createdBy = QStringLiteral("owner");
    product.productType = QStringLiteral("Single");
    return product;
}

// Matches the end of the path, so "/products" finds the creates but not a request to
// "/products/5", and a prefix in front of the route does not matter. The method is compared
// exactly, in the spelling recorded.
QList<DevRecordedRequest> productRequestsTo(const QList<DevRecordedRequest>& all, const QString& method, const QString& pathEnd) {
    QList<DevRecordedRequest> found;
    for (const DevRecordedRequest& request : all) {
        if (request.method == method && request.path.endsWith(pathEnd)) {
            found.append(request);
        }
    }
    return found;
}

// Keeps the order of the list, so comparing the result checks the order of the products as well as
// which ones are there.
QStringList skusOf(const QList<Product>& products) {
    QStringList skus;
    for (const Product& product : products) {
        skus.append(product.sku);
    }
    return skus;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data added supplies
// its rows. The members live as long as the test object, that is through all tests; what must not
// leak from one test to the next is cleared in init().
class ProductProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared after env, so it is constructed after the environment and destroyed before it.
    DevServerFixture server;
    // One fake serves the whole run. Tests switch it with setConnected(), also in the middle of a
    // test, and init() sets it back to connected.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    // Counts on across tests and is not reset in init(), so that each signIn() registers a new
    // account name on the one server.
    int accounts = 0;

    // A new account starts with no products, which keeps what earlier tests left on the server out
    // of sight. Without this call there is no token, because init() clears it.
    void signIn() {
        owner = server.createAccount(QStringLiteral("catalogue%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
    }

    // Gives an empty object when the account has no product with that id; deletes() uses this to
    // see that the server's row is gone. The result is filled inside the callback, so it is read
    // after inServer() returns.
    QJsonObject onServer(qint64 serverId) {
        QJsonObject found;
        server.inServer([&](DevAccountServer& s) {
            if (const auto row = s.store().find(owner.id, QStringLiteral("products"), serverId)) {
                found = *row;
            }
        });
        return found;
    }

    // Inserts straight into the server's store, not through a request, so neither the recorded
    // requests nor the faults are touched. The "SRV-" prefix tells a row pulled from the server
    // from one made here with "SKU-".
    qint64 createOnServer(const QString& name) {
        qint64 id = 0;
        server.inServer([&](DevAccountServer& s) {
            id = s.store()
                     .insert(owner.id, QStringLiteral("products"),
                             QJsonObject{{"name", name}, {"sku", "SRV-" + name}, {"category", "Server"},
                                         {"brand", "Cloud"}, {"purchasePrice", 5}, {"salePrice", 9},
                                         {"unit", "Pc"}, {"quantity", 3}, {"quantityAlert", 1},
                                         {"createdBy", "web"}, {"productType", "Single"}, {"status", 1}})
                     .value(QStringLiteral("id"))
                     .toInteger();
        });
        return id;
    }

private slots:
    // Runs once before the first test, so the fake is in place before any holder is created.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Runs before each test and each data row. The order counts at the ends: the database is reset
    // first and the store initialised on it last.
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        // A fault left over from one test would otherwise answer the requests of the next, and old
        // requests would spoil the counts taken from the server's record.
        server.faults().clear();
        server.clearRequests();
        catalogueStore().init();
    }

    // The expected SKU is three letters of the company, three of the name when it has any, and the
    // number of stored products plus one in four digits: 41 stored give 0042. PRD stands in when
    // the company yields no usable letters or there are no settings.
    void generateSku_data() {
        QTest::addColumn<QString>("company"); // empty: no saved settings
        // The sign carries a flag: the absolute value is how many products to store, and a
        // negative one also asks for the next candidate SKU to be taken already.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("company, name, 42nd") << "Star Mart" << 41 << "Green Tea" << "^STA-GRE-0042$";
        QTest::newRow("no name") << "Star Mart" << 41 << "" << "^STA-0042$";
        QTest::newRow("symbols only") << "Star Mart" << 0 << "%%" << "^STA-0001$";
        QTest::newRow("no settings") << "" << 3 << "Rice" << "^PRD-RIC-0004$";
        QTest::newRow("company without ASCII") << "چائے گھر" << 0 << "Tea" << "^PRD-TEA-0001$";
        // 2 stored, one of them already SKU-3's candidate: prefix and six digits of the time.
        QTest::newRow("candidate taken") << "Star Mart" << -2 << "" << "^STA-\\d{6}$";
    }

    void generateSku() {
        QFETCH(QString, company);
        QFETCH(int, stored);
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        monitor->setConnected(false);
        // Has to outlive the holder, which is given a pointer to it below.
        SettingsProvider settings;
        settings.init();
        if (!company.isEmpty()) {
            SettingsProvider::BusinessEdit edit;
            edit.companyName = company;
            settings.updateBusiness(edit);
            QVERIFY(runTask(settings.saveBusiness()));
            // Loads the saved settings back, so the company name the holder sees has gone through
            // storage.
            runTask(settings.loadSettings(true));
        }
        for (int n = 0; n < std::abs(stored); ++n) {
            keptProduct(QString::number(n));
        }
        if (stored < 0) {
            // With two rows stored the candidate is number 2 + 1, STA-0003, so giving that SKU to
            // the first row forces the fallback to the time. Id 1 is the first row of the freshly
            // reset table.
            SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET sku = 'STA-0003' WHERE id = 1"));
        }
        // The row without a company passes no settings provider at all, while the company without
        // ASCII letters passes one with a name that cannot be used. Both have to end at PRD.
        ProductProvider holder(company.isEmpty() ? nullptr : &settings);
        const qint64 before = catalogueStore().countProducts();
        const QString sku = holder.generateSku(name);
        // The SKU is passed as the message, so a failing row shows what was generated.
        QVERIFY2(QRegularExpression(pattern).match(sku).hasMatch(), qPrintable(sku));
        QCOMPARE(catalogueStore().countProducts(), before); // nothing stored
    }

    // An empty table makes a load turn to the server when there is a connection. Offline it has to
    // end as an empty list, without an error and without a request.
    void emptyTableOfflineAsksNobody() {
        monitor->setConnected(false);
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        QVERIFY(holder.allProducts().isEmpty());
        QVERIFY(!holder.error());
        QVERIFY(server.requests().isEmpty());
    }

    // The first run pulls the server's list, without the products whose deletion still waits to
    // reach the server; each keeps the server's id as its local id and counts as synced.
    void firstRunPullSkipsQueuedDeletes() {
        signIn();
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts()); // the server has none yet: nothing stored
        QVERIFY(holder.allProducts().isEmpty());
        QCOMPARE(catalogueStore().countProducts(), 0);

        const qint64 tea = createOnServer(QStringLiteral("Tea"));
        const qint64 milk = createOnServer(QStringLiteral("Milk"));
        const qint64 rice = createOnServer(QStringLiteral("Rice"));
        // The queue holds an entity with a server id. Milk is waiting as a product and must be
        // left out; the id of Rice is queued under another entity, so Rice must still arrive.
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), milk);
        LocalPendingDeleteService::instance().add(QStringLiteral("category"), rice); // another family
        // The table is still empty after the first load, so this one asks the server again instead
        // of reading local rows.
        runTask(holder.loadProducts());
        QCOMPARE(skusOf(holder.allProducts()), (QStringList{"SRV-Tea", "SRV-Rice"}));
        for (const Product& pulled : holder.allProducts()) {
            QCOMPARE(pulled.id, pulled.serverId);
            QCOMPARE(pulled.isSynced, 1);
        }
        QCOMPARE(holder.allProducts().first().id, std::optional<qint64>(tea));
        QCOMPARE(catalogueStore().countProducts(), 2);
        // A pulled row takes the server's id as its local id, so looking up that same number here
        // would find Milk if it had been stored.
        QVERIFY(!catalogueStore().getProductById(milk));
    }

    // A failed load keeps what was shown; a load nobody waits for (as the dashboard starts it) ends
    // quietly in error() too.
    void failedLoadKeepsTheLists() {
        signIn();
        keptProduct(QStringLiteral("Tea"));
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        QCOMPARE(holder.filteredCount(), 1);
        // Emptied behind the holder's back: its lists still show Tea, but the next load finds no
        // rows and goes to the server, where the fault waits.
        SqlRows::execute(catalogueDb(), QStringLiteral("DELETE FROM products"));
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/products"), fault(500));
        {
            // The task handle goes out of scope at the end of this block while the load may still
            // be running. The holder stays alive beyond it.
            auto detached = holder.loadProducts();
            Q_UNUSED(detached);
        }
        // Nobody awaits the load, so this wait runs the event loop until the holder reports that
        // it has ended.
        QTRY_VERIFY(!holder.isLoading());
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("Failed to load products: Failed to fetch products")));
        // Both the full list and the view still hold Tea, although the table behind them is empty
        // by now.
        QCOMPARE(holder.allProducts().size(), 1);
        QCOMPARE(holder.filteredCount(), 1);
    }

    void filtersAndNames() {
        monitor->setConnected(false);
        keptProduct(QStringLiteral("Biscuits"), QStringLiteral("Tea and Coffee"), std::nullopt, QStringLiteral("Royal"));
        keptProduct(QStringLiteral("Chips"), QStringLiteral("Snacks"));
        keptProduct(QStringLiteral("Cola"), QStringLiteral("Drinks"), std::nullopt, QStringLiteral("Royal"));
        const Product nuts = keptProduct(QStringLiteral("Nuts"), QStringLiteral("Snacks"));
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        // "All" comes first, then each name once in the order of its first product. Snacks belongs
        // to two products and is listed once.
        QCOMPARE(holder.getCategories(), (QStringList{"All", "Tea and Coffee", "Snacks", "Drinks"}));
        QCOMPARE(holder.getBrands(), (QStringList{"All", "Royal", "House"}));

        // The search ignores case. No other product has "tea" in its fields, and Biscuits matches
        // through "Tea and Coffee", not through its name or SKU.
        holder.setSearchQuery(QStringLiteral("TEA"));
        QCOMPARE(skusOf(holder.filteredProducts()), QStringList{"SKU-Biscuits"}); // by its category
        // The search is cleared first, because the filters add up: a leftover "TEA" would also
        // empty the view and hide what the category filter does.
        holder.setSearchQuery(QString());
        holder.setCategoryFilter(QStringLiteral("snacks")); // exact, case counts
        QCOMPARE(holder.filteredCount(), 0);
        holder.setCategoryFilter(QStringLiteral("Snacks"));
        // Brand and category apply together. Chips and Nuts are the products that are both in
        // Snacks and of the brand House.
        holder.setBrandFilter(QStringLiteral("House"));
        QCOMPARE(skusOf(holder.filteredProducts()), (QStringList{"SKU-Chips", "SKU-Nuts"}));

        // The names follow single changes.
        Product moved = nuts;
        moved.category = QStringLiteral("Dry Fruit");
        // The new category is appended because no other product has it yet, and Snacks stays
        // because Chips still belongs to it.
        QVERIFY(runTask(holder.updateProduct(moved)));
        QCOMPARE(holder.getCategories(), (QStringList{"All", "Tea and Coffee", "Snacks", "Drinks", "Dry Fruit"}));
        QCOMPARE(skusOf(holder.filteredProducts()), QStringList{"SKU-Chips"}); // left the filter
        // Nuts was the one product in Dry Fruit, so the name has to go with it. The filters are
        // still set and do not narrow the list of names.
        QVERIFY(runTask(holder.deleteProduct(*nuts.id)));
        QCOMPARE(holder.getCategories(), (QStringList{"All", "Tea and Coffee", "Snacks", "Drinks"}));
    }

    // A write changes its own row of the view and never replaces the view.
    void writesPatchOnlyTheirRow() {
        monitor->setConnected(false);
        keptProduct(QStringLiteral("Tea"));
        const Product milk = keptProduct(QStringLiteral("Milk"));
        keptProduct(QStringLiteral("Rice"));
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        holder.setCategoryFilter(QStringLiteral("General"));
        // Each SKU stored here contains "sku-" in some case, so the search is active without
        // hiding a row. The writes below are thus tested against a category filter and a search at
        // the same time.
        holder.setSearchQuery(QStringLiteral("sku-"));
        QCOMPARE(skusOf(holder.filteredProducts()), (QStringList{"SKU-Tea", "SKU-Milk", "SKU-Rice"}));

        // The spies are attached after the load and the filter changes, so what those emit is not
        // counted.
        QSignalSpy resets(&holder, &ProductProvider::filteredReset);
        QSignalSpy changedRows(&holder, &ProductProvider::filteredRowChanged);
        QSignalSpy removedRows(&holder, &ProductProvider::filteredRowRemoved);
        QSignalSpy insertedRows(&holder, &ProductProvider::filteredRowInserted);

        QVERIFY(runTask(holder.restockProduct(*milk.id, 5)));
        QCOMPARE(holder.filteredAt(1).quantity, 15);
        // At least one signal, since the number of changes reported for one write is not fixed
        // here; the row they name is.
        QVERIFY(changedRows.count() >= 1);
        QCOMPARE(changedRows.first().first().toInt(), 1);

        // Taken from the view, not from the milk read earlier, so the edit carries the restocked
        // quantity of 15 and does not set it back to 10.
        Product moved = holder.filteredAt(1);
        moved.category = QStringLiteral("Dairy"); // leaves the category filter
        QVERIFY(runTask(holder.updateProduct(moved)));
        QCOMPARE(removedRows.count(), 1);
        QCOMPARE(removedRows.first().first().toInt(), 1);
        QCOMPARE(skusOf(holder.filteredProducts()), (QStringList{"SKU-Tea", "SKU-Rice"}));

        Product added = newProduct(QStringLiteral("Biryani"));
        // newProduct() gives a "NEW-" SKU and the category Tea, which neither the search nor the
        // filter would let through. Both are replaced so that the new row appears in the view.
        added.sku = QStringLiteral("SKU-Biryani");
        added.category = QStringLiteral("General");
        QVERIFY(runTask(holder.addProduct(added)));
        QCOMPARE(insertedRows.count(), 1);
        // Row 2 is the end of the view, after Tea at 0 and Rice at 1.
        QCOMPARE(insertedRows.first().first().toInt(), 2);
        QCOMPARE(skusOf(holder.filteredProducts()), (QStringList{"SKU-Tea", "SKU-Rice", "SKU-Biryani"}));
        QVERIFY(holder.productWithSku(QStringLiteral("SKU-Biryani")).has_value());

        // Back into the filter: in its place in the list's order.
        moved.category = QStringLiteral("General");
        QVERIFY(runTask(holder.updateProduct(moved)));
        QCOMPARE(insertedRows.count(), 2);
        // Milk returns at row 1, between Tea and Rice, because the view follows the full list,
        // where it kept its place while hidden. Appending it would have given row 3.
        QCOMPARE(insertedRows.last().first().toInt(), 1);
        QCOMPARE(skusOf(holder.filteredProducts()), (QStringList{"SKU-Tea", "SKU-Milk", "SKU-Rice", "SKU-Biryani"}));
        // Restock, update and add have all gone through the single-row signals. A reset would make
        // an attached view rebuild itself.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(holder.allProducts().size(), 4);
    }

    // What the server answers to a new product decides whether the row counts as synced.
    void addAnswers_data() {
        QTest::addColumn<bool>("online");
        // Status 0 means that no fault is set and the server answers by itself; it is not sent as
        // a status.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("synced");
        QTest::newRow("offline") << false << 0 << QByteArray() << false;
        QTest::newRow("created") << true << 0 << QByteArray() << true;
        QTest::newRow("answered without id") << true << 200 << QByteArray(R"({"success": true})") << false;
        QTest::newRow("answered with null id") << true << 200 << QByteArray(R"({"success": true, "id": null})") << false;
        // A conflict that names an id counts as success: the product is already there, so the row
        // takes over 4242 and is not sent again.
        QTest::newRow("the server has it") << true << 409 << QByteArray(R"({"id": 4242})") << true;
        QTest::newRow("server failure") << true << 500 << QByteArray() << false;
    }

    // The add succeeds and error() stays empty in each row of the table, because storing the
    // product here is what counts. The server's answer decides only the sync state.
    void addAnswers() {
        QFETCH(bool, online);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, synced);
        signIn();
        monitor->setConnected(online);
        if (status != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), fault(status, body));
        }
        ProductProvider holder(nullptr);
        Product product = newProduct(QStringLiteral("Tea"));
        product.description = QStringLiteral("Loose leaf");
        product.discountValue = Money::fromWhole(5);
        // Created before the add, so that a message logged while sending is caught.
        LogCapture log;
        QVERIFY(runTask(holder.addProduct(product)));
        QVERIFY(!holder.error());
        const Product stored = *catalogueStore().getProductBySku(QStringLiteral("NEW-Tea"));
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        QCOMPARE(stored.serverId.has_value(), synced);
        // The holder's own copy has to follow the stored row after the answer, otherwise it would
        // show another sync state than the table until the next load.
        QCOMPARE(holder.productWithSku(QStringLiteral("NEW-Tea"))->isSynced, stored.isSynced);
        if (status == 409) {
            QCOMPARE(stored.serverId, std::optional<qint64>(4242));
        }
        // Only here did the server store the product itself. In the 409 row the answer is made up,
        // so there is no row 4242 to look at.
        if (synced && status == 0) {
            const QJsonObject sent = onServer(*stored.serverId);
            QCOMPARE(sent.value(QStringLiteral("description")).toString(), QStringLiteral("Loose leaf"));
            QCOMPARE(sent.value(QStringLiteral("discountValue")).toDouble(), 5.0);
            // The test sets no margin; it is the sale price less the purchase price, 120.5 - 80.
            QCOMPARE(sent.value(QStringLiteral("margin")).toDouble(), 40.5);
        }
        // The failed send is written to the log instead of error(), as the product itself was
        // added.
        if (status == 500) {
            QVERIFY(log.mentions(QStringLiteral("Product sync failed: Failed to create product")));
        }
    }

    void addRefusals() {
        monitor->setConnected(false);
        keptProduct(QStringLiteral("Tea"));
        ProductProvider holder(nullptr);
        Product taken = newProduct(QStringLiteral("Chai"));
        taken.sku = QStringLiteral("SKU-Tea");
        // The holder was not asked to load anything, so the taken SKU has to be found without its
        // lists.
        QVERIFY(!runTask(holder.addProduct(taken)));
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("SKU already exists")));
        QCOMPARE(catalogueStore().countProducts(), 1);

        Product unnamed = newProduct(QStringLiteral("X"));
        unnamed.name = QString();
        // Makes the store fail for a reason other than a taken SKU. The next init() resets the
        // database, so the missing table does not reach other tests.
        SqlRows::execute(catalogueDb(), QStringLiteral("DROP TABLE products"));
        QVERIFY(!runTask(holder.addProduct(unnamed)));
        // Only the beginning is compared; what follows is the text of the underlying failure.
        QVERIFY(holder.error()->startsWith(QLatin1String("Failed to add product: ")));
    }

    // The update sends the stored margin, description and discount, so an edit made here never
    // clears them on the server.
    void updateKeepsTheDescriptionOnTheServer() {
        signIn();
        ProductProvider holder(nullptr);
        Product product = newProduct(QStringLiteral("Tea"));
        product.description = QStringLiteral("Loose leaf");
        product.discountValue = Money::fromWhole(5);
        QVERIFY(runTask(holder.addProduct(product)));
        // Edits the holder's copy, which by now carries the local id and the server id. Without
        // the server id the update could not address the server's row.
        Product edited = *holder.productWithSku(QStringLiteral("NEW-Tea"));
        edited.name = QStringLiteral("Green Tea");
        // The edit arrives without a margin, as one from a form may, and must still be stored and
        // sent.
        edited.margin.reset();
        QVERIFY(runTask(holder.updateProduct(edited)));
        const Product stored = *catalogueStore().getProductById(*edited.id);
        QCOMPARE(stored.isSynced, 1);
        const QJsonObject sent = onServer(*stored.serverId);
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Green Tea"));
        QCOMPARE(sent.value(QStringLiteral("description")).toString(), QStringLiteral("Loose leaf"));
        // Reads the server's row after the update, so a description or discount left out of the
        // sent product and cleared there would show up here.
        QCOMPARE(sent.value(QStringLiteral("discountValue")).toDouble(), 5.0);
    }

    void updateRefusals() {
        monitor->setConnected(false);
        const Product tea = keptProduct(QStringLiteral("Tea"));
        keptProduct(QStringLiteral("Milk"));
        ProductProvider holder(nullptr);

        Product same = tea;
        same.quantity = 99; // the SKU unchanged is not tested against itself
        QVERIFY(runTask(holder.updateProduct(same)));

        Product clash = tea;
        clash.sku = QStringLiteral("SKU-Milk");
        clash.name = QStringLiteral("Changed");
        // The refusal covers the whole edit: the name was changed too, and the stored row below
        // must still be called Tea.
        QVERIFY(!runTask(holder.updateProduct(clash)));
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("SKU already exists")));
        QCOMPARE(catalogueStore().getProductById(*tea.id)->name, QStringLiteral("Tea"));

        Product gone = tea;
        gone.id = 999;
        // This product also carries the SKU of the existing Tea, yet the expected error is the
        // missing row, so the id has to be judged before the SKU.
        QVERIFY(!runTask(holder.updateProduct(gone)));
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("Product not found")));

        Product unsaved = tea;
        // An update without an id has no row to address and ends in the general failure message,
        // not in "Product not found".
        unsaved.id.reset();
        QVERIFY(!runTask(holder.updateProduct(unsaved)));
        QVERIFY(holder.error()->startsWith(QLatin1String("Failed to update product: ")));
    }

    // A row changed here while its update is on the way stays unsynced for the next push.
    void changeDuringTheSendKeepsTheRowUnsynced() {
        signIn();
        const qint64 serverId = createOnServer(QStringLiteral("Tea"));
        const Product tea = keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), serverId);
        ProductProvider holder(nullptr);
        HeldAnswer travelling;
        // The fault is set for the route with its {id} placeholder, so it holds the answer
        // whichever product is updated.
        server.faults().set(QStringLiteral("PUT"), QStringLiteral("/products/{id}"), travelling.on());
        Product edited = tea;
        edited.name = QStringLiteral("Green Tea");
        auto update = holder.updateProduct(edited);
        // The order matters: the request must have reached the server with the old stock before
        // the row changes here. Changing it earlier could put the new quantity into the request,
        // and there would be nothing left to push.
        QTRY_VERIFY(!productRequestsTo(server.requests(), QStringLiteral("PUT"), QStringLiteral("/products/%1").arg(serverId)).isEmpty());
        catalogueStore().increaseStock(*tea.id, 4, QStringLiteral("bill"), std::nullopt); // a purchase meanwhile
        travelling.release(server);
        QVERIFY(runTask(std::move(update)));
        // The answer was a success, but it confirms an older state of the row. Marking it synced
        // now would keep the purchase of 4 from being sent.
        QCOMPARE(catalogueStore().getProductById(*tea.id)->isSynced, 0);
        // The held update did arrive; only the later change is outstanding.
        QCOMPARE(onServer(serverId).value(QStringLiteral("name")).toString(), QStringLiteral("Green Tea"));
    }

    // A deletion is queued when the server has a copy and has not confirmed its removal. A product
    // never sent leaves nothing to tell the server, with or without a connection.
    void deletes_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("queued");
        QTest::newRow("never sent, offline") << false << false << 0 << false;
        QTest::newRow("never sent, online") << false << true << 0 << false;
        QTest::newRow("sent, offline") << true << false << 0 << true;
        QTest::newRow("sent, online") << true << true << 0 << false;
        QTest::newRow("sent, the server fails") << true << true << 500 << true;
    }

    void deletes() {
        QFETCH(bool, sent);
        QFETCH(bool, online);
        QFETCH(int, failure);
        QFETCH(bool, queued);
        signIn();
        const std::optional<qint64> serverId = sent ? std::optional<qint64>(createOnServer(QStringLiteral("Tea")))
                                                    : std::nullopt;
        // The server's id is passed along, while the local id is given by the table. The two may
        // differ, so the checks below name the one they mean.
        const Product tea = keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), serverId);
        keptProduct(QStringLiteral("Milk"));
        ProductProvider holder(nullptr);
        // The table already has rows, so the list comes from there. In the rows with a sent
        // product the server's own "SRV-Tea" is not pulled in.
        runTask(holder.loadProducts());
        // Switched after signing in and loading, so that the connection state applies to the
        // deletion alone.
        monitor->setConnected(online);
        if (failure != 0) {
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/products/{id}"), fault(failure));
        }
        QSignalSpy removed(&holder, &ProductProvider::filteredRowRemoved);
        QVERIFY(runTask(holder.deleteProduct(*tea.id)));
        // The row is gone here whatever the server did; a failed request is made up for by the
        // queue, not by keeping the product.
        QVERIFY(!catalogueStore().getProductById(*tea.id));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(skusOf(holder.allProducts()), QStringList{"SKU-Milk"});
        const QList<PendingDelete> queue = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queue.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(queue.first().entity, QStringLiteral("product"));
            // The queue must hold the server's id, since the local row that linked the two ids no
            // longer exists.
            QCOMPARE(queue.first().serverId, *serverId);
        }
        if (sent && online && failure == 0) {
            QVERIFY(onServer(*serverId).isEmpty());
        }
        QVERIFY(runTask(holder.deleteProduct(777))); // no such row: nothing to do
    }

    // A product deleted here while its create is on the way: the server's new copy is queued for
    // deletion, so it does not come back.
    void deleteDuringTheCreateQueuesTheServersCopy() {
        signIn();
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), travelling.on());
        ProductProvider holder(nullptr);
        auto add = holder.addProduct(newProduct(QStringLiteral("Tea")));
        // The product is stored here before the answer arrives, and the wait ends at that point,
        // while the create is still held.
        QTRY_VERIFY(catalogueStore().getProductBySku(QStringLiteral("NEW-Tea")).has_value());
        const qint64 id = *catalogueStore().getProductBySku(QStringLiteral("NEW-Tea"))->id;
        // The row has no server id yet, so this deletion has nothing it could queue. The entry can
        // come only from the create, once its answer brings the id.
        QVERIFY(runTask(holder.deleteProduct(id)));
        travelling.release(server);
        QVERIFY(runTask(std::move(add)));
        const QList<PendingDelete> queue = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().entity, QStringLiteral("product"));
        // Looks up the queued id on the server and finds the new product, so the entry names the
        // real copy and not the local id.
        QCOMPARE(onServer(queue.first().serverId).value(QStringLiteral("sku")).toString(), QStringLiteral("NEW-Tea"));
    }

    void restocks() {
        signIn();
        ProductProvider holder(nullptr);
        // No product has the id 404 in this empty table. The message joins the prefix for restocks
        // with the cause, so both ends are checked and the text between is left open.
        QVERIFY(!runTask(holder.restockProduct(404, 5)));
        QVERIFY(holder.error()->startsWith(QLatin1String("Restock failed: ")));
        QVERIFY(holder.error()->endsWith(QLatin1String("Product not found")));

        const qint64 serverId = createOnServer(QStringLiteral("Tea"));
        const Product tea = keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), serverId);
        // Gives the holder the product in its list, so that the restocks below have a copy to
        // update.
        runTask(holder.loadProducts());
        monitor->setConnected(false);
        // Offline the stock still rises from 10 to 15, in the table and in the holder, and the row
        // is left for a later push.
        QVERIFY(runTask(holder.restockProduct(*tea.id, 5)));
        QCOMPARE(catalogueStore().getProductById(*tea.id)->quantity, 15);
        QCOMPARE(catalogueStore().getProductById(*tea.id)->isSynced, 0);
        QCOMPARE(holder.productWithId(*tea.id)->quantity, 15);

        monitor->setConnected(true);
        QVERIFY(runTask(holder.restockProduct(*tea.id, 1)));
        // The server's row began with 3, so 16 shows that the full quantity is sent, 10 + 5 + 1.
        // Sending just the last step would have given 4.
        QCOMPARE(onServer(serverId).value(QStringLiteral("quantity")).toInteger(), 16);
        QCOMPARE(holder.productWithId(*tea.id)->isSynced, 1);
    }

    // The push creates what the server lacks (with its stored description) and updates the rest;
    // one failing product does not stop the others.
    void pushCreatesAndUpdates() {
        signIn();
        const qint64 milkOnServer = createOnServer(QStringLiteral("Milk"));
        Product tea = keptProduct(QStringLiteral("Tea"));
        // The margin of 7 is not the 20 that the prices would give, so finding 7 on the server
        // proves that the stored value was sent and not a new calculation.
        SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET description = 'Loose leaf', margin = 7 WHERE id = ?"),
                         {*tea.id});
        const Product milk = keptProduct(QStringLiteral("Milk"), QStringLiteral("General"), milkOnServer);
        // keptProduct() marks a row with a server id as synced, so the flag is set back to 0 to
        // put the row into the push.
        SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET quantity = 42, isSynced = 0 WHERE id = ?"),
                         {*milk.id});
        // The server has no product 987654, so this update is bound to fail while Tea and Milk go
        // through.
        const Product lost = keptProduct(QStringLiteral("Lost"), QStringLiteral("General"), 987654);
        SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"), {*lost.id});

        ProductProvider holder(nullptr);
        LogCapture log;
        runTask(holder.syncUnsyncedProducts());
        const Product sentTea = *catalogueStore().getProductById(*tea.id);
        QCOMPARE(sentTea.isSynced, 1);
        const QJsonObject created = onServer(*sentTea.serverId);
        QCOMPARE(created.value(QStringLiteral("description")).toString(), QStringLiteral("Loose leaf"));
        QCOMPARE(created.value(QStringLiteral("margin")).toDouble(), 7.0);
        QCOMPARE(catalogueStore().getProductById(*milk.id)->isSynced, 1);
        QCOMPARE(onServer(milkOnServer).value(QStringLiteral("quantity")).toInteger(), 42);
        // The failed row keeps its flag and so stays in line for the next push. The failure is
        // reported in the log under the product's name.
        QCOMPARE(catalogueStore().getProductById(*lost.id)->isSynced, 0);
        QVERIFY(log.mentions(QStringLiteral("Sync failed for Lost: Failed to update product")));

        // Offline or signed out, the push sends nothing.
        server.clearRequests();
        // Marks all rows as waiting, so that an empty request record means the push held back and
        // not that it had nothing to do.
        SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET isSynced = 0"));
        monitor->setConnected(false);
        runTask(holder.syncUnsyncedProducts());
        // Each condition is tried alone: first offline with a token, then connected without one.
        monitor->setConnected(true);
        runTask(TokenStore::clear());
        runTask(holder.syncUnsyncedProducts());
        QVERIFY(server.requests().isEmpty());
    }

    // No category, brand or unit goes to the server as an empty field, also from a row an earlier
    // version stored with the text "null"; the row is then synced.
    void noneGoesToTheServerEmpty_data() {
        // The first column is what the row holds, the second what the server has to receive. The
        // text "null" must arrive as an empty string, while a real value passes unchanged.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("stored as null by an earlier version") << "null"
                                                              << "";
        QTest::newRow("a value") << "Sun"
                                 << "Sun";
    }

    void noneGoesToTheServerEmpty() {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        signIn();
        const Product tea = keptProduct(QStringLiteral("Tea"));
        // Written by SQL so that the exact text lands in all three columns, including "null",
        // whatever the store would do with it on adding.
        SqlRows::execute(catalogueDb(),
                         QStringLiteral("UPDATE products SET category = ?, brand = ?, unit = ? WHERE id = ?"),
                         {stored, stored, stored, *tea.id});
        ProductProvider holder(nullptr);
        runTask(holder.syncUnsyncedProducts());
        const Product sentTea = *catalogueStore().getProductById(*tea.id);
        // The server has taken the product even with the three fields empty, so the row does not
        // come back in each push.
        QCOMPARE(sentTea.isSynced, 1);
        const QJsonObject created = onServer(*sentTea.serverId);
        for (const char* field : {"category", "brand", "unit"}) {
            QCOMPARE(created.value(QLatin1String(field)).toString(), sent);
        }
    }

    // A backlog longer than a page of the push (a CSV import) goes in one push, page after page,
    // each product once; one the server refuses stays behind without holding up the rest; and the
    // count of what is still unsent is the table's.
    void aLongBacklogGoesPageAfterPage() {
        signIn();
        // Stored first, so the product that is refused stands ahead of the 120 others in the
        // table.
        const Product lost = keptProduct(QStringLiteral("Lost"), QStringLiteral("General"), 987654);
        SqlRows::execute(catalogueDb(), QStringLiteral("UPDATE products SET isSynced = 0 WHERE id = ?"), {*lost.id});
        for (int n = 1; n <= 120; ++n) {
            keptProduct(QStringLiteral("Item%1").arg(n));
        }
        ProductProvider holder(nullptr);
        // 120 items and Lost. The holder has loaded nothing at this point, so the count cannot
        // come from its list.
        QCOMPARE(holder.syncedRows().unsentCount(), 121);
        runTask(holder.syncUnsyncedProducts());
        // Lost has a server id and is sent as an update, so it is not among the creates. Exactly
        // 120 also rules out a product sent twice when one page ends and the next begins.
        QCOMPARE(productRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/products")).size(), 120);
        QCOMPARE(skusOf(catalogueStore().getUnsyncedProducts()), QStringList{QStringLiteral("SKU-Lost")});
        QCOMPARE(holder.syncedRows().unsentCount(), 1);
    }

    // A push asked for while one runs joins it: each product is sent once.
    void pushesRunOneAtATime() {
        signIn();
        keptProduct(QStringLiteral("Tea"));
        keptProduct(QStringLiteral("Milk"));
        // The fault does not refuse the creates, as the test ends with nothing left unsynced.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), fault(0, {}, 150));
        ProductProvider holder(nullptr);
        auto first = holder.syncUnsyncedProducts();
        // Makes sure that the first push is under way; otherwise the second call could start a run
        // of its own instead of joining one.
        QTRY_VERIFY(holder.isPushing());
        runTask(holder.syncUnsyncedProducts());
        // The second call returned only when the shared run was over. Had it returned at once, the
        // holder would still be pushing here.
        QVERIFY(!holder.isPushing());
        runTask(std::move(first));
        // One create for each of the two products. Two independent runs could have sent each of
        // them twice.
        QCOMPARE(productRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/products")).size(), 2);
        QCOMPARE(catalogueStore().getUnsyncedProducts().size(), 0);
    }

    // A stock movement push asked for while one runs joins it: each movement is sent once.
    void stockPushesRunOneAtATime() {
        signIn();
        const Product tea =
            keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), createOnServer(QStringLiteral("Tea")));
        catalogueStore().logStockMovement(*tea.id, -2, QStringLiteral("adjustment"), 0, QString());
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), fault(0, {}, 150));
        ProductProvider holder(nullptr);
        auto first = holder.syncUnsyncedStockMovements();
        // Waits for the request itself: once the server has recorded it, the first push is under
        // way and its movement is still unmarked.
        QTRY_VERIFY(!productRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/stock-movements")).isEmpty());
        runTask(holder.syncUnsyncedStockMovements());
        runTask(std::move(first));
        QCOMPARE(productRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/stock-movements")).size(), 1);
        QVERIFY(catalogueStore().getUnsyncedStockMovements().isEmpty());
    }

    // The answer's positions and ids are paired one by one; positions outside what was sent are
    // ignored, and a missing list counts as empty.
    void stockPushFollowsTheAnswer_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QList<qint64>>("marked"); // server id of each sent row, 0 when left unsynced
        // Position 0 takes id 7. Position 5 lies outside the two rows sent and has no id either,
        // so the second row stays unsynced.
        QTest::newRow("one of two, index too far")
            << QByteArray(R"({"indexes": [0, 5], "ids": [7]})") << QList<qint64>{7, 0};
        // Id 9 belongs to position 1 because both come first in their lists; the surplus id 10 has
        // no position and is dropped.
        QTest::newRow("second only") << QByteArray(R"({"indexes": [1], "ids": [9, 10]})") << QList<qint64>{0, 9};
        // The positions come in reverse, so the pairs are 1 with 21 and 0 with 20. Assigning the
        // ids in plain order would swap them.
        QTest::newRow("both") << QByteArray(R"({"indexes": [1, 0], "ids": [21, 20]})") << QList<qint64>{20, 21};
        QTest::newRow("no ids") << QByteArray(R"({"indexes": [0, 1]})") << QList<qint64>{0, 0};
        QTest::newRow("negative index") << QByteArray(R"({"indexes": [-1], "ids": [3]})") << QList<qint64>{0, 0};
        // Zero is no valid id, and 9007199254740993 is 2^53 + 1, the first whole number that a
        // double cannot hold exactly. Neither may be stored, and both rows stay unsynced.
        QTest::newRow("an id that is no server id")
            << QByteArray(R"({"indexes": [0, 1], "ids": [0, 9007199254740993]})") << QList<qint64>{0, 0};
        // The text "7" is not converted to a number, so the row counts as not confirmed.
        QTest::newRow("an id as text") << QByteArray(R"({"indexes": [0], "ids": ["7"]})") << QList<qint64>{0, 0};
    }

    void stockPushFollowsTheAnswer() {
        QFETCH(QByteArray, answer);
        QFETCH(QList<qint64>, marked);
        signIn();
        // 501 and 502 exist only in the local rows. The server need not know them, because the
        // fault below answers in its place.
        const Product tea = keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), 501);
        const Product milk = keptProduct(QStringLiteral("Milk"), QStringLiteral("General"), 502);
        const Product rice = keptProduct(QStringLiteral("Rice")); // not on the server
        // The two bills differ in their server id: the first has one and can be referred to on the
        // server, the second has none yet.
        const qint64 billSent = SqlRows::insert(catalogueDb(), QStringLiteral("purchases"),
                                                {{"supplierId", 1}, {"status_", 1}, {"createdOn", IsoDateTime::now()},
                                                 {"serverId", 9001}, {"reference", "B-1"}});
        const qint64 billHere = SqlRows::insert(catalogueDb(), QStringLiteral("purchases"),
                                                {{"supplierId", 1}, {"status_", 1}, {"createdOn", IsoDateTime::now()},
                                                 {"reference", "B-2"}});
        catalogueStore().logStockMovement(*tea.id, 5, QStringLiteral("purchase"), billSent, QStringLiteral("bill one"));
        catalogueStore().logStockMovement(*rice.id, 2, QStringLiteral("purchase"), billSent, QString());
        catalogueStore().logStockMovement(*tea.id, 3, QStringLiteral("purchase"), billHere, QString());
        catalogueStore().logStockMovement(*milk.id, -1, QStringLiteral("adjustment"), 44, QString());
        // Taken before the push, while all four movements are unsynced: Tea with the first bill,
        // Rice, Tea with the second bill, Milk. The indexes used below follow this order.
        const QList<RowMap> rows = catalogueStore().getUnsyncedStockMovements();
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/stock-movements"), fault(200, answer));

        ProductProvider holder(nullptr);
        runTask(holder.syncUnsyncedStockMovements());
        const QList<DevRecordedRequest> sent = productRequestsTo(server.requests(), QStringLiteral("POST"), QStringLiteral("/stock-movements"));
        QCOMPARE(sent.size(), 1);
        const QJsonArray items = QJsonDocument::fromJson(sent.first().body).object().value(QStringLiteral("movements")).toArray();
        // Rice waits for its product, the second bill's row for its bill.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("productId")).toInteger(), 501);
        // The ids are translated on the way out: the local product becomes 501 and the local bill
        // becomes 9001.
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("refId")).toInteger(), 9001);
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("note")).toString(), QStringLiteral("bill one"));
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("movedAt")).toString(),
                 rows.at(0).value(QStringLiteral("createdAt")).toString());
        QCOMPARE(items.at(1).toObject().value(QStringLiteral("productId")).toInteger(), 502);
        QCOMPARE(items.at(1).toObject().value(QStringLiteral("change")).toInteger(), -1);
        // The 44 is stored with an adjustment, which refers to no bill, so it goes to the server
        // as null and not as a number that could be read as a bill's id.
        QVERIFY(items.at(1).toObject().value(QStringLiteral("refId")).isNull());

        // The answer counts positions among the rows sent, not among all that wait. Position 0 is
        // the first row and position 1 the fourth, as the two between were held back.
        const qint64 sentIds[] = {rows.at(0).value("id").toLongLong(), rows.at(3).value("id").toLongLong()};
        for (int i = 0; i < 2; ++i) {
            const std::optional<RowMap> row = SqlRows::queryOne(
                catalogueDb(), QStringLiteral("SELECT serverId, isSynced FROM stock_movements WHERE id = ?"), {sentIds[i]});
            QCOMPARE(row->value("isSynced").toInt(), marked.at(i) != 0 ? 1 : 0);
            // An unmarked row has no server id; SQL NULL reads as 0 here, which is the value the
            // table uses for such a row.
            QCOMPARE(row->value("serverId").toLongLong(), marked.at(i));
        }
        // The two rows held back always remain, plus the sent ones the answer did not confirm.
        // With marks {7, 0} that is 4 - 1 = 3.
        QCOMPARE(catalogueStore().getUnsyncedStockMovements().size(), 4 - static_cast<int>(std::count_if(
                                                                              marked.cbegin(), marked.cend(),
                                                                              [](qint64 id) { return id != 0; })));
    }

    // The rows a batch answer stored are marked in one commit however many they are: the push waits
    // for the disk once a batch, on the interface thread, not once a row.
    void stockPushMarksItsAnswerInOneCommit_data() {
        // Both rows expect the same number of commits. Marking row by row would add a commit for
        // each further movement, so eight would give 10 instead of 3.
        QTest::addColumn<int>("movements");
        QTest::newRow("one") << 1;
        QTest::newRow("eight") << 8;
    }

    void stockPushMarksItsAnswerInOneCommit() {
        QFETCH(int, movements);
        signIn();
        const Product tea =
            keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), createOnServer(QStringLiteral("Tea")));
        for (int n = 0; n < movements; ++n) {
            catalogueStore().logStockMovement(*tea.id, -1, QStringLiteral("adjustment"), 0, QString());
        }
        ProductProvider holder(nullptr);
        int commits = 0;
        // Installed after the movements were logged, so that their own commits are not counted.
        // The hook gets the address of a local variable.
        sqlite3_commit_hook(catalogueDb().getHandle(), &countStockPushCommit, &commits);
        // The check macros return from the function when they fail, so the hook is removed by a
        // guard. Left in place, it would write to a variable that is gone on the next commit.
        const auto unhook = qScopeGuard([] { sqlite3_commit_hook(catalogueDb().getHandle(), nullptr, nullptr); });
        runTask(holder.syncUnsyncedStockMovements());
        QVERIFY(catalogueStore().getUnsyncedStockMovements().isEmpty());
        // The round's look for withdrawn creates, this file's installation id made for the first key,
        // and the answer's marks.
        QCOMPARE(commits, 3);
    }

    void stockHistoryRefreshesFromTheServer() {
        signIn();
        ProductProvider holder(nullptr);
        const qint64 serverId = createOnServer(QStringLiteral("Tea"));
        const Product tea = keptProduct(QStringLiteral("Tea"), QStringLiteral("General"), serverId);
        catalogueStore().logStockMovement(*tea.id, 2, QStringLiteral("purchase"), std::nullopt, QStringLiteral("here"));
        // The server's movement names the product by the server's id, and the history has to bring
        // it to the local product.
        server.inServer([&](DevAccountServer& s) {
            s.store().insert(owner.id, QStringLiteral("stock_movements"),
                             QJsonObject{{"productId", serverId}, {"change", 9}, {"reason", "adjustment"},
                                         {"movedAt", "2024-06-05T14:30:00.000"}});
        });
        QList<RowMap> history = runTask(holder.getStockHistory(tea));
        QCOMPARE(history.size(), 2); // the unsynced local row stays beside the server's
        monitor->setConnected(false);
        // Offline and still 2, so the movement fetched before was kept on this side and the
        // refresh did not cost the local one.
        history = runTask(holder.getStockHistory(tea));
        QCOMPARE(history.size(), 2);
        Product unsaved = tea;
        // A product that was not stored has no rows to look up; the answer is an empty list.
        unsaved.id.reset();
        QVERIFY(runTask(holder.getStockHistory(unsaved)).isEmpty());
    }

    // The export writes the view; a view left empty by its search exports every product.
    void exportWritesTheView_data() {
        // Each row of the table lists the SKUs in the order the lines must have. In the last one
        // no product matches "coffee", and the whole catalogue is written instead of an empty
        // file.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("everything") << "" << "All" << QStringList{"SKU-Tea", "SKU-Green Tea", "SKU-Sugar"};
        QTest::newRow("searched") << "tea" << "All" << QStringList{"SKU-Tea", "SKU-Green Tea"};
        QTest::newRow("searched and filtered") << "tea" << "Leaves" << QStringList{"SKU-Green Tea"};
        QTest::newRow("nothing matches") << "coffee" << "All"
                                         << QStringList{"SKU-Tea", "SKU-Green Tea", "SKU-Sugar"};
    }

    void exportWritesTheView() {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(QStringList, written);
        monitor->setConnected(false);
        QTemporaryDir profile;
        // The export writes below the user's profile, so the temporary profile gets a Downloads
        // folder of its own and the real one is left alone.
        QVERIFY(QDir(profile.path()).mkdir(QStringLiteral("Downloads")));
        const QByteArray oldProfile = qgetenv("USERPROFILE");
        qputenv("USERPROFILE", profile.path().toUtf8());
        keptProduct(QStringLiteral("Tea"));
        keptProduct(QStringLiteral("Green Tea"), QStringLiteral("Leaves"));
        keptProduct(QStringLiteral("Sugar"));
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        holder.setSearchQuery(query);
        holder.setCategoryFilter(category);
        const bool exported = runTask(holder.exportProductsToCSV());
        const QString path = CSVExporter::lastExportPath();
        // Put back before the first check, because a failing check leaves the function at once and
        // would leave the changed profile to the tests after it. A null value means that the
        // variable was not set, which is different from being empty.
        if (oldProfile.isNull()) {
            qunsetenv("USERPROFILE");
        } else {
            qputenv("USERPROFILE", oldProfile);
        }
        QVERIFY(exported);
        QVERIFY(!holder.error());
        QVERIFY(path.startsWith(profile.path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Takes the header off the list as it compares it, so the loop below sees product lines
        // only.
        QCOMPARE(lines.takeFirst(), CSVExporter::header);
        QStringList skus;
        for (const QString& line : std::as_const(lines)) {
            // The SKU is the first column, so the text before the first comma is enough to
            // identify the product.
            skus.append(line.section(QLatin1Char(','), 0, 0));
        }
        QCOMPARE(skus, written);
    }

    // Exporting all products in place of an empty view does not help when there are none. The
    // refusal is reported in error(), and the exporting flag must not be left on.
    void exportOfNothing() {
        monitor->setConnected(false);
        ProductProvider holder(nullptr);
        runTask(holder.loadProducts());
        QVERIFY(!runTask(holder.exportProductsToCSV()));
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("No products to export")));
        QVERIFY(!holder.isExporting());
    }
};

// The test class has Q_OBJECT inside a .cpp, so the moc file has to be included after it, or the
// class would lack its meta-object code.
QTEST_MAIN(ProductProviderTest)
#include "product_provider_test.moc"
