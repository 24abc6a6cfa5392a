#include "core/widgets/search_field.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_sidebar.h"
#include "providers/pos_provider.h"
#include "services/order_service.h"
#include "support/cart_line_fields.h"
#include "support/focused_widget.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/signed_in_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

// Biscuit's EAN-13 label: a code, never a figure.
const QString lineFieldLabel = QStringLiteral("8961234953000");

const QStringList lineFieldCart{"Sugar x1", "Tea x1", "Rice x1"};

} // namespace

// A cart line's price or discount left with Enter: the keys the cashier presses next (Ctrl+A,
// Backspace, Delete) edit text, as in the order discount, and never remove a cart line; the Enter
// itself ends the typing there (the figure counts) and goes no further: it adds no product and pays
// nothing.
class TillLineFieldsAfterEnterTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    PosScreen* _screen = nullptr;

    // The till at the keyboard with a shift open, and Sugar, Tea and Rice in the cart at 100 each.
    bool openTillWithThreeLines() {
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Biscuit")).id, lineFieldLabel);
        for (const char* name : {"Sugar", "Tea", "Rice"}) {
            till().addToCart(storeShopProduct(QString::fromLatin1(name)));
        }
        _screen = openTillAtTheKeyboard(*shell);
        return _screen != nullptr && tillCartLines(till()) == lineFieldCart && till().filteredCount() > 0;
    }

    // The line's figure in that field: its unit price, or its discount.
    Money figureOf(int row, bool price) const {
        const CartItem& line = till().cartItems().at(row);
        return price ? PosProvider::unitPrice(line) : line.lineDiscount;
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() {
        _screen = nullptr;
        endCase();
    }

    // In either field of the first, a middle and the last line: a figure typed, a label pasted (the
    // till refuses it and the field shows the line's figure again), or a label typed in (a code kept
    // out of the field: it adds Biscuit, and the focus goes to the till's search). Then Enter, Ctrl+A,
    // Backspace and Delete: no line goes, the keys edit the field that has the focus, and a figure typed
    // there next counts. Paid by card, the sale stores those figures.
    void keysAfterEnterEditText_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QString>("typed");
        for (const int row : {0, 1, 2}) {
            for (const bool price : {true, false}) {
                const QByteArray name = QByteArray(row == 0   ? "first"
                                                   : row == 1 ? "middle"
                                                              : "last") +
                                        " line's " + (price ? "price" : "discount");
                QTest::newRow(name + ", a figure typed") << row << price << (price ? "240" : "24");
                QTest::newRow(name + ", a label pasted") << row << price << "paste";
                QTest::newRow(name + ", a label typed in") << row << price << "label";
            }
        }
    }

    void keysAfterEnterEditText() {
        QFETCH(int, row);
        QFETCH(bool, price);
        QFETCH(QString, typed);
        QVERIFY(openTillWithThreeLines());
        const QPointer<QLineEdit> field = clickCartLineField(*_screen, row, price);
        QVERIFY(field);
        const Money before = figureOf(row, price);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);

        QStringList cart = lineFieldCart;
        Money figure = before;
        if (typed == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(lineFieldLabel);
            keys.press(Qt::Key_V, TimedKeys::personGap, Qt::ControlModifier);
        } else if (typed == QLatin1String("label")) {
            keys.type(lineFieldLabel, 170);
            cart << QStringLiteral("Biscuit x1");
        } else {
            keys.type(typed);
            figure = *Money::parse(typed);
        }
        keys.press(Qt::Key_Return, TimedKeys::personGap);

        // The Enter ended the typing there: the figure counts, no product was added, nothing paid.
        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(figureOf(row, price), figure);
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
        QVERIFY(!_screen->window()->findChild<CashCalculatorDialog*>());

        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
        keys.press(Qt::Key_Backspace, TimedKeys::personGap);
        keys.press(Qt::Key_Delete, TimedKeys::personGap);

        QCOMPARE(tillCartLines(till()), cart);
        // They went to the field, which kept the focus; a code kept out of it left it for the search.
        QLineEdit* edited = typed == QLatin1String("label") ? _screen->searchField() : field.data();
        QVERIFY2(edited != nullptr && QApplication::focusWidget() == edited, qPrintable(focusedWidgetName()));
        QCOMPARE(edited->text(), QString());
        if (edited != field) {
            return;
        }
        // An emptied price leaves the line's price as it was; an emptied discount is none.
        QCOMPARE(figureOf(row, price), price ? figure : Money());
        keys.type(QStringLiteral("75"));
        QCOMPARE(figureOf(row, price), Money::fromWhole(75));

        PosOrderList* panel = _screen->orderList();
        clickInWindow(panel->methodButton(QStringLiteral("Card")));
        clickInWindow(panel->paymentButton());
        QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
        const Order order = OrderService::instance().getAllOrders().first();
        QCOMPARE(order.items.size(), 3);
        const Money lineDiscount = price ? Money() : Money::fromWhole(75);
        const Money unitPrice = price ? Money::fromWhole(75) : Money::fromWhole(100);
        QCOMPARE(order.items.at(row).price(), unitPrice);
        QCOMPARE(order.items.at(row).lenient().lineDiscount, lineDiscount);
        QCOMPARE(order.totalAmount, Money::fromWhole(200) + unitPrice - lineDiscount);
    }

    // The near case: the field left for a control of the till that takes no text (a click on a
    // category), Backspace and Delete each remove the last line, as ever.
    void leftForACategoryTheCartKeysRemoveTheLastLine() {
        QVERIFY(openTillWithThreeLines());
        QVERIFY(clickCartLineField(*_screen, 0, true));
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.type(QStringLiteral("240 Return"));
        PosSidebar* categories = _screen->sidebar();
        clickInWindow(categories->viewport(),
                      categories->visualRect(categories->model()->index(0, 0)).center());
        QTRY_VERIFY2(QApplication::focusWidget() == categories, qPrintable(focusedWidgetName()));

        keys.press(Qt::Key_Backspace, TimedKeys::personGap);
        QCOMPARE(tillCartLines(till()), (QStringList{"Sugar x1", "Tea x1"}));
        keys.press(Qt::Key_Delete, TimedKeys::personGap);
        QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
        QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), Money::fromWhole(240));
    }
};

QTEST_MAIN(TillLineFieldsAfterEnterTest)
#include "till_line_fields_after_enter_test.moc"
