#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalBarcodeService& barcodeStore() {
    return LocalBarcodeService::instance();
}

GeneratedBarcode label(qint64 productId, const QString& value, const QString& generatedAt) {
    GeneratedBarcode barcode;
    barcode.productId = productId;
    barcode.productName = QStringLiteral("Product");
    barcode.sku = QStringLiteral("SKU");
    barcode.barcodeValue = value;
    barcode.price = 12.5;
    barcode.companyName = QStringLiteral("Store");
    barcode.sequenceNumber = 1700000000000;
    barcode.generatedAt = generatedAt;
    return barcode;
}

qint64 barcodeRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM generated_barcodes"));
}
} // namespace

class LocalBarcodeServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void addReplaceAndList() {
        barcodeStore().init();
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01T10:00:00.000")),
                             label(2, QStringLiteral("222"), QStringLiteral("2026-02-01T10:00:00.000"))});
        QList<GeneratedBarcode> all = barcodeStore().getAllBarcodes();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().barcodeValue, QStringLiteral("222")); // latest first

        GeneratedBarcode edited = all.first();
        edited.quantity = 5;
        barcodeStore().addBarcodes({edited}); // its id replaces the stored row
        QCOMPARE(barcodeRows(), 2);
        QCOMPARE(barcodeStore().getAllBarcodes().first().quantity, 5);

        barcodeStore().updateServerId(*edited.id, 40);
        QCOMPARE(barcodeStore().getUnsyncedBarcodes().size(), 2);
        barcodeStore().updateSyncStatus(*edited.id);
        QCOMPARE(barcodeStore().getUnsyncedBarcodes().size(), 1);
        QCOMPARE(barcodeStore().getAllBarcodes().first().serverId, 40);
        barcodeStore().deleteBarcode(*edited.id);
        QCOMPARE(barcodeRows(), 1);
        barcodeStore().addBarcodes({});
        QCOMPARE(barcodeRows(), 1);
    }

    void oneFailingRowStoresNone() {
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("generated_barcodes"),
                        QStringLiteral("NEW.barcodeValue = 'BAD'"));
        QVERIFY_THROWS_EXCEPTION(
            AppError, barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01")),
                                           label(2, QStringLiteral("BAD"), QStringLiteral("2026-01-01"))}));
        QCOMPARE(barcodeRows(), 0);
    }

    void rowWithANullFailsTheList() {
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01"))});
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE generated_barcodes SET companyName = NULL"));
        QVERIFY_THROWS_EXCEPTION(AppError, barcodeStore().getAllBarcodes());
        QVERIFY_THROWS_EXCEPTION(AppError, barcodeStore().getUnsyncedBarcodes());
    }

    void productByBarcodeValue() {
        barcodeStore().addBarcodes({label(7, QStringLiteral("200000000007"), QStringLiteral("2026-01-01")),
                             label(8, QStringLiteral("200000000007"), QStringLiteral("2026-01-02"))});
        QCOMPARE(barcodeStore().productIdForBarcodeValue(QStringLiteral("200000000007")), 7); // the first label made
        QVERIFY(!barcodeStore().productIdForBarcodeValue(QStringLiteral("20000000000")));
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalBarcodeServiceTest)
#include "local_barcode_service_test.moc"
