/*
 * Stores generated barcode labels in the generated_barcodes table, answers lookups on them, tracks
 * which still have to reach the server, and prints them as PDF sheets. Reads and writes run inside
 * StoreErrors::wrap; writes of several rows share one transaction, committed after the last row.
 * Two reads take the database from their caller and go through a table range by range, carrying
 * their result from one range to the next. For sending, unsent labels are read in id order, and
 * markSynced then records the server ids and reports those whose local row is gone. Printing
 * touches no table: it hands copies of its input to a pool thread and resumes with the outcome.
 */
#include "services/local_barcode_service.h"

#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/ordered_slices.h"
#include "services/database/prepared_statement.h"
#include "services/database/row_cursor.h"
#include "services/database/statement_cache.h"
#include "services/database/synced_table.h"
#include "services/database/table_slices.h"
#include "services/label_sheet.h"
#include "services/store_errors.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <algorithm>
#include <limits>

namespace {

// Serves the single-row writes below and also names the table for the range walk in
// productIdForBarcodeFragment.
const SyncedTable barcodesTable(QStringLiteral("generated_barcodes"));
} // namespace

LocalBarcodeService& LocalBarcodeService::instance() {
    // C++ initialises a local static once, on first use, even when several threads arrive
    // together.
    static LocalBarcodeService service;
    return service;
}

void LocalBarcodeService::init() {
    // The reference is dropped: the call is made only to obtain the database here, so that an
    // error in doing so arises now and not at the first query.
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<GeneratedBarcode> LocalBarcodeService::getAllBarcodes() {
    return readAllBarcodes(DatabaseService::db());
}

QList<GeneratedBarcode> LocalBarcodeService::readAllBarcodes(SQLite::Database& db) {
    return StoreErrors::wrap({}, [&db] {
        return OrderedSlices::read<GeneratedBarcode>(db, QStringLiteral("generated_barcodes"),
                                                     QStringLiteral("generatedAt"), true,
                                                     &GeneratedBarcode::fromSource);
    });
}

void LocalBarcodeService::addBarcodes(const QList<GeneratedBarcode>& barcodes) {
    StoreErrors::wrap({}, [&barcodes] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        for (const GeneratedBarcode& barcode : barcodes) {
            // Replace means that a label whose key is already stored takes the place of the old
            // row instead of failing the batch.
            SqlRows::insert(database, QStringLiteral("generated_barcodes"), barcode.toMap(),
                            SqlRows::Conflict::Replace);
        }
        // Reached only when every insert has succeeded; an exception from one of them leaves the
        // function before the commit.
        transaction.commit();
    });
}

qint64 LocalBarcodeService::addBarcode(const GeneratedBarcode& barcode) {
    return StoreErrors::wrap({}, [&barcode] { return barcodesTable.insertNewUnsent(barcode); });
}

void LocalBarcodeService::deleteBarcode(qint64 barcodeId) {
    StoreErrors::wrap({}, [barcodeId] { barcodesTable.remove(barcodeId); });
}

QList<GeneratedBarcode> LocalBarcodeService::getUnsyncedBarcodes() {
    return StoreErrors::wrap({}, [] {
        // The query has no ORDER BY, so callers cannot count on an order. It also ignores whether
        // the label's product has a server id, which getUnsentBarcodesToSend does consider.
        return RowCursor::readAll<GeneratedBarcode>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM generated_barcodes WHERE isSynced = 0"), {},
            &GeneratedBarcode::fromSource);
    });
}

void LocalBarcodeService::updateSyncStatus(qint64 barcodeId) {
    StoreErrors::wrap({}, [barcodeId] { barcodesTable.markSynced(barcodeId); });
}

void LocalBarcodeService::updateServerId(qint64 barcodeId, qint64 serverId) {
    StoreErrors::wrap({}, [barcodeId, serverId] { barcodesTable.setServerId(barcodeId, serverId); });
}

std::optional<qint64> LocalBarcodeService::productIdForBarcodeValue(const QString& barcodeValue) {
    return StoreErrors::wrap({}, [&barcodeValue]() -> std::optional<qint64> {
        // Several labels can carry the same value; the lowest id decides.
        const auto row = SqlRows::queryOne(
            DatabaseService::db(),
            QStringLiteral(
                "SELECT productId FROM generated_barcodes WHERE barcodeValue = ? ORDER BY id LIMIT 1"),
            {barcodeValue});
        // No label and a label without a product both give nullopt. In the second case later
        // labels of the same value are not tried, since the query returned just the first.
        if (!row || !row->value(QStringLiteral("productId")).isValid()) {
            return std::nullopt;
        }
        return row->value(QStringLiteral("productId")).toLongLong();
    });
}

