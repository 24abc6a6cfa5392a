/*
 * Drives the till's order panel with mouse and key events and compares what it shows with what the
 * providers hold and what the database stores. Before each test row a fresh database, the cart,
 * held-sale and shift providers and a panel over them are set up; they are released afterwards. A
 * cart line's fields and buttons are painted parts of table cells, so helpers work out a part's
 * rectangle, click there and then look for the editor that opened. Slots whose name ends in _data
 * supply rows to the slot of the same name. Cash sales pass through the calculator dialog, while
 * card sales are stored from the Payment button alone.
 */
#include "core/localization/app_language.h"
#include "core/network/connectivity_monitor.h"
#include "core/values/iso_date_time.h"
#include "core/widgets/app_notifier.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "providers/receipt_provider.h"
#include "providers/shift_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/order_service.h"
#include "services/receipt_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/language_rows.h"
#include "support/pdf_pages.h"
#include "support/run_task.h"
#include "support/shop_wallet.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {

// Built in memory and not stored. The id decides which line the product joins:
// cashReceivedInTheCalculator adds id 200 twice and gets one line of two units. The stock given
// here is the ceiling that the plus button meets in lineButtons.
Product panelShelfProduct(qint64 id, const QString& name, double price, qint64 stock) {
    Product product;
    product.id = id;
    product.name = name;
    product.sku = QStringLiteral("SKU-") + name;
    product.category = QStringLiteral("Drinks");
    product.salePrice = Money::fromDouble(price);
    product.quantity = stock;
    product.productType = QStringLiteral("standard");
    product.status = 1;
    return product;
}

// The switch and the rate are set apart because both matter: a tax switched on at 0 % must hide
// the tax row just as one switched off does. The other settings keep their defaults unless a test
// changes them on the returned copy.
Settings panelTaxSettings(bool enabled, double percent) {
    Settings settings;
    settings.enableTax = enabled;
    settings.taxPercent = percent;
    return settings;
}

// Not stored anywhere; clearCartQuestion puts this customer on the cart to check that clearing the
// lines leaves the customer in place.
Customer panelCustomer() {
    Customer customer;
    customer.id = 4;
    customer.firstName = QStringLiteral("Sana");
    customer.lastName = QStringLiteral("Mir");
    return customer;
}

} // namespace

// The till's order panel on its own, offline: what it shows of the till's state, the cart lines'
// buttons and fields, the chips, the clear-cart question, the payment methods and the Payment button.
class PosOrderListTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One monitor serves the whole run. It is set offline once and no test puts it back online, so
    // the tests may be run in any order.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // The held sales are built over pos and the panel over all three providers, so init creates
    // them in this order and cleanup releases them in reverse. Releasing a provider before the
    // panel would leave the panel pointing at a dead object.
    std::unique_ptr<PosProvider> pos;
    std::unique_ptr<HeldSalesProvider> heldSales;
    std::unique_ptr<ShiftProvider> shifts;
    std::unique_ptr<PosOrderList> panel;

    // Asked of the panel at each use, because init builds a new panel for every row and a kept
    // pointer would outlive its table.
    QTableView* cart() const { return panel->cartView(); }

    // Gives the part's rectangle in the coordinates of the table's viewport, which is what both
    // the clicks and the check of an editor's geometry are measured in. The column must be the one
    // that paints the part, since the rectangle is worked out from that cell.
    QRect partOf(int row, int column, CartLineDelegate::Part part) const {
        return CartLineDelegate::partRect(part, column,
                                          cart()->visualRect(cart()->model()->index(row, column)));
    }

    // A click on the part, as the window system delivers it: to a field open there, if one is.
    void clickPart(int row, int column, CartLineDelegate::Part part) {
        const QRect rect = partOf(row, column, part);
        // A failed QVERIFY in a helper leaves only the helper: the test is marked as failed, but
        // its remaining lines still run. Here it stops a click at the meaningless centre of an
        // empty rectangle.
        QVERIFY(!rect.isEmpty());
        QWidget* target = cart()->viewport();
        QPoint at = rect.center();
        // childAt gives null where no child widget lies, and the click then goes to the viewport.
        // Over an open editor the point is mapped, because mouseClick takes positions local to the
        // widget it is given; unmapped, it would land elsewhere in the editor or outside it.
        if (QWidget* onTop = target->childAt(at)) {
            at = onTop->mapFrom(target, at);
            target = onTop;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
    }

    // The line field open for typing: one closed a moment ago may still wait to be deleted.
    QLineEdit* openCartEditor(const QString& name) const {
        for (QLineEdit* editor : cart()->viewport()->findChildren<QLineEdit*>(name)) {
            if (editor->isVisible()) {
                return editor;
            }
        }
        // Null when no editor of that name is visible, so callers check the result before they
        // type into it.
        return nullptr;
    }

    // Opens the field by a click, types the text over what it held (an empty text empties it) and
    // ends the typing with Enter.
    void typeInCartField(int row, CartLineDelegate::Part field, const QString& text) {
        // Any part other than the price field is treated as the discount field, so the helper is
        // good for these two parts only. The price is painted in the cost column and the discount
        // in the item column.
        const int column =
            field == CartLineDelegate::priceField ? PosCartModel::costColumn : PosCartModel::itemColumn;
        clickPart(row, column, field);
        const QString name = field == CartLineDelegate::priceField ? QStringLiteral("cartPriceEditor")
                                                                   : QStringLiteral("cartDiscountEditor");
        QLineEdit* editor = openCartEditor(name);
        QVERIFY(editor);
        // The editor must lie exactly over the painted field, or the text would jump when the
        // field is opened.
        QCOMPARE(editor->geometry(), partOf(row, column, field));
        editor->selectAll();
        // Typing an empty text would send no keys and leave the old, selected text in place, so
        // Backspace is what empties the field.
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(editor, text);
        }
        // The editor takes the keys unfiltered: rows type "abc" and a lone "-", and it is the
        // till, not the field, that decides what they are worth.
        QCOMPARE(editor->text(), text);
        // Enter ends the typing and is taken there: it does not go on to the till's own Enter, and
        // the field stays open for the next keys.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The event is made by hand and sent directly because its accepted flag has to be read
        // afterwards, which QTest::keyClick gives no way to do.
        QCoreApplication::sendEvent(editor, &enter);
        QVERIFY(enter.isAccepted());
        // Work that Enter may have queued runs first; otherwise an editor that closes a turn later
        // would still pass the next check.
        QCoreApplication::processEvents();
        QCOMPARE(openCartEditor(name), editor);
        QCOMPARE(editor->text(), text);
    }

    // Reads column 0 whatever the role, so the model has to answer for the price, discount and
    // total texts there too, and not just in the column that paints them.
    QString cartText(int row, int role) const { return cart()->model()->index(row, 0).data(role).toString(); }

    // The ids run from 100, so one call gives that many separate lines. Each call starts at 100
    // again: a second call adds new lines only if the cart was emptied in between, as it is by a
    // hold or a sale in the tests that call this twice.
    void addLines(int count, double price = 10) {
        for (int i = 0; i < count; ++i) {
            pos->addToCart(panelShelfProduct(100 + i, QStringLiteral("Item %1").arg(i), price, 50));
        }
    }

    // Collects every chosen method instead of stopping at the first, so comparing with a list of
    // one name also proves that the other three are not chosen.
    QStringList selectedMethods() const {
        QStringList selected;
        for (const char* name : {"Cash", "Card", "JazzCash", "EasyPaisa"}) {
            if (panel->methodButton(QString::fromLatin1(name))->isSelected()) {
                selected << QString::fromLatin1(name);
            }
        }
        return selected;
    }

