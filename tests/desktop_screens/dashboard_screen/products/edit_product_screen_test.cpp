/*
 * Runs the product editing screen against a real local database and compares what a save leaves in
 * the product and label tables with what was typed. Before each test the database, preferences and
 * tokens are reset, the monitor is set offline and a fresh signed-in shell is built. The screen
 * tests store a product first, then open the screen through the shell's navigator, change form
 * fields or call a screen method, and read the result back through the local services. The history
 * line tests call static formatting functions and need no screen. All tests share the one shell
 * member, so they depend on the per-test setup and teardown.
 */
#include "core/security/token_store.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview.h"
#include "desktop_screens/dashboard_screen/products/category_field.h"
#include "desktop_screens/dashboard_screen/products/edit_product_screen.h"
#include "desktop_screens/dashboard_screen/products/product_form_parts.h"
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/stock_history_dialog.h"
#include "desktop_screens/dashboard_screen/products/unit_box.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "services/local_product_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QtTest>
#include <memory>

namespace {

// The product must already be stored, because its id is dereferenced without a check. The time is
// passed in rather than taken from the clock, so a test decides which label is the newest.
void labelProduct(const Product& product, const QString& value, const QString& generatedAt) {
    GeneratedBarcode row;
    row.productId = *product.id;
    row.productName = product.name;
    row.sku = product.sku;
    row.barcodeValue = value;
    row.companyName = QStringLiteral("Store");
    row.generatedAt = generatedAt;
    LocalBarcodeService::instance().addBarcode(row);
}

// Keeps the order in which the service returns the rows. The callers compare whole lists, so they
// check that order, newest first, as well as the values.
QStringList labelValuesOf(qint64 productId) {
    QStringList values;
    for (const GeneratedBarcode& row : LocalBarcodeService::instance().getAllBarcodes()) {
        if (row.productId == productId) {
            values.append(row.barcodeValue);
        }
    }
    return values;
}

} // namespace

class EditProductScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;

    // Returns null when no barcode value arrives within the default wait of five seconds. QVERIFY
    // cannot be used here, since it returns without a value on failure, so callers must check the
    // pointer. The wait also needs a non-empty value: a product with neither a label nor a SKU
    // would time out.
    EditProductScreen* openScreen(const Product& product) {
        auto* screen =
            new EditProductScreen(FrameHolders::of(shell->providers()), shell->providers().product(),
                                  shell->providers().barcode(), shell->providers().category(), product);
        shell->navigator().push(screen);
        // The barcode value is loaded after the first frame.
        if (!QTest::qWaitFor([screen] { return !screen->loadedBarcode().isEmpty(); })) {
            return nullptr;
        }
        return screen;
    }

    // Clearing comes first because key clicks insert into the text already there. An empty text
    // sends no keys, so the field is simply left empty, which the "emptied" row relies on. Real
    // key events pass through the field's input handling, which setText would bypass.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

