#include "core/shell/app_routes.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/in_window_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/signed_in_till_case.h"
#include "support/till_cart.h"
#include "support/test_environment.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// The shop's three products: each has a label whose value a scan finds, and a name that typing it
// in name mode finds. Milk's label is digits only, as a price or a discount could be.
// Tea also has a label as short as a figure (shortLabel); each has its SKU, "SKU-" and its name.
struct Shelved {
    QString name;
    QString label;
};

const QList<Shelved>& scannedShelf() {
    static const QList<Shelved> shelf{{QStringLiteral("Milk"), QStringLiteral("185704800")},
                                      {QStringLiteral("Tea"), QStringLiteral("TEA1")},
                                      {QStringLiteral("Biscuit"), QStringLiteral("BIS1")}};
    return shelf;
}

const QString shortLabel = QStringLiteral("4711");

} // namespace

// A scanner is a keyboard at the till: its codes, told from a person's typing by the keys' times,
// reach the search and replace what it held, wherever the focus was, also right after a dialog
// closed; a person's typing stays where it was typed.
class TillKeysToSearchTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    // The till in a window that has the keyboard, its products read, a shift open, the search in
    // the mode given and with the focus.
    PosScreen* openTill(bool barcodeMode, bool withShift = true) {
        for (const Shelved& item : scannedShelf()) {
            const qint64 id = *storeShopProduct(item.name, QStringLiteral("Grocery"), 100).id;
            storeBarcodeLabel(id, item.label);
            if (item.name == QLatin1String("Tea")) {
                storeBarcodeLabel(id, shortLabel);
            }
        }
        PosScreen* screen = openTillAtTheKeyboard(*shell, withShift);
        if (screen == nullptr) {
            return nullptr;
        }
        screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);
        screen->focusSearch();
        return screen;
    }

    // What a scanner reads off the product in either mode: its label, or in name mode the SKU printed
    // on a shelf tag. A scan names a product by the whole of either, never by its name.
    static QString codeOf(const Shelved& item, bool barcodeMode) {
        return barcodeMode ? item.label : QStringLiteral("SKU-") + item.name;
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() { endCase(); }

    // Forty cash sales sent as one stream of keys, without F3: the code and Enter, F10, the cash and
    // Enter, Esc for the receipt preview. Every sale is stored, with the one product scanned for it.
    // At a person's pace the codes replace the last one because the search selects its text when
    // the preview gives the focus back; at a scanner's, also because a scan is told by its pace.
    void fortySalesAsOneStreamOfKeys_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<int>("codeGap");
        QTest::newRow("labels at a scanner's pace") << true << TimedKeys::scannerGap;
        QTest::newRow("SKUs in name mode at a scanner's pace") << false << TimedKeys::scannerGap;
        QTest::newRow("labels at a person's pace") << true << TimedKeys::personGap;
    }

    void fortySalesAsOneStreamOfKeys() {
        QFETCH(bool, barcodeMode);
        QFETCH(int, codeGap);
        PosScreen* screen = openTill(barcodeMode);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        const qsizetype sales = 40;

        for (qsizetype sale = 0; sale < sales; ++sale) {
            keys.scan(codeOf(scannedShelf().at(sale % scannedShelf().size()), barcodeMode), codeGap);
            keys.type(QStringLiteral("F10 1000 Return Escape"));
        }

        QList<Order> orders = OrderService::instance().getAllOrders();
        QCOMPARE(orders.size(), sales);
        std::sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) { return *a.id < *b.id; });
        for (qsizetype sale = 0; sale < sales; ++sale) {
            const Order& order = orders.at(sale);
            QCOMPARE(order.items.size(), 1);
            QCOMPARE(order.items.first().productName(), scannedShelf().at(sale % scannedShelf().size()).name);
            QCOMPARE(order.items.first().quantity(), 1);
        }
        QCOMPARE(till().itemCount(), 0);
        QVERIFY(InWindowDialog::dialogsIn(screen->window()).isEmpty());
    }

    // Tea scanned right after a dialog of the till closed, Milk having been scanned before it: the
    // search holds Tea's code alone, and Tea is in the cart.
    void aScanRightAfterATillDialogCloses_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<QString>("dialog"); // the keys that open it and close it, or "receipt X"
        QTest::addColumn<QStringList>("cart");
        const QStringList both{"Milk x1", "Tea x1"};
        QTest::newRow("the receipt preview, by Esc") << true << "F10 1000 Return Escape" << QStringList{"Tea x1"};
        QTest::newRow("the receipt preview, by its X") << true << "receipt X" << QStringList{"Tea x1"};
        QTest::newRow("the customer choice") << true << "F2 Escape" << both;
        QTest::newRow("the cash calculator, cancelled") << true << "F10 Escape" << both;
        QTest::newRow("the customer choice, name mode") << false << "F2 Escape" << both;
        QTest::newRow("the receipt preview, name mode") << false << "F10 1000 Return Escape" << QStringList{"Tea x1"};
    }

    void aScanRightAfterATillDialogCloses() {
        QFETCH(bool, barcodeMode);
        QFETCH(QString, dialog);
        QFETCH(QStringList, cart);
        PosScreen* screen = openTill(barcodeMode);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        keys.scan(codeOf(scannedShelf().at(0), barcodeMode));
        QCOMPARE(tillCartLines(till()), QStringList{"Milk x1"});

        if (dialog == QLatin1String("receipt X")) {
            keys.type(QStringLiteral("F10 1000 Return"));
            auto* close = screen->window()->findChild<QPushButton*>(QStringLiteral("receiptCloseButton"));
            QVERIFY(close);
            clickInWindow(close, close->rect().center());
        } else {
            keys.type(dialog);
        }
        QVERIFY(InWindowDialog::dialogsIn(screen->window()).isEmpty());
        keys.scan(codeOf(scannedShelf().at(1), barcodeMode));

        QCOMPARE(screen->searchField()->text(), codeOf(scannedShelf().at(1), barcodeMode));
        QCOMPARE(tillCartLines(till()), cart);
    }

    // The search holds Biscuit's name from a sale typed before; the cashier clicks into the field,
    // which puts the cursor at the end of the text. A scan replaces the text and is looked up; a
    // person's typing goes where the cursor is.
    void aClickIntoTheSearch_data() {
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("cart");
        QTest::newRow("then a scan") << true << "SKU-Tea" << QStringList{"Biscuit x1", "Tea x1"};
        QTest::newRow("then typing") << false << "Biscuits" << QStringList{"Biscuit x1"};
    }

    void aClickIntoTheSearch() {
        QFETCH(bool, scanned);
        QFETCH(QString, search);
        QFETCH(QStringList, cart);
        PosScreen* screen = openTill(false);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        keys.type(QStringLiteral("Biscuit Return"));
        QCOMPARE(tillCartLines(till()), QStringList{"Biscuit x1"});
        clickInWindow(screen->searchBar()->nameModeButton(), screen->searchBar()->nameModeButton()->rect().center());
        QVERIFY(!screen->searchField()->hasFocus());

        clickInWindow(screen->searchField(), screen->searchField()->rect().center());
        QVERIFY(screen->searchField()->hasFocus());
        QVERIFY(!screen->searchField()->hasSelectedText());
        if (scanned) {
            keys.scan(QStringLiteral("SKU-Tea"));
        } else {
            keys.type(QStringLiteral("s"));
        }

        QCOMPARE(screen->searchField()->text(), search);
        QCOMPARE(tillCartLines(till()), cart);
    }

    // Milk's code whose first key comes apart from the rest, which come at a scanner's pace (keys
    // typed by a program that waits for the till after each, say), with the focus in the search or on
    // a button of the till: the whole code is looked up, not only its quick part.
    void aCodeWhoseFirstKeyCameLate_data() {
        QTest::addColumn<bool>("onAButton");
        QTest::newRow("in the search") << false;
        QTest::newRow("on a button") << true;
    }

    void aCodeWhoseFirstKeyCameLate() {
        QFETCH(bool, onAButton);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        if (onAButton) {
            QPushButton* mode = screen->searchBar()->barcodeModeButton();
            clickInWindow(mode, mode->rect().center());
            QVERIFY(!screen->searchField()->hasFocus());
        }
        TimedKeys keys(screen->window());
        const QString code = scannedShelf().at(0).label;

        keys.type(code.left(1));
        keys.wait(100);
        keys.scan(code.mid(1));

        QCOMPARE(screen->searchField()->text(), code);
        QCOMPARE(tillCartLines(till()), QStringList{"Milk x1"});
    }

    // A code scanned into the search, in either mode, with the search holding Biscuit's name typed
    // a while before: the product whose whole label or SKU it is joins the sale; a code that is only part of
    // a label, a SKU or a name adds nothing and is said to name no product, even where the search
    // shows a product for it. The search shows the code, selected for the next scan.
    void aScanIntoTheSearch_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("gap"); // ms between two keys
        QTest::addColumn<bool>("endsByTab");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<bool>("said"); // "No product has the code …"
        const QStringList milk{"Milk x1"};
        const QStringList none;
        QTest::newRow("a label") << true << "185704800" << 6 << false << milk << false;
        QTest::newRow("a label at 120 ms") << true << "185704800" << 120 << false << milk << false;
        QTest::newRow("a label ended by Tab") << true << "185704800" << 6 << true << milk << false;
        QTest::newRow("a label at 150 ms ended by Tab") << true << "185704800" << 150 << true << milk << false;
        QTest::newRow("a SKU") << true << "SKU-Milk" << 6 << false << milk << false;
        QTest::newRow("a label in name mode") << false << "185704800" << 6 << false << milk << false;
        QTest::newRow("a SKU in name mode") << false << "SKU-Milk" << 6 << false << milk << false;
        QTest::newRow("part of a label") << true << "857048" << 6 << false << none << true;
        QTest::newRow("part of a label ended by Tab") << true << "857048" << 6 << true << none << true;
        QTest::newRow("a label's start, long") << true << "18570480" << 80 << false << none << true;
        QTest::newRow("part of a name in name mode") << false << "ilk" << 6 << false << none << true;
        QTest::newRow("a name in name mode") << false << "Milk" << 6 << false << none << true;
        QTest::newRow("part of a SKU in name mode") << false << "SKU-Mil" << 6 << false << none << true;
        QTest::newRow("a label not in the catalogue") << true << "8964001234567" << 50 << false << none << true;
    }

    void aScanIntoTheSearch() {
        QFETCH(bool, barcodeMode);
        QFETCH(QString, code);
        QFETCH(int, gap);
        QFETCH(bool, endsByTab);
        QFETCH(QStringList, cart);
        QFETCH(bool, said);
        PosScreen* screen = openTill(barcodeMode);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        keys.type(QStringLiteral("Biscuit"));
        keys.wait(2000); // a while after the typing: the scan is not its end
        QVERIFY(screen->searchField()->hasFocus());

        keys.scan(code, gap, endsByTab ? Qt::Key_Tab : Qt::Key_Return);

        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(toastTexts().contains(QStringLiteral("No product has the code ") + code), said);
        QCOMPARE(screen->searchField()->text(), code);
        QCOMPARE(screen->searchField()->selectedText(), code);
        QVERIFY(screen->searchField()->hasFocus());
    }

    // Salt (one in stock, in the cart already) or Soap (none in stock) scanned into the search or
    // into the order discount: the cart stays as it was and the toast says why, as a tap on the
    // product's card would.
    void aScannedProductThatIsRefused_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("intoTheDiscount");
        QTest::addColumn<bool>("endsByTab");
        QTest::addColumn<QString>("said");
        QTest::newRow("none in stock, into the search") << "55501234" << false << false << "Soap is out of stock";
        QTest::newRow("none in stock, ended by Tab") << "55501234" << false << true << "Soap is out of stock";
        QTest::newRow("none in stock, by its SKU") << "SKU-Soap" << false << false << "Soap is out of stock";
        QTest::newRow("none in stock, into the discount") << "55501234" << true << false << "Soap is out of stock";
        QTest::newRow("no more in stock, into the search") << "55509876" << false << false << "Only 1 available";
        QTest::newRow("no more in stock, into the discount") << "55509876" << true << false << "Only 1 available";
    }

    void aScannedProductThatIsRefused() {
        QFETCH(QString, code);
        QFETCH(bool, intoTheDiscount);
        QFETCH(bool, endsByTab);
        QFETCH(QString, said);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Soap"), QStringLiteral("Grocery"), 0).id,
                          QStringLiteral("55501234"));
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Salt"), QStringLiteral("Grocery"), 1).id,
                          QStringLiteral("55509876"));
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        keys.scan(QStringLiteral("55509876"));
        QCOMPARE(tillCartLines(till()), QStringList{"Salt x1"});
        if (intoTheDiscount) {
            QLineEdit* discount = screen->orderList()->discountField();
            clickInWindow(discount, discount->rect().center());
            QTRY_VERIFY(discount->hasFocus());
        }
        keys.wait(TimedKeys::personGap);

        keys.scan(code, TimedKeys::scannerGap, endsByTab ? Qt::Key_Tab : Qt::Key_Return);

        QCOMPARE(tillCartLines(till()), QStringList{"Salt x1"});
        QVERIFY(toastTexts().contains(said));
        QCOMPARE(screen->searchField()->text(), code);
    }

    // Codes scanned into the search while the till's products are read again (the till opened once
    // more, its list freed meanwhile): nothing is added or said while they load; once they are, each
    // code's product joins the sale in the order scanned, and a code that names none is said then.
    void aScanWhileTheProductsLoad_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QStringList>("said"); // the codes said to name no product
        QTest::newRow("a label") << QStringList{"185704800"} << QStringList{"Milk x1"} << QStringList{};
        QTest::newRow("a SKU") << QStringList{"SKU-Tea"} << QStringList{"Tea x1"} << QStringList{};
        QTest::newRow("two labels") << QStringList{"185704800", "BIS1"} << QStringList{"Milk x1", "Biscuit x1"}
                                    << QStringList{};
        QTest::newRow("the same label twice") << QStringList{"BIS1", "BIS1"} << QStringList{"Biscuit x2"}
                                              << QStringList{};
        QTest::newRow("a label not in the catalogue")
            << QStringList{"8964001234567"} << QStringList{} << QStringList{"8964001234567"};
        QTest::newRow("a label, then one not in the catalogue")
            << QStringList{"BIS1", "8964001234567"} << QStringList{"Biscuit x1"} << QStringList{"8964001234567"};
    }

    void aScanWhileTheProductsLoad() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, cart);
        QFETCH(QStringList, said);
        QVERIFY(openTill(true));
        QVERIFY(shell->open(AppRoutes::dashboard));
        QTRY_COMPARE(till().filteredCount(), 0); // the till closed, its list freed
        PosScreen* screen = nullptr;
        {
            HeldReader held;
            screen = qobject_cast<PosScreen*>(shell->openWithoutWaiting(AppRoutes::pos));
            QVERIFY(screen);
            QVERIFY(till().isLoading());
            screen->searchBar()->setMode(SearchMode::barcode);
            screen->focusSearch();
            QTRY_VERIFY(screen->searchField()->hasFocus());
            TimedKeys keys(screen->window());
            for (const QString& code : codes) {
                keys.scan(code);
                keys.wait(TimedKeys::personGap);
            }
            QVERIFY(till().isLoading());
            QCOMPARE(tillCartLines(till()), QStringList{});
            for (const QString& text : toastTexts()) {
                QVERIFY2(!text.startsWith(QLatin1String("No product has the code")), qPrintable(text));
            }
        }
        QTRY_VERIFY(!till().isLoading());

        QCOMPARE(tillCartLines(till()), cart);
        for (const QString& code : codes) {
            QCOMPARE(toastTexts().contains(QStringLiteral("No product has the code ") + code), said.contains(code));
        }
        QCOMPARE(screen->searchField()->text(), codes.last());
    }

    // Biscuit in the cart, and the focus in a field of the till that takes an amount: the line's
    // price (100.00, or emptied, which leaves the price as it was), its discount (empty) or the order
    // discount (0). Keys sent there a given time apart. A scan, at any scanner's pace, never becomes
    // the figure: the field's text and the sale's figures stay as they were, and the product whose
    // whole label or SKU it is joins the sale, or the code is said to name none. A person typing
    // there, quickly or not, keeps the field's rules, also with digits that are part of a label.
    void aScanIntoAnAmountField_data() {
        QTest::addColumn<QString>("field"); // "price", "emptied price", "line discount", "order discount"
        QTest::addColumn<QString>("keys");  // "scan CODE" or "type TEXT", then Enter (or "Tab" if named)
        QTest::addColumn<int>("gap");       // ms between two keys
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("text"); // the field's text afterwards
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("lineDiscount");
        QTest::addColumn<QString>("orderDiscount");
        QTest::addColumn<bool>("said"); // "No product has the code …"
        const QStringList milk{"Biscuit x1", "Milk x1"};
        const QStringList tea{"Biscuit x1", "Tea x1"};
        const QStringList alone{"Biscuit x1"};
        const QString unknown = QStringLiteral("scan 8964001234567");
        QTest::newRow("price, a scan") << "price" << "scan 185704800" << 6 << milk << "100.00" << "100" << "0" << "0"
                                       << false;
        QTest::newRow("price, a scanner at 50 ms")
            << "price" << "scan 185704800" << 50 << milk << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a scanner at 100 ms")
            << "price" << "scan 185704800" << 100 << milk << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, the slowest scanner")
            << "price" << "scan 185704800" << 150 << milk << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a scan ended by Tab")
            << "price" << "scan 185704800 Tab" << 6 << milk << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a scanner at 120 ms ended by Tab")
            << "price" << "scan 185704800 Tab" << 120 << milk << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a label not in the catalogue ended by Tab")
            << "price" << "scan 8964001234567 Tab" << 50 << alone << "100.00" << "100" << "0" << "0" << true;
        QTest::newRow("price, a SKU at 80 ms")
            << "price" << "scan SKU-Tea" << 80 << tea << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a short label at a machine's pace")
            << "price" << "scan 4711" << 20 << tea << "100.00" << "100" << "0" << "0" << false;
        QTest::newRow("price, a label not in the catalogue")
            << "price" << unknown << 6 << alone << "100.00" << "100" << "0" << "0" << true;
        QTest::newRow("price, a label not in the catalogue at 50 ms")
            << "price" << unknown << 50 << alone << "100.00" << "100" << "0" << "0" << true;
        QTest::newRow("price, a label not in the catalogue at 150 ms")
            << "price" << unknown << 150 << alone << "100.00" << "100" << "0" << "0" << true;
        QTest::newRow("price, a short code that names no product")
            << "price" << "scan 999999" << 6 << alone << "100.00" << "100" << "0" << "0" << true;
        QTest::newRow("price, typed") << "price" << "type 120" << 180 << alone << "120" << "120" << "0" << "0"
                                      << false;
        QTest::newRow("price, typed quickly") << "price" << "type 120" << 60 << alone << "120" << "120" << "0"
                                              << "0" << false;
        QTest::newRow("price, part of a label typed at 30 ms")
            << "price" << "type 570" << 30 << alone << "570" << "570" << "0" << "0" << false;
        QTest::newRow("price, a short label typed at 80 ms")
            << "price" << "type 4711" << 80 << alone << "4711" << "4711" << "0" << "0" << false;
        QTest::newRow("emptied price, a scan")
            << "emptied price" << "scan 185704800" << 6 << milk << "" << "100" << "0" << "0" << false;
        QTest::newRow("emptied price, a scanner at 80 ms")
            << "emptied price" << "scan 185704800" << 80 << milk << "" << "100" << "0" << "0" << false;
        QTest::newRow("line discount, a scan")
            << "line discount" << "scan 185704800" << 6 << milk << "" << "100" << "0" << "0" << false;
        QTest::newRow("line discount, a scanner at 100 ms")
            << "line discount" << "scan 185704800" << 100 << milk << "" << "100" << "0" << "0" << false;
        QTest::newRow("line discount, a label not in the catalogue at 80 ms")
            << "line discount" << unknown << 80 << alone << "" << "100" << "0" << "0" << true;
        QTest::newRow("line discount, a scan ended by Tab")
            << "line discount" << "scan 185704800 Tab" << 6 << milk << "" << "100" << "0" << "0" << false;
        QTest::newRow("line discount, typed") << "line discount" << "type 30" << 180 << alone << "30" << "100"
                                              << "30" << "0" << false;
        QTest::newRow("order discount, a scan")
            << "order discount" << "scan 185704800" << 6 << milk << "0" << "100" << "0" << "0" << false;
        QTest::newRow("order discount, a scanner at 100 ms")
            << "order discount" << "scan 185704800" << 100 << milk << "0" << "100" << "0" << "0" << false;
        QTest::newRow("order discount, a label not in the catalogue at 50 ms")
            << "order discount" << unknown << 50 << alone << "0" << "100" << "0" << "0" << true;
        QTest::newRow("order discount, a scanner at 100 ms ended by Tab")
            << "order discount" << "scan 185704800 Tab" << 100 << milk << "0" << "100" << "0" << "0" << false;
        QTest::newRow("order discount, typed") << "order discount" << "type 25" << 180 << alone << "25" << "100"
                                               << "0" << "25" << false;
    }

    void aScanIntoAnAmountField() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(int, gap);
        QFETCH(QStringList, cart);
        QFETCH(QString, text);
        QFETCH(QString, price);
        QFETCH(QString, lineDiscount);
        QFETCH(QString, orderDiscount);
        QFETCH(bool, said);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys timed(screen->window());
        timed.scan(scannedShelf().at(2).label);
        QCOMPARE(tillCartLines(till()), QStringList{"Biscuit x1"});
        QTableView* lines = screen->orderList()->cartView();
        QLineEdit* typedIn = screen->orderList()->discountField();
        if (field == QLatin1String("order discount")) {
            clickInWindow(typedIn, typedIn->rect().center());
        } else {
            const bool onPrice = field.endsWith(QLatin1String("price"));
            const int column = onPrice ? PosCartModel::costColumn : PosCartModel::itemColumn;
            const QRect cell = lines->visualRect(lines->model()->index(0, column));
            clickInWindow(lines->viewport(), CartLineDelegate::partRect(onPrice ? CartLineDelegate::priceField
                                                                              : CartLineDelegate::discountField,
                                                                      column, cell)
                                               .center());
            typedIn = lines->viewport()->findChild<QLineEdit*>(onPrice ? QStringLiteral("cartPriceEditor")
                                                                       : QStringLiteral("cartDiscountEditor"));
        }
        QVERIFY(typedIn);
        QTRY_VERIFY(typedIn->hasFocus());
        typedIn->selectAll();
        if (field == QLatin1String("emptied price")) {
            timed.press(Qt::Key_Backspace, TimedKeys::personGap);
            QCOMPARE(typedIn->text(), QString());
        }
        timed.wait(TimedKeys::personGap);
        const QString typedText = keys.section(QLatin1Char(' '), 1, 1);
        const Qt::Key ending = keys.section(QLatin1Char(' '), 2) == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return;
        if (keys.startsWith(QLatin1String("scan"))) {
            timed.scan(typedText, gap, ending);
        } else {
            timed.type(typedText + QStringLiteral(" Return"), gap);
        }

        QCOMPARE(tillCartLines(till()), cart);
        const CartItem& biscuit = till().cartItems().first();
        QCOMPARE(PosProvider::unitPrice(biscuit), *Money::parse(price));
        QCOMPARE(biscuit.lineDiscount, *Money::parse(lineDiscount));
        QCOMPARE(till().typedDiscount(), *Money::parse(orderDiscount));
        if (field == QLatin1String("order discount")) {
            QCOMPARE(screen->orderList()->discountField()->text(), text);
        } else {
            const QModelIndex line = lines->model()->index(0, 0);
            const int role = field.endsWith(QLatin1String("price")) ? PosCartModel::PriceTextRole
                                                                   : PosCartModel::DiscountTextRole;
            QCOMPARE(line.data(role).toString(), text);
        }
        const QString noProduct = QStringLiteral("No product has the code ") + typedText;
        QCOMPARE(toastTexts().contains(noProduct), said);
        if (keys.startsWith(QLatin1String("scan"))) {
            QCOMPARE(screen->searchField()->text(), typedText);
            QCOMPARE(screen->searchField()->selectedText(), typedText); // ready for the next scan
        }
    }

    // Biscuit in the cart (100), and a person types a discount above the subtotal into the order
    // discount, slowly or quickly: the field shows the subtotal, and the cap is said and stays said,
    // after the person's next key or after a label scanned into the field next (which takes back only
    // what its own keys made the field say).
    void aDiscountAboveTheSubtotalIsSaid_data() {
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("after"); // what comes next: nothing, "Tab" or "a scan"
        for (const int gap : {TimedKeys::personGap, 30}) {
            for (const char* after : {"", "Tab", "a scan"}) {
                QTest::addRow("150 at %d ms, then %s", gap, *after ? after : "nothing") << gap << after;
            }
        }
    }

    void aDiscountAboveTheSubtotalIsSaid() {
        QFETCH(int, gap);
        QFETCH(QString, after);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys keys(screen->window());
        keys.scan(scannedShelf().at(2).label);
        QCOMPARE(tillCartLines(till()), QStringList{"Biscuit x1"});
        QLineEdit* typedIn = screen->orderList()->discountField();
        clickInWindow(typedIn, typedIn->rect().center());
        QTRY_VERIFY(typedIn->hasFocus());
        typedIn->selectAll();
        keys.wait(2000);

        keys.type(QStringLiteral("150"), gap);
        QStringList said{QStringLiteral("Discount capped at the subtotal")};
        if (after == QLatin1String("Tab")) {
            keys.press(Qt::Key_Tab, gap);
        } else if (after == QLatin1String("a scan")) {
            keys.wait(2000);
            keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
            keys.scan(scannedShelf().at(0).label);
            said << QStringLiteral("Milk added to cart (code %1)").arg(scannedShelf().at(0).label);
        }

        QCOMPARE(toastTexts(), said);
        QCOMPARE(typedIn->text(), QStringLiteral("100"));
        QCOMPARE(till().typedDiscount(), Money::fromWhole(100));
    }

    // Biscuit in the cart (PKR 100) and the cash calculator open on it (F10), perhaps with cash typed
    // already. Milk's label scanned into the cash field is never the cash received and its Enter never
    // confirms the payment: the field keeps what it held, Milk joins the sale, the calculator asks
    // for the new total, and the sale is then paid with Milk in it. A person typing the cash, or a
    // burst that names no product, keeps the field's way: Enter confirms what was typed.
    void aScanIntoTheCashCalculator_data() {
        QTest::addColumn<QString>("typedFirst"); // cash typed at a person's pace before the keys
        // "scan CODE" or "type TEXT", then Enter; "scan* CODE": each key typed again right after
        // itself comes marked as a held key's repeat (as X11 marks a key pressed again in the
        // millisecond of its release)
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gap");            // ms between two keys
        QTest::addColumn<QStringList>("cart");   // the sale's lines once it is stored
        QTest::addColumn<QString>("field");      // the cash field after the keys, while it is open
        QTest::addColumn<QString>("total");      // the amount to pay it shows then
        QTest::addColumn<QString>("cash");       // the stored sale's cash received
        QTest::addColumn<bool>("said");          // "No product has the code …"
        const QStringList both{"Biscuit x1", "Milk x1"};
        const QStringList alone{"Biscuit x1"};
        QTest::newRow("a scan, no cash typed") << "" << "scan 185704800" << 6 << both << "" << "200" << "200" << false;
        QTest::newRow("a scan after cash typed") << "150" << "scan 185704800" << 6 << both << "150" << "200" << "200"
                                                 << false;
        QTest::newRow("a scanner at 50 ms") << "" << "scan 185704800" << 50 << both << "" << "200" << "200" << false;
        QTest::newRow("a scanner at 100 ms after cash typed")
            << "150" << "scan 185704800" << 100 << both << "150" << "200" << "200" << false;
        QTest::newRow("cash typed") << "" << "type 150" << 180 << alone << "" << "" << "150" << false;
        QTest::newRow("cash typed quickly") << "" << "type 150" << 30 << alone << "" << "" << "150" << false;
        QTest::newRow("a short code that names no product")
            << "" << "scan 999999" << 6 << alone << "" << "100" << "100" << true;
        QTest::newRow("a short code that names no product, repeats marked")
            << "" << "scan* 999999" << 6 << alone << "" << "100" << "100" << true;
        QTest::newRow("a scan after cash typed, repeats marked")
            << "150" << "scan* 185704800" << 6 << both << "150" << "200" << "200" << false;
        QTest::newRow("a label not in the catalogue at 80 ms after cash typed")
            << "50" << "scan 8964001234567" << 80 << alone << "50" << "100" << "100" << true;
    }

    void aScanIntoTheCashCalculator() {
        QFETCH(QString, typedFirst);
        QFETCH(QString, keys);
        QFETCH(QStringList, cart);
        QFETCH(QString, field);
        QFETCH(QString, total);
        QFETCH(QString, cash);
        QFETCH(int, gap);
        QFETCH(bool, said);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys timed(screen->window());
        timed.scan(scannedShelf().at(2).label);
        QCOMPARE(tillCartLines(till()), QStringList{"Biscuit x1"});
        timed.type(QStringLiteral("F10"));
        auto* calculator = screen->window()->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator);
        QVERIFY(calculator->cashField()->hasFocus());
        QCOMPARE(calculator->totalAmount(), Money::fromWhole(100));
        if (!typedFirst.isEmpty()) {
            timed.type(typedFirst);
            timed.wait(TimedKeys::personGap);
        }

        const QString typedText = keys.section(QLatin1Char(' '), 1);
        if (keys.startsWith(QLatin1String("scan"))) {
            timed.scan(typedText, gap, Qt::Key_Return,
                       keys.startsWith(QLatin1String("scan*")) ? TimedKeys::Repeats::marked
                                                               : TimedKeys::Repeats::asTyped);
        } else {
            timed.type(typedText + QStringLiteral(" Return"), gap);
        }

        QCOMPARE(toastTexts().contains(QStringLiteral("No product has the code ") + typedText), said);
        if (!total.isEmpty()) {
            QVERIFY(calculator->isVisible());
            QVERIFY(OrderService::instance().getAllOrders().isEmpty());
            QCOMPARE(calculator->cashField()->text(), field);
            QVERIFY(calculator->cashField()->hasFocus());
            QCOMPARE(tillCartLines(till()), cart);
            QCOMPARE(calculator->totalAmount(), *Money::parse(total));
            QVERIFY(!calculator->confirmButton()->isEnabled());
            // The cashier takes the new total: Exact, then Enter.
            QTest::mouseClick(calculator->exactButton(), Qt::LeftButton);
            timed.type(QStringLiteral("Return"));
        }
        QTRY_VERIFY(!screen->window()->findChild<CashCalculatorDialog*>());
        const QList<Order> orders = OrderService::instance().getAllOrders();
        QCOMPARE(orders.size(), 1);
        QStringList stored;
        for (const OrderLine& line : orders.first().items) {
            stored << line.productName() + QStringLiteral(" x") + QString::number(line.quantity());
        }
        QCOMPARE(stored, cart);
        QCOMPARE(orders.first().cashReceived, *Money::parse(cash));
        QCOMPARE(orders.first().totalAmount, Money::fromWhole(100).times(qint64(cart.size())));
    }

    // The dialogs of the till's header that take cash: the cash register's opening cash (before a
    // shift) and counted cash (while one runs), and the amount of a cash in. The cashier has typed
    // 480 there; then keys a given time apart, and Enter. A scan never becomes the amount and its
    // Enter does nothing there (it would start the shift or save the entry): the field keeps 480, and
    // the product the code names joins the sale, or the code is said to name none. Typing goes on as
    // the field's own. The cashier then finishes (Enter, or Close Shift) and what is stored is what
    // was typed.
    void aScanIntoTheCashDialogs_data() {
        QTest::addColumn<QString>("field"); // "opening cash", "counted cash", "cash in"
        QTest::addColumn<QString>("keys");  // "scan CODE" or "type TEXT", then Enter (or "Tab" if named)
        QTest::addColumn<int>("gap");       // ms between two keys
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<bool>("said"); // "No product has the code …"
        QTest::addColumn<QString>("stored");
        const QString milk = QStringLiteral("scan 185704800");
        const QString unknown = QStringLiteral("scan 8964001234567");
        const QStringList milkAdded{"Milk x1"};
        const QStringList none;
        QTest::newRow("opening cash, a scanner at 50 ms") << "opening cash" << milk << 50 << milkAdded << false
                                                          << "480";
        QTest::newRow("opening cash, a label not in the catalogue at 80 ms")
            << "opening cash" << unknown << 80 << none << true << "480";
        QTest::newRow("opening cash, typed") << "opening cash" << "type 0" << 180 << none << false << "4800";
        QTest::newRow("counted cash, a scan") << "counted cash" << milk << 6 << milkAdded << false << "480";
        QTest::newRow("counted cash, a scanner at 50 ms") << "counted cash" << milk << 50 << milkAdded << false
                                                          << "480";
        QTest::newRow("counted cash, the slowest scanner")
            << "counted cash" << milk << 150 << milkAdded << false << "480";
        QTest::newRow("counted cash, a label not in the catalogue at 100 ms")
            << "counted cash" << unknown << 100 << none << true << "480";
        QTest::newRow("counted cash, a SKU at 80 ms")
            << "counted cash" << "scan SKU-Tea" << 80 << QStringList{"Tea x1"} << false << "480";
        QTest::newRow("counted cash, a scan ended by Tab")
            << "counted cash" << "scan 185704800 Tab" << 6 << milkAdded << false << "480";
        QTest::newRow("counted cash, the slowest scanner ended by Tab")
            << "counted cash" << "scan 185704800 Tab" << 150 << milkAdded << false << "480";
        QTest::newRow("counted cash, a label not in the catalogue ended by Tab")
            << "counted cash" << "scan 8964001234567 Tab" << 80 << none << true << "480";
        QTest::newRow("counted cash, typed and Tab") << "counted cash" << "type 0 Tab" << 180 << none << false << "4800";
        QTest::newRow("counted cash, typed quickly and Tab")
            << "counted cash" << "type 05 Tab" << 30 << none << false << "48005";
        QTest::newRow("counted cash, typed quickly") << "counted cash" << "type 0" << 30 << none << false << "4800";
        QTest::newRow("cash in, a scanner at 100 ms") << "cash in" << milk << 100 << milkAdded << false << "480";
        QTest::newRow("cash in, a label not in the catalogue at 50 ms")
            << "cash in" << unknown << 50 << none << true << "480";
        QTest::newRow("cash in, typed") << "cash in" << "type 0" << 180 << none << false << "4800";
    }

    void aScanIntoTheCashDialogs() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(int, gap);
        QFETCH(QStringList, cart);
        QFETCH(bool, said);
        QFETCH(QString, stored);
        const bool opening = field == QLatin1String("opening cash");
        const bool cashIn = field == QLatin1String("cash in");
        PosScreen* screen = openTill(true, !opening);
        QVERIFY(screen);
        QWidget* window = screen->window();
        QPushButton* opener = cashIn ? static_cast<QPushButton*>(screen->header()->cashButton())
                                     : static_cast<QPushButton*>(screen->header()->shiftButton());
        clickInWindow(opener, opener->rect().center());
        QPointer<CashRegisterDialog> registerDialog = window->findChild<CashRegisterDialog*>();
        QPointer<CashTransactionDialog> cashEntry = window->findChild<CashTransactionDialog*>();
        QLineEdit* typedIn = cashIn ? (cashEntry ? cashEntry->amountField() : nullptr)
                                    : (registerDialog ? (opening ? registerDialog->openingCashField()
                                                            : registerDialog->countedCashField())
                                                 : nullptr);
        QVERIFY(typedIn);
        QTRY_VERIFY(typedIn->hasFocus());
        TimedKeys timed(window);
        timed.type(QStringLiteral("480"));
        timed.wait(TimedKeys::personGap);

        const QString typedText = keys.section(QLatin1Char(' '), 1, 1);
        const bool endsByTab = keys.section(QLatin1Char(' '), 2) == QLatin1String("Tab");
        if (keys.startsWith(QLatin1String("scan"))) {
            timed.scan(typedText, gap, endsByTab ? Qt::Key_Tab : Qt::Key_Return);
            QCOMPARE(typedIn->text(), QStringLiteral("480"));
            QVERIFY(typedIn->hasFocus());
            QVERIFY(LocalCashTransactionService::instance().getAll().isEmpty());
            QCOMPARE(LocalShiftService::instance().getAllShifts().size(), opening ? 0 : 1);
            QCOMPARE(shell->providers().shift().activeShift().has_value(), !opening);
        } else if (endsByTab) {
            // A person's Tab after the figure moves the focus on, as it always did.
            timed.type(typedText + QStringLiteral(" Tab"), gap);
            QCOMPARE(typedIn->text(), QStringLiteral("480") + typedText);
            QVERIFY(!typedIn->hasFocus());
        } else {
            timed.type(typedText + QStringLiteral(" Return"), gap);
        }
        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(toastTexts().contains(QStringLiteral("No product has the code ") + typedText), said);

        // The cashier finishes: Enter starts the shift or saves the entry; a shift closes by its button.
        if (field == QLatin1String("counted cash")) {
            QVERIFY(registerDialog);
            clickInWindow(registerDialog->closeShiftButton(), registerDialog->closeShiftButton()->rect().center());
            auto* yes = window->findChild<QPushButton*>(QStringLiteral("confirmCloseShift"));
            QVERIFY(yes);
            clickInWindow(yes, yes->rect().center());
            QTRY_VERIFY(!shell->providers().shift().activeShift());
            QCOMPARE(LocalShiftService::instance().getAllShifts().first().closingCash, Money::parse(stored));
        } else if (opening) {
            if (!keys.startsWith(QLatin1String("type"))) {
                timed.type(QStringLiteral("Return"));
            }
            QTRY_VERIFY(shell->providers().shift().activeShift());
            QCOMPARE(shell->providers().shift().activeShift()->cashInHand, *Money::parse(stored));
        } else {
            if (!keys.startsWith(QLatin1String("type"))) {
                timed.type(QStringLiteral("Return"));
            }
            QTRY_COMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
            QCOMPARE(LocalCashTransactionService::instance().getAll().first().amount, *Money::parse(stored));
        }
        QCOMPARE(tillCartLines(till()), cart);
    }
};

QTEST_MAIN(TillKeysToSearchTest)
#include "till_keys_to_search_test.moc"
