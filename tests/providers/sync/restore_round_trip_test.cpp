/*
 * Builds a small shop in one local database, sends it to the development server, then signs in to
 * the same account on an empty second database, restores there and compares the two. The
 * comparison goes through text snapshots, one sorted list of rows for each table, in which local
 * ids are swapped for server ids. Order matters: the first snapshot needs the rows already sent,
 * since their server ids come from the server, and the database path and stored token change
 * before the second sign-in. The table list, the columns left out of the comparison and the shop's
 * rows have to be kept in step with each other.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/permission_modules.h"
#include "core/values/money.h"
#include "models/cash_transaction.h"
#include "models/category.h"
#include "models/customer.h"
#include "models/employee.h"
#include "models/order_line_transfer.h"
#include "models/product.h"
#include "models/purchase.h"
#include "models/purchase_item.h"
#include "models/supplier.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"
#include "models/supplier_return_item.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/cash_transaction_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/supplier_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A column of a table that holds another row's local id: compared through that row's server id,
// since the two computers give the same row different local ids.
struct RoundTripReference {
    // The column is looked up by name in each row; where it is null or the row has no such column,
    // the comparison leaves the row as it is.
    QString column;
    // This table must have a serverId column, because the comparison reads it for the row whose id
    // the reference holds.
    QString table;
};

// The tables a restore rebuilds, each with the columns that point at other rows.
const QList<std::pair<QString, QList<RoundTripReference>>>& roundTripTables() {
    // The order of the tables plays no part, since each is read on its own. A table added here
    // also needs at least one row from buildShop, or the test fails for it as not built.
    static const QList<std::pair<QString, QList<RoundTripReference>>> tables{
        {QStringLiteral("users"), {{QStringLiteral("parentId"), QStringLiteral("users")}}},
        {QStringLiteral("categories"), {}},
        {QStringLiteral("products"), {}},
        {QStringLiteral("customers"), {}},
        {QStringLiteral("suppliers"), {}},
        {QStringLiteral("employees"), {}},
        {QStringLiteral("purchases"), {{QStringLiteral("supplierId"), QStringLiteral("suppliers")}}},
        {QStringLiteral("purchase_items"),
         {{QStringLiteral("purchaseId"), QStringLiteral("purchases")},
          {QStringLiteral("productId"), QStringLiteral("products")}}},
        {QStringLiteral("orders"),
         {{QStringLiteral("userId"), QStringLiteral("users")},
          {QStringLiteral("customerId"), QStringLiteral("customers")}}},
        // An order's lines name their products by the server's id, as the server keeps them.
        {QStringLiteral("order_lines"), {{QStringLiteral("orderId"), QStringLiteral("orders")}}},
        {QStringLiteral("settings"), {}},
        {QStringLiteral("shifts"), {{QStringLiteral("userId"), QStringLiteral("users")}}},
        {QStringLiteral("permissions"),
         {{QStringLiteral("ownerId"), QStringLiteral("users")},
          {QStringLiteral("subUserId"), QStringLiteral("users")}}},
        {QStringLiteral("generated_barcodes"), {{QStringLiteral("productId"), QStringLiteral("products")}}},
        {QStringLiteral("sims"), {}},
        {QStringLiteral("sim_packages"), {{QStringLiteral("simId"), QStringLiteral("sims")}}},
        {QStringLiteral("digital_accounts"), {}},
        {QStringLiteral("digital_transactions"),
         {{QStringLiteral("accountId"), QStringLiteral("digital_accounts")}}},
        {QStringLiteral("cash_transactions"), {}},
        {QStringLiteral("supplier_payments"),
         {{QStringLiteral("supplierId"), QStringLiteral("suppliers")},
          {QStringLiteral("purchaseId"), QStringLiteral("purchases")}}},
        {QStringLiteral("supplier_credit_notes"),
         {{QStringLiteral("supplierId"), QStringLiteral("suppliers")},
          {QStringLiteral("returnId"), QStringLiteral("supplier_returns")}}},
        {QStringLiteral("supplier_returns"),
         {{QStringLiteral("supplierId"), QStringLiteral("suppliers")},
          {QStringLiteral("purchaseId"), QStringLiteral("purchases")}}},
        {QStringLiteral("supplier_return_items"),
         {{QStringLiteral("returnId"), QStringLiteral("supplier_returns")},
          {QStringLiteral("productId"), QStringLiteral("products")}}},
        {QStringLiteral("stock_movements"), {{QStringLiteral("productId"), QStringLiteral("products")}}},
    };
    return tables;
}

// What a restore cannot bring back as this computer wrote it, since the server does not keep it so:
// the times the development server stamps itself when a row arrives, the shift's totals (its close
// sends the counted cash alone), how a transfer's fee was paid (sent as null), and the server ids and
// sent marks this computer never records (a transfer's id; purchase lines and rights go with their
// purchase and user; the settings row). The users' passwords are each computer's own sign-in hashes.
// What stays on this computer: the user of this computer who recorded a cash entry or a transfer,
// and the transfer details of an order's lines (see comparableItems).
const QHash<QString, QStringList>& notKeptByTheServer() {
    // A table with no entry here, such as orders or stock_movements, gets an empty list and is
    // compared in all its columns but the local id. Each column added here is one the test no
    // longer checks, so keep the lists as short as the server allows.
    static const QHash<QString, QStringList> columns{
        {QStringLiteral("users"), {QStringLiteral("createdOn"), QStringLiteral("password")}},
        {QStringLiteral("categories"), {QStringLiteral("createdOn")}},
        {QStringLiteral("products"), {QStringLiteral("createdOn")}},
        {QStringLiteral("customers"), {QStringLiteral("createdOn")}},
        {QStringLiteral("suppliers"), {QStringLiteral("createdOn")}},
        {QStringLiteral("employees"), {QStringLiteral("createdOn")}},
        {QStringLiteral("purchases"), {QStringLiteral("createdOn")}},
        {QStringLiteral("purchase_items"), {QStringLiteral("serverId"), QStringLiteral("isSynced")}},
        {QStringLiteral("settings"), {QStringLiteral("updatedOn"), QStringLiteral("serverId")}},
        {QStringLiteral("shifts"),
         {QStringLiteral("createdOn"), QStringLiteral("startTime"), QStringLiteral("endTime"),
          QStringLiteral("totalSales"), QStringLiteral("totalOrders")}},
        {QStringLiteral("permissions"), {QStringLiteral("serverId"), QStringLiteral("isSynced")}},
        {QStringLiteral("sims"), {QStringLiteral("createdOn")}},
        {QStringLiteral("sim_packages"), {QStringLiteral("createdOn")}},
        {QStringLiteral("digital_accounts"), {QStringLiteral("createdOn")}},
        {QStringLiteral("digital_transactions"),
         {QStringLiteral("createdOn"), QStringLiteral("serverId"), QStringLiteral("paymentMode"),
          QStringLiteral("feePaymentMethod"), QStringLiteral("userId")}},
        {QStringLiteral("cash_transactions"), {QStringLiteral("createdOn"), QStringLiteral("userId")}},
        {QStringLiteral("supplier_payments"), {QStringLiteral("createdOn")}},
        {QStringLiteral("supplier_credit_notes"), {QStringLiteral("createdOn")}},
        {QStringLiteral("supplier_returns"), {QStringLiteral("createdOn")}},
    };
    return columns;
}

// A stock movement's "refId" names the row its reason is about.
std::optional<QString> movementSubject(const RowMap& movement) {
    // The keys are the texts stored in the movement's reason column; the values must be tables
    // with a serverId column, as the result is used as a reference like those in roundTripTables.
    static const QHash<QString, QString> tables{
        {QStringLiteral("purchase"), QStringLiteral("purchases")},
        {QStringLiteral("supplier_return"), QStringLiteral("supplier_returns")},
        {QStringLiteral("sale"), QStringLiteral("orders")}};
    // A reason outside the three gives no table, and the movement's refId is then compared as the
    // plain value it holds.
    const auto table = tables.constFind(movement.value(QStringLiteral("reason")).toString());
    return table == tables.cend() ? std::nullopt : std::optional<QString>(*table);
}

// An order's lines without the transfer details the till keeps for its receipts, which the order's
// body to the server leaves out.
QString comparableItems(const QString& items) {
    // Text that is empty or not a JSON array parses to an empty array, so such an order compares
    // as "[]" instead of stopping the test.
    QJsonArray lines = QJsonDocument::fromJson(items.toUtf8()).array();
    // QJsonValueRef stands for the element inside the array, so assigning to it below changes the
    // array itself and not a copy.
    for (QJsonValueRef line : lines) {
        QVariantMap fields = line.toObject().toVariantMap();
        // The transfer fields are removed from a variant map, which is why each line is converted
        // to one and back.
        OrderLineTransfer::removeFrom(fields);
        line = QJsonObject::fromVariantMap(fields);
    }
    // Writing the JSON out again makes both sides uniform: spacing and the order of keys in the
    // stored text no longer count, while the order of the lines still does.
    return QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact));
}

// A table's rows as comparable texts: without the local id and what the server does not keep, each
// reference replaced by the server id of the row it names, an empty text as none, sorted.
QStringList comparableRows(const QString& table, const QList<RoundTripReference>& references) {
    // This is whichever database the service has open now, so the same function serves both
    // computers.
    SQLite::Database& db = DatabaseService::db();
    QStringList rows;
    // Each row is taken by value because the steps below rewrite it. Selecting all columns means
    // that a column added to the schema is compared without a change here.
    for (RowMap row : SqlRows::query(db, QStringLiteral("SELECT * FROM ") + table)) {
        row.remove(QStringLiteral("id"));
        for (const QString& column : notKeptByTheServer().value(table)) {
            row.remove(column);
        }
        // The items are one JSON text in a single column, so leaving out the transfer details
        // means rewriting the text and not removing a column.
        if (table == QLatin1String("orders")) {
            row.insert(QStringLiteral("items"), comparableItems(row.value(QStringLiteral("items")).toString()));
        }
        // The list is copied for each row, because a stock movement adds a reference that depends
        // on its own reason: a purchase and a sale point refId at different tables.
        QList<RoundTripReference> named = references;
        if (table == QLatin1String("stock_movements")) {
            if (const std::optional<QString> subject = movementSubject(row)) {
                named.append({QStringLiteral("refId"), *subject});
            }
        }
        // Replacing ids makes rows comparable across databases: a product with local id 1 here and
        // 40 there, both with server id 40, reads "server:40" on each side.
        for (const RoundTripReference& reference : named) {
            const QVariant local = row.value(reference.column);
            // An unset reference stays null and is written as NULL further down, so a link that
            // the restore lost or made up still shows as a difference.
            if (local.isNull()) {
                continue;
            }
            // Inside the loop this name hides the list being walked, which is harmless as the loop
            // has already taken hold of its range.
            const auto named = SqlRows::queryOne(
                db, QStringLiteral("SELECT serverId FROM %1 WHERE id = ?").arg(reference.table), {local});
            // The prefixes keep the two outcomes apart: a local id 7 with no row behind it becomes
            // "missing:7", which cannot be mistaken for the server id 7.
            row.insert(reference.column,
                       named ? QStringLiteral("server:") + named->value(QStringLiteral("serverId")).toString()
                             : QStringLiteral("missing:") + local.toString());
        }
        QStringList cells;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            // Null and empty text count as the same, since an unset field may be stored either way
            // on the two computers. A zero is not empty and still differs from NULL.
            const bool none = it.value().isNull() || it.value().toString().isEmpty();
            cells << it.key() + QLatin1Char('=') + (none ? QStringLiteral("NULL") : it.value().toString());
        }
        rows << cells.join(QStringLiteral(", "));
    }
    // The query gives no order and the local ids are gone, so sorting is what lets the lists be
    // compared item by item. Repeated rows are kept, so a row restored twice shows up as a longer
    // list.
    rows.sort();
    return rows;
}

// Reads the database open at the time of the call, so it has to run before the path is switched
// for the first computer and after the restore for the second.
QMap<QString, QStringList> snapshot() {
    QMap<QString, QStringList> tables;
    for (const auto& [table, references] : roundTripTables()) {
        tables.insert(table, comparableRows(table, references));
    }
    return tables;
}

} // namespace

// A shop built on one computer through its holders, sent to the development server, then restored
// on a second computer: every table holds the same rows.
class RestoreRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    // The monitor is installed before a test builds its providers, so both computers in the test
    // work against the fake one.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Runs the event loop for up to ten seconds until no request is open, so that one left over
    // fails here and does not run on into the teardown of the server fixture.
    void cleanup() { QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000); }

    // Each computer lives in its own block: its providers are destroyed at the closing brace,
    // before the database under them is replaced by another one.
    void aShopComesBackWholeOnASecondComputer() {
        const QString email = QStringLiteral("roundtrip@shop.test");
        // The account has to exist on the server first, as both computers sign in to it with the
        // same e-mail and password.
        server.createAccount(email, QStringLiteral("secret1"));
        QMap<QString, QStringList> before;
        {
            // The settings are declared before the providers that are given their address, and so
            // are destroyed after them.
            SettingsProvider settings;
            AppProviders providers(&settings);
            QVERIFY(runTask(providers.user().loginUser(email, QStringLiteral("secret1"), false)));
            buildShop(providers);
            // What flush returns is not looked at. After two passes the pending count decides: a
            // row still waiting would be missing from the backup and make the later comparison
            // meaningless.
            runTask(providers.syncManager().flush());
            runTask(providers.syncManager().flush());
            // The count is refreshed before it is read, so the check does not rest on a figure
            // from before the flushes.
            providers.syncManager().refreshPendingCount();
            QCOMPARE(providers.syncManager().pendingCount(), 0);
            // Taken after sending, because references are written through server ids that the rows
            // get by being sent.
            before = snapshot();
        }
        QJsonObject backup;
        // The second computer.
        DatabaseService::instance().setDatabasePath(env.path(QStringLiteral("second.db")));
        // The token belongs to the first computer's sign-in; without it the second one starts
        // signed out, as a new computer would.
        runTask(TokenStore::clear());
        {
            // New settings and providers are built after the path change, so nothing held in
            // memory from the first computer can fill in for a row the restore missed.
            SettingsProvider settings;
            AppProviders providers(&settings);
            QVERIFY(runTask(providers.user().loginUser(email, QStringLiteral("secret1"), false)));
            SyncProvider& restore = providers.sync();
            const bool restored = runTask(restore.restoreFromCloud());
            QVERIFY2(restored, qPrintable(restore.errorText().value_or(QString())));
            // A restore can succeed and still leave rows out, so the success above is not enough.
            QVERIFY(restore.lastSkipped().isEmpty());
            const QMap<QString, QStringList> after = snapshot();
            // Differences are gathered over all the tables before the test fails, so one run shows
            // everything that did not come back.
            QStringList differences;
            for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
                // Two empty tables would compare as equal and prove nothing, so each table must
                // have been filled on the first computer.
                QVERIFY2(!it.value().isEmpty(),
                         qPrintable(it.key() + " was not built on the first computer"));
                if (after.value(it.key()) != it.value()) {
                    differences << it.key() + QStringLiteral(":\n  here:     ") +
                                       it.value().join(QStringLiteral("\n  here:     ")) +
                                       QStringLiteral("\n  restored: ") +
                                       after.value(it.key()).join(QStringLiteral("\n  restored: "));
                }
            }
            // The full rows go to the error stream, and the failure message below gives just the
            // number of tables.
            if (!differences.isEmpty()) {
                fprintf(stderr, "%s\n", qPrintable(differences.join(QLatin1Char('\n'))));
            }
            QVERIFY2(differences.isEmpty(),
                     qPrintable(QStringLiteral("%1 table(s) differ").arg(differences.size())));
        }
    }

private:
    // One or more rows of every family the server keeps, each through its holder (or the store its
    // screen writes through, for the rows a screen stores and the family's push sends).
    static void buildShop(AppProviders& providers) {
        // The caller has checked the sign-in, so a current user is there to read. A failed check
        // in this function returns from this function alone: the test is marked as failed, but its
        // caller goes on.
        const User owner = *providers.user().currentUser();
        Category category;
        category.name = QStringLiteral("Drinks");
        QVERIFY(runTask(providers.category().addCategory(category)));
        Product cola;
        cola.name = QStringLiteral("Cola");
        cola.sku = QStringLiteral("COLA-1");
        // A product names its category by text and not by id, which is why products has no
        // references in roundTripTables.
        cola.category = QStringLiteral("Drinks");
        cola.brand = QStringLiteral("Fizz");
        cola.purchasePrice = Money::fromWhole(80);
        cola.salePrice = Money::fromWhole(100);
        cola.unit = QStringLiteral("pcs");
        cola.quantity = 50;
        cola.quantityAlert = 5;
        cola.createdBy = owner.name;
        QVERIFY(runTask(providers.product().addProduct(cola)));
        // The id is read back from the table straight after the insert, while the newest row is
        // still this one.
        const qint64 colaId = localId(QStringLiteral("products"));
        // A second change to the same product, made after it was added, so that the restored row
        // has to show the later state.
        QVERIFY(runTask(providers.product().restockProduct(colaId, 10)));
        Customer customer;
        customer.firstName = QStringLiteral("Amna");
        customer.email = QStringLiteral("amna@shop.test");
        QVERIFY(runTask(providers.customer().addCustomer(customer)));
        Supplier supplier;
        supplier.firstName = QStringLiteral("Bilal");
        supplier.email = QStringLiteral("bilal@shop.test");
        QVERIFY(runTask(providers.supplier().addSupplier(supplier)));
        const qint64 supplierId = localId(QStringLiteral("suppliers"));
        Employee employee;
        employee.firstName = QStringLiteral("Chand");
        employee.email = QStringLiteral("chand@shop.test");
        employee.empCode = QStringLiteral("E-1");
        QVERIFY(runTask(providers.employee().addEmployee(employee)));

        // A bill of goods, stored as its screen stores it.
        Purchase purchase;
        // This is the local id, as the screen would store it; the comparison turns it into the
        // supplier's server id.
        purchase.supplierId = supplierId;
        purchase.supplierName = QStringLiteral("Bilal");
        purchase.reference = QStringLiteral("PUR-00000001");
        purchase.status = QStringLiteral("Received");
        // The amounts agree with the single line below, 10 pieces at 80 making 800, and all of it
        // is due because no payment has been made yet.
        purchase.subtotal = Money::fromWhole(800);
        purchase.totalAmount = Money::fromWhole(800);
        purchase.dueAmount = Money::fromWhole(800);
        PurchaseItem line;
        line.productId = colaId;
        line.productName = QStringLiteral("Cola");
        line.quantity = 10;
        line.purchasePrice = Money::fromWhole(80);
        line.unitCost = Money::fromWhole(80);
        line.totalCost = Money::fromWhole(800);
        purchase.items = {line};
        // The store is prepared before its first use here, since this step goes to it directly and
        // not through a provider. The purchase then waits for the flush in the test to be sent.
        LocalPurchaseService::instance().init();
        LocalPurchaseService::instance().addPurchaseWithItems(purchase);
        // The payment and the goods return below both point at this bill, which exercises their
        // purchaseId reference.
        const qint64 purchaseId = localId(QStringLiteral("purchases"));

        // Pays 300 of the 800 on the bill.
        SupplierPayment payment;
        payment.supplierId = supplierId;
        payment.purchaseId = purchaseId;
        payment.amount = Money::fromWhole(300);
        QVERIFY(runTask(providers.supplierLedger().addPayment(payment)));
        // No return is named on this note, whereas the payment above fills both of its references.
        SupplierCreditNote note;
        note.supplierId = supplierId;
        note.amount = Money::fromWhole(50);
        note.reason = QStringLiteral("Damaged crate");
        QVERIFY(runTask(providers.supplierLedger().addCreditNote(note)));
        SupplierReturn goodsBack;
        goodsBack.supplierId = supplierId;
        goodsBack.purchaseId = purchaseId;
        // Two pieces at 80 make 160, matching the returned line below.
        goodsBack.totalAmount = Money::fromWhole(160);
        SupplierReturnItem returned;
        returned.productId = colaId;
        returned.productName = QStringLiteral("Cola");
        returned.quantity = 2;
        returned.unitCost = Money::fromWhole(80);
        goodsBack.items = {returned};
        QVERIFY(runTask(providers.supplierLedger().addReturn(goodsBack)));

        // The last amount is the sum of the two before it, 1000 and 20.
        QVERIFY(runTask(providers.serviceModule().addSim(
            QStringLiteral("Jazz"), QStringLiteral("0300-1111111"), Money::fromWhole(1000),
            Money::fromWhole(20), Money::fromWhole(1020))));
        // The package is tied to its SIM by this local id, compared later through the SIM's server
        // id.
        const qint64 simId = localId(QStringLiteral("sims"));
        QVERIFY(runTask(
            providers.serviceModule().addPackage(QStringLiteral("Weekly"), simId, Money::fromWhole(150))));
        QVERIFY(runTask(
            providers.digitalBanking().addAccount(QStringLiteral("Easypaisa"), QStringLiteral("Shop"),
                                                  QStringLiteral("03001234567"), Money::fromWhole(5000))));
        // Kept for the transfer at the till, which has to name the account it goes through.
        const qint64 accountId = localId(QStringLiteral("digital_accounts"));

        // A shift with a sale of a product and a digital cash out at the till.
        providers.shift().setUserIdSource([id = owner.id] { return id; });
        // The shift is opened before the cash entry and the sale and closed after both, so they
        // fall inside it. The sign-in gives the owner an id, which is dereferenced here.
        QVERIFY(runTask(providers.shift().startShift(*owner.id, owner.name, Money::fromMinorUnits(100000))));
        CashTransaction entry;
        entry.type = QString::fromLatin1(CashTransactionProvider::cashIn);
        entry.amount = Money::fromWhole(500);
        entry.note = QStringLiteral("float");
        // The provider's own error is given as the message, since the bare result would not say
        // why the entry was refused.
        QVERIFY2(runTask(providers.cashTransaction().add(entry)),
                 qPrintable(providers.cashTransaction().error().value_or(QString())));
        PosProvider& till = providers.pos();
        runTask(till.loadProducts());
        // The product is read back from the database, so the cart gets the stored row with its
        // local id and not the value filled in by hand above.
        till.addToCart(*LocalProductService::instance().getProductById(colaId));
        // A transfer joins the product in the same cart, so one order carries both kinds of line
        // and comparableItems has transfer details to strip.
        PosProvider::ServiceLine transfer;
        transfer.title = QStringLiteral("Cash out");
        transfer.price = Money::fromMinorUnits(30000);
        transfer.accountId = accountId;
        transfer.digitalTxType = QStringLiteral("Cash Out");
        till.addServiceToCart(transfer);
        // Placing the order returns before its push has to be over, so the next line waits for the
        // push to end before the shift is closed.
        QVERIFY(till.placeOrder(owner.id).has_value());
        QTRY_VERIFY(!till.isPushing());
        QVERIFY(runTask(providers.shift().closeShift(Money::fromMinorUnits(110000))));
        // And one closed without a count, as a logout closes it: it comes back not counted.
        QVERIFY(runTask(providers.shift().startShift(*owner.id, owner.name, Money::fromWhole(200))));
        // Without an amount there is no counted cash, so the shifts table holds one row of each
        // kind for the comparison.
        QVERIFY(runTask(providers.shift().closeShift()));

        // The result is not checked here; a barcode that was not stored shows up later as an empty
        // generated_barcodes table.
        runTask(providers.barcode().generateForProduct(
            *LocalProductService::instance().getProductById(colaId), QStringLiteral("8964000000017")));
        SettingsProvider& settings = providers.settings();
        SettingsProvider::BusinessEdit business;
        business.companyName = QStringLiteral("Corner Shop");
        business.phone = QStringLiteral("0300-7654321");
        // The edit is handed over first and saved by the next call, whose result is the one
        // checked.
        settings.updateBusiness(business);
        QVERIFY(runTask(settings.saveBusiness()));

        // One right is switched on in an otherwise empty matrix, so the restored rights can be
        // told from a set with nothing granted.
        PermissionMatrix rights = PermissionModules::emptyMatrix();
        rights.first().canView = true;
        // The second user gives the permissions table its rows, tying the owner to this user
        // through ownerId and subUserId. The password set here is not compared.
        User staff;
        staff.name = QStringLiteral("Dua");
        staff.email = QStringLiteral("dua@shop.test");
        staff.password = QStringLiteral("secret12");
        staff.role = QStringLiteral("staff");
        staff.createdOn = QDateTime::currentDateTime();
        QVERIFY(runTask(providers.userAdministration().createSubUserWithPermissions(rights, staff)));
    }

    // The newest row's local id.
    static qint64 localId(const QString& table) {
        // Right just after an insert into that table, before another row is added. The table name
        // becomes part of the SQL text, so callers pass fixed names.
        return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT MAX(id) FROM ") + table);
    }

    // Declared first, so it is set up before the server fixture and outlives it.
    TestEnvironment env;
    DevServerFixture server;
    // Handed over by pointer in initTestCase; nothing in this class deletes it.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

// The tasks and the timed waits need an event loop, which this main provides without a display.
QTEST_GUILESS_MAIN(RestoreRoundTripTest)
#include "restore_round_trip_test.moc"
