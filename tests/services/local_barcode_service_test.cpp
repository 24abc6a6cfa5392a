/*
 * Checks the barcode label store against a real database: how labels are added and replaced, how
 * they are looked up, how a push picks and marks its rows, and how unlabelled products get labels.
 * The tests build rows with the helpers below, store them through the service, and at times change
 * the tables directly with SQL to reach states they need. The service is reached through its
 * shared instance, so what keeps the tests apart is the database reset that runs before each of
 * them. Searches that can read a table whole or in slices run both ways and must give the same
 * answer.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"
#include "services/local_barcode_service.h"
#include "support/forced_failure.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalBarcodeService& barcodeStore() {
    return LocalBarcodeService::instance();
}

// Leaves the id, server id, quantity and sent mark at their defaults, and the tests count on that:
// the store gives each label its own row, the quantity reads back as 1, and the row counts as
// unsent.
GeneratedBarcode label(qint64 productId, const QString& value, const QString& generatedAt) {
    GeneratedBarcode barcode;
    barcode.productId = productId;
    barcode.productName = QStringLiteral("Product");
    barcode.sku = QStringLiteral("SKU");
    barcode.barcodeValue = value;
    barcode.price = Money::fromDouble(12.5);
    barcode.companyName = QStringLiteral("Store");
    // Too large for 32 bits, so a column or a reading that narrowed it would show where the stored
    // number is compared again.
    barcode.sequenceNumber = 1700000000000;
    barcode.generatedAt = generatedAt;
    return barcode;
}

// Three products as a push meets them: one the server knows, one it does not know yet, and one
// deleted here.
struct ProductsOfAPush {
    qint64 onServer = 0;
    qint64 local = 0;
    qint64 gone = 0;
};

// Needs the database of the running test, since two of the three products are stored as real rows.
ProductsOfAPush productsOfAPush() {
    ProductsOfAPush made;
    made.onServer = addProduct(QStringLiteral("Tea"), 5);
    // A product added by the helper has no server id, as Milk below shows, so Tea's is written
    // straight into the table.
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("UPDATE products SET serverId = 4000 WHERE id = ?"), {made.onServer});
    made.local = addProduct(QStringLiteral("Milk"), 5);
    // No row is deleted for this. An id 100 past the newest product has no row, which is what a
    // label of a deleted product looks like: with Milk at id 2 it is 102.
    made.gone = made.local + 100;
    return made;
}

// A label of the product the server has already.
GeneratedBarcode sentLabel(qint64 productId) {
    GeneratedBarcode sent = label(productId, QStringLiteral("sent"), QStringLiteral("2026-01-01"));
    // addBarcodes keeps this mark as given, so the row is left out of what is unsent. addBarcode
    // would clear it.
    sent.isSynced = 1;
    return sent;
}

// Counts in the table itself, so a check on what was stored does not depend on the service's own
// reading.
qint64 barcodeRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM generated_barcodes"));
}
} // namespace

class LocalBarcodeServiceTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so a test
    // starts without the labels and products of the one before it.
    void init() { env.resetDatabase(); }

    // The steps build on each other: the label edited, numbered, marked as sent and at last
    // deleted is the same row throughout, so their order matters.
    void addReplaceAndList() {
        barcodeStore().init();
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01T10:00:00.000")),
                             label(2, QStringLiteral("222"), QStringLiteral("2026-02-01T10:00:00.000"))});
        QList<GeneratedBarcode> all = barcodeStore().getAllBarcodes();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().barcodeValue, QStringLiteral("222")); // latest first

        // Read back from the store, so unlike a fresh label it carries its row id. That id makes
        // the next call replace the row instead of adding a third.
        GeneratedBarcode edited = all.first();
        edited.quantity = 5;
        barcodeStore().addBarcodes({edited}); // its id replaces the stored row
        QCOMPARE(barcodeRows(), 2);
        QCOMPARE(barcodeStore().getAllBarcodes().first().quantity, 5);

        // Storing the server id and marking the row as sent are separate steps. After the first,
        // both rows still count as unsent; only the second takes the count from 2 to 1.
        barcodeStore().updateServerId(*edited.id, 40);
        QCOMPARE(barcodeStore().getUnsyncedBarcodes().size(), 2);
        barcodeStore().updateSyncStatus(*edited.id);
        QCOMPARE(barcodeStore().getUnsyncedBarcodes().size(), 1);
        // The edited label is still the first, having the later date, and marking it as sent has
        // kept its server id.
        QCOMPARE(barcodeStore().getAllBarcodes().first().serverId, 40);
        barcodeStore().deleteBarcode(*edited.id);
        QCOMPARE(barcodeRows(), 1);
        // An empty list is accepted and changes nothing.
        barcodeStore().addBarcodes({});
        QCOMPARE(barcodeRows(), 1);
    }

    // The good label comes before the failing one, so it would be left in the table if the rows
    // were stored one by one. A count of 0 shows that the call takes back what it had already
    // written.
    void oneFailingRowStoresNone() {
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("generated_barcodes"),
                        QStringLiteral("NEW.barcodeValue = 'BAD'"));
        QVERIFY_THROWS_EXCEPTION(
            AppError, barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01")),
                                           label(2, QStringLiteral("BAD"), QStringLiteral("2026-01-01"))}));
        QCOMPARE(barcodeRows(), 0);
    }

    // A missing company name must not pass as an empty text: both lists fail as a whole instead of
    // leaving the row out.
    void rowWithANullFailsTheList() {
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01"))});
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE generated_barcodes SET companyName = NULL"));
        QVERIFY_THROWS_EXCEPTION(AppError, barcodeStore().getAllBarcodes());
        QVERIFY_THROWS_EXCEPTION(AppError, barcodeStore().getUnsyncedBarcodes());
    }

    // The list reads every value by its kind; one of another kind fails it, naming its column, and a
    // real where an integer belongs is taken whole.
    void valuesOfAnotherKind_data() {
        QTest::addColumn<QString>("assignment");
        // The part of the error's message to look for. Left empty, it means the value must be read
        // without an error.
        QTest::addColumn<QString>("failure");
        QTest::newRow("a price in words") << "price = 'twelve'" << R"(Field "price" holds text "twelve")";
        QTest::newRow("a product id in words") << "productId = 'seven'" << R"(Field "productId" holds text "seven")";
        QTest::newRow("a server id in words") << "serverId = 'none'" << R"(Field "serverId" holds text "none")";
        QTest::newRow("a name of bytes") << "productName = X'00FF'" << R"(Field "productName" holds)";
        QTest::newRow("a price of nothing") << "price = NULL" << R"(Field "price" holds nothing)";
        // Read as 3, not 4: the fraction is cut off, not rounded.
        QTest::newRow("a quantity as a real") << "quantity = 3.9" << QString();
        QTest::newRow("a price as an integer") << "price = 12" << QString();
    }
    // Stores one ordinary label, then overwrites a single column of it, so whatever the list does
    // differently comes from that one value.
    void valuesOfAnotherKind() {
        QFETCH(QString, assignment);
        QFETCH(QString, failure);
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01"))});
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE generated_barcodes SET ") + assignment);
        if (failure.isEmpty()) {
            const GeneratedBarcode read = barcodeStore().getAllBarcodes().value(0);
            // Both fields are compared in either case, so the one that was not changed must keep
            // its value. For the quantity 3.9 that means 3 and 12.50; for the price 12 it means 1
            // and 12.00.
            QCOMPARE(read.quantity, assignment.startsWith(QLatin1String("quantity")) ? 3 : 1);
            QCOMPARE(read.price, assignment.startsWith(QLatin1String("price")) ? Money::fromWhole(12)
                                                                                : Money::fromDouble(12.5));
            return;
        }
        // Caught by hand because the message is checked too, not just that an error of this type
        // was thrown.
        try {
            barcodeStore().getAllBarcodes();
            // Reached only when the read threw nothing, which would mean the wrong value had
            // passed unnoticed.
            QFAIL("the list was read");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(failure), qPrintable(error.message()));
        }
    }

    // Two products share one value here, and the answer must not waver between them. The second
    // lookup leaves off the last digit: a value is matched whole, and parts of it are left to the
    // fragment search.
    void productByBarcodeValue() {
        barcodeStore().addBarcodes({label(7, QStringLiteral("200000000007"), QStringLiteral("2026-01-01")),
                             label(8, QStringLiteral("200000000007"), QStringLiteral("2026-01-02"))});
        QCOMPARE(barcodeStore().productIdForBarcodeValue(QStringLiteral("200000000007")), 7); // the first label made
        QVERIFY(!barcodeStore().productIdForBarcodeValue(QStringLiteral("20000000000")));
    }

    // A part of a value finds the oldest label that contains it, letter case ignored; the text is
    // never a pattern. Read in one statement or in slices of the table (a file without the write-ahead
    // log), the labels far enough apart that each is a slice of its own: the first slice that matches
    // decides.
    void productByBarcodeFragment_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<qint64>("productId"); // 0: none
        QTest::addColumn<bool>("inSlices");

        struct Case {
            const char* name;
            const char* fragment;
            qint64 productId;
        };
        // Each expected product tells the right rule from a likely wrong one. "0000000" is in the
        // labels of products 7 and 8, and the older wins. A "%" taken as a pattern would match the
        // first label and give 7, not 10. "x%y" as a pattern would find "x_y", where nothing is
        // expected.
        const Case cases[] = {{"middle of a value", "0000000", 7},
                              {"only the newer label has it", "ab-9", 9},
                              {"case ignored", "AB-9", 9},
                              {"percent is a character", "%", 10},
                              {"underscore is a character", "x_y", 11},
                              {"no pattern across characters", "x%y", 0},
                              {"quote", "o'r", 12},
                              {"nothing contains it", "zzz", 0},
                              {"empty text", "", 0}};
        // The same nine cases run in both ways of reading, making eighteen rows. The suffix keeps
        // their names distinct, so a failure tells which way it came from.
        for (const bool inSlices : {false, true}) {
            for (const Case& each : cases) {
                QTest::addRow("%s%s", each.name, inSlices ? ", in slices" : "")
                    << QString::fromLatin1(each.fragment) << each.productId << inSlices;
            }
        }
    }

    void productByBarcodeFragment() {
        QFETCH(QString, fragment);
        QFETCH(qint64, productId);
        QFETCH(bool, inSlices);
        QList<GeneratedBarcode> labels{label(7, QStringLiteral("200000000007"), QStringLiteral("2026-01-01")),
                                       label(8, QStringLiteral("200000000008"), QStringLiteral("2026-01-02")),
                                       label(9, QStringLiteral("ab-900"), QStringLiteral("2026-01-03")),
                                       label(10, QStringLiteral("50%OFF"), QStringLiteral("2026-01-04")),
                                       label(11, QStringLiteral("x_y"), QStringLiteral("2026-01-05")),
                                       label(12, QStringLiteral("o'reilly"), QStringLiteral("2026-01-06"))};
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // Gives the ids 1, 1001, 2001 and so on up to 5001. They rise with the dates, so the
            // oldest label is also the one with the lowest id.
            labels[i].id = 1 + i * 1000;
        }
        barcodeStore().addBarcodes(labels);
        // A named object, so it is still alive while the search below runs.
        const TableSlices::SlicesOnThisThread slices(inSlices);
        const std::optional<qint64> found =
            barcodeStore().productIdForBarcodeFragment(DatabaseService::instance().database(), fragment);
        // No label here belongs to product 0, so 0 can stand for "none" as it does in the data
        // rows.
        QCOMPARE(found.value_or(0), productId);
    }

    // Gives a label that claims an id, a server id and a sent mark, as a copy of a sent label
    // would. Adding it singly must ignore the id and clear the mark, or the new row would never be
    // pushed.
    void newRowGetsItsOwnIdAndIsUnsent() {
        GeneratedBarcode sent = label(3, QStringLiteral("333"), QStringLiteral("2026-01-01"));
        sent.id = 99;
        sent.serverId = 500;
        sent.isSynced = 1;
        const qint64 id = barcodeStore().addBarcode(sent);
        QVERIFY(id != 99);
        const std::optional<GeneratedBarcode> stored = barcodeStore().getBarcodeById(id);
        // Ends the test here if the row is missing, before the optional is dereferenced.
        QVERIFY(stored.has_value());
        QCOMPARE(stored->isSynced, 0);
        QCOMPARE(stored->barcodeValue, QStringLiteral("333"));
        QVERIFY(!barcodeStore().getBarcodeById(id + 1).has_value());
    }

    // The product edit screen shows the label made last.
    void productLookups() {
        barcodeStore().addBarcodes({label(7, QStringLiteral("old"), QStringLiteral("2026-01-01T10:00:00.000")),
                                    label(7, QStringLiteral("new"), QStringLiteral("2026-03-01T10:00:00.000")),
                                    label(7, QStringLiteral("mid"), QStringLiteral("2026-02-01T10:00:00.000")),
                                    label(8, QStringLiteral("a"), QStringLiteral("2026-01-05T10:00:00.000")),
                                    label(8, QStringLiteral("b"), QStringLiteral("2026-01-05T10:00:00.000"))});
        // The newest label is the second of the three stored, so taking either the first or the
        // last row of the product would fail. The date decides, and the order of storing only
        // settles a tie.
        QCOMPARE(barcodeStore().getLatestBarcodeForProduct(7)->barcodeValue, QStringLiteral("new"));
        QCOMPARE(barcodeStore().getLatestBarcodeForProduct(8)->barcodeValue, QStringLiteral("b")); // stored last
        QVERIFY(!barcodeStore().getLatestBarcodeForProduct(9).has_value());
    }

    // What a push may send: rows of products the server knows, and of products that are gone.
    void unsentRowsCarryTheirProduct() {
        const auto [onServer, local, gone] = productsOfAPush();
        barcodeStore().addBarcodes({label(onServer, QStringLiteral("a"), QStringLiteral("2026-01-01")),
                                    label(local, QStringLiteral("b"), QStringLiteral("2026-01-01")),
                                    label(gone, QStringLiteral("c"), QStringLiteral("2026-01-01")),
                                    sentLabel(onServer)});
        // The rows come in the order they were stored, without the one already sent. Milk's row is
        // included although it cannot go yet: the product's existence and server id, handed over
        // with each row, let the caller tell sendable, waiting and orphaned rows apart.
        const QList<UnsentBarcode> unsent = barcodeStore().getUnsentBarcodesWithProducts();
        QCOMPARE(unsent.size(), 3);
        QCOMPARE(unsent.at(0).barcode.barcodeValue, QStringLiteral("a"));
        QVERIFY(unsent.at(0).productExists);
        QCOMPARE(unsent.at(0).productServerId, std::optional<qint64>(4000));
        QVERIFY(unsent.at(1).productExists);
        QVERIFY(!unsent.at(1).productServerId.has_value());
        QVERIFY(!unsent.at(2).productExists);
        QCOMPARE(unsent.at(2).barcode.productId, gone);

        // Given a row id, the same call answers for that row alone.
        const QList<UnsentBarcode> one = barcodeStore().getUnsentBarcodesWithProducts(*unsent.at(1).barcode.id);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().barcode.barcodeValue, QStringLiteral("b"));
    }

    // A push reads the rows it can send now, a chunk at a time: those of products the server knows
    // and of products that are gone; a row whose product waits for its server id is passed over.
    void rowsAPushTakesNow() {
        const auto [onServer, local, gone] = productsOfAPush();
        barcodeStore().addBarcodes({label(onServer, QStringLiteral("a"), QStringLiteral("2026-01-01")),
                                    sentLabel(onServer),
                                    label(local, QStringLiteral("b"), QStringLiteral("2026-01-01")),
                                    label(gone, QStringLiteral("c"), QStringLiteral("2026-01-01")),
                                    label(onServer, QStringLiteral("d"), QStringLiteral("2026-01-01"))});
        // Reduces the rows to their values, so that one comparison checks both which rows were
        // taken and their order.
        const auto values = [](const QList<GeneratedBarcode>& rows) {
            QStringList taken;
            for (const GeneratedBarcode& row : rows) {
                taken.append(row.barcodeValue);
            }
            return taken;
        };
        // The first argument is the row id to go on after, with 0 for the start; the second is the
        // most rows to take.
        QCOMPARE(values(barcodeStore().getUnsentBarcodesToSend(0, 10)), (QStringList{"a", "c", "d"}));
        const QList<GeneratedBarcode> first = barcodeStore().getUnsentBarcodesToSend(0, 2);
        QCOMPARE(values(first), (QStringList{"a", "c"}));
        // Goes on after the id of "c", the last row of the first chunk, so nothing is taken twice.
        // One row is left, fewer than the limit.
        QCOMPARE(values(barcodeStore().getUnsentBarcodesToSend(*first.last().id, 2)), QStringList{"d"});
        // Read again as stored now, with their products, from the first id of a chunk to its last.
        const QList<UnsentBarcode> chunk =
            barcodeStore().getUnsentBarcodesWithProductsBetween(*first.first().id, *first.last().id);
        QCOMPARE(chunk.size(), 3); // the waiting row between them too; the push leaves it
        QVERIFY(!chunk.at(1).productServerId.has_value());
        QVERIFY(!chunk.at(2).productExists);
    }

    // The labelling of products without a label reads them a piece at a time, in the products'
    // order, each with what its label takes, in one statement or in slices of the table alike.
    void productsWithoutLabelAPieceAtATime_data() {
        QTest::addColumn<bool>("slices");
        QTest::newRow("one statement") << false;
        QTest::newRow("slices of the table") << true;
    }

    void productsWithoutLabelAPieceAtATime() {
        QFETCH(bool, slices);
        // With ids from 1 to 400, 133 products are labelled and 141 deleted, which leaves 126 to
        // read: pieces of 50, 50 and 26, then an empty one.
        const QList<qint64> ids = addProducts(QStringLiteral("Item "), 400);
        // Every third product labelled, and a stretch deleted: whole slices without a product.
        QList<GeneratedBarcode> labelled;
        QList<qint64> expected;
        for (const qint64 id : ids) {
            if (id % 3 == 0) {
                labelled.append(label(id, QString::number(id), QStringLiteral("2026-01-01")));
            } else if (id < ids.at(150) || id > ids.at(360)) {
                expected.append(id);
            }
        }
        barcodeStore().addBarcodes(labelled);
        // Deletes just the unlabelled products of the stretch. The labelled ones in it stay, and
        // must be passed over because of their labels.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("DELETE FROM products WHERE id >= ? AND id <= ? AND id % 3 <> 0"),
                         {ids.at(150), ids.at(360)});
        const TableSlices::SlicesOnThisThread sliced(slices);
        QList<qint64> read;
        // An empty piece is the only end of the reading, so a piece must not come back empty while
        // products remain further on. If the reading stopped at a slice without a match, the loop
        // would end at the deleted stretch and miss the products behind it.
        for (qint64 after = 0;;) {
            const QList<Product> piece =
                barcodeStore().readProductsWithoutLabel(DatabaseService::instance().database(), after, 50);
            QVERIFY(piece.size() <= 50);
            if (piece.isEmpty()) {
                break;
            }
            for (const Product& product : piece) {
                read.append(*product.id);
            }
            // The last id read is where the next piece starts, which is why the pieces must come
            // in rising order of id.
            after = *piece.last().id;
        }
        QCOMPARE(read, expected);
        // Name, SKU and sale price are the product's share of a label, so they must arrive filled
        // in and not just the id.
        const Product first =
            barcodeStore().readProductsWithoutLabel(DatabaseService::instance().database(), 0, 1).first();
        QCOMPARE(first.name, QStringLiteral("Item 1"));
        QCOMPARE(first.sku, QStringLiteral("SKU-Item 1"));
        QCOMPARE(first.salePrice, Money::fromWhole(15));
    }

    // A piece's labels are stored only for products still stored and still without a label.
    void labelsOnlyForProductsStillWithoutOne() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 5);
        const qint64 labelledMeanwhile = addProduct(QStringLiteral("Milk"), 5);
        const qint64 deletedMeanwhile = addProduct(QStringLiteral("Rice"), 5);
        barcodeStore().addBarcodes({label(labelledMeanwhile, QStringLiteral("typed"), QStringLiteral("2026-01-01"))});
        SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("DELETE FROM products WHERE id = ?"),
                         {deletedMeanwhile});
        // Stands for labels prepared from an earlier reading: since then Milk has got a label and
        // Rice has been deleted. The call skips these two without an error and returns how many it
        // stored.
        const int stored = barcodeStore().addLabelsOfUnlabelled(
            {label(tea, QStringLiteral("SKU-Tea"), QStringLiteral("2026-03-01T10:00:00.000")),
             label(labelledMeanwhile, QStringLiteral("SKU-Milk"), QStringLiteral("2026-03-01T10:00:00.000")),
             label(deletedMeanwhile, QStringLiteral("SKU-Rice"), QStringLiteral("2026-03-01T10:00:00.000"))});
        QCOMPARE(stored, 1);
        // The typed label of Milk and the new one of Tea.
        QCOMPARE(barcodeRows(), 2);
        const GeneratedBarcode given = *barcodeStore().getLatestBarcodeForProduct(tea);
        QCOMPARE(given.barcodeValue, QStringLiteral("SKU-Tea"));
        QCOMPARE(given.price, Money::fromDouble(12.5));
        QCOMPARE(given.companyName, QStringLiteral("Store"));
        QCOMPARE(given.sequenceNumber, 1700000000000);
        QCOMPARE(given.generatedAt, QStringLiteral("2026-03-01T10:00:00.000"));
        QCOMPARE(given.isSynced, 0);
        // The skipped label has the later date, so this lookup would show it had it been stored.
        QCOMPARE(barcodeStore().getLatestBarcodeForProduct(labelledMeanwhile)->barcodeValue, QStringLiteral("typed"));
    }

    // A row can be deleted between its sending and the server's answer. The rows still there take
    // their server id and the sent mark in one call; for the others the server ids come back, here
    // 71, since no local row is left to hold them.
    void markSyncedAnswersTheServerIdsOfVanishedRows() {
        barcodeStore().addBarcodes({label(1, QStringLiteral("111"), QStringLiteral("2026-01-01")),
                                    label(2, QStringLiteral("222"), QStringLiteral("2026-01-02"))});
        const QList<GeneratedBarcode> rows = barcodeStore().getUnsyncedBarcodes();
        barcodeStore().deleteBarcode(*rows.at(1).id);
        const QList<qint64> orphans = barcodeStore().markSynced({{*rows.at(0).id, 70}, {*rows.at(1).id, 71}});
        QCOMPARE(orphans, QList<qint64>{71});
        const GeneratedBarcode synced = *barcodeStore().getBarcodeById(*rows.at(0).id);
        QCOMPARE(synced.serverId, std::optional<qint64>(70));
        QCOMPARE(synced.isSynced, 1);
        QVERIFY(barcodeStore().getUnsyncedBarcodes().isEmpty());
    }

private:
    // A member, so it is built before the first test runs and lasts until the last one is over.
    TestEnvironment env;
};

// Runs the tests with a core application and no GUI. The include after it is needed because the
// test class, with its Q_OBJECT, is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(LocalBarcodeServiceTest)
#include "local_barcode_service_test.moc"