std::optional<qint64> LocalBarcodeService::productIdForBarcodeFragment(SQLite::Database& db, const QString& fragment) {
    // An empty text is contained in any value, so without this check the search would return the
    // product of an arbitrary old label.
    if (fragment.isEmpty()) {
        return std::nullopt;
    }
    return StoreErrors::wrap({}, [&db, &fragment]() -> std::optional<qint64> {
        // Oldest first: the ranges come in the table's order, and the first that holds a match ends
        // the search.
        const QString sql =
            QStringLiteral("SELECT productId FROM generated_barcodes WHERE rowid > ? AND rowid <= ? AND "
                           "instr(lower(barcodeValue), lower(?)) > 0 ORDER BY rowid LIMIT 1");
        // Holds the whole row and not just the id, so that a match without a product still counts
        // as found and stops further queries.
        std::optional<RowMap> match;
        // The callback cannot end the walk, so once a match is held the remaining ranges pass
        // without a query. Each range excludes after and includes last, so neighbouring ranges
        // neither overlap nor leave a gap. Because instr looks for plain text, % and _ in the
        // fragment have no special meaning, as they would with LIKE.
        TableSlices::forEachRange(db, barcodesTable.name(), TableSlices::defaultSpan,
                                  [&](const QVariant& after, const QVariant& last) {
                                      if (!match) {
                                          match = SqlRows::queryOne(db, sql, {after, last, fragment});
                                      }
                                  });
        if (!match || !match->value(QStringLiteral("productId")).isValid()) {
            return std::nullopt;
        }
        return match->value(QStringLiteral("productId")).toLongLong();
    });
}

std::optional<GeneratedBarcode> LocalBarcodeService::getBarcodeById(qint64 barcodeId) {
    return StoreErrors::wrap({}, [barcodeId] {
        return RowCursor::readOne<GeneratedBarcode>(DatabaseService::db(),
                                                    QStringLiteral("SELECT * FROM generated_barcodes WHERE id = ?"),
                                                    {barcodeId}, &GeneratedBarcode::fromSource);
    });
}

std::optional<GeneratedBarcode> LocalBarcodeService::getLatestBarcodeForProduct(qint64 productId) {
    return StoreErrors::wrap({}, [productId] {
        // Labels with the same generatedAt are settled by the higher id, which keeps the answer
        // the same from call to call.
        return RowCursor::readOne<GeneratedBarcode>(
            DatabaseService::db(),
            QStringLiteral("SELECT * FROM generated_barcodes WHERE productId = ? "
                           "ORDER BY generatedAt DESC, id DESC LIMIT 1"),
            {productId}, &GeneratedBarcode::fromSource);
    });
}

// Returns up to limit products with an id above afterId, so passing the last id received continues
// the listing. Only id, name, sku and salePrice are read; the other fields of each Product have no
// column behind them here.
QList<Product> LocalBarcodeService::readProductsWithoutLabel(SQLite::Database& db, qint64 afterId,
                                                             int limit) {
    return StoreErrors::wrap({}, [&db, afterId, limit] {
        // In the products' order: the ranges come in the table's order, those up to afterId are passed
        // over, and the read ends once it holds limit products.
        const QString sql = QStringLiteral(
            "SELECT id, name, sku, salePrice FROM products WHERE rowid > ? AND rowid <= ? AND NOT EXISTS "
            "(SELECT 1 FROM generated_barcodes WHERE generated_barcodes.productId = products.id) "
            "ORDER BY rowid LIMIT ?");
        QList<Product> products;
        TableSlices::forEachRange(db, QStringLiteral("products"), TableSlices::defaultSpan,
                                  [&](const QVariant& after, const QVariant& last) {
                                      // This also covers a limit of 0 or less, which gives an
                                      // empty list. Without it a negative number would reach
                                      // SQLite, where a negative LIMIT means no limit at all.
                                      if (products.size() >= limit || last.toLongLong() <= afterId) {
                                          return;
                                      }
                                      // Cuts the range that afterId falls into. For the range 100
                                      // to 200 and afterId 150 the query starts after 150; for the
                                      // range 200 to 300 it starts after 200.
                                      const qlonglong from = std::max(after.toLongLong(), afterId);
                                      // Only what is still lacking is asked for: with limit 50 and
                                      // 30 products held, this range may add at most 20.
                                      const auto wanted = static_cast<qlonglong>(limit - products.size());
                                      products.append(RowCursor::readAll<Product>(
                                          db, sql, {from, last, wanted}, &Product::fromSource));
                                  });
        return products;
    });
}

