#include "core/widgets/search_field.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "providers/pos_provider.h"
#include "support/held_reader.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/signed_in_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <optional>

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

    // Cookies (labelled) and Tea on the till, at the keyboard.
    PosScreen* openCookiesAndTea() {
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Cookies"), QStringLiteral("Grocery"), 100).id,
                          cookiesLabel);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Grocery"), 100).id,
                          gridTeaLabel);
        return openTillAtTheKeyboard(*shell);
    }

    // The name typed into the search by hand (nothing when empty) and searched: whether the grid then
    // shows the product it names.
    bool searchByName(PosScreen* screen, TimedKeys& keys, const QString& typed) {
        screen->focusSearch();
        keys.type(typed, 80);
        if (typed.isEmpty()) {
            return true;
        }
        screen->searchField()->cancelPendingSearch();
        till().searchProducts(typed);
        return gridNamesOf(screen) == QStringList{typed == QLatin1String("Cookie") ? "Cookies" : "Tea"};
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
        // Whatever a search started by the keys (at once or after their pause) would answer has come
        // by now.
        QTest::qWait(2 * SearchField::pauseMs);
        takeTheReadersAnswers();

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
    // barcode-mode button just clicked (the scan moments or a while later), or in the search, the
    // name typed there moments before (its keys and the scan's are one typing) or a while before.
    // However the window system hands the scanner's keys over: each as typed, a digit typed again
    // marked as a held key's repeat (X11 marks so a key pressed again in the millisecond of its
    // release), or the code ended by the keypad's Enter or by a Line Feed.
    void aScanAfterANameSearch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("added");
        const QString part = cookiesLabel.mid(1, 11);
        const QList<const char*> foci{"the mode button, a while later", "the mode button, moments later",
                                      "the search, moments later", "the search, a while later"};
        const QList<const char*> ways{"as typed", "with repeats marked", "ended by the keypad's Enter",
                                      "ended by a Line Feed"};
        for (const char* typed : {"Cookie", "Tea", ""}) {
            for (const char* focus : foci) {
                const bool onTheButton = QByteArray(focus).startsWith("the mode button");
                const bool momentsLater = QByteArray(focus).endsWith("moments later");
                if (QByteArray(typed).isEmpty() && !onTheButton) {
                    continue;
                }
                for (const char* keys : ways) {
                    if (QByteArray(keys) != "as typed" && !momentsLater) {
                        continue;
                    }
                    const char* left = QByteArray(typed).isEmpty() ? "nothing" : typed;
                    QTest::addRow("%s left, %s, keys %s: a part of a label", left, focus, keys)
                        << typed << focus << keys << part << QStringList{};
                    QTest::addRow("%s left, %s, keys %s: a whole label", left, focus, keys)
                        << typed << focus << keys << cookiesLabel << QStringList{"Cookies"};
                }
            }
        }
    }

    void aScanAfterANameSearch() {
        QFETCH(QString, typed);
        QFETCH(QString, focus);
        QFETCH(QString, keys);
        QFETCH(QString, code);
        QFETCH(QStringList, added);
        PosScreen* screen = openCookiesAndTea();
        QVERIFY(screen);
        TimedKeys timed(screen->window());
        QVERIFY(searchByName(screen, timed, typed));
        if (focus.startsWith(QLatin1String("the mode button"))) {
            QPushButton* barcodeMode = screen->searchBar()->barcodeModeButton();
            clickInWindow(barcodeMode);
            QVERIFY(barcodeMode->hasFocus());
        } else {
            screen->searchBar()->setMode(SearchMode::barcode);
            QVERIFY(screen->searchField()->hasFocus());
        }
        // The scan's first key that long after the name's last.
        timed.wait(focus.endsWith(QLatin1String("a while later"))
                       ? 2000
                       : (focus.startsWith(QLatin1String("the mode button")) ? 50 : 300));
        AppNotifier::reset();

        const Qt::Key ending =
            keys == QLatin1String("ended by the keypad's Enter")
                ? Qt::Key_Enter
                : (keys == QLatin1String("ended by a Line Feed") ? TimedKeys::lineFeed : Qt::Key_Return);
        timed.scan(code, 5, ending,
                   keys == QLatin1String("with repeats marked") ? TimedKeys::Repeats::marked
                                                                : TimedKeys::Repeats::asTyped);
        // Whatever a search the keys started answers has come by now.
        takeTheReadersAnswers();

        QCOMPARE(gridCartOf(till()), added);
        QCOMPARE(gridNamesOf(screen), added);
        QCOMPARE(toastTexts(), added.isEmpty()
                                   ? QStringList{QStringLiteral("No product has the code ") + code}
                                   : QStringList{});
        QCOMPARE(screen->searchField()->text(), code);

        // The cashier's Enter a while later, on the code the scan left in the field: it goes by the
        // whole code too, adding one more of the product it names, or nothing.
        timed.wait(2000);
        timed.type(QStringLiteral("Return"));
        takeTheReadersAnswers();
        QCOMPARE(tillCartLines(till()), added.isEmpty() ? QStringList{} : QStringList{"Cookies x2"});
        QCOMPARE(gridNamesOf(screen), added);
    }

    // The cashier's Enter a while after a scan of a part of Cookies' label, said to name no product:
    // on the code as the scan left it, nothing is added; once the cashier has edited it (its last
    // digit taken off, and maybe typed back), Enter searches what the field holds and adds the first
    // product found, as after any typing.
    void anEnterAfterAScan_data() {
        QTest::addColumn<QString>("edit"); // "", "taken off" or "typed back"
        QTest::addColumn<QStringList>("cart");
        QTest::newRow("the code as the scan left it") << "" << QStringList{};
        QTest::newRow("its last digit taken off") << "taken off" << QStringList{"Cookies x1"};
        QTest::newRow("its last digit taken off and typed back") << "typed back" << QStringList{"Cookies x1"};
    }

    void anEnterAfterAScan() {
        QFETCH(QString, edit);
        QFETCH(QStringList, cart);
        PosScreen* screen = openCookiesAndTea();
        QVERIFY(screen);
        screen->searchBar()->setMode(SearchMode::barcode);
        screen->focusSearch();
        TimedKeys keys(screen->window());
        const QString part = cookiesLabel.mid(1, 11);
        keys.scan(part);
        takeTheReadersAnswers();
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("No product has the code ") + part});

        keys.wait(2000);
        if (!edit.isEmpty()) {
            keys.press(Qt::Key_End, TimedKeys::personGap);
            keys.press(Qt::Key_Backspace, TimedKeys::personGap);
        }
        if (edit == QLatin1String("typed back")) {
            keys.type(part.right(1));
        }
        QCOMPARE(screen->searchField()->text(), edit == QLatin1String("taken off") ? part.chopped(1) : part);
        keys.type(QStringLiteral("Return"));
        takeTheReadersAnswers();

        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(gridNamesOf(screen), edit.isEmpty() ? QStringList{} : QStringList{"Cookies"});
    }

    // A scanner that hesitates after its first keys, in barcode mode right after the name search
    // (the mode button clicked): the search of those keys (a part of Cookies' label) starts on the
    // database reader, and its answer comes before the rest of the code or only after its Enter.
    // Either way the scan decides: a part of the label is said and adds nothing, the whole label adds
    // Cookies once, whether its digit typed again came marked as a held key's repeat or not.
    void aScanWhileASearchOfItsFirstKeysWaits_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("repeatsMarked");
        QTest::addColumn<bool>("held"); // the first keys' search answers only after the Enter
        QTest::addColumn<QStringList>("added");
        for (const bool repeatsMarked : {false, true}) {
            for (const bool held : {false, true}) {
                const char* keys = repeatsMarked ? "repeats marked" : "as typed";
                const char* answer = held ? "answered after the Enter" : "answered before the rest";
                QTest::addRow("a part of a label, keys %s, %s", keys, answer)
                    << cookiesLabel.mid(1, 11) << repeatsMarked << held << QStringList{};
                QTest::addRow("a whole label, keys %s, %s", keys, answer)
                    << cookiesLabel << repeatsMarked << held << QStringList{"Cookies"};
            }
        }
    }

    void aScanWhileASearchOfItsFirstKeysWaits() {
        QFETCH(QString, code);
        QFETCH(bool, repeatsMarked);
        QFETCH(bool, held);
        QFETCH(QStringList, added);
        PosScreen* screen = openCookiesAndTea();
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        QVERIFY(searchByName(screen, keys, QStringLiteral("Cookie")));
        clickInWindow(screen->searchBar()->barcodeModeButton());
        const TimedKeys::Repeats repeats =
            repeatsMarked ? TimedKeys::Repeats::marked : TimedKeys::Repeats::asTyped;
        std::optional<HeldReader> reader;
        if (held) {
            reader.emplace();
        }
        QSignalSpy searched(screen->searchField(), &SearchField::searchRequested);

        keys.typeCode(code.left(6), 5, repeats);
        QVERIFY(searched.wait(2000));
        if (!held) {
            takeTheReadersAnswers();
            QCOMPARE(gridNamesOf(screen), QStringList{"Cookies"});
        }
        AppNotifier::reset();
        keys.wait(200);
        keys.scan(code.mid(6), 5, Qt::Key_Return, repeats);

        QCOMPARE(toastTexts(), added.isEmpty()
                                   ? QStringList{QStringLiteral("No product has the code ") + code}
                                   : QStringList{});
        reader.reset();
        takeTheReadersAnswers();
        QCOMPARE(gridCartOf(till()), added);
        QCOMPARE(gridNamesOf(screen), added);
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
        QTRY_COMPARE(gridNamesOf(screen), shown);
        // Nor does a search that the keys' pause started, once it has answered.
        QTest::qWait(2 * SearchField::pauseMs);
        takeTheReadersAnswers();
        QCOMPARE(gridNamesOf(screen), shown);
        QCOMPARE(gridCartOf(till()), scanned.isEmpty() ? QStringList{} : shown);
    }
};

QTEST_MAIN(TillScanGridTest)
#include "till_scan_grid_test.moc"