private slots:
    // Runs once, before the first init, so the providers are built with the offline monitor
    // already in place.
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        monitor->setConnected(false);
    }

    void init() {
        // Comes before the providers are built. Tests count on starting from nothing: they expect
        // exactly one stored order, read the first held sale as the only one, and compare the
        // whole list of toasts.
        env.resetDatabase();
        AppNotifier::reset();
        pos = std::make_unique<PosProvider>();
        heldSales = std::make_unique<HeldSalesProvider>(*pos);
        shifts = std::make_unique<ShiftProvider>();
        // With no parent the panel is a window of its own, which the wait for exposure below
        // needs, and the unique_ptr is its only owner.
        panel = std::make_unique<PosOrderList>(*pos, *heldSales, *shifts, nullptr);
        panel->resize(450, 1000);
        panel->show();
        // The tests check isVisible() and click at computed positions; both need a panel that is
        // really shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        // The panel's start (no shipping, tax or round-off) runs after its first turn.
        QCoreApplication::processEvents();
        // The expected totals carry paisa, such as Rs 99.50 and Rs 107.50, so a round-off still
        // switched on would fail them for reasons that have nothing to do with their own case.
        QVERIFY(!pos->roundoffEnabled());
    }

    void cleanup() {
        panel.reset();
        shifts.reset();
        heldSales.reset();
        pos.reset();
        // The language is shared by the whole program. Resetting it here and not at the end of a
        // test also covers an Urdu row that fails halfway, since cleanup still runs then.
        Lang::setCurrent(AppLanguage::en);
    }

    // An empty cart: the outline and its text, no lines counted, a grey Hold that does nothing; a
    // line counts once whatever its quantity.
    void emptyCartState() {
        QVERIFY(panel->emptyCartState()->isVisible());
        QCOMPARE(panel->itemsBadge()->text(), QStringLiteral("Items : 0"));
        QVERIFY(!panel->holdButton()->isEnabled());
        bool dialogOpened = false;
        // Queued before the click on purpose. If Hold did open a dialog that blocks, mouseClick
        // would not return, and this timer would fire inside the dialog's own event loop, note it
        // and close it. With no dialog, the processEvents below runs it while dialogOpened is
        // still in scope.
        QTimer::singleShot(0, [&dialogOpened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogOpened = true;
                modal->close();
            }
        });
        QTest::mouseClick(panel->holdButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!dialogOpened);

        addLines(1);
        // Three units of one product: the badge must still read 1, which tells counting lines from
        // counting units.
        pos->updateQuantity(0, 3);
        QVERIFY(!panel->emptyCartState()->isVisible());
        QCOMPARE(panel->itemsBadge()->text(), QStringLiteral("Items : 1"));
        QVERIFY(panel->holdButton()->isEnabled());
        QCOMPARE(cart()->model()->rowCount(), 1);
    }

    // The round buttons of a line: minus at 1 removes it; plus stops at the stock, with the words a
    // card click would show.
    void lineButtons_data() {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<qint64>("stock");
        // Column and part travel as int, because the type of a test column must be known to Qt's
        // meta-type system; lineButtons casts the part back to its enum.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("quantityAfter");
        QTest::addColumn<QString>("toast"); // empty: none
        QTest::newRow("minus at 1 removes the line")
            << qint64(1) << qint64(5) << int(PosCartModel::quantityColumn)
            << int(CartLineDelegate::minusButton) << 0 << qint64(0) << "";
        QTest::newRow("minus lowers the quantity")
            << qint64(3) << qint64(5) << int(PosCartModel::quantityColumn)
            << int(CartLineDelegate::minusButton) << 1 << qint64(2) << "";
        // This row and the next stand on either side of the limit: from 46 of 47 a click reaches
        // 47 without a word, from 47 it changes nothing and says so.
        QTest::newRow("plus within the stock") << qint64(46) << qint64(47) << int(PosCartModel::quantityColumn)
                                               << int(CartLineDelegate::plusButton) << 1 << qint64(47) << "";
        QTest::newRow("plus past the stock") << qint64(47) << qint64(47) << int(PosCartModel::quantityColumn)
                                             << int(CartLineDelegate::plusButton) << 1 << qint64(47)
                                             << "Only 47 available";
        QTest::newRow("delete removes the line") << qint64(4) << qint64(5) << int(PosCartModel::itemColumn)
                                                 << int(CartLineDelegate::deleteButton) << 0 << qint64(0) << "";
    }

    void lineButtons() {
        QFETCH(qint64, quantity);
        QFETCH(qint64, stock);
        QFETCH(int, column);
        QFETCH(int, part);
        pos->addToCart(panelShelfProduct(7, QStringLiteral("Tea"), 25, stock));
        pos->updateQuantity(0, quantity);
        clickPart(0, column, CartLineDelegate::Part(part));
        QFETCH(int, lines);
        QCOMPARE(pos->itemCount(), lines);
        QCOMPARE(cart()->model()->rowCount(), lines);
        QCOMPARE(panel->emptyCartState()->isVisible(), lines == 0);
        QFETCH(qint64, quantityAfter);
        // With the line removed there is no first item to read, so the quantity of 0 in the
        // removing rows is a filler that is never compared. Where a line is left, the provider and
        // the table's model must agree on it.
        if (lines > 0) {
            QCOMPARE(pos->cartItems().first().quantity, quantityAfter);
            QCOMPARE(cart()
                         ->model()
                         ->index(0, PosCartModel::quantityColumn)
                         .data(PosCartModel::QuantityRole)
                         .toLongLong(),
                     quantityAfter);
        }
        QFETCH(QString, toast);
        // The whole list is compared, so in the rows without a toast any message at all is a
        // failure.
        QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // The two fields of a line (2 x 60, gross 120) keep what was typed; the till applies the rules.
    void typedLineAmounts_data() {
        QTest::addColumn<int>("field");
        // Typed into the discount field before the case itself. The "is none" rows start from 20,
        // so they cannot pass merely because the discount was 0 all along.
        QTest::addColumn<QString>("startDiscount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unitPrice");
        QTest::addColumn<QString>("lineDiscount");
        QTest::addColumn<QString>("lineTotal");
        const int discount = CartLineDelegate::discountField;
        const int price = CartLineDelegate::priceField;
        // The field goes on showing 500 while the line stores 120, its gross of 2 x 60, and so
        // comes to 0 and not to -380.
        QTest::newRow("discount above the gross stores the gross") << discount << ""
                                                                   << "500"
                                                                   << "60"
                                                                   << "120"
                                                                   << "Rs 0.00";
        // 120 less 20.50 leaves 99.50: a line discount is taken once from the whole line, not from
        // each unit.
        QTest::newRow("a discount") << discount << ""
                                    << "20.5"
                                    << "60"
                                    << "20.50"
                                    << "Rs 99.50";
        QTest::newRow("emptied discount is none") << discount << "20"
                                                  << ""
                                                  << "60"
                                                  << "0"
                                                  << "Rs 120.00";
        QTest::newRow("letters as discount are none") << discount << "20"
                                                      << "abc"
                                                      << "60"
                                                      << "0"
                                                      << "Rs 120.00";
        QTest::newRow("negative discount is none") << discount << "20"
                                                   << "-5"
                                                   << "60"
                                                   << "0"
                                                   << "Rs 120.00";
        QTest::newRow("a price") << price << ""
                                 << "45.5"
                                 << "45.50"
                                 << "0"
                                 << "Rs 91.00";
        // Text that gives no price leaves the old one of 60 standing, where the same text in the
        // discount field means a discount of 0. An emptied field must not make the line free by
        // accident.
        QTest::newRow("emptied price leaves it") << price << ""
                                                 << ""
                                                 << "60"
                                                 << "0"
                                                 << "Rs 120.00";
        QTest::newRow("a lone minus leaves it") << price << ""
                                                << "-"
                                                << "60"
                                                << "0"
                                                << "Rs 120.00";
        QTest::newRow("negative price leaves it") << price << ""
                                                  << "-3"
                                                  << "60"
                                                  << "0"
                                                  << "Rs 120.00";
        // A typed 0 is a real price, unlike an emptied field. The gross falls to 0 while the
        // stored discount stays at 10, and the total stops at Rs 0.00 instead of going to -10.
        QTest::newRow("zero makes the line free") << price << "10"
                                                  << "0"
                                                  << "0"
                                                  << "10"
                                                  << "Rs 0.00";
    }

    void typedLineAmounts() {
        QFETCH(int, field);
        QFETCH(QString, startDiscount);
        QFETCH(QString, typed);
        pos->addToCart(panelShelfProduct(7, QStringLiteral("Tea"), 60, 9));
        pos->updateQuantity(0, 2);
        // The fields start from the line.
        QCOMPARE(cartText(0, PosCartModel::PriceTextRole), QStringLiteral("60.00"));
        // A line without a discount shows an empty field, not "0.00".
        QCOMPARE(cartText(0, PosCartModel::DiscountTextRole), QString());
        if (!startDiscount.isEmpty()) {
            typeInCartField(0, CartLineDelegate::discountField, startDiscount);
            // Amounts are compared as Money, so "20.5" typed and "20.50" expected are equal; the
            // texts on the fields are checked apart from this. Every amount in the rows must be
            // readable, as the parsed result is dereferenced unchecked.
            QCOMPARE(pos->cartItems().first().lineDiscount, *Money::parse(startDiscount));
        }

        typeInCartField(0, CartLineDelegate::Part(field), typed);
        const int shownRole = field == CartLineDelegate::priceField ? PosCartModel::PriceTextRole
                                                                    : PosCartModel::DiscountTextRole;
        // The typed text stays on the line even where the stored amount differs, as with 500 typed
        // and 120 stored.
        QCOMPARE(cartText(0, shownRole), typed);
        QFETCH(QString, unitPrice);
        QCOMPARE(PosProvider::unitPrice(pos->cartItems().first()), *Money::parse(unitPrice));
        QFETCH(QString, lineDiscount);
        QCOMPARE(pos->cartItems().first().lineDiscount, *Money::parse(lineDiscount));
        QFETCH(QString, lineTotal);
        QCOMPARE(cartText(0, PosCartModel::LineTotalRole), lineTotal);
    }

    // Removing the first of three lines (by its button, or the last by the shell's key) leaves the
    // typed texts with their own lines; a field being typed in stays open while the totals change.
    void typedTextsStayWithTheirLines() {
        addLines(3);
        typeInCartField(0, CartLineDelegate::priceField, QStringLiteral("9"));
        typeInCartField(1, CartLineDelegate::priceField, QStringLiteral("12"));
        typeInCartField(2, CartLineDelegate::discountField, QStringLiteral("70"));
        // The discount of 70 is more than the line's 10, so the total stops at 0 while the field
        // keeps "70".
        QCOMPARE(cartText(2, PosCartModel::LineTotalRole), QStringLiteral("Rs 0.00"));

        // The lines below move up by one row: "12" goes from row 1 to row 0 and "70" from row 2 to
        // row 1. Texts remembered by row number would show "9" on Item 1.
        clickPart(0, PosCartModel::itemColumn, CartLineDelegate::deleteButton);
        QCOMPARE(pos->itemCount(), 2);
        QCOMPARE(pos->cartItems().at(0).product.name, QStringLiteral("Item 1"));
        QCOMPARE(cartText(0, PosCartModel::PriceTextRole), QStringLiteral("12"));
        QCOMPARE(cartText(0, PosCartModel::DiscountTextRole), QString());
        // "10.00" is the formatted price of a line whose price was never typed in, next to the
        // bare "12" of the one that was.
        QCOMPARE(cartText(1, PosCartModel::PriceTextRole), QStringLiteral("10.00"));
        QCOMPARE(cartText(1, PosCartModel::DiscountTextRole), QStringLiteral("70"));

        // Removed through the provider, without a click in the table, so the model has to follow
        // the provider's own change.
        pos->removeItem(1);
        QCOMPARE(cartText(0, PosCartModel::PriceTextRole), QStringLiteral("12"));

        // Each key counts at once and the field stays open meanwhile.
        clickPart(0, PosCartModel::costColumn, CartLineDelegate::priceField);
        QLineEdit* editor = openCartEditor(QStringLiteral("cartPriceEditor"));
        QVERIFY(editor);
        // The field still holds "12"; without the selection the key would be added to it. One line
        // of one unit is left, so the panel's total is simply the price typed so far: 1, then 15.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("1"));
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs 1.00"));
        QTest::keyClicks(editor, QStringLiteral("5"));
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs 15.00"));
        QCOMPARE(openCartEditor(QStringLiteral("cartPriceEditor")), editor);
        QCOMPARE(editor->text(), QStringLiteral("15"));

        // Another field clicked meanwhile takes over.
        clickPart(0, PosCartModel::itemColumn, CartLineDelegate::discountField);
        // Looks for any editor of that name, hidden ones included, so it waits until the old field
        // is really deleted and not just closed.
        QTRY_VERIFY(cart()->viewport()->findChild<QLineEdit*>(QStringLiteral("cartPriceEditor")) == nullptr);
        QLineEdit* discount = openCartEditor(QStringLiteral("cartDiscountEditor"));
        QVERIFY(discount);
        QTest::keyClicks(discount, QStringLiteral("4"));
        // 15 less a line discount of 4. The discount field was empty, so nothing had to be
        // selected before typing.
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs 11.00"));
        QCOMPARE(cartText(0, PosCartModel::PriceTextRole), QStringLiteral("15"));
    }

    // The narrowest panel the till gives (or longer translations) puts the chips under the heading:
    // nothing of the column is cut at its right edge.
    void narrowPanelKeepsItsColumnInside() {
        addLines(1);
        for (const int width : {450, 380}) {
            panel->resize(width, 1000);
            // The new width reaches the column only once the layouts have run, hence the wait. A
            // column wider than the viewport would be cut at the right.
            QTRY_COMPARE(panel->scrollArea()->widget()->width(), panel->scrollArea()->viewport()->width());
            QWidget* column = panel->scrollArea()->widget();
            // Maps the point just past the button's right edge into the column, so a result equal
            // to the column's width still means that the button is fully inside.
            const int chipsRight =
                panel->clearAllButton()->mapTo(column, QPoint(panel->clearAllButton()->width(), 0)).x();
            QVERIFY2(chipsRight <= column->width(), qPrintable(QString::number(width)));
        }
    }

    // A line shown again (a resumed sale) takes its fields from the line: the price it was sold at and
    // its discount with two decimals.
    void resumedLinesShowTheirAmounts() {
        addLines(1, 60);
        typeInCartField(0, CartLineDelegate::priceField, QStringLiteral("45.5"));
        typeInCartField(0, CartLineDelegate::discountField, QStringLiteral("5"));
        QVERIFY(heldSales->holdCurrentCart(QStringLiteral("table 2")));
        // Holding the cart empties it, and the typed "45.5" goes with its line; what shows after
        // the resume can only come from the held sale.
        QCOMPARE(cart()->model()->rowCount(), 0);
        const qint64 heldId = heldSales->getHeldCarts().first().value(QStringLiteral("id")).toLongLong();
        QVERIFY(heldSales->resumeHeldCart(heldId));
        // "45.50", not the "45.5" once typed: a resumed line gets its text from the amount. The
        // total is 45.50 less 5.00.
        QCOMPARE(cartText(0, PosCartModel::PriceTextRole), QStringLiteral("45.50"));
        QCOMPARE(cartText(0, PosCartModel::DiscountTextRole), QStringLiteral("5.00"));
        QCOMPARE(cartText(0, PosCartModel::LineTotalRole), QStringLiteral("Rs 40.50"));
    }

    // The order Discount field shows the discount that applies: the till keeps it between 0 and the
    // subtotal (120), and one cut to the subtotal is said. A text that reads as the discount applied
    // stays as typed.
    void orderDiscountField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("toast"); // empty: none
        QTest::newRow("a discount") << "30" << "30" << "Rs 90.00" << "30" << "";
        QTest::newRow("with paisa") << "12.5" << "12.5" << "Rs 107.50" << "12.50" << "";
        // Exactly the subtotal is still allowed and passes without a toast; only more than that is
        // cut and said.
        QTest::newRow("the whole subtotal") << "120" << "120" << "Rs 0.00" << "120" << "";
        QTest::newRow("emptied is none") << "" << "" << "Rs 120.00" << "0" << "";
        QTest::newRow("negative counts as none") << "-5" << "0" << "Rs 120.00" << "0" << "";
        // The keys count one by one: 5 and 50 are below 120, and only the last one makes 500, so
        // the field is rewritten to 120 and the message comes once.
        QTest::newRow("above the subtotal stops at it")
            << "500" << "120" << "Rs 0.00" << "120" << "Discount capped at the subtotal";
        QTest::newRow("letters are none") << "x" << "x" << "Rs 120.00" << "0" << "";
    }

    void orderDiscountField() {
        QFETCH(QString, typed);
        addLines(2, 60);
        QLineEdit* field = panel->discountField();
        QCOMPARE(field->text(), QStringLiteral("0"));
        // The field starts as "0", so the text has to replace it; typed behind it, "30" would read
        // "030".
        field->selectAll();
        if (typed.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, typed);
        }
        QFETCH(QString, shown);
        QCOMPARE(field->text(), shown);
        QFETCH(QString, toast);
        QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QFETCH(QString, total);
        QCOMPARE(panel->totalLabel()->text(), total);
        QFETCH(QString, discount);
        QCOMPARE(pos->discount(), *Money::parse(discount));
        // The order discount comes off the total alone; the subtotal keeps showing the goods at 2
        // x 60.
        QCOMPARE(panel->subTotalLabel()->text(), QStringLiteral("Rs 120.00"));
        // Enter ends the typing there: it does not go on to the till's own Enter.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(pos->itemCount(), 2);
    }

    // The tax row shows only with a tax above 0 and saved settings, labelled with the rate.
    void taxRow_data() {
        QTest::addColumn<bool>("withSettings");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("caption"); // empty: no row
        QTest::addColumn<QString>("total");
        // Here setSettings is not called at all, which is a different state from settings that
        // have the tax switched off.
        QTest::newRow("no settings") << false << false << 0.0 << ""
                                     << "Rs 120.00";
        QTest::newRow("tax off") << true << false << 10.0 << ""
                                 << "Rs 120.00";
        QTest::newRow("a rate of 0") << true << true << 0.0 << ""
                                     << "Rs 120.00";
        QTest::newRow("10 %") << true << true << 10.0 << "Tax (10%)"
                              << "Rs 132.00";
        // The label rounds the rate to 18 but the charge uses the real 17.5: 120 x 0.175 = 21,
        // giving 141. Charging the rounded rate would give 141.60.
        QTest::newRow("a rate shown without decimals") << true << true << 17.5 << "Tax (18%)"
                                                       << "Rs 141.00";
    }

    void taxRow() {
        QFETCH(bool, withSettings);
        QFETCH(bool, enabled);
        QFETCH(double, percent);
        if (withSettings) {
            pos->setSettings(panelTaxSettings(enabled, percent));
        }
        addLines(2, 60);
        QFETCH(QString, caption);
        // Caption and amount are separate labels, so both are checked; hiding one alone would
        // leave half a row.
        QCOMPARE(panel->taxCaption()->isVisible(), !caption.isEmpty());
        QCOMPARE(panel->taxLabel()->isVisible(), !caption.isEmpty());
        if (!caption.isEmpty()) {
            QCOMPARE(panel->taxCaption()->text(), caption);
        }
        QFETCH(QString, total);
        QCOMPARE(panel->totalLabel()->text(), total);
    }

    // Minus at 1 with tax on: the row shows the tax of what is left, and goes with the last line.
    void taxFollowsTheLines() {
        pos->setSettings(panelTaxSettings(true, 10));
        addLines(2, 50);
        pos->updateQuantity(1, 2);
        // One line of 50 and one of 2 x 50 make 150, and 10 % of that is 15.
        QCOMPARE(panel->taxLabel()->text(), QStringLiteral("Rs 15.00"));
        clickPart(0, PosCartModel::quantityColumn, CartLineDelegate::minusButton);
        QCOMPARE(pos->itemCount(), 1);
        // The first line had one unit, so minus removed it; the other, now at row 0, is worth 100
        // and taxed 10.
        QCOMPARE(panel->taxLabel()->text(), QStringLiteral("Rs 10.00"));
        QVERIFY(panel->taxLabel()->isVisible());
        // The line left has two units: the first click lowers it to one and the second removes it.
        clickPart(0, PosCartModel::quantityColumn, CartLineDelegate::minusButton);
        clickPart(0, PosCartModel::quantityColumn, CartLineDelegate::minusButton);
        QCOMPARE(pos->itemCount(), 0);
        QVERIFY(!panel->taxLabel()->isVisible());
        QVERIFY(!panel->taxCaption()->isVisible());
    }

    // The tax the panel shows is the tax charged: the calculator asks for the Total Payable shown, the
    // order stores that tax and total, the shift counts them, and the receipt prints the tax row
    // (unless the shop turned the row off). The tax is on the goods only, after their share of the
    // order discount: a Rs 1,000 "Cash Out" (fee 20 in cash) is never taxed. With tax off nothing is
    // added.
    void taxShownIsTaxCharged_data() {
        QTest::addColumn<bool>("taxOn");
        // Has three states: unset and true-like defaults are not told apart here, but an explicit
        // false takes the tax row off the receipt.
        QTest::addColumn<std::optional<bool>>("breakdown");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("goods");    // the price of the one product line; 0: none
        QTest::addColumn<bool>("transfer");    // a Rs 1,000 "Cash Out" with a fee of 20 in cash
        QTest::addColumn<QString>("discount"); // typed in the panel's Discount field
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        QTest::addColumn<bool>("taxRow");
        QTest::newRow("tax off") << false << std::optional<bool>() << "" << "350" << false << "0" << "0" << "350"
                                 << false;
        QTest::newRow("tax off, discount") << false << std::optional<bool>() << "" << "350" << false << "50" << "0"
                                           << "300" << false;
        QTest::newRow("10 %, A4") << true << std::optional<bool>() << "" << "350" << false << "0" << "35" << "385"
                                  << true;
        QTest::newRow("10 %, roll") << true << std::optional<bool>() << "80mm Thermal" << "350" << false << "0"
                                    << "35" << "385" << true;
        // Turning the row off changes the receipt only: the same 35 is still charged and the total
        // is still 385.
        QTest::newRow("10 %, row turned off") << true << std::optional<bool>(false) << "" << "350" << false << "0"
                                              << "35" << "385" << false;
        // The discount comes off before the tax.
        QTest::newRow("part discount") << true << std::optional<bool>() << "" << "350" << false << "50" << "30"
                                       << "330" << true;
        QTest::newRow("part discount, roll") << true << std::optional<bool>() << "58mm Thermal" << "350" << false
                                             << "50" << "30" << "330" << true;
        // Capped at the subtotal: nothing is left to tax.
        QTest::newRow("full discount") << true << std::optional<bool>() << "" << "10410" << false << "20000" << "0"
                                       << "0" << false;
        QTest::newRow("a transfer alone") << true << std::optional<bool>() << "" << "0" << true << "0" << "0"
                                          << "1020" << false;
        // Subtotal 1,370: the goods take 50 × 350 / 1,370 = 12.77 of the discount; 10 % of 337.23.
        QTest::newRow("goods and a transfer, discount") << true << std::optional<bool>() << "" << "350" << true
                                                        << "50" << "33.72" << "1353.72" << true;
    }

    void taxShownIsTaxCharged() {
        QFETCH(bool, taxOn);
        QFETCH(std::optional<bool>, breakdown);
        QFETCH(QString, printer);
        QFETCH(QString, goods);
        QFETCH(bool, transfer);
        QFETCH(QString, discount);
        QFETCH(QString, tax);
        QFETCH(QString, total);
        QFETCH(bool, taxRow);
        Settings settings = panelTaxSettings(taxOn, 10);
        settings.showTaxBreakdown = breakdown;
        if (!printer.isEmpty()) {
            settings.printerType = printer;
        }
        pos->setSettings(settings);
        // A goods price of 0 stands for no product line at all, not for a free one, so "a transfer
        // alone" has nothing taxable in the cart.
        if (*Money::parse(goods) > Money()) {
            addLines(1, Money::parse(goods)->toDouble());
        }
        if (transfer) {
            LocalDigitalBankingService::instance().init();
            // Both the amount and its fee count towards what the customer owes: 1,000 + 20 =
            // 1,020, or 1,370 together with goods of 350.
            PosProvider::ServiceLine cashOut;
            cashOut.title = QStringLiteral("Cash Out - EasyPaisa");
            cashOut.accountId =
                LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("EasyPaisa"), 5000));
            cashOut.digitalTxType = QStringLiteral("Cash Out");
            cashOut.transferAmount = Money::fromWhole(1000);
            cashOut.fee = Money::fromWhole(20);
            cashOut.feePaymentMethod = QStringLiteral("Cash");
            cashOut.paymentMode = QStringLiteral("Cash");
            pos->addServiceToCart(cashOut);
        }
        // Typed after the lines are in, because the discount is held to the subtotal and an empty
        // cart has none. In the full-discount row 2,000 is still below 10,410, so only the last
        // key of 20000 meets the cap.
        panel->discountField()->selectAll();
        QTest::keyClicks(panel->discountField(), discount);
        const Money taxAmount = *Money::parse(tax);
        const Money payable = *Money::parse(total);
        QCOMPARE(pos->tax(), taxAmount);
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs ") + payable.toString());
        // Follows the amount, not the switch: with tax on but everything discounted, or with a
        // transfer alone, the row stays hidden.
        QCOMPARE(panel->taxLabel()->isVisible(), taxAmount.isPositive());
        if (taxAmount.isPositive()) {
            QCOMPARE(panel->taxLabel()->text(), QStringLiteral("Rs ") + taxAmount.toString());
        }

        shifts->init();
        QVERIFY(runTask(shifts->startShift(1, QStringLiteral("Owner"), Money::fromWhole(1000))));
        // Cash is the method a new till starts with, so the button opens the calculator. The click
        // returns while the dialog is open, which lets the test find it as a child of the panel
        // and work it.
        QTest::mouseClick(panel->paymentButton(), Qt::LeftButton);
        CashCalculatorDialog* calculator = panel->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator);
        QCOMPARE(calculator->totalAmount(), payable);
        QTest::mouseClick(calculator->exactButton(), Qt::LeftButton);
        QTest::mouseClick(calculator->confirmButton(), Qt::LeftButton);

        const QList<Order> orders = OrderService::instance().getAllOrders();
        QCOMPARE(orders.size(), 1);
        const Order& sale = orders.first();
        QCOMPARE(sale.tax, taxAmount);
        QCOMPARE(sale.totalAmount, payable);
        QCOMPARE(sale.cashReceived, payable);
        // The stored subtotal is the sum before tax and discount, so the three parts must add up
        // to the total again: 1,370 + 33.72 - 50 = 1,353.72.
        QCOMPARE(sale.subtotal + taxAmount - sale.discount, payable);
        // The panel has no signed-in user here: the sale is made the shift's cashier's.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE orders SET userId = 1"));
        // The cashier was written straight into the table, behind the provider's back, so its
        // figures have to be read again before they are compared.
        shifts->refreshSummary();
        QCOMPARE(shifts->shiftSummary().totalSales, payable);
        QCOMPARE(OrderService::instance().getOrdersSummary(DatabaseService::instance().database(), QString()).total, payable);
        // The shift opened with 1,000 and the whole payable amount was taken in cash; for the
        // transfer alone that makes 2,020 expected in the drawer.
        QCOMPARE(shifts->expectedCash(), Money::fromWhole(1000) + payable);

        // The receipt is made from the order as stored, not from the cart, which is already reset
        // by now, and its text is read back from the finished PDF.
        const QString receipt =
            readPdf(ReceiptService::renderPdf(ReceiptProvider::orderDataOf(sale), settings, std::nullopt)).allText();
        // Looks for the start of the caption only, so the rows without a tax row fail on a tax
        // line at any rate.
        QCOMPARE(receipt.contains(QStringLiteral("Tax (")), taxRow);
        if (taxRow) {
            QVERIFY(receipt.contains(QStringLiteral("Tax (10%)")));
            QVERIFY(receipt.contains(QStringLiteral("Rs ") + taxAmount.toString()));
        }
        // Both layouts print the discount that the total takes off.
        QCOMPARE(receipt.contains(QStringLiteral("Discount")), sale.discount.isPositive());
        QVERIFY(receipt.contains(QStringLiteral("Rs ") + payable.toString()));
    }

    // The cash received is the till's to refuse while the calculator is open (a label pasted as the
    // figure, or more than a big sale's own total): said there, with the calculator open and the
    // figure in its field, nothing stored and nothing taken as received; the figure mended, Enter
    // stores the sale with it. What the till takes closes the calculator at once (a big sale paid
    // exactly). A sale the store then fails, after the calculator closed, is still said.
    void cashReceivedInTheCalculator_data() {
        QTest::addColumn<qint64>("bigUnits"); // units at 6,000,000 beside the line of 120
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("refused"); // said in the calculator; empty: it closes
        QTest::addColumn<QString>("mended");
        // The refusal repeats the figure with two decimals, so each row fills in the formatted
        // amount and not the text as typed.
        const QString notTaken = QStringLiteral("Rs %1 is not taken: the till takes amounts below Rs 10000000.00");
        QTest::newRow("a label pasted") << qint64(0) << "8961234953000" << false
                                        << notTaken.arg(QStringLiteral("8961234953000.00")) << "500";
        QTest::newRow("ten million") << qint64(0) << "10000000" << false
                                     << notTaken.arg(QStringLiteral("10000000.00")) << "120";
        // One paisa below the limit of ten million, and taken, although the sale itself comes to
        // only 120; the row above is the limit itself and is refused.
        QTest::newRow("the most taken") << qint64(0) << "9999999.99" << false << ""
                                        << "";
        // 2 x 6,000,000 + 120 = 12,000,120. This is above the general limit but is the sale's own
        // total, so it is taken; the next row, one paisa more, is not.
        QTest::newRow("a big sale paid exactly") << qint64(2) << "12000120" << false << ""
                                                 << "";
        QTest::newRow("a big sale paid over") << qint64(2) << "12000120.01" << false
                                              << notTaken.arg(QStringLiteral("12000120.01")) << "12000120";
        QTest::newRow("the store fails") << qint64(0) << "500" << true << ""
                                         << "";
    }

    void cashReceivedInTheCalculator() {
        QFETCH(qint64, bigUnits);
        QFETCH(QString, typed);
        QFETCH(bool, storeFails);
        QFETCH(QString, refused);
        QFETCH(QString, mended);
        addLines(1, 120);
        for (qint64 unit = 0; unit < bigUnits; ++unit) {
            // The same id each time, so the units gather on one line and the cart has two lines,
            // not three.
            pos->addToCart(panelShelfProduct(200, QStringLiteral("Safe"), 6000000, 5));
        }
        shifts->init();
        QVERIFY(runTask(shifts->startShift(1, QStringLiteral("Owner"), Money())));
        if (storeFails) {
            // Set after the shift has started and before the payment, so the calculator accepts
            // the figure and it is the storing of the order that fails.
            failInsertsInto(DatabaseService::db(), QStringLiteral("orders"), QStringLiteral("1"));
        }
        QTest::mouseClick(panel->paymentButton(), Qt::LeftButton);
        // The dialog may be deleted once it closes. QPointer turns null then, where a plain
        // pointer would dangle in the visibility checks below.
        QPointer<CashCalculatorDialog> calculator = panel->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator);
        QLineEdit* field = calculator->cashField();
        // Drops whatever was said while the sale was set up, so that the refusal can be compared
        // as the only toast.
        AppNotifier::reset();

        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);

        if (refused.isEmpty()) {
            QTRY_VERIFY(calculator.isNull() || !calculator->isVisible());
            if (storeFails) {
                QVERIFY(OrderService::instance().getAllOrders().isEmpty());
                // The failed sale keeps its line in the cart; emptying the cart would lose a sale
                // that was never stored.
                QCOMPARE(pos->itemCount(), 1);
                QVERIFY(!toastTexts().isEmpty());
                QVERIFY2(toastTexts().first().startsWith(QStringLiteral("Error placing order: ")),
                         qPrintable(toastTexts().join(QLatin1Char('|'))));
                QCOMPARE(AppNotifier::queue().toasts().first().type, AppNotifType::error);
                return;
            }
            QCOMPARE(OrderService::instance().getAllOrders().size(), 1);
            // What is stored is the cash handed over, not the amount due: 9,999,999.99 stays so on
            // a bill of 120.
            QCOMPARE(OrderService::instance().getAllOrders().first().cashReceived, *Money::parse(typed));
            QVERIFY(toastTexts().contains(QStringLiteral("Order placed successfully!")));
            return;
        }
        QVERIFY(calculator && calculator->isVisible());
        QCOMPARE(field->text(), typed);
        QCOMPARE(toastTexts(), QStringList{refused});
        QCOMPARE(AppNotifier::queue().toasts().first().type, AppNotifType::error);
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
        // Counts lines: the two units of the big product share one, beside the line of 120.
        QCOMPARE(pos->itemCount(), bigUnits > 0 ? 2 : 1);
        QCOMPARE(pos->cashReceived(), Money());

        // The refused figure is still in the field, so it must be selected for the new one to
        // replace it.
        field->selectAll();
        QTest::keyClicks(field, mended);
        QTest::keyClick(field, Qt::Key_Return);

        QTRY_VERIFY(calculator.isNull() || !calculator->isVisible());
        QCOMPARE(OrderService::instance().getAllOrders().size(), 1);
        QCOMPARE(OrderService::instance().getAllOrders().first().cashReceived, *Money::parse(mended));
        QCOMPARE(pos->itemCount(), 0);
    }

    // The panel's counted texts in the language chosen: one held sale, two lines, a tax of 10 %.
    void countedTexts_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text"); // in English, to be filled with its number
        QTest::addColumn<int>("number");
        for (const bool urdu : {false, true}) {
            const char* language = urdu ? "Urdu" : "English";
            QTest::addRow("lines, %s", language) << urdu << "lines"
                                                 << "Items : %1" << 2;
            QTest::addRow("held, %s", language) << urdu << "held"
                                                << "Held (%1)" << 1;
            QTest::addRow("tax, %s", language) << urdu << "tax"
                                               << "Tax (%1%)" << 10;
        }
    }

    void countedTexts() {
        QFETCH(bool, urdu);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QFETCH(int, number);
        // The panel was built in English and already stands, so its texts have to follow a change
        // of language while it is open.
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        pos->setSettings(panelTaxSettings(true, 10));
        // This line goes into the held sale, which empties the cart; the two lines added next are
        // therefore the only ones counted.
        addLines(1);
        QVERIFY(heldSales->holdCurrentCart(QString()));
        addLines(2);
        // The Held chip is a button, not a label, so it is read apart. The lookup runs only for
        // the two names in the table; any other name would give a null label and crash.
        const QHash<QString, QLabel*> labels{{"lines", panel->itemsBadge()}, {"tax", panel->taxCaption()}};
        const QString onScreen =
            shown == QLatin1String("held") ? panel->heldButton()->text() : labels.value(shown)->text();
        // The translation is looked up with its %1 still in place and filled afterwards, so "Tax
        // (%1%)" becomes "Tax (10%)" in English.
        QCOMPARE(onScreen, inLanguage(urdu, text).arg(number));
    }

    void heldChip_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("text");
        // With nothing held the chip drops the number entirely and does not read "Held (0)".
        QTest::newRow("none") << 0 << "Held";
        QTest::newRow("one") << 1 << "Held (1)";
        QTest::newRow("three") << 3 << "Held (3)";
    }

    void heldChip() {
        QFETCH(int, held);
        for (int i = 0; i < held; ++i) {
            addLines(1);
            QVERIFY(heldSales->holdCurrentCart(QString()));
        }
        QFETCH(QString, text);
        QCOMPARE(panel->heldButton()->text(), text);
        // Checked for 0 held as well: unlike Hold on an empty cart, this chip can always be
        // pressed.
        QVERIFY(panel->heldButton()->isEnabled());
    }

    // Both ways to the question; "Clear" empties the lines only, "Cancel" and closing change nothing.
    void clearCartQuestion_data() {
        QTest::addColumn<bool>("fromHeader");
        QTest::addColumn<QString>("answer"); // the button's name, or "close"
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("header icon, Clear") << true << "confirmClearCart" << 0;
        QTest::newRow("Clear all, Clear") << false << "confirmClearCart" << 0;
        QTest::newRow("Clear all, Cancel") << false << "cancelClearCart" << 2;
        QTest::newRow("header icon, closed") << true << "close" << 2;
    }

    void clearCartQuestion() {
        QFETCH(bool, fromHeader);
        QFETCH(QString, answer);
        addLines(2);
        // Customer, method and discount are set to values a new till does not have, so the checks
        // at the end would notice if clearing the cart reset any of them.
        pos->setCustomer(panelCustomer());
        pos->setPaymentMethod(QStringLiteral("Card"));
        panel->discountField()->selectAll();
        QTest::keyClicks(panel->discountField(), QStringLiteral("5"));

        QTest::mouseClick(fromHeader ? panel->headerClearButton() : panel->clearAllButton(), Qt::LeftButton);
        MessageDialog* dialog = panel->clearCartDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Clear Cart"));
        // Asking must not clear anything yet; the lines go only with the answer.
        QCOMPARE(pos->itemCount(), 2);
        if (answer == QLatin1String("close")) {
            dialog->close();
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton*>(answer), Qt::LeftButton);
        }
        // The dialog goes after the answer has been handled, so its end is waited for. Closing the
        // window must release it just as the two buttons do.
        QTRY_VERIFY(panel->clearCartDialog() == nullptr);

        QFETCH(int, linesAfter);
        QCOMPARE(pos->itemCount(), linesAfter);
        QCOMPARE(panel->emptyCartState()->isVisible(), linesAfter == 0);
        QVERIFY(pos->customer().has_value());
        // The typed 5 outlives the lines although an empty cart has no subtotal to take it from;
        // the field shows it still.
        QCOMPARE(pos->typedDiscount(), Money::fromWhole(5));
        QCOMPARE(panel->discountField()->text(), QStringLiteral("5"));
        QCOMPARE(pos->paymentMethod(), QStringLiteral("Card"));
    }

    // An empty cart still asks.
    void clearAllOnAnEmptyCartAsks() {
        QVERIFY(panel->clearAllButton()->isEnabled());
        QCOMPARE(panel->clearAllButton()->badgeText(), QStringLiteral("ESC"));
        QTest::mouseClick(panel->clearAllButton(), Qt::LeftButton);
        QVERIFY(panel->clearCartDialog());
        // Ends the question before cleanup destroys the panel beneath it.
        panel->clearCartDialog()->reject();
    }

    // The methods three to a row; a click chooses one; a sale (by card, no calculator) puts the
    // till back on Cash; while it is placed the Payment button turns and cannot be pressed.
    void paymentMethodsAndTheSale() {
        const QPoint cash = panel->methodButton(QStringLiteral("Cash"))->pos();
        // Positions are relative to the buttons' parent: equal y values put three in one row, and
        // the fourth has to start the next row under the first.
        QCOMPARE(panel->methodButton(QStringLiteral("Card"))->y(), cash.y());
        QCOMPARE(panel->methodButton(QStringLiteral("JazzCash"))->y(), cash.y());
        QVERIFY(panel->methodButton(QStringLiteral("EasyPaisa"))->y() > cash.y());
        QCOMPARE(panel->methodButton(QStringLiteral("EasyPaisa"))->x(), cash.x());
        QCOMPARE(selectedMethods(), QStringList{QStringLiteral("Cash")});

        QTest::mouseClick(panel->methodButton(QStringLiteral("Card")), Qt::LeftButton);
        QCOMPARE(pos->paymentMethod(), QStringLiteral("Card"));
        QCOMPARE(selectedMethods(), QStringList{QStringLiteral("Card")});

        shifts->init();
        QVERIFY(runTask(shifts->startShift(1, QStringLiteral("Owner"), Money())));
        addLines(1, 40);
        BadgeButton* pay = panel->paymentButton();
        QCOMPARE(pay->badgeText(), QStringLiteral("F10"));
        QCOMPARE(panel->addServiceButton()->badgeText(), QStringLiteral("Ctrl+1 - 8"));
        QCOMPARE(panel->addServiceButton()->width(), pay->width());

        // The starting values are the opposite of what is expected, so the checks fail if the
        // signal below never reports a sale in progress.
        struct Seen {
            bool placing = false;
            QString text;
            bool badge = true;
            bool enabled = true;
            bool ring = false;
        } seen;
        // The sale is placed within the click, so the button's busy state can be seen only from
        // inside a change signal. The state is saved before the second click, and the placing flag
        // then keeps later signals from overwriting it or clicking again.
        connect(pos.get(), &PosProvider::changed, this, [&seen, pay, this] {
            if (pos->isPlacingOrder() && !seen.placing) {
                seen = {true, pay->labelText(), pay->showsBadge(), pay->isEnabled(), pay->showsSpinner()};
                QTest::mouseClick(pay, Qt::LeftButton); // refused: one sale at a time
            }
        });
        QTest::mouseClick(pay, Qt::LeftButton);
        QVERIFY(seen.placing);
        QCOMPARE(seen.text, QStringLiteral("Processing..."));
        QVERIFY(!seen.badge);
        QVERIFY(!seen.enabled);
        QVERIFY(seen.ring);

        // One order, not two: the click made during the sale was refused.
        QCOMPARE(OrderService::instance().getAllOrders().size(), 1);
        QCOMPARE(OrderService::instance().getAllOrders().first().paymentMethod, QStringLiteral("Card"));
        QCOMPARE(pos->itemCount(), 0);
        QCOMPARE(selectedMethods(), QStringList{QStringLiteral("Cash")});
        QCOMPARE(pay->labelText(), QStringLiteral("Payment"));
        QVERIFY(pay->showsBadge());
        QVERIFY(!pay->showsSpinner());
        QVERIFY(pay->isEnabled());
    }

    // A sale whose stock cannot be lowered for one product stands, and the cashier is told which
    // product kept its stock and why, in the language chosen (the cause as the store gave it).
    void aSaleTellsWhichStockWasNotLowered_data() { addLanguageRows(); }

    void aSaleTellsWhichStockWasNotLowered() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        Product tea = panelShelfProduct(0, QStringLiteral("Tea"), 40, 5);
        // The id is cleared so that the store gives the product its own; that id is then put on
        // the copy for the cart, because the sale has to point at a stored row whose stock it
        // tries to lower.
        tea.id.reset();
        tea.createdOn = IsoDateTime::now();
        tea.id = LocalProductService::instance().addProduct(tea);
        // Only changes of the quantity are made to fail, so the order itself can still be stored.
        failUpdatesOf(DatabaseService::db(), QStringLiteral("products"), QStringLiteral("quantity"));
        shifts->init();
        QVERIFY(runTask(shifts->startShift(1, QStringLiteral("Owner"), Money())));
        pos->addToCart(tea);
        pos->setPaymentMethod(QStringLiteral("Card"));
        QTest::mouseClick(panel->paymentButton(), Qt::LeftButton);
        // The trigger is taken away by name once the sale is done, so that it does not outlast the
        // case it was made for.
        DatabaseService::db().exec("DROP TRIGGER forced_update_failure_products");

        QCOMPARE(OrderService::instance().getAllOrders().size(), 1);
        // One unit was sold, yet the stock still reads 5: this is the mismatch the warning tells
        // the cashier about.
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->quantity, 5);
        const QString placed = QStringLiteral("Order placed successfully!");
        const QString notLowered =
            QStringLiteral("The sale is stored, but the stock was not lowered for: %1");
        // Success comes first and the warning second. The sentence around the cause is translated,
        // while the cause in brackets stays as the store worded it in both languages.
        QCOMPARE(toastTexts(),
                 (QStringList{inLanguage(urdu, placed),
                              inLanguage(urdu, notLowered)
                                  .arg(QStringLiteral("Tea (Update product failed: forced failure)"))}));
        QCOMPARE(AppNotifier::queue().toasts().last().type, AppNotifType::warning);
    }

    // After a hold or a sale the till starts afresh with round-off on; the panel switches it off
    // again, so the total it shows (10.50) is the one the checkout asks for, not a rounded 11.
    void totalStaysUnroundedAfterTheTillResets_data() {
        QTest::addColumn<bool>("bySale");
        QTest::newRow("after a hold") << false;
        QTest::newRow("after a sale") << true;
    }

    void totalStaysUnroundedAfterTheTillResets() {
        QFETCH(bool, bySale);
        QTRY_VERIFY(!pos->roundoffEnabled());
        addLines(1, 10.5);
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs 10.50"));
        if (bySale) {
            shifts->init();
            QVERIFY(runTask(shifts->startShift(1, QStringLiteral("Owner"), Money())));
            pos->setPaymentMethod(QStringLiteral("Card"));
            QTest::mouseClick(panel->paymentButton(), Qt::LeftButton);
            QCOMPARE(OrderService::instance().getAllOrders().size(), 1);
        } else {
            QVERIFY(heldSales->holdCurrentCart(QStringLiteral("Later")));
        }
        QCOMPARE(pos->itemCount(), 0);
        // Checked without waiting, since a line could be added right after the reset and would
        // then show a rounded total.
        QVERIFY(!pos->roundoffEnabled());
        // The second sale is the real test: the first ran under the panel's start, this one after
        // the till's own reset.
        addLines(1, 10.5);
        QCOMPARE(panel->totalLabel()->text(), QStringLiteral("Rs 10.50"));
        QCOMPARE(pos->totalPayable(), Money::parse(QStringLiteral("10.50")).value());
    }

    // The header's badge is the time of the last change, read when the panel was redrawn.
    void orderBadgeFollowsChanges() {
        // The two clock readings bracket the change, so the badge's time must lie between them,
        // ends included, without the test depending on an exact millisecond.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        addLines(1);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        const QString badge = panel->orderBadge()->text();
        QVERIFY(badge.startsWith(QStringLiteral("#ORD")));
        // Skips the four characters of "#ORD". Text that is not a number reads as 0, which lies
        // before the first reading and so fails the check.
        const qint64 shown = badge.mid(4).toLongLong();
        QVERIFY(shown >= before && shown <= after);
    }
};

// Supplies main() with a QApplication, as widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(PosOrderListTest)
#include "pos_order_list_test.moc"
