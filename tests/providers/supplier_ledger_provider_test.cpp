/*
 * Tests the supplier ledger's holder against a real local database and a development server that
 * records each request and can be told to fail, delay or withhold answers. A test writes
 * suppliers, products and bills straight into the local tables, then drives SupplierLedgerProvider
 * to load a ledger, write a row or push what waits. It judges the outcome from three sides: the
 * holder's figures, the local rows with their sync marks, and the requests and rows on the server.
 * One server and one account serve the whole run, while the local database, faults, recorded
 * requests and time limit are put back before each test.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/values/iso_date_time.h"
#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_ledger_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace std::chrono_literals;

namespace {
LocalSupplierLedgerService& ledgerRows() {
    return LocalSupplierLedgerService::instance();
}

// An unpaid bill of the supplier, dated minutesAgo before now; answers its id.
qint64 ledgerBill(qint64 supplierId, const QString& reference, double total, int minutesAgo = 0) {
    // Total, subtotal and due are the same sum, so nothing counts as paid. The date is shifted by
    // minutesAgo because the ledger is expected newest first, and bills made within one moment
    // would leave that order to chance.
    Purchase bill;
    bill.supplierId = supplierId;
    bill.reference = reference;
    bill.totalAmount = Money::fromDouble(total);
    bill.subtotal = Money::fromDouble(total);
    bill.dueAmount = Money::fromDouble(total);
    bill.purchaseDate = IsoDateTime::format(QDateTime::currentDateTime().addSecs(-60 * minutesAgo));
    bill.createdOn = bill.purchaseDate;
    return LocalPurchaseService::instance().addPurchase(bill);
}

// Without a bill the purchaseId stays empty and the payment belongs to the supplier alone; such a
// payment has no bill to wait for when it is pushed.
SupplierPayment paymentOf(qint64 supplierId, double amount, std::optional<qint64> bill = std::nullopt) {
    SupplierPayment payment;
    payment.supplierId = supplierId;
    payment.amount = Money::fromDouble(amount);
    payment.purchaseId = bill;
    payment.reference = QStringLiteral("SP-000001");
    return payment;
}

// The settlement is left at its default, which the tests below see as supplier credit: the return
// brings a credit note with it. A test that wants the return row alone must set refund. The total
// follows the quantity, so 2 units at 10 give 20.
SupplierReturn creditReturnOf(qint64 supplierId, qint64 productId, int quantity) {
    SupplierReturnItem item;
    item.productId = productId;
    item.productName = QStringLiteral("Tea");
    item.quantity = quantity;
    item.unitCost = Money::fromWhole(10);
    SupplierReturn back;
    back.supplierId = supplierId;
    back.reference = QStringLiteral("SR-000001");
    back.items = {item};
    back.totalAmount = Money::fromWhole(10).times(static_cast<qint64>(quantity));
    return back;
}

// Matches on the end of the path because the supplier's id stands in the middle of it. The
// requests keep the order in which they were recorded.
QList<DevRecordedRequest> ledgerPosts(const QList<DevRecordedRequest>& requests, const QString& tail) {
    QList<DevRecordedRequest> found;
    for (const DevRecordedRequest& request : requests) {
        if (request.method == QLatin1String("POST") && request.path.endsWith(tail)) {
            found << request;
        }
    }
    return found;
}

// A body that is not a JSON object gives an empty object, whose ids then read as 0, so a
// comparison with a real id fails instead of crashing.
QJsonObject ledgerBodyOf(const DevRecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object();
}

// Counts the waiting rows of all suppliers together. Payments, returns and credit notes count one
// each; an unsent bill does not, as the offline payment test shows with its count of 1.
int unsyncedLedgerRows() {
    return ledgerRows().pendingBySupplier().rowCount();
}

// An invalid QVariant is stored as NULL, which makes the product one the server has not got yet.
void giveServerId(qint64 productId, const QVariant& serverId) {
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = ? WHERE id = ?"),
                     {serverId, productId});
}

// A product stored here that the server has (under the server id given).
qint64 productOnServer(const QString& name, int quantity, qint64 serverId) {
    // Only the local row learns the id; no product is inserted on the server. Tests that use this
    // check the id in the posted body.
    const qint64 id = addProduct(name, quantity);
    giveServerId(id, serverId);
    return id;
}
} // namespace

// The account's server rows outlive a test, since init has no step that empties them. Tests
// therefore either count from a starting figure, look at the last row, or depend on being the
// first to post that kind of row, so the order of the slots matters.
class SupplierLedgerProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Shared by all tests as the process-wide monitor. Tests switch it off to let rows pile up
    // unsent, and init switches it on again.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn account;

    void signIn() {
        // The time in milliseconds in the name keeps the account distinct from one made by another
        // run.
        account = server.createAccount(
            QStringLiteral("ledger%1@shop.pk").arg(QDateTime::currentMSecsSinceEpoch()), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
    }

    QJsonArray serverRows(const QString& collection) {
        QJsonArray rows;
        // The rows are filled through a captured reference, so this depends on inServer having run
        // the function before it returns.
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(account.id, collection); });
        return rows;
    }

    // A supplier stored here; with serverKnows, the server has it too. Answers the local id.
    qint64 ledgerSupplier(const QString& name, bool serverKnows = true) {
        // Stays NULL when the server does not know the supplier; the row is then stored as
        // unsynced, and its ledger rows have no server supplier to go under.
        QVariant serverId;
        if (serverKnows) {
            server.inServer([&](DevAccountServer& dev) {
                serverId = dev.store()
                               .insert(account.id, QStringLiteral("suppliers"), {{QStringLiteral("firstName"), name}})
                               .value(QStringLiteral("id"))
                               .toInteger();
            });
        }
        return SqlRows::insert(DatabaseService::db(), QStringLiteral("suppliers"),
                               {{QStringLiteral("firstName"), name},
                                {QStringLiteral("serverId"), serverId},
                                {QStringLiteral("status"), 1},
                                {QStringLiteral("createdOn"), IsoDateTime::now()},
                                {QStringLiteral("isSynced"), serverKnows ? 1 : 0}});
    }

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        signIn();
    }

    // Undoes what the previous test may have left behind: being offline, a fault on a path,
    // recorded requests, or a time limit cut to a second or so. The token is stored again for the
    // same account, so serverRows keeps reading the right one.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::setToken(account.token));
        monitor->setConnected(true);
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void loadHoldsOneSuppliersLedger() {
        // Offline, the load can rest on local rows alone.
        monitor->setConnected(false);
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 other = ledgerSupplier(QStringLiteral("Other"));
        const qint64 older = ledgerBill(acme, QStringLiteral("PUR-1"), 100, 10);
        // 0.004 rounds to 0.00 in Money, whereas the 0.0051 of the next bill rounds to 0.01. The
        // two sit on either side of the half-paisa line that decides whether a bill is
        // outstanding.
        ledgerBill(acme, QStringLiteral("PUR-2"), 0.004, 5);
        const qint64 newest = ledgerBill(acme, QStringLiteral("PUR-3"), 0.0051, 1);
        // Another supplier's 500 must not leak in: it would show as a fourth bill and a balance of
        // 600.01.
        ledgerBill(other, QStringLiteral("PUR-9"), 500);
        SupplierLedgerProvider ledger;
        QVERIFY(!ledger.balance());
        QVERIFY(!ledger.supplierId());
        QSignalSpy notified(&ledger, &SupplierLedgerProvider::changed);
        runTask(ledger.loadLedger(acme));
        // One load signals exactly twice, so a further notification added inside loadLedger fails
        // here.
        QCOMPARE(notified.size(), 2);
        QVERIFY(!ledger.isLoading());
        QVERIFY(!ledger.errorMessage());
        QCOMPARE(ledger.supplierId(), acme);
        QVERIFY(ledger.holds(acme));
        QVERIFY(!ledger.holds(other));
        QCOMPARE(ledger.purchases().size(), 3);
        // A bill with less than a paisa due is not outstanding.
        const QList<Purchase> outstanding = ledger.outstandingPurchases();
        QCOMPARE(outstanding.size(), 2);
        QCOMPARE(outstanding.at(0).id, newest);
        QCOMPARE(outstanding.at(1).id, older);
        QCOMPARE(ledger.history().size(), 3);
        QCOMPARE(ledger.history().first().title, QStringLiteral("Purchase PUR-3"));
        // 100.00 + 0.00 + 0.01 from Acme's three bills.
        QCOMPARE(ledger.balance()->netAmount(), Money::fromDouble(100.01));
    }

    void paymentMovesTheBillAndTheFigures() {
        monitor->setConnected(false);
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 bill = ledgerBill(acme, QStringLiteral("PUR-1"), 1500);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        // Paying 1500 on a bill of 1500 takes its due to 0, which is what turns it to Paid,
        // empties the outstanding list and settles the balance. The ledger is not loaded again
        // here: addPayment itself must refresh the held figures.
        QVERIFY(runTask(ledger.addPayment(paymentOf(acme, 1500, bill))));
        QCOMPARE(ledger.purchases().first().paymentStatus, QStringLiteral("Paid"));
        QVERIFY(ledger.outstandingPurchases().isEmpty());
        QVERIFY(ledger.balance()->settled());
        // The bill and its payment are two separate entries.
        QCOMPARE(ledger.history().size(), 2);
        // Offline, the row waits.
        QCOMPARE(unsyncedLedgerRows(), 1);
        QVERIFY(server.requests().isEmpty());
    }

    // A status of 0 with an empty body leaves the answer to the server itself, so the first row
    // gets a genuine id. The last row uses the same pair but holds the answer back.
    void postsByAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late"); // answered only after the client gave up
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("serverIdKept");
        QTest::newRow("200 with id") << 0 << QByteArray() << false << true << true;
        // These rows are never edited, so posting again would only duplicate it.
        QTest::newRow("200 without id")
            << 200 << QByteArray(R"({"success": true})") << false << true << false;
        QTest::newRow("422") << 422 << QByteArray() << false << false << false;
        QTest::newRow("no answer in time") << 0 << QByteArray() << true << false << false;
    }

    // addPayment answers true in each case, because storing the payment here is what counts. How
    // the post went shows only in isSynced and serverId, and a failed post puts no error on the
    // screen.
    void postsByAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(bool, synced);
        QFETCH(bool, serverIdKept);
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        HeldAnswer lateAnswer;
        DevFault fault;
        fault.status = status;
        fault.body = body;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/payments"),
                            late ? lateAnswer.on(fault) : fault);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        if (late) {
            // Shortened only after the ledger is loaded, so that giving up takes a second and not
            // the default limit.
            ApiClient::setTimeLimit(1s);
        }
        QVERIFY(runTask(ledger.addPayment(paymentOf(acme, 40))));
        // One post even after a 422 or a timeout: the row waits for a later push and is not
        // retried within the same write.
        QCOMPARE(ledgerPosts(server.requests(), QStringLiteral("/payments")).size(), 1);
        const SupplierPayment stored = ledgerRows().getPayments(acme).first();
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        QCOMPARE(stored.serverId.has_value(), serverIdKept);
        QVERIFY(!ledger.errorMessage());
        QCOMPARE(ledger.payments().size(), 1);
    }

    // Three pushes run over the same waiting rows: Acme's 10 and Bolt's 20 written offline, and
    // Acme's 30 written while the others are under way. Each row must be posted by just one of
    // them, giving 3 posts and 3 new server rows.
    void overlappingPushesPostEachRowOnce() {
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 bolt = ledgerSupplier(QStringLiteral("Bolt"));
        monitor->setConnected(false);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        runTask(ledger.addPayment(paymentOf(acme, 10)));
        runTask(ledger.addPayment(paymentOf(bolt, 20)));
        // Earlier tests left payments on the server, so the final count is taken relative to this
        // one.
        const qsizetype before = serverRows(QStringLiteral("supplier_payments")).size();
        monitor->setConnected(true);
        DevFault slow;
        // Keeps the first post unanswered long enough for the other two calls to start while it
        // travels. With quick answers they could run one after another and prove nothing.
        slow.delayMs = 150;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/payments"), slow);
        // The opening push, the sync manager and a new payment at the same time.
        QCoro::Task<void> opening = ledger.syncAllPending();
        QCoro::Task<void> manager = ledger.syncAllPending();
        QCoro::Task<bool> written = ledger.addPayment(paymentOf(acme, 30));
        // A QCoro::Task starts running when it is called, so all three are already under way here;
        // runTask only waits for each to end.
        runTask(std::move(opening));
        runTask(std::move(manager));
        QVERIFY(runTask(std::move(written)));
        QCOMPARE(ledgerPosts(server.requests(), QStringLiteral("/payments")).size(), 3);
        QCOMPARE(serverRows(QStringLiteral("supplier_payments")).size(), before + 3);
        QCOMPARE(unsyncedLedgerRows(), 0);
    }

    void aReturnsCreditNoteGoesOnceWithTheReturnsServerId() {
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 tea = productOnServer(QStringLiteral("Tea"), 10, 700);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        // Short enough to give up on the held note soon, yet it also limits the return's own post,
        // which has to succeed.
        ApiClient::setTimeLimit(1500ms);
        // The note's first answer is lost: the server took it but answered too late.
        HeldAnswer late;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/credit-notes"),
                            late.onNext());
        QVERIFY(runTask(ledger.addReturn(creditReturnOf(acme, tea, 2))));
        // Let go only after addReturn has ended, so the note has already been left unsynced by the
        // time its answer is freed.
        late.release(server);
        QCOMPARE(quantityOf(tea), 8);
        QCOMPARE(ledger.balance()->credit, Money::fromWhole(20));
        const QList<DevRecordedRequest> returns = ledgerPosts(server.requests(), QStringLiteral("/returns"));
        QCOMPARE(returns.size(), 1);
        // Taking the first row works because no earlier test posts a return. The same holds for
        // the count of 1 credit note below.
        const qint64 returnServerId = serverRows(QStringLiteral("supplier_returns")).first()[QStringLiteral("id")].toInteger();
        QCOMPARE(ledgerRows().getReturns(acme).first().serverId, returnServerId);
        // The return is synced and has its server id; the one row still waiting is its note.
        QCOMPARE(unsyncedLedgerRows(), 1);
        QCOMPARE(serverRows(QStringLiteral("supplier_credit_notes")).size(), 1);
        runTask(ledger.syncAllPending());
        const QList<DevRecordedRequest> notes = ledgerPosts(server.requests(), QStringLiteral("/credit-notes"));
        QCOMPARE(notes.size(), 2);
        for (const DevRecordedRequest& note : notes) {
            QCOMPARE(ledgerBodyOf(note).value(QStringLiteral("returnId")).toInteger(), returnServerId);
        }
        // The note was posted twice, yet the server still holds one, so sending it again after a
        // lost answer does no harm.
        QCOMPARE(serverRows(QStringLiteral("supplier_credit_notes")).size(), 1);
        QCOMPARE(unsyncedLedgerRows(), 0);
        // With nothing left waiting, another push posts nothing and the count of notes posted
        // stays at 2.
        runTask(ledger.syncAllPending());
        QCOMPARE(ledgerPosts(server.requests(), QStringLiteral("/credit-notes")).size(), 2);
    }

    // A row names its bill and a return's lines name their products by the server's ids: each waits
    // until the server has what it names (the server would keep a line without its product for good),
    // and a product deleted here since goes as null.
    void bodiesNameServerIds() {
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 known = productOnServer(QStringLiteral("Tea"), 10, 700);
        const qint64 unknown = addProduct(QStringLiteral("Milk"), 10);
        const qint64 gone = addProduct(QStringLiteral("Rusk"), 10);
        giveServerId(unknown, QVariant());
        giveServerId(gone, QVariant());
        const qint64 bill = ledgerBill(acme, QStringLiteral("PUR-1"), 100);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        QVERIFY(runTask(ledger.addPayment(paymentOf(acme, 40, bill))));
        SupplierReturn back = creditReturnOf(acme, known, 1);
        // A refund makes no credit note, so exactly two rows wait below: the payment and the
        // return.
        back.settlement = ReturnSettlement::refund;
        back.purchaseId = bill;
        // Appended after Tea, so the lines stand as Tea, Milk, Rusk; the checks on the posted
        // items go by these positions.
        for (const qint64 product : {unknown, gone}) {
            SupplierReturnItem line = back.items.first();
            line.productId = product;
            back.items << line;
        }
        QVERIFY(runTask(ledger.addReturn(back)));
        // Deleted only after the return is stored, so the line names a product that existed when
        // it was written. Plain SQL keeps the product's own deletion and its requests out of the
        // test.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DELETE FROM products WHERE id = ?"), {gone});
        // Both wait while the bill is not on the server.
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(unsyncedLedgerRows(), 2);
        // Frees the payment, which waited for the bill alone. The return names the same bill but
        // also Milk, so it needs one more step.
        LocalPurchaseService::instance().updateServerId(bill, 901);
        runTask(ledger.syncAllPending());
        const QList<DevRecordedRequest> payments = ledgerPosts(server.requests(), QStringLiteral("/payments"));
        QCOMPARE(payments.size(), 1);
        QCOMPARE(ledgerBodyOf(payments.first()).value(QStringLiteral("purchaseId")).toInteger(), 901);
        // The return still waits for Milk.
        QVERIFY(ledgerPosts(server.requests(), QStringLiteral("/returns")).isEmpty());
        QCOMPARE(unsyncedLedgerRows(), 1);
        giveServerId(unknown, 701);
        runTask(ledger.syncAllPending());
        const QList<DevRecordedRequest> returns = ledgerPosts(server.requests(), QStringLiteral("/returns"));
        QCOMPARE(returns.size(), 1);
        const QJsonObject body = ledgerBodyOf(returns.first());
        QCOMPARE(body.value(QStringLiteral("purchaseId")).toInteger(), 901);
        const QJsonArray lines = body.value(QStringLiteral("items")).toArray();
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("productId")).toInteger(), 700);
        QCOMPARE(lines.at(1).toObject().value(QStringLiteral("productId")).toInteger(), 701);
        // isNull is false for a missing key, so this requires the product to be sent as an
        // explicit null and not left out.
        QVERIFY(lines.at(2).toObject().value(QStringLiteral("productId")).isNull());
        QCOMPARE(unsyncedLedgerRows(), 0);
    }

    // The returns' push sends the unsent products its returns name first, as the bills' push does: a
    // product whose own sends failed reaches the server with the return, under its server id.
    void aReturnsPushSendsItsProductsFirst() {
        SettingsProvider settings;
        // The whole set of providers is needed here: the ledger has to reach the products' push. A
        // SupplierLedgerProvider made on its own leaves the return waiting, as Milk does in the
        // test above.
        AppProviders providers(&settings);
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        const qint64 tea = *test_support::storeShopProduct(QStringLiteral("Tea")).id;
        DevFault failing;
        failing.status = 503;
        failing.times = 1; // the products' push the return's own push follows
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), failing);
        SupplierLedgerProvider& ledger = providers.supplierLedger();
        runTask(ledger.loadLedger(acme));
        QVERIFY(runTask(ledger.addReturn(creditReturnOf(acme, tea, 2))));
        // IFNULL turns a product without a server id into 0, so the check for more than 0 means
        // that the product did reach the server.
        const qint64 teaServerId = SqlRows::scalar(
            DatabaseService::db(), QStringLiteral("SELECT IFNULL(serverId, 0) FROM products WHERE id = ?"),
            {tea});
        QVERIFY(teaServerId > 0);
        const QList<DevRecordedRequest> returns = ledgerPosts(server.requests(), QStringLiteral("/returns"));
        QCOMPARE(returns.size(), 1);
        const QJsonArray lines = ledgerBodyOf(returns.first()).value(QStringLiteral("items")).toArray();
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("productId")).toInteger(), teaServerId);
        // The last row, since returns of earlier tests have left their items on the server.
        const QJsonObject kept = serverRows(QStringLiteral("supplier_return_items")).last().toObject();
        QCOMPARE(kept.value(QStringLiteral("productId")).toInteger(), teaServerId);
    }

    // Although online, the note has no server supplier to be posted under. It is still stored and
    // reported as recorded, and it waits without a single request.
    void aSupplierTheServerDoesNotKnowKeepsItsRows() {
        const qint64 local = ledgerSupplier(QStringLiteral("Local"), false);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(local));
        SupplierCreditNote note;
        note.supplierId = local;
        note.amount = Money::fromWhole(5);
        QVERIFY(runTask(ledger.addCreditNote(note)));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(unsyncedLedgerRows(), 1);
    }

    // The holder keeps whose ledger it holds: a late reload or a push of another supplier never
    // replaces the one on screen, and a payment cannot land on another supplier's bill.
    void theHeldSupplierStays() {
        const qint64 a = ledgerSupplier(QStringLiteral("A"));
        const qint64 b = ledgerSupplier(QStringLiteral("B"));
        const qint64 c = ledgerSupplier(QStringLiteral("C"));
        const qint64 billOfA = ledgerBill(a, QStringLiteral("PUR-A"), 100);
        const qint64 billOfB = ledgerBill(b, QStringLiteral("PUR-B"), 70);
        // Without a server id the bill would hold A's payment back, and no push would be
        // travelling while B's ledger opens.
        LocalPurchaseService::instance().updateServerId(billOfA, 801);
        monitor->setConnected(false);
        SupplierLedgerProvider ledger;
        // Written before any ledger is loaded, so a payment needs no held supplier. C's row waits
        // offline and goes out with A's push.
        runTask(ledger.addPayment(paymentOf(c, 5)));
        runTask(ledger.loadLedger(a));
        monitor->setConnected(true);
        DevFault slow;
        // Keeps A's post open while B's ledger loads, so that the push ends after the holder has
        // moved on to B.
        slow.delayMs = 200;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/suppliers/{id}/payments"), slow);
        // A's payment travels while B's screen opens; then the push of C's and A's rows ends.
        QCoro::Task<bool> paidA = ledger.addPayment(paymentOf(a, 10, billOfA));
        runTask(ledger.loadLedger(b));
        QVERIFY(runTask(std::move(paidA)));
        QCOMPARE(unsyncedLedgerRows(), 0);
        QCOMPARE(ledger.supplierId(), b);
        QCOMPARE(ledger.purchases().size(), 1);
        QCOMPARE(ledger.purchases().first().id, billOfB);
        // B's own 70 only; A's 100 less 10 and C's 5 stay out of it.
        QCOMPARE(ledger.balance()->netAmount(), Money::fromWhole(70));
        runTask(ledger.syncAllPending());
        QCOMPARE(ledger.supplierId(), b);
        // B's screen cannot pay A's bill.
        QVERIFY(!runTask(ledger.addPayment(paymentOf(b, 10, billOfA))));
        QCOMPARE(ledger.errorMessage(),
                 QStringLiteral("Failed to record payment: The bill belongs to another supplier"));
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(billOfA)->dueAmount, Money::fromWhole(90));
        QVERIFY(runTask(ledger.addPayment(paymentOf(b, 10, billOfB))));
        // The same amount on B's own bill is taken, 70 less 10, so the earlier refusal does not
        // block later payments.
        QCOMPARE(ledger.purchases().first().dueAmount, Money::fromWhole(60));
    }

    void aFailedLoadKeepsWhatWasHeld() {
        monitor->setConnected(false);
        const qint64 acme = ledgerSupplier(QStringLiteral("Acme"));
        ledgerBill(acme, QStringLiteral("PUR-1"), 100);
        SupplierLedgerProvider ledger;
        runTask(ledger.loadLedger(acme));
        // A table of that name in the connection's own schema hides the real one.
        DatabaseService::db().exec("CREATE TEMP TABLE supplier_payments (x)");
        runTask(ledger.loadLedger(acme + 1));
        QVERIFY(ledger.errorMessage()->startsWith(QStringLiteral("Failed to load ledger: ")));
        QVERIFY(!ledger.isLoading());
        QCOMPARE(ledger.supplierId(), acme);
        QCOMPARE(ledger.purchases().size(), 1);
        // Naming the temp schema makes sure that the real table is never the one dropped;
        // afterwards the connection sees it again.
        DatabaseService::db().exec("DROP TABLE temp.supplier_payments");
    }
};

// Runs the slots under a QCoreApplication without a GUI, which still provides the event loop that
// the network requests and coroutines need.
QTEST_GUILESS_MAIN(SupplierLedgerProviderTest)
#include "supplier_ledger_provider_test.moc"
