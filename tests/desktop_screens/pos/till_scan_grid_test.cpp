#include "core/widgets/search_field.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "providers/pos_provider.h"
#include "support/held_reader.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/signed_in_till_case.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Tea's label is the oldest, and holds Milk's whole label and the code no label is ("000123").
const QString gridTeaLabel = QStringLiteral("8964000123");
const QString gridMilkLabel = QStringLiteral("64000123");
const QString partOfTheLabels = QStringLiteral("000123");
const QString cookiesLabel = QStringLiteral("8961234953000");

QStringList gridNamesOf(PosScreen* screen) {
    QStringList names;
    const QAbstractItemModel* model = screen->productGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data(Qt::DisplayRole).toString();
    }
    return names;
}

QStringList gridCartOf(const PosProvider& till) {
    QStringList names;
    for (const CartItem& item : till.cartItems()) {
        names << item.product.name;
    }
    return names;
}

} // namespace

// After a scan the till's grid shows the product the scan named, alone, or nothing: a code is never
// searched for again as a part of a label (which would show a product the toast says has not the
// code, after a read of every label on the interface thread).
class TillScanGridTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    PosScreen* openTill(bool barcodeMode) {
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Grocery"), 100).id, gridTeaLabel);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Milk"), QStringLiteral("Grocery"), 100).id, gridMilkLabel);
        storeShopProduct(QStringLiteral("Biscuit"), QStringLiteral("Grocery"), 100);
        PosScreen* screen = openTillAtTheKeyboard(*shell);
        if (screen == nullptr) {
            return nullptr;
        }
        screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);
        screen->focusSearch();
        return screen;
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() { endCase(); }

    void theGridShowsWhatTheScanNamed_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("shown"); // the grid, and the cart

        for (const bool barcodeMode : {true, false}) {
            const char* mode = barcodeMode ? "barcode mode" : "name mode";
            QTest::addRow("%s: a part of two labels", mode) << barcodeMode << partOfTheLabels << QStringList{};
            QTest::addRow("%s: a label", mode) << barcodeMode << gridTeaLabel << QStringList{"Tea"};
            QTest::addRow("%s: a label inside an older one", mode)
                << barcodeMode << gridMilkLabel << QStringList{"Milk"};
            QTest::addRow("%s: a SKU", mode) << barcodeMode << QStringLiteral("SKU-Biscuit")
                                             << QStringList{"Biscuit"};
            QTest::addRow("%s: a label not in the catalogue", mode)
                << barcodeMode << QStringLiteral("8964001234567") << QStringList{};
        }
    }

    void theGridShowsWhatTheScanNamed() {
        QFETCH(bool, barcodeMode);
        QFETCH(QString, code);
        QFETCH(QStringList, shown);
        PosScreen* screen = openTill(barcodeMode);
        QVERIFY(screen);
        AppNotifier::reset();
        TimedKeys keys(screen->window());

        keys.scan(code);
        // Whatever a search started by the keys would answer has come by now.
        waitForTheReader();
        QTest::qWait(2 * SearchField::pauseMs);

        QCOMPARE(gridCartOf(till()), shown);
        QCOMPARE(gridNamesOf(screen), shown);
        const QString noProduct = QStringLiteral("No product has the code ") + code;
        QCOMPARE(toastTexts().contains(noProduct), shown.isEmpty());
        QCOMPARE(screen->productGrid()->shownMessage(),
                 shown.isEmpty() ? QStringLiteral("No products found for '%1'").arg(code) : QString());
        QCOMPARE(screen->searchField()->text(), code);
    }

    // In barcode mode, after a name search was left in the field (the grid showing the product it
    // found, Cookies), or with nothing there: a scan of a part of Cookies' label names no product and
    // is said, and adds nothing; Cookies' whole label adds Cookies. Wherever the focus was: on the
    // barcode-mode button just clicked, or in the search, the name typed there moments before (its
    // keys and the scan's are one typing) or a while before.
    void aScanAfterANameSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("added");
        const QString part = cookiesLabel.mid(1, 11);
        for (const char* typed : {"Cookie", "Tea", ""}) {
            for (const char* focus :
                 {"the mode button", "the search, moments later", "the search, a while later"}) {
                if (QByteArray(typed).isEmpty() && QByteArray(focus) != "the mode button") {
                    continue;
                }
                const char* left = QByteArray(typed).isEmpty() ? "nothing" : typed;
                QTest::addRow("%s left, %s: a part of a label", left, focus)
                    << typed << focus << part << QStringList{};
                QTest::addRow("%s left, %s: a whole label", left, focus)
                    << typed << focus << cookiesLabel << QStringList{"Cookies"};
            }
        }
    }

    void aScanAfterANameSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, focus);
        QFETCH(QString, code);
        QFETCH(QStringList, added);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Cookies"), QStringLiteral("Grocery"), 100).id,
                          cookiesLabel);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Grocery"), 100).id,
                          gridTeaLabel);
        PosScreen* screen = openTillAtTheKeyboard(*shell);
        QVERIFY(screen);
        screen->focusSearch();
        TimedKeys keys(screen->window());
        keys.type(typed, 80);
        if (!typed.isEmpty()) {
            screen->searchField()->cancelPendingSearch();
            till().searchProducts(typed);
            QCOMPARE(gridNamesOf(screen), QStringList{typed == QLatin1String("Cookie") ? "Cookies" : "Tea"});
        }
        QPushButton* barcodeMode = screen->searchBar()->barcodeModeButton();
        if (focus == QLatin1String("the mode button")) {
            clickInWindow(barcodeMode);
            QVERIFY(barcodeMode->hasFocus());
        } else {
            screen->searchBar()->setMode(SearchMode::barcode);
            QVERIFY(screen->searchField()->hasFocus());
        }
        keys.wait(focus == QLatin1String("the search, moments later") ? 300 : 2000);
        AppNotifier::reset();

        keys.scan(code, 5);
        waitForTheReader();

        QCOMPARE(gridCartOf(till()), added);
        QCOMPARE(gridNamesOf(screen), added);
        QCOMPARE(toastTexts(), added.isEmpty()
                                   ? QStringList{QStringLiteral("No product has the code ") + code}
                                   : QStringList{});
        QCOMPARE(screen->searchField()->text(), code);
    }

    // A part of a label typed in barcode mode is looked for on the database reader. A scan that comes
    // before it answers decides the grid, and the late answer is dropped; typing alone still finds the
    // oldest label that holds the part.
    void aScanOvertakesATypedSearch_data() {
        QTest::addColumn<QString>("scanned"); // empty: none
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("a SKU scanned") << "SKU-Biscuit" << QStringList{"Biscuit"};
        QTest::newRow("an unknown code scanned") << "8964001234567" << QStringList{};
        QTest::newRow("nothing scanned") << "" << QStringList{"Tea"};
    }

    void aScanOvertakesATypedSearch() {
        QFETCH(QString, scanned);
        QFETCH(QStringList, shown);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        {
            HeldReader held;
            QSignalSpy searched(screen->searchField(), &SearchField::searchRequested);
            keys.type(partOfTheLabels);
            QVERIFY(searched.wait(2000));
            QCOMPARE(gridNamesOf(screen).size(), 3); // the answer waits for the reader
            if (!scanned.isEmpty()) {
                keys.wait(2000);
                keys.scan(scanned);
                QCOMPARE(gridNamesOf(screen), shown);
            }
        }
        waitForTheReader();
        QTRY_COMPARE(gridNamesOf(screen), shown);
        QTest::qWait(2 * SearchField::pauseMs);
        QCOMPARE(gridNamesOf(screen), shown);
        QCOMPARE(gridCartOf(till()), scanned.isEmpty() ? QStringList{} : shown);
    }
};

QTEST_MAIN(TillScanGridTest)
#include "till_scan_grid_test.moc"
