#include "services/local_barcode_service.h"

#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/row_cursor.h"
#include "services/database/synced_table.h"
#include "services/store_errors.h"

#include <SQLiteCpp/Database.h>

namespace {

const SyncedTable barcodesTable(QStringLiteral("generated_barcodes"));
} // namespace

LocalBarcodeService& LocalBarcodeService::instance() {
    static LocalBarcodeService service;
    return service;
}

void LocalBarcodeService::init() {
    StoreErrors::wrap({}, [] { DatabaseService::db(); });
}

QList<GeneratedBarcode> LocalBarcodeService::getAllBarcodes() {
    return StoreErrors::wrap({}, [] {
        return RowCursor::readAll<GeneratedBarcode>(
            DatabaseService::db(), QStringLiteral("SELECT * FROM generated_barcodes ORDER BY generatedAt DESC"), {},
            &GeneratedBarcode::fromSource);
    });
}

void LocalBarcodeService::addBarcodes(const QList<GeneratedBarcode>& barcodes) {
    StoreErrors::wrap({}, [&barcodes] {
        SQLite::Database& database = DatabaseService::db();
        NestedTransaction transaction(database);
        for (const GeneratedBarcode& barcode : barcodes) {
            SqlRows::insert(database, QStringLiteral("generated_barcodes"), barcode.toMap(),
                            SqlRows::Conflict::Replace);
        }
        transaction.commit();
    });
}

void LocalBarcodeService::deleteBarcode(qint64 barcodeId) {
    StoreErrors::wrap({}, [barcodeId] { barcodesTable.remove(barcodeId); });
}

QList<GeneratedBarcode> LocalBarcodeService::getUnsyncedBarcodes() {
    return StoreErrors::wrap({}, [] {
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
        const auto row = SqlRows::queryOne(
            DatabaseService::db(),
            QStringLiteral(
                "SELECT productId FROM generated_barcodes WHERE barcodeValue = ? ORDER BY id LIMIT 1"),
            {barcodeValue});
        if (!row || !row->value(QStringLiteral("productId")).isValid()) {
            return std::nullopt;
        }
        return row->value(QStringLiteral("productId")).toLongLong();
    });
}