// Stores a label only if its product still exists and has no label yet, and returns how many rows
// were added. The check is made again at the moment of writing because the list may have been
// prepared from an earlier read.
int LocalBarcodeService::addLabelsOfUnlabelled(const QList<GeneratedBarcode>& labels) {
    return StoreErrors::wrap({}, [&labels] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        // Asked apart from the insert: an insert that reads its own table goes through a temporary
        // copy of what it reads, row after row.
        const StatementCache::Lease askLease = StatementCache::prepare(
            database, QStringLiteral("SELECT EXISTS (SELECT 1 FROM products WHERE id = ?1) AND NOT EXISTS "
                                     "(SELECT 1 FROM generated_barcodes WHERE productId = ?1)"));
        const StatementCache::Lease insertLease = StatementCache::prepare(
            database,
            QStringLiteral(
                "INSERT INTO generated_barcodes (productId, productName, sku, barcodeValue, barcodeFormat, "
                "price, companyName, sequenceNumber, quantity, paperSize, generatedAt, isSynced) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Both leases stay alive as named locals until the loop is over, since these references
        // are obtained from them.
        PreparedStatement& unlabelled = askLease.statement();
        PreparedStatement& insert = insertLease.statement();
        int stored = 0;
        for (const GeneratedBarcode& label : labels) {
            unlabelled.bindInteger(1, label.productId);
            // Asked for each label after the inserts before it, and the same connection sees its
            // own uncommitted rows. If the list holds two labels for product 7, the first is
            // stored and the second is skipped.
            const bool wanted = unlabelled.step() && unlabelled.integer(0) == 1;
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so
            // the reset comes before the skip and thus runs for every label.
            unlabelled.reset();
            if (!wanted) {
                continue;
            }
            // The numbers follow the column list of the INSERT; a column added there shifts those
            // after it. serverId is not among them, so a new row gets that column's default.
            insert.bindInteger(1, label.productId);
            insert.bindText(2, label.productName);
            insert.bindText(3, label.sku);
            insert.bindText(4, label.barcodeValue);
            insert.bindText(5, label.barcodeFormat);
            insert.bindReal(6, label.price.toDouble());
            insert.bindText(7, label.companyName);
            insert.bindInteger(8, label.sequenceNumber);
            insert.bindInteger(9, label.quantity);
            insert.bindText(10, label.paperSize);
            insert.bindText(11, label.generatedAt);
            // Takes the label's own flag, so a label passed in as synced is stored as synced and
            // will not show up in the unsent reads.
            insert.bindInteger(12, label.isSynced);
            stored += insert.exec();
            insert.reset();
        }
        transaction.commit();
        return stored;
    });
}

QList<UnsentBarcode> LocalBarcodeService::getUnsentBarcodesWithProducts(std::optional<qint64> barcodeId) {
    // A single id becomes a range with equal ends. The query still asks for unsent labels, so an
    // id that is already synced gives an empty list.
    if (barcodeId) {
        return getUnsentBarcodesWithProductsBetween(*barcodeId, *barcodeId);
    }
    return getUnsentBarcodesWithProductsBetween(std::numeric_limits<qint64>::min(),
                                                std::numeric_limits<qint64>::max());
}

QList<UnsentBarcode> LocalBarcodeService::getUnsentBarcodesWithProductsBetween(qint64 firstId,
                                                                               qint64 lastId) {
    return StoreErrors::wrap({}, [firstId, lastId] {
        // The left join keeps labels whose product is gone. The product's columns are renamed
        // because b.* already brings an id and a serverId, and reading by name could not tell them
        // apart.
        return RowCursor::readAll<UnsentBarcode>(
            DatabaseService::db(),
            QStringLiteral("SELECT b.*, p.id AS linkedProductId, p.serverId AS productServerId "
                           "FROM generated_barcodes b LEFT JOIN products p ON p.id = b.productId "
                           "WHERE b.isSynced = 0 AND b.id >= ? AND b.id <= ? ORDER BY b.id"),
            {firstId, lastId}, [](const ValueSource& row) {
                UnsentBarcode unsent;
                unsent.barcode = GeneratedBarcode::fromSource(row);
                // Three cases come out of the two columns: no product, a product without a server
                // id yet, and a product with one. Only the last sets productServerId.
                unsent.productExists = row.value(QStringLiteral("linkedProductId")).isValid();
                const QVariant serverId = row.value(QStringLiteral("productServerId"));
                if (serverId.isValid()) {
                    unsent.productServerId = serverId.toLongLong();
                }
                return unsent;
            });
    });
}

QList<GeneratedBarcode> LocalBarcodeService::getUnsentBarcodesToSend(qint64 afterId, int limit) {
    return StoreErrors::wrap({}, [afterId, limit] {
        // Leaves out labels whose product exists but has no server id yet; labels without a
        // product pass. If the product of label 6 is still unsent, afterId 4 with limit 2 gives
        // labels 5 and 7. Continuing after 7 does not return to 6, so a later pass has to start
        // below it.
        return RowCursor::readAll<GeneratedBarcode>(
            DatabaseService::db(),
            QStringLiteral("SELECT b.* FROM generated_barcodes b LEFT JOIN products p ON p.id = b.productId "
                           "WHERE b.isSynced = 0 AND b.id > ? AND (p.id IS NULL OR p.serverId IS NOT NULL) "
                           "ORDER BY b.id LIMIT ?"),
            {afterId, limit}, &GeneratedBarcode::fromSource);
    });
}

QList<qint64> LocalBarcodeService::markSynced(const QList<std::pair<qint64, qint64>>& localAndServerIds) {
    return StoreErrors::wrap({}, [&localAndServerIds] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        SQLite::Statement update(database, "UPDATE generated_barcodes SET serverId = ?, isSynced = 1 WHERE id = ?");
        QList<qint64> orphans;
        for (const auto& [localId, serverId] : localAndServerIds) {
            // On platforms where int64_t is long, qint64 is a different type (long long), and the
            // call would be ambiguous between the bind overloads without the cast.
            update.bind(1, static_cast<int64_t>(serverId));
            update.bind(2, static_cast<int64_t>(localId));
            // SQLite counts each matched row, even if its values stay the same, so 0 means that
            // the local label no longer exists. For the pairs (3, 90) and (4, 91) with row 4
            // deleted, the result is 91 alone.
            if (update.exec() == 0) {
                orphans.append(serverId);
            }
            // The statement has to be reset before the next pair can be bound and run.
            update.reset();
        }
        transaction.commit();
        return orphans;
    });
}

