#include "core/widgets/in_window_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/signed_in_till_case.h"
#include "support/test_environment.h"
#include "support/timed_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// The shop's three products: each has a label whose value a scan in barcode mode finds, and a name
// that a scan of it in name mode finds. Milk's label is digits only, as a price or a discount could be.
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

// The cart as "name xquantity", in its order.
QStringList scannedCart(const PosProvider& till) {
    QStringList lines;
    for (const CartItem& item : till.cartItems()) {
        lines << item.product.name + QStringLiteral(" x") + QString::number(item.quantity);
    }
    return lines;
}

void clickInTill(QWidget* widget, QPoint at) {
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

} // namespace

// A scanner is a keyboard at the till: its codes, told from a person's typing by the keys' times,
// reach the search and replace what it held, wherever the focus was, also right after a dialog
// closed; a person's typing stays where it was typed.
class TillKeysToSearchTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    // The till in a window that has the keyboard, its products read, a shift open, the search in
    // the mode given and with the focus.
    PosScreen* openTill(bool barcodeMode) {
        for (const Shelved& item : scannedShelf()) {
            storeBarcodeLabel(*storeShopProduct(item.name, QStringLiteral("Grocery"), 100).id, item.label);
        }
        PosScreen* screen = openTillAtTheKeyboard(*shell);
        if (screen == nullptr) {
            return nullptr;
        }
        screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);
        screen->focusSearch();
        return screen;
    }

    static QString codeOf(const Shelved& item, bool barcodeMode) { return barcodeMode ? item.label : item.name; }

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
        QTest::newRow("names at a scanner's pace") << false << TimedKeys::scannerGap;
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
        QCOMPARE(scannedCart(till()), QStringList{"Milk x1"});

        if (dialog == QLatin1String("receipt X")) {
            keys.type(QStringLiteral("F10 1000 Return"));
            auto* close = screen->window()->findChild<QPushButton*>(QStringLiteral("receiptCloseButton"));
            QVERIFY(close);
            clickInTill(close, close->rect().center());
        } else {
            keys.type(dialog);
        }
        QVERIFY(InWindowDialog::dialogsIn(screen->window()).isEmpty());
        keys.scan(codeOf(scannedShelf().at(1), barcodeMode));

        QCOMPARE(screen->searchField()->text(), codeOf(scannedShelf().at(1), barcodeMode));
        QCOMPARE(scannedCart(till()), cart);
    }

    // The search holds Biscuit's name from a sale typed before; the cashier clicks into the field,
    // which puts the cursor at the end of the text. A scan replaces the text and is looked up; a
    // person's typing goes where the cursor is.
    void aClickIntoTheSearch_data() {
        QTest::addColumn<bool>("scanned");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("cart");
        QTest::newRow("then a scan") << true << "Tea" << QStringList{"Biscuit x1", "Tea x1"};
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
        QCOMPARE(scannedCart(till()), QStringList{"Biscuit x1"});
        clickInTill(screen->searchBar()->nameModeButton(), screen->searchBar()->nameModeButton()->rect().center());
        QVERIFY(!screen->searchField()->hasFocus());

        clickInTill(screen->searchField(), screen->searchField()->rect().center());
        QVERIFY(screen->searchField()->hasFocus());
        QVERIFY(!screen->searchField()->hasSelectedText());
        if (scanned) {
            keys.scan(QStringLiteral("Tea"));
        } else {
            keys.type(QStringLiteral("s"));
        }

        QCOMPARE(screen->searchField()->text(), search);
        QCOMPARE(scannedCart(till()), cart);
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
            clickInTill(mode, mode->rect().center());
            QVERIFY(!screen->searchField()->hasFocus());
        }
        TimedKeys keys(screen->window());
        const QString code = scannedShelf().at(0).label;

        keys.type(code.left(1));
        keys.wait(100);
        keys.scan(code.mid(1));

        QCOMPARE(screen->searchField()->text(), code);
        QCOMPARE(scannedCart(till()), QStringList{"Milk x1"});
    }

    // Biscuit in the cart, and the focus in a field of the till that takes an amount: the line's
    // price (100.00, or emptied, which leaves the price as it was), its discount (empty) or the order
    // discount (0). Milk's label scanned there adds Milk and leaves the field's text and the sale's
    // figures as they were. A person typing there keeps the field's rules; so does a burst that names
    // no product.
    void aScanIntoAnAmountField_data() {
        QTest::addColumn<QString>("field"); // "price", "emptied price", "line discount", "order discount"
        QTest::addColumn<QString>("keys");  // "scan CODE" or "type TEXT"
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QString>("text"); // the field's text afterwards
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("lineDiscount");
        QTest::addColumn<QString>("orderDiscount");
        const QStringList both{"Biscuit x1", "Milk x1"};
        const QStringList alone{"Biscuit x1"};
        QTest::newRow("price, a scan") << "price" << "scan 185704800" << both << "100.00" << "100" << "0" << "0";
        QTest::newRow("emptied price, a scan") << "emptied price" << "scan 185704800" << both << "" << "100" << "0"
                                               << "0";
        QTest::newRow("line discount, a scan")
            << "line discount" << "scan 185704800" << both << "" << "100" << "0" << "0";
        QTest::newRow("order discount, a scan")
            << "order discount" << "scan 185704800" << both << "0" << "100" << "0" << "0";
        QTest::newRow("price, typed") << "price" << "type 120" << alone << "120" << "120" << "0" << "0";
        QTest::newRow("line discount, typed") << "line discount" << "type 30" << alone << "30" << "100" << "30"
                                              << "0";
        QTest::newRow("order discount, typed") << "order discount" << "type 25" << alone << "25" << "100" << "0"
                                               << "25";
        QTest::newRow("price, a burst that names no product")
            << "price" << "scan 999999" << alone << "999999" << "999999" << "0" << "0";
    }

    void aScanIntoAnAmountField() {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QStringList, cart);
        QFETCH(QString, text);
        QFETCH(QString, price);
        QFETCH(QString, lineDiscount);
        QFETCH(QString, orderDiscount);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys timed(screen->window());
        timed.scan(scannedShelf().at(2).label);
        QCOMPARE(scannedCart(till()), QStringList{"Biscuit x1"});
        QTableView* lines = screen->orderList()->cartView();
        QLineEdit* typedIn = screen->orderList()->discountField();
        if (field == QLatin1String("order discount")) {
            clickInTill(typedIn, typedIn->rect().center());
        } else {
            const bool onPrice = field.endsWith(QLatin1String("price"));
            const int column = onPrice ? PosCartModel::costColumn : PosCartModel::itemColumn;
            const QRect cell = lines->visualRect(lines->model()->index(0, column));
            clickInTill(lines->viewport(), CartLineDelegate::partRect(onPrice ? CartLineDelegate::priceField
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
        const QString typedText = keys.section(QLatin1Char(' '), 1);
        if (keys.startsWith(QLatin1String("scan"))) {
            timed.scan(typedText);
        } else {
            timed.type(typedText + QStringLiteral(" Return"));
        }

        QCOMPARE(scannedCart(till()), cart);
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
        if (cart.size() > 1) {
            QCOMPARE(screen->searchField()->text(), typedText);
            QCOMPARE(screen->searchField()->selectedText(), typedText); // ready for the next scan
        }
    }

    // Biscuit in the cart (PKR 100) and the cash calculator open on it (F10), perhaps with cash typed
    // already. Milk's label scanned into the cash field is never the cash received and its Enter never
    // confirms the payment: the field keeps what it held, Milk joins the sale, the calculator asks
    // for the new total, and the sale is then paid with Milk in it. A person typing the cash, or a
    // burst that names no product, keeps the field's way: Enter confirms what was typed.
    void aScanIntoTheCashCalculator_data() {
        QTest::addColumn<QString>("typedFirst"); // cash typed at a person's pace before the keys
        QTest::addColumn<QString>("keys");       // "scan CODE" or "type TEXT"
        QTest::addColumn<QStringList>("cart");   // the sale's lines once it is stored
        QTest::addColumn<QString>("field");      // the cash field after the keys, while it is open
        QTest::addColumn<QString>("total");      // the amount to pay it shows then
        QTest::addColumn<QString>("cash");       // the stored sale's cash received
        const QStringList both{"Biscuit x1", "Milk x1"};
        const QStringList alone{"Biscuit x1"};
        QTest::newRow("a scan, no cash typed") << "" << "scan 185704800" << both << "" << "200" << "200";
        QTest::newRow("a scan after cash typed") << "150" << "scan 185704800" << both << "150" << "200" << "200";
        QTest::newRow("cash typed") << "" << "type 150" << alone << "" << "" << "150";
        QTest::newRow("a burst that names no product") << "" << "scan 999999" << alone << "" << "" << "999999";
    }

    void aScanIntoTheCashCalculator() {
        QFETCH(QString, typedFirst);
        QFETCH(QString, keys);
        QFETCH(QStringList, cart);
        QFETCH(QString, field);
        QFETCH(QString, total);
        QFETCH(QString, cash);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        TimedKeys timed(screen->window());
        timed.scan(scannedShelf().at(2).label);
        QCOMPARE(scannedCart(till()), QStringList{"Biscuit x1"});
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
            timed.scan(typedText);
        } else {
            timed.type(typedText + QStringLiteral(" Return"));
        }

        if (!total.isEmpty()) {
            QVERIFY(calculator->isVisible());
            QVERIFY(OrderService::instance().getAllOrders().isEmpty());
            QCOMPARE(calculator->cashField()->text(), field);
            QVERIFY(calculator->cashField()->hasFocus());
            QCOMPARE(scannedCart(till()), cart);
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
};

QTEST_MAIN(TillKeysToSearchTest)
#include "till_keys_to_search_test.moc"
