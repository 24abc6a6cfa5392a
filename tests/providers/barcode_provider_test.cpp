#include "core/shell/preferences.h"
#include "core/security/token_store.h"
#include "providers/barcode_provider.h"
#include "providers/settings_provider.h"
#include "services/database/commit_signal.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "services/restore_gate.h"
#include "services/server_side_services/remote_barcode_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_reader.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace {

LocalBarcodeService& labels() {
    return LocalBarcodeService::instance();
}

// A stored product; with a server id when one is given.
Product storedProduct(const QString& name, std::optional<qint64> serverId = std::nullopt) {
    const qint64 id = addProduct(name, 5);
    if (serverId) {
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE products SET serverId = ? WHERE id = ?"), {*serverId, id});
    }
    return *LocalProductService::instance().getProductById(id);
}

// Label rows written straight to the store, unsent, for the product with the id.
void storeUnsentLabels(qint64 productId, int count) {
    QList<GeneratedBarcode> rows;
    for (int n = 0; n < count; ++n) {
        GeneratedBarcode row;
        row.productId = productId;
        row.productName = QStringLiteral("Tea");
        row.sku = QStringLiteral("TEA-%1").arg(n);
        row.barcodeValue = QStringLiteral("2000%1").arg(n);
        row.companyName = QStringLiteral("Store");
        row.generatedAt = QStringLiteral("2026-01-01T10:00:00.000");
        rows.append(row);
    }
    labels().addBarcodes(rows);
}

// How many label rows are stored.
int labelRows() {
    return static_cast<int>(
        SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM generated_barcodes")));
}

// Whether every stored product has exactly one label, and no label lacks its product.
bool eachProductHasOneLabel() {
    return SqlRows::scalar(DatabaseService::db(),
                           QStringLiteral("SELECT (SELECT COUNT(*) FROM products) = "
                                          "(SELECT COUNT(*) FROM generated_barcodes) AND "
                                          "(SELECT COUNT(*) FROM products) = "
                                          "(SELECT COUNT(DISTINCT productId) FROM generated_barcodes b "
                                          "JOIN products p ON p.id = b.productId)")) == 1;
}

// Calls the work at each turn of the window that follows a commit of the program's connection,
// from now until it goes (a commit made before is not told).
class TurnsAfterCommits {
public:
    explicit TurnsAfterCommits(std::function<void()> work) {
        QCoreApplication::sendPostedEvents();
        _connection = QObject::connect(&CommitSignal::instance(), &CommitSignal::committed, std::move(work));
    }
    ~TurnsAfterCommits() { QObject::disconnect(_connection); }
    TurnsAfterCommits(const TurnsAfterCommits&) = delete;
    TurnsAfterCommits& operator=(const TurnsAfterCommits&) = delete;

private:
    QMetaObject::Connection _connection;
};

QList<QJsonObject> sentRows(const DevRecordedRequest& request) {
    QList<QJsonObject> rows;
    for (const QJsonValue& row :
         QJsonDocument::fromJson(request.body).object().value(QStringLiteral("barcodes")).toArray()) {
        rows.append(row.toObject());
    }
    return rows;
}

} // namespace

class BarcodeProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        server.faults().clear();
        labels().init();
    }

    // New labels carry the last non-blank company name of the saved settings, "Store" before any.
    void companyNameKeepsTheLastNonBlankName() {
        monitor->setConnected(false);
        SettingsProvider settings;
        settings.init();
        BarcodeProvider holder(&settings);
        QCOMPARE(holder.companyName(), QStringLiteral("Store"));
        for (const auto& [typed, kept] : QList<std::pair<QString, QString>>{{"  Corner Shop ", "Corner Shop"},
                                                                          {"   ", "Corner Shop"},
                                                                          {"", "Corner Shop"},
                                                                          {"Tea House", "Tea House"}}) {
            SettingsProvider::BusinessEdit edit;
            edit.companyName = typed;
            settings.updateBusiness(edit);
            QVERIFY(runTask(settings.saveBusiness()));
            runTask(settings.loadSettings(true));
            holder.updateSettings(&settings);
            QCOMPARE(holder.companyName(), kept);
        }
        const Product tea = storedProduct(QStringLiteral("Tea"));
        runTask(holder.generateForProduct(tea, QStringLiteral("123")));
        QCOMPARE(holder.barcodes().first().companyName, QStringLiteral("Tea House"));
    }

    void singleLabelOffline() {
        monitor->setConnected(false);
        BarcodeProvider holder(nullptr);
        const Product tea = storedProduct(QStringLiteral("Tea"));
        server.clearRequests();
        runTask(holder.generateForProduct(tea, QStringLiteral(" 2000 01 ")));
        QCOMPARE(holder.barcodes().size(), 1);
        const GeneratedBarcode row = holder.barcodes().first();
        QCOMPARE(row.productId, *tea.id);
        QCOMPARE(row.barcodeValue, QStringLiteral(" 2000 01 ")); // exactly as given
        QCOMPARE(row.sku, tea.sku);
        QCOMPARE(row.price, tea.salePrice);
        QCOMPARE(row.barcodeFormat, QStringLiteral("Code128"));
        QCOMPARE(row.quantity, 1);
        QCOMPARE(row.isSynced, 0);
        QVERIFY(!row.serverId.has_value());
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(holder.unsyncedCount(), 1);
    }

    // Online, the new label is sent at once under the server's id of its product; a product the
    // server does not know yet keeps its label back.
    void singleLabelOnlineUsesTheProductsServerId() {
        const DevServerFixture::SignedIn owner = signIn(QStringLiteral("single@shop.test"));
        BarcodeProvider holder(nullptr);
        const Product tea = storedProduct(QStringLiteral("Tea"), 9100);
        const Product milk = storedProduct(QStringLiteral("Milk"));
        server.clearRequests();
        runTask(holder.generateForProduct(tea, QStringLiteral("111")));
        runTask(holder.generateForProduct(milk, QStringLiteral("222")));
        QCOMPARE(server.requests().size(), 1);

        const GeneratedBarcode sentRow = *labels().getLatestBarcodeForProduct(*tea.id);
        QCOMPARE(sentRow.isSynced, 1);
        QVERIFY(sentRow.serverId.has_value());
        QJsonObject onServer;
        server.inServer([&](DevAccountServer& s) {
            onServer = *s.store().find(owner.id, QStringLiteral("generated_barcodes"), *sentRow.serverId);
        });
        QCOMPARE(onServer.value(QStringLiteral("productId")).toInteger(), 9100);
        QCOMPARE(onServer.value(QStringLiteral("barcodeValue")).toString(), QStringLiteral("111"));
        QCOMPARE(labels().getLatestBarcodeForProduct(*milk.id)->isSynced, 0);
    }

    void failuresBeforeStoringAreLogged_data() {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("single label") << false;
        QTest::newRow("bulk") << true;
    }

    // A product without a local id stores nothing; in bulk, a label the store refuses stores none of
    // the others either, and the bulk answers that it failed.
    void failuresBeforeStoringAreLogged() {
        QFETCH(bool, bulk);
        BarcodeProvider holder(nullptr);
        Product unsaved = storedProduct(QStringLiteral("Tea"));
        const Product saved = storedProduct(QStringLiteral("Milk"));
        unsaved.id.reset();
        LogCapture log;
        if (bulk) {
            failInsertsInto(DatabaseService::db(), QStringLiteral("generated_barcodes"),
                            QStringLiteral("NEW.productId = %1").arg(*saved.id));
            QVERIFY(!runTask(holder.generateForProductsBulk()));
        } else {
            runTask(holder.generateForProduct(unsaved, QStringLiteral("1")));
        }
        QVERIFY(log.mentions(bulk ? QStringLiteral("Bulk barcode error: ")
                                  : QStringLiteral("generateForProduct error: ")));
        QVERIFY(labels().getAllBarcodes().isEmpty());
    }

    void bulkLabelsEveryProductWithoutOne() {
        signIn(QStringLiteral("bulk@shop.test"));
        BarcodeProvider holder(nullptr);
        const SyncedListBase::InUse shown(holder.syncedRows()); // as the print barcode screen shows them
        const Product tea = storedProduct(QStringLiteral("Tea"), 9201);
        const Product milk = storedProduct(QStringLiteral("Milk"), 9202);
        const Product rice = storedProduct(QStringLiteral("Rice"), 9203);
        runTask(holder.generateForProduct(tea, QStringLiteral("111")));
        server.clearRequests();
        QVERIFY(runTask(holder.generateForProductsBulk()));
        // One push of the new rows, each product's SKU as its value.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(sentRows(server.requests().first()).size(), 2);
        QCOMPARE(holder.barcodes().size(), 3);
        QCOMPARE(holder.unsyncedCount(), 0);
        QCOMPARE(labels().getLatestBarcodeForProduct(*rice.id)->barcodeValue, rice.sku);
        QCOMPARE(labels().getLatestBarcodeForProduct(*milk.id)->barcodeValue, milk.sku);

        // Every product labelled: nothing stored, sent or reloaded.
        server.clearRequests();
        QSignalSpy reloads(&holder, &BarcodeProvider::barcodesReset);
        QVERIFY(runTask(holder.generateForProductsBulk()));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(labels().getAllBarcodes().size(), 3);
    }

    // The products without a label are looked for on the database reader, never on the interface
    // thread's connection; and while no screen shows the labels, they are not read after the push.
    void bulkLooksOnTheReaderAndKeepsNoListUnshown() {
        monitor->setConnected(false);
        BarcodeProvider holder(nullptr);
        const Product tea = storedProduct(QStringLiteral("Tea"));
        storedProduct(QStringLiteral("Milk"));
        std::optional<QCoro::Task<bool>> bulk;
        {
            HeldReader held;
            bulk.emplace(holder.generateForProductsBulk());
            QVERIFY(labels().getAllBarcodes().isEmpty()); // waits for the reader
        }
        QVERIFY(runTask(std::move(*bulk)));
        QCOMPARE(labels().getAllBarcodes().size(), 2);
        QCOMPARE(labels().getLatestBarcodeForProduct(*tea.id)->barcodeValue, tea.sku);
        QVERIFY(holder.barcodes().isEmpty());
    }

    // A labelling asked for while one runs joins it, whoever asked: each product gets one label. The
    // second comes while the first waits for its read, from a screen opened at once, or as the
    // labelling that waited for a restore, when the restore ends.
    void labellingsAtOnceGiveEachProductOneLabel_data() {
        QTest::addColumn<bool>("afterARestore");
        QTest::newRow("two screens' at once") << false;
        QTest::newRow("a screen's and the one that waited for a restore") << true;
    }

    void labellingsAtOnceGiveEachProductOneLabel() {
        QFETCH(bool, afterARestore);
        monitor->setConnected(false);
        BarcodeProvider holder(nullptr);
        storedProduct(QStringLiteral("Tea"));
        storedProduct(QStringLiteral("Milk"));
        std::optional<RestoreGate::Restore> restoring;
        if (afterARestore) {
            restoring.emplace();
            QVERIFY(runTask(holder.generateForProductsBulk()));
            QVERIFY(labels().getAllBarcodes().isEmpty());
        }
        std::optional<QCoro::Task<bool>> first;
        std::optional<QCoro::Task<bool>> second;
        {
            HeldReader held;
            restoring.reset();
            first.emplace(holder.generateForProductsBulk());
            if (!afterARestore) {
                second.emplace(holder.generateForProductsBulk());
            }
            QTest::qWait(50); // the labelling that waited for the restore starts meanwhile
        }
        QVERIFY(runTask(std::move(*first)));
        if (second) {
            QVERIFY(runTask(std::move(*second)));
        }
        // Behind every read asked for so far: whatever labelling began has stored its labels.
        QVERIFY(runTask(holder.generateForProductsBulk()));
        QCOMPARE(labels().getAllBarcodes().size(), 2);
    }

    // Labels for many products go in pieces, each its own commit, and the window turns between two:
    // at its first turn after a commit it finds exactly the first piece stored. What it does then is
    // taken in: a product added gets its label from a later piece, and a labelling asked joins the
    // running one. Every product ends with one label, and the list a screen shows holds them all.
    void labelsGoInPiecesWithTheWindowTurningBetween_data() {
        QTest::addColumn<int>("products");
        QTest::addColumn<QString>("between"); // what the window does at its first turn
        const int piece = BarcodeProvider::labelPieceSize;
        QTest::newRow("a small catalogue: one piece") << 3 << QString();
        QTest::newRow("exactly one piece") << piece << QString();
        QTest::newRow("just above one piece: two") << piece + 1 << QString();
        QTest::newRow("a product added between two pieces") << piece + 1 << QStringLiteral("add");
        QTest::newRow("a labelling asked between two pieces") << piece + 1 << QStringLiteral("label");
    }

    void labelsGoInPiecesWithTheWindowTurningBetween() {
        QFETCH(int, products);
        QFETCH(QString, between);
        monitor->setConnected(false);
        addProducts(QStringLiteral("Item "), products);
        BarcodeProvider holder(nullptr);
        const SyncedListBase::InUse shown(holder.syncedRows()); // as the print barcode screen shows them
        runTask(holder.loadBarcodesFromDB());
        QList<int> seen; // the labels stored at each turn after a commit
        std::optional<QCoro::Task<bool>> second;
        bool added = false;
        {
            const TurnsAfterCommits turns([&] {
                seen.append(labelRows());
                if (seen.size() > 1) {
                    return;
                }
                if (between == QLatin1String("add")) {
                    addProduct(QStringLiteral("Added meanwhile"), 5);
                    added = true;
                } else if (between == QLatin1String("label")) {
                    second.emplace(holder.generateForProductsBulk());
                }
            });
            QVERIFY(runTask(holder.generateForProductsBulk()));
            if (second) {
                QVERIFY(runTask(std::move(*second)));
            }
        }
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), qMin(products, BarcodeProvider::labelPieceSize));
        QCOMPARE(added, between == QLatin1String("add"));
        QCOMPARE(labelRows(), products + (added ? 1 : 0));
        QVERIFY(eachProductHasOneLabel());
        QCOMPARE(static_cast<int>(holder.barcodes().size()), labelRows());
        QCOMPARE(holder.labelsGiven(), labelRows());
    }

    // A restore that stops the labelling: the pieces stored stay and the list a screen shows holds
    // them at once; nothing more is written and nothing is sent while it runs. Once it has ended the
    // pieces stored reach the server and the rest are given, also when the restore came after the
    // last piece and left no labels to give after it.
    void aRestoreThatStopsTheLabellingIsWaitedFor_data() {
        QTest::addColumn<int>("products");
        const int piece = BarcodeProvider::labelPieceSize;
        QTest::newRow("between two pieces") << piece + 1;
        QTest::newRow("after the last piece") << piece;
    }

    void aRestoreThatStopsTheLabellingIsWaitedFor() {
        QFETCH(int, products);
        const int piece = BarcodeProvider::labelPieceSize;
        signIn(QStringLiteral("restored@shop.test"));
        addProducts(QStringLiteral("Item "), products);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = id + 9000"));
        server.clearRequests();
        BarcodeProvider holder(nullptr);
        const SyncedListBase::InUse shown(holder.syncedRows()); // as the print barcode screen shows them
        runTask(holder.loadBarcodesFromDB());
        std::optional<RestoreGate::Restore> restoring;
        bool begun = false;
        {
            const TurnsAfterCommits turns([&] {
                if (!begun) {
                    begun = true;
                    restoring.emplace();
                }
            });
            QVERIFY(runTask(holder.generateForProductsBulk()));
        }
        QVERIFY(begun);
        QCOMPARE(labelRows(), piece);
        QCOMPARE(holder.labelsGiven(), piece);
        QCOMPARE(static_cast<int>(holder.barcodes().size()), piece);
        QVERIFY(server.requests().isEmpty());
        restoring.reset();
        QTRY_COMPARE(labelRows(), products);
        QVERIFY(eachProductHasOneLabel());
        QTRY_COMPARE(labels().getUnsyncedBarcodes().size(), 0);
        QTRY_COMPARE(holder.unsyncedCount(), 0);
        QCOMPARE(static_cast<int>(holder.barcodes().size()), products);
    }

    // A piece that fails stores nothing of itself and ends the labelling: the pieces before it stay,
    // reach the server and show in the list a screen shows, the one after is not tried, and the holder
    // says how many were given. A failure in the first piece stores, sends and reloads nothing. Asked
    // again, the rest go.
    void aFailedPieceKeepsThePiecesBefore_data() {
        QTest::addColumn<int>("failingPiece");      // 0: the first
        QTest::addColumn<bool>("transactionEnded"); // as a full disk ends it, or one label refused
        QTest::newRow("one label of the first piece refused") << 0 << false;
        QTest::newRow("the first piece's transaction ended") << 0 << true;
        QTest::newRow("one label of the second piece refused") << 1 << false;
        QTest::newRow("the second piece's transaction ended") << 1 << true;
        QTest::newRow("one label of the third piece refused") << 2 << false;
    }

    void aFailedPieceKeepsThePiecesBefore() {
        QFETCH(int, failingPiece);
        QFETCH(bool, transactionEnded);
        signIn(QStringLiteral("failing@shop.test"));
        const int piece = BarcodeProvider::labelPieceSize;
        const int products = (failingPiece + 1) * piece + 1;
        const QList<qint64> ids = addProducts(QStringLiteral("Item "), products);
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = id + 9000"));
        const QString failing =
            QStringLiteral("NEW.productId = %1").arg(ids.at(failingPiece * piece + piece / 2));
        const QString table = QStringLiteral("generated_barcodes");
        if (transactionEnded) {
            loseTransactionAt(DatabaseService::db(), table, failing);
        } else {
            failInsertsInto(DatabaseService::db(), table, failing);
        }
        BarcodeProvider holder(nullptr);
        const SyncedListBase::InUse shown(holder.syncedRows()); // as the print barcode screen shows them
        runTask(holder.loadBarcodesFromDB());
        server.clearRequests();
        QSignalSpy reloads(&holder, &BarcodeProvider::barcodesReset);
        LogCapture log;
        QVERIFY(!runTask(holder.generateForProductsBulk()));
        QVERIFY(log.mentions(QStringLiteral("Bulk barcode error: ")));
        const int stored = failingPiece * piece;
        QCOMPARE(labelRows(), stored);
        QCOMPARE(holder.labelsGiven(), stored);
        if (stored > 0) {
            QCOMPARE(SqlRows::scalar(DatabaseService::db(),
                                     QStringLiteral("SELECT MAX(productId) FROM generated_barcodes")),
                     ids.at(stored - 1));
        }
        // Those stored went to the server, in its requests of labels, and the list shows them synced.
        int sent = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            sent += static_cast<int>(sentRows(request).size());
        }
        QCOMPARE(sent, stored);
        QCOMPARE(labels().getUnsyncedBarcodes().size(), 0);
        QCOMPARE(static_cast<int>(holder.barcodes().size()), stored);
        QCOMPARE(holder.unsyncedCount(), 0);
        QCOMPARE(reloads.isEmpty(), stored == 0); // nothing read again when nothing was stored

        if (transactionEnded) {
            keepTransactions(DatabaseService::db(), table);
        } else {
            DatabaseService::db().exec("DROP TRIGGER forced_failure_generated_barcodes");
        }
        QVERIFY(runTask(holder.generateForProductsBulk()));
        QCOMPARE(labelRows(), products);
        QVERIFY(eachProductHasOneLabel());
        QCOMPARE(static_cast<int>(holder.barcodes().size()), products);
    }

    // Answers of the server to a push of three rows, applied by position.
    void pushAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qint64>>("serverIds"); // per row, 0 for still unsent
        QTest::addColumn<QString>("logged");
        QTest::newRow("three ids") << 201 << QByteArray(R"({"ids": [7, 8, 9]})") << QList<qint64>{7, 8, 9}
                                   << QString();
        QTest::newRow("two ids") << 201 << QByteArray(R"({"ids": [7, 8]})") << QList<qint64>{7, 8, 0}
                                 << QStringLiteral("Sync failed: ");
        QTest::newRow("more ids than rows") << 201 << QByteArray(R"({"ids": [7, 8, 9, 10]})")
                                            << QList<qint64>{7, 8, 9} << QString();
        QTest::newRow("200 instead of 201") << 200 << QByteArray(R"({"ids": [7, 8, 9]})") << QList<qint64>{0, 0, 0}
                                            << QStringLiteral("Sync failed: Failed to bulk sync barcodes");
        QTest::newRow("201 without ids") << 201 << QByteArray(R"({"success": true})") << QList<qint64>{0, 0, 0}
                                         << QStringLiteral("Sync failed: Server did not return IDs");
    }

    void pushAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QList<qint64>, serverIds);
        QFETCH(QString, logged);
        signIn(QStringLiteral("answers@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9300);
        storeUnsentLabels(*tea.id, 3);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), fault(status, body));
        BarcodeProvider holder(nullptr);
        runTask(holder.loadBarcodesFromDB());
        QSignalSpy reloads(&holder, &BarcodeProvider::barcodesReset);
        LogCapture log;
        runTask(holder.syncUnsyncedBarcodes());
        QList<GeneratedBarcode> rows = labels().getAllBarcodes();
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return *a.id < *b.id; });
        for (qsizetype n = 0; n < rows.size(); ++n) {
            QCOMPARE(rows.at(n).serverId.value_or(0), serverIds.at(n));
            QCOMPARE(rows.at(n).isSynced, serverIds.at(n) != 0 ? 1 : 0);
        }
        // The rows sent show their badges in place: the list is not read again.
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(holder.unsyncedCount(),
                 static_cast<int>(std::count(serverIds.cbegin(), serverIds.cend(), 0)));
        if (logged.isEmpty()) {
            QVERIFY(!log.mentions(QStringLiteral("Sync failed: ")));
        } else {
            QVERIFY2(log.mentions(logged), qPrintable(log.lines().join('\n')));
        }
    }

    // Two chunks and a part go in three requests; a failed request ends the push, keeping what went
    // before.
    void pushesInChunks_data() {
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("all chunks answered") << false;
        QTest::newRow("second chunk fails") << true;
    }

    void pushesInChunks() {
        QFETCH(bool, secondFails);
        const int chunk = BarcodeProvider::pushChunkSize;
        const int rows = 2 * chunk + chunk * 2 / 5;
        signIn(QStringLiteral("chunks@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9400);
        storeUnsentLabels(*tea.id, rows);
        if (secondFails) {
            DevFault failure = fault(500);
            failure.after = 1;
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), failure);
        }
        server.clearRequests();
        BarcodeProvider holder(nullptr);
        runTask(holder.loadBarcodesFromDB());
        runTask(holder.syncUnsyncedBarcodes());
        QList<int> sizes;
        for (const DevRecordedRequest& request : server.requests()) {
            sizes.append(static_cast<int>(sentRows(request).size()));
        }
        QCOMPARE(sizes,
                 secondFails ? (QList<int>{chunk, chunk}) : (QList<int>{chunk, chunk, rows - 2 * chunk}));
        const int unsent = secondFails ? rows - chunk : 0;
        QCOMPARE(labels().getUnsyncedBarcodes().size(), unsent);
        // The list shows what was stored, the chunks before a failure included.
        QCOMPARE(holder.unsyncedCount(), unsent);
        QCOMPARE(sentRows(server.requests().first()).first().value(QStringLiteral("productId")).toInteger(), 9400);
    }

    // A push of a long backlog (the labels of a large catalogue) goes a chunk at a time: while the
    // server holds its answer to the first chunk, only that chunk's rows were read and noted under
    // their keys, and the window turned while they were noted; the others follow once it has
    // answered.
    void aLongBacklogIsNotedAChunkAtATime() {
        signIn(QStringLiteral("backlog@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9450);
        storeUnsentLabels(*tea.id, 1200);
        const auto noted = [] {
            return SqlRows::scalar(DatabaseService::db(),
                                   QStringLiteral("SELECT COUNT(*) FROM request_keys WHERE tableName = ?"),
                                   {QStringLiteral("generated_barcodes")});
        };
        const auto hold = std::make_shared<DevHold>();
        DevFault held;
        held.hold = hold;
        held.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), held);
        const auto release = qScopeGuard([hold] { hold->open(); });
        BarcodeProvider holder(nullptr);
        std::optional<qint64> notedAtFirstTurn;
        const TurnsAfterCommits turns([&] {
            if (!notedAtFirstTurn) {
                notedAtFirstTurn = noted();
            }
        });
        QCoro::Task<void> push = holder.syncUnsyncedBarcodes();
        QTRY_COMPARE(noted(), qint64(BarcodeProvider::pushChunkSize));
        QTRY_VERIFY(notedAtFirstTurn.has_value());
        QVERIFY2(*notedAtFirstTurn > 0 && *notedAtFirstTurn < BarcodeProvider::pushChunkSize,
                 qPrintable(QString::number(*notedAtFirstTurn)));
        hold->open();
        runTask(std::move(push));
        QCOMPARE(labels().getUnsyncedBarcodes().size(), 0);
        QCOMPARE(noted(), qint64(0));
    }

    // A row waits while its product is not on the server; an unsent row of a product deleted here is
    // never sent: it is dropped, and leaves the list.
    void rowsFollowTheirProduct() {
        signIn(QStringLiteral("follow@shop.test"));
        Product tea = storedProduct(QStringLiteral("Tea"));
        storeUnsentLabels(*tea.id, 1);
        storeUnsentLabels(*tea.id + 500, 1); // a product deleted since
        server.clearRequests();
        BarcodeProvider holder(nullptr);
        runTask(holder.loadBarcodesFromDB());
        QCOMPARE(holder.barcodes().size(), 2);
        runTask(holder.syncUnsyncedBarcodes());
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(labels().getAllBarcodes().size(), 1);
        QCOMPARE(holder.barcodes().size(), 1);
        QCOMPARE(holder.barcodes().first().productId, *tea.id);
        QCOMPARE(holder.unsyncedCount(), 1);

        // Once the product has its server id, its label follows.
        LocalProductService::instance().updateServerId(*tea.id, 9500);
        server.clearRequests();
        runTask(holder.syncUnsyncedBarcodes());
        QCOMPARE(sentRows(server.requests().first()).first().value(QStringLiteral("productId")).toInteger(), 9500);
        QCOMPARE(holder.unsyncedCount(), 0);
    }

    // A push asked for while one runs waits for it and sends only what is still unsent.
    void onePushAtATime() {
        signIn(QStringLiteral("serial@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9600);
        storeUnsentLabels(*tea.id, 3);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), fault(0, {}, 300));
        server.clearRequests();
        BarcodeProvider holder(nullptr);
        bool firstDone = false;
        auto first = [](BarcodeProvider* h, bool* done) -> QCoro::Task<void> {
            co_await h->syncUnsyncedBarcodes();
            *done = true;
        }(&holder, &firstDone);
        QTRY_VERIFY(holder.isPushing());
        storeUnsentLabels(*tea.id, 1);
        runTask(holder.syncUnsyncedBarcodes());
        QVERIFY(firstDone);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(sentRows(server.requests().at(0)).size(), 3);
        QCOMPARE(sentRows(server.requests().at(1)).size(), 1);
        QCOMPARE(labels().getUnsyncedBarcodes().size(), 0);
    }

    // Deleting: at once on the server when online, queued for the next synchronisation otherwise;
    // the row leaves the list in place.
    void deletes_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("serverStatus"); // 0: the server deletes
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << true << 0 << false;
        QTest::newRow("offline") << false << 0 << true;
        QTest::newRow("server refuses") << true << 500 << true;
    }

    void deletes() {
        QFETCH(bool, online);
        QFETCH(int, serverStatus);
        QFETCH(bool, queued);
        const DevServerFixture::SignedIn owner = signIn(QStringLiteral("delete@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9700);
        BarcodeProvider holder(nullptr);
        runTask(holder.generateForProduct(tea, QStringLiteral("111")));
        runTask(holder.generateForProduct(tea, QStringLiteral("222")));
        const GeneratedBarcode older = holder.barcodes().last();
        QVERIFY(older.serverId.has_value());
        monitor->setConnected(online);
        if (serverStatus != 0) {
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/barcodes/{id}"), fault(serverStatus));
        }
        QSignalSpy removed(&holder, &BarcodeProvider::barcodeRemoved);
        QSignalSpy reloads(&holder, &BarcodeProvider::barcodesReset);
        QVERIFY(runTask(holder.deleteBarcode(*older.id)));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toInt(), 1);
        QCOMPARE(reloads.count(), 0);
        QCOMPARE(holder.barcodes().size(), 1);
        QVERIFY(!labels().getBarcodeById(*older.id).has_value());

        const QList<PendingDelete> queue = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queue.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(queue.first().entity, QStringLiteral("barcode"));
            QCOMPARE(queue.first().serverId, *older.serverId);
            // What the synchronisation does with the queue: the server loses its copy.
            server.faults().clear();
            QVERIFY(runTask(RemoteBarcodeService::deleteBarcode(queue.first().serverId, *runTask(TokenStore::getToken()))));
            LocalPendingDeleteService::instance().remove(queue.first().id);
        }
        bool stillOnServer = true;
        server.inServer([&](DevAccountServer& s) {
            stillOnServer = s.store().find(owner.id, QStringLiteral("generated_barcodes"), *older.serverId).has_value();
        });
        QVERIFY(!stillOnServer);
    }

    void deleteFailures() {
        monitor->setConnected(false);
        BarcodeProvider holder(nullptr);
        const Product tea = storedProduct(QStringLiteral("Tea"));
        runTask(holder.generateForProduct(tea, QStringLiteral("111")));
        LogCapture log;
        QVERIFY(!runTask(holder.deleteBarcode(*holder.barcodes().first().id + 40)));
        QVERIFY(log.mentions(QStringLiteral("Delete error: ")));
        QCOMPARE(holder.barcodes().size(), 1);
        // A row the server never had is deleted here only, and not queued.
        QVERIFY(runTask(holder.deleteBarcode(*holder.barcodes().first().id)));
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
        QVERIFY(holder.barcodes().isEmpty());
    }

    // A row deleted here while it was on its way to the server: the server's new copy is queued
    // for deletion.
    void deletedWhileSending() {
        signIn(QStringLiteral("inflight@shop.test"));
        const Product tea = storedProduct(QStringLiteral("Tea"), 9800);
        storeUnsentLabels(*tea.id, 2);
        const qint64 doomed = *labels().getUnsyncedBarcodes().first().id;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/barcodes/bulk"), fault(0, {}, 300));
        BarcodeProvider holder(nullptr);
        auto push = [](BarcodeProvider* h) -> QCoro::Task<void> { co_await h->syncUnsyncedBarcodes(); }(&holder);
        QTRY_VERIFY(holder.isPushing());
        QVERIFY(runTask(holder.deleteBarcode(doomed)));
        QTRY_VERIFY(!holder.isPushing());
        const QList<PendingDelete> queue = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue.first().entity, QStringLiteral("barcode"));
        QCOMPARE(labels().getAllBarcodes().size(), 1);
        QCOMPARE(labels().getUnsyncedBarcodes().size(), 0);
    }

    void failedLoadKeepsTheRows() {
        BarcodeProvider holder(nullptr);
        const Product tea = storedProduct(QStringLiteral("Tea"));
        monitor->setConnected(false);
        runTask(holder.generateForProduct(tea, QStringLiteral("111")));
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE generated_barcodes SET companyName = NULL"));
        runTask(holder.loadBarcodesFromDB());
        QVERIFY(holder.error().has_value());
        QVERIFY(holder.error()->startsWith(QStringLiteral("Load failed: ")));
        QCOMPARE(holder.barcodes().size(), 1);
        QVERIFY(!holder.isLoading());
    }

private:
    // A new owner account each time (a data-driven test signs in once per row).
    DevServerFixture::SignedIn signIn(const QString& email) {
        const DevServerFixture::SignedIn owner =
            server.createAccount(QString::number(++accounts) + QLatin1Char('.') + email, QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        return owner;
    }

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(BarcodeProviderTest)
#include "barcode_provider_test.moc"