QString LocalBarcodeService::getDownloadPath() {
    // Falls back to the documents folder when the platform names no download folder. The result
    // can still be empty, which generateBarcodePDF checks.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return folder;
}

// The parameters are taken by value because a coroutine outlives the call expression: references
// to the caller's temporaries could dangle once it is suspended. Yields the path of the written
// file, or nullopt when no folder or no file could be made.
QCoro::Task<std::optional<QString>> LocalBarcodeService::generateBarcodePDF(QList<GeneratedBarcode> barcodes,
                                                                            int labelsPerRow, QString paperSize,
                                                                            bool showPrice, bool showProductName,
                                                                            bool showCompanyName) {
    const QString folder = getDownloadPath();
    // The empty check comes first so that no path is built from the root; mkpath also succeeds
    // when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        qWarning().noquote() << "PDF error: " + QStringLiteral("No folder to save the sheet in");
        co_return std::nullopt;
    }
    // The time in milliseconds keeps sheets made at different moments apart, so an earlier one is
    // not replaced.
    const QString path = folder + QLatin1Char('/') + QStringLiteral("barcodes_") +
                         QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".pdf");
    LabelSheetOptions options;
    options.labelsPerRow = labelsPerRow;
    options.paperSize = paperSize;
    options.showPrice = showPrice;
    options.showProductName = showProductName;
    options.showCompanyName = showCompanyName;
    // Drawing and writing happen on a thread of the global pool, which receives its own copies of
    // the arguments, so the calling thread is free until the outcome is ready.
    const LabelSheet::Outcome outcome = co_await QtConcurrent::run(&LabelSheet::write, barcodes, options, path);
    // These are logged but do not fail the call: the sheet may well have been written, with the
    // affected cards altered, and its path is then still returned.
    for (const QString& problem : outcome.symbolProblems) {
        qWarning().noquote() << "PDF error: " + problem;
    }
    if (!outcome.failure.isEmpty()) {
        qWarning().noquote() << "PDF error: " + outcome.failure;
        co_return std::nullopt;
    }
    co_return path;
}