private slots:
    // Runs once before the first init, so the fake monitor is in place before any shell is built.
    // The shortened delay lets the check that the screen closes after a save finish quickly.
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        ProductScreenTimings::afterSave = std::chrono::milliseconds(5);
    }

    // The database is reset before the two services are initialised on it, and the shell is
    // created last so that it starts offline and without a token. If sign-in fails, QVERIFY here
    // makes Qt Test skip the test body.
    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        LocalProductService::instance().init();
        LocalBarcodeService::instance().init();
        shell = std::make_unique<ShellFixture>();
        QVERIFY(signInForProducts(*shell, true));
    }

    // Destroys the shell together with its open pages before the next init resets the database
    // they work on.
    void cleanup() { shell.reset(); }

    // The field shows the newest label's value (the SKU without one); a save adds a label row only
    // for a changed, non-empty value, and only when the product was saved.
    void editLabels_data() {
        QTest::addColumn<bool>("labelled");
        QTest::addColumn<QString>("typed"); // "-" keeps the field as loaded
        QTest::addColumn<bool>("clashingSku");
        QTest::addColumn<QStringList>("valuesAfter");
        QTest::newRow("labelled, unchanged") << true << "-" << false << QStringList{"NEW-2", "OLD-1"};
        QTest::newRow("labelled, changed") << true << "NEW-3" << false << QStringList{"NEW-3", "NEW-2", "OLD-1"};
        QTest::newRow("no label, the SKU kept") << false << "-" << false << QStringList{};
        QTest::newRow("no label, changed") << false << "8901234" << false << QStringList{"8901234"};
        QTest::newRow("emptied") << true << "" << false << QStringList{"NEW-2", "OLD-1"};
        // Three blanks leave the same labels as an emptied field, so a value of only spaces adds
        // no label.
        QTest::newRow("blanks") << true << "   " << false << QStringList{"NEW-2", "OLD-1"};
        // Both the barcode and the SKU are changed here. The SKU belongs to another product, so
        // the save is refused and NEW-3 must not show up among the labels.
        QTest::newRow("refused save") << true << "NEW-3" << true << QStringList{"NEW-2", "OLD-1"};
    }

    void editLabels() {
        QFETCH(bool, labelled);
        QFETCH(QString, typed);
        QFETCH(bool, clashingSku);
        QFETCH(QStringList, valuesAfter);
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        // Present in all rows so that SKU-Milk is taken. Only the row with a clashing SKU types
        // it.
        storeShopProduct(QStringLiteral("Milk"));
        // Labels are stored before the screen opens, because the screen looks the value up while
        // loading. NEW-2 is dated one day after OLD-1 and is therefore the one expected in the
        // field.
        if (labelled) {
            labelProduct(tea, QStringLiteral("OLD-1"), QStringLiteral("2026-01-01T10:00:00.000"));
            labelProduct(tea, QStringLiteral("NEW-2"), QStringLiteral("2026-01-02T10:00:00.000"));
        }
        EditProductScreen* screen = openScreen(tea);
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->form()->barcode->text(), labelled ? QStringLiteral("NEW-2") : QStringLiteral("SKU-Tea"));
        if (typed != QLatin1String("-")) {
            type(screen->form()->barcode, typed);
        }
        if (clashingSku) {
            type(screen->form()->sku, QStringLiteral("SKU-Milk"));
        }
        // Calls the save directly and runs it to its end, so the toast and the label rows can be
        // compared right after it without polling.
        runTask(screen->updateProduct());
        if (clashingSku) {
            QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("SKU already exists")});
        } else {
            QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Product updated successfully!")});
        }
        QCOMPARE(labelValuesOf(*tea.id), valuesAfter);
    }

    // Empty or unreadable fields keep the stored values; what the form does not show is kept.
    void fieldsKeepWhatCannotBeRead() {
        Product tea = storeShopProduct(QStringLiteral("Tea"));
        // Writes straight to the table to give the product values the form must preserve. The
        // stored margin of 99 deliberately disagrees with the prices, which shows whether a margin
        // is computed or copied.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE products SET description = 'Loose leaf', discountValue = 5, "
                                        "margin = 99, imagePath = 'uploads/tea.png' WHERE id = ?"),
                         {*tea.id});
        // The screen is given this object, so it has to be read again after the SQL update. The
        // earlier copy would lack the description, discount, margin and picture path.
        tea = *LocalProductService::instance().getProductById(*tea.id);
        EditProductScreen* screen = openScreen(tea);
        QVERIFY(screen != nullptr);
        ProductFormParts* form = screen->form();
        QCOMPARE(form->purchasePrice->text(), QStringLiteral("80.0"));
        // Computed from the prices, not from the stored 99: a margin of 20 on a purchase price of
        // 80 means a sale price of 100, and 20 is 20% of that sale price. Measured against the
        // purchase price it would be 25%.
        QCOMPARE(form->margin->text(), QStringLiteral("20.00 (20.00%)"));
        QCOMPARE(form->createdBy->text(), QStringLiteral("owner"));
        QVERIFY(!form->picture->showsPicture()); // a server path is never opened
        form->name->clear();
        type(form->purchasePrice, QStringLiteral("abc"));
        type(form->salePrice, QStringLiteral("120"));
        form->quantity->clear();
        type(form->quantityAlert, QStringLiteral("2.5"));
        type(form->category, QStringLiteral("Brand New"));
        // Unlike an emptied text field, a removed picture is a real change: the stored path must
        // be gone after the save, not kept.
        form->picture->removeImage();
        runTask(screen->updateProduct());
        const Product stored = *LocalProductService::instance().getProductById(*tea.id);
        QCOMPARE(stored.name, QStringLiteral("Tea"));
        QCOMPARE(stored.purchasePrice, Money::fromWhole(80));
        QCOMPARE(stored.salePrice, Money::fromWhole(120));
        QCOMPARE(stored.quantity, 10);
        // The typed 2.5 ends up as the whole number 2, not rounded up to 3.
        QCOMPARE(stored.quantityAlert, 2);
        QCOMPARE(stored.category, QStringLiteral("Brand New"));
        QCOMPARE(stored.description, std::optional<QString>(QStringLiteral("Loose leaf")));
        QCOMPARE(stored.discountValue, std::optional<Money>(Money::fromWhole(5)));
        // The unreadable "abc" leaves the purchase price at 80, and the new sale price is 120, so
        // the margin becomes 120 - 80 = 40.
        QCOMPARE(stored.margin,
                 std::optional<Money>(Money::fromWhole(40))); // sale less purchase replaces the stored 99
        QVERIFY(!stored.imagePath.has_value());
        QCOMPARE(stored.createdBy, QStringLiteral("owner"));
        // Polled because the screen leaves only after the delay that initTestCase shortened.
        QTRY_VERIFY(qobject_cast<EditProductScreen*>(shell->page()) == nullptr); // back to the list
    }

    void stockHistoryDialog() {
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        EditProductScreen* screen = openScreen(tea);
        QVERIFY(screen != nullptr);
        runTask(screen->showRestockHistory());
        StockHistoryDialog* dialog = nullptr;
        // The assignment sits inside the macro so that each retry searches again. The same pattern
        // fetches the second dialog below.
        QTRY_VERIFY((dialog = shell->root().findChild<StockHistoryDialog*>()) != nullptr);
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("noStockHistory")) != nullptr);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("stockHistoryTitle"))->text(),
                 QStringLiteral("Restock history — Tea"));
        dialog->close();
        // Waits until the first dialog is really gone. Otherwise the next search could find the
        // old, empty one instead of the one opened after the stock changes.
        QTRY_VERIFY(shell->root().findChild<StockHistoryDialog*>() == nullptr);

        LocalProductService::instance().increaseStock(*tea.id, 4, QStringLiteral("bill 7"), std::nullopt);
        LocalProductService::instance().decreaseStock(*tea.id, 1, QString(), std::nullopt);
        runTask(screen->showRestockHistory());
        QTRY_VERIFY((dialog = shell->root().findChild<StockHistoryDialog*>()) != nullptr);
        QCOMPARE(dialog->list()->model()->rowCount(), 2);
        // The later movement comes first: the decrease by 1, then the increase by 4. The callers
        // pass no reason, so "supplier_return" and "purchase" come from the two stock methods
        // themselves.
        QCOMPARE(dialog->list()->model()->index(0, 0).data().toString(), QStringLiteral("-1  •  supplier_return"));
        QCOMPARE(dialog->list()->model()->index(1, 0).data().toString(), QStringLiteral("+4  •  purchase"));
    }

    void historyLines_data() {
        QTest::addColumn<QVariantMap>("movement");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("time");
        // Builds a movement in the map form the dialog's line functions take. An invalid QVariant
        // stands for a missing value.
        auto movement = [](const QVariant& change, const QVariant& reason, const QVariant& createdAt, const QVariant& note) {
            return QVariantMap{{"change", change}, {"reason", reason}, {"createdAt", createdAt}, {"note", note}};
        };
        // The seconds are dropped from the time, and a note is appended after a bullet. The next
        // row shows that an empty note adds no bullet.
        QTest::newRow("purchase with a note") << movement(5, "purchase", "2024-06-05T14:30:12.000", "bill 7")
                                              << "+5  •  purchase" << "05 Jun 2024, 14:30  •  bill 7";
        QTest::newRow("a return, no note") << movement(-2, "supplier_return", "2024-12-31T09:05:00", QString())
                                           << "-2  •  supplier_return" << "31 Dec 2024, 09:05";
        QTest::newRow("zero counts as a rise") << movement(0, "adjustment", "2024-01-02T03:04:05.000", QVariant())
                                               << "+0  •  adjustment" << "02 Jan 2024, 03:04";
        // Expecting the written hour, with no conversion to local time, keeps this row and the
        // next independent of the time zone of the machine running the test.
        QTest::newRow("UTC shown as written") << movement(1, "adjustment", "2024-06-05T23:10:00.000Z", QVariant())
                                              << "+1  •  adjustment" << "05 Jun 2024, 23:10";
        QTest::newRow("offset shown as written") << movement(1, "adjustment", "2024-06-05T23:10:00+05:00", QVariant())
                                                 << "+1  •  adjustment" << "05 Jun 2024, 23:10";
        // A missing change counts as 0 and a missing reason as empty text, so the separator stays
        // at the end of the line. "now" is a marker that historyLines swaps for its fixed time.
        QTest::newRow("missing values") << movement(QVariant(), QVariant(), QVariant(), QVariant())
                                        << "+0  •  " << "now";
        QTest::newRow("unreadable time") << movement(3, "purchase", "yesterday", QVariant())
                                         << "+3  •  purchase" << "now";
    }

    void historyLines() {
        QFETCH(QVariantMap, movement);
        QFETCH(QString, change);
        QFETCH(QString, time);
        // A fixed moment is passed in, so the fallback for a missing or unreadable time has a
        // predictable result: 04 Mar 2026, 08:09.
        const QDateTime now(QDate(2026, 3, 4), QTime(8, 9));
        QCOMPARE(StockHistoryDialog::changeLine(movement), change);
        QCOMPARE(StockHistoryDialog::timeLine(movement, now), time == QLatin1String("now") ? QStringLiteral("04 Mar 2026, 08:09") : time);
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(EditProductScreenTest)
#include "edit_product_screen_test.moc"
