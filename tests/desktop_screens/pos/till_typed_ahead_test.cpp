#include "core/shell/app_routes.h"
#include "core/widgets/in_window_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/hold_sale_dialog.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_category_model.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "desktop_screens/pos/pos_sidebar.h"
#include "providers/app_providers.h"
#include "providers/customer_provider.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/signed_in_till_case.h"
#include "support/test_environment.h"
#include "support/till_cart.h"
#include "support/window_clicks.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Keys as the window system hands them over when the cashier (or a scanner) is quicker than the
// till: each goes to the window that held the keyboard when it was typed, here the till's, and none
// waits for what the key before it opens. Words are named keys ("F10", "Return", "Space"), maybe with
// Ctrl ("Ctrl+S", "Ctrl+5"); any other word is typed letter by letter.
void typeAhead(QWindow* window, const QString& keys) {
    static const QHash<QString, Qt::Key> named{
        {QStringLiteral("F2"), Qt::Key_F2},         {QStringLiteral("F3"), Qt::Key_F3},
        {QStringLiteral("F10"), Qt::Key_F10},       {QStringLiteral("Return"), Qt::Key_Return},
        {QStringLiteral("Escape"), Qt::Key_Escape}, {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Space"), Qt::Key_Space}};
    static const QString ctrl = QStringLiteral("Ctrl+");
    for (const QString& word : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(ctrl)) {
            const QString key = word.mid(ctrl.size());
            const Qt::Key letter = Qt::Key(key.at(0).toUpper().unicode());
            QTest::keyClick(window, named.value(key, letter), Qt::ControlModifier);
        } else if (named.contains(word)) {
            QTest::keyClick(window, named.value(word));
        } else {
            for (const QChar letter : word) {
                QTest::keyClick(window, letter.toLatin1());
            }
        }
    }
}

// Where the cell of the view shows the text, in the view's viewport.
QRect cellShowing(QAbstractItemView* view, const QString& text) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == text) {
            view->scrollTo(index);
            return view->visualRect(index);
        }
    }
    return {};
}

QList<Order> storedOrders() {
    QList<Order> orders = OrderService::instance().getAllOrders();
    std::sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) { return *a.id < *b.id; });
    return orders;
}

qint64 unitsOf(const Order& order) {
    qint64 units = 0;
    for (const OrderLine& line : order.items) {
        units += line.quantity();
    }
    return units;
}

} // namespace

// The till worked from the keyboard faster than its dialogs come up: what is typed right after the
// key or click that opens a dialog belongs to that dialog, and reaches it.
class TillTypedAheadTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    // The till in a window that has the keyboard, its products read and (unless told otherwise) a
    // shift open.
    PosScreen* openTill(bool withShift = true) {
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 50);
        return openTillAtTheKeyboard(*shell, withShift);
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() { endCase(); }

    // The order panel comes by itself once the till has shown (it is made at the turn after the
    // till's first frame), right of the grid, and F2 pressed then opens the customer choice.
    void orderPanelComesAfterTheTillShows() {
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 50);
        auto* screen = qobject_cast<PosScreen*>(shell->openWithoutWaiting(AppRoutes::pos));
        QVERIFY(screen);
        shell->root().show();
        QVERIFY(QTest::qWaitForWindowActive(&shell->root()));
        QTRY_VERIFY(screen->findChild<PosOrderList*>() != nullptr);
        auto* panel = screen->findChild<PosOrderList*>();
        QTRY_VERIFY(panel->isVisible());
        QTRY_VERIFY(panel->x() >= screen->productGrid()->geometry().right());
        QVERIFY(panel->width() >= 380);

        typeAhead(shell->root().windowHandle(), QStringLiteral("F2"));
        QVERIFY(panel->customerDialog());
        ShellFixture::waitForStartUp(screen);
    }

    // A key typed into the till at once as it opens, before the turn that makes its order panel: the
    // panel is made for the key, which reaches it (a dialog opens, or the panel says why not).
    void aKeyTypedBeforeTheOrderPanelIsMade_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("dialog"); // the object name of the dialog that opens, if one does
        QTest::addColumn<QString>("said");   // else the panel's toast
        QTest::newRow("customer") << "F2" << "customerSelectionDialog" << QString();
        QTest::newRow("checkout") << "F10" << QString() << "Cart is empty";
    }

    void aKeyTypedBeforeTheOrderPanelIsMade() {
        QFETCH(QString, keys);
        QFETCH(QString, dialog);
        QFETCH(QString, said);
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 50);
        shell->root().show();
        QVERIFY(QTest::qWaitForWindowActive(&shell->root()));
        auto* screen = qobject_cast<PosScreen*>(shell->openWithoutWaiting(AppRoutes::pos));
        QVERIFY(screen);
        QVERIFY(screen->findChild<PosOrderList*>() == nullptr);

        typeAhead(shell->root().windowHandle(), keys);
        QVERIFY(screen->findChild<PosOrderList*>() != nullptr);
        const QList<QDialog*> shown = InWindowDialog::dialogsIn(&shell->root());
        if (dialog.isEmpty()) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(lastToast()->message, said);
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first()->objectName(), dialog);
        }
        ShellFixture::waitForStartUp(screen);
    }

    // Whole cash sales typed as one burst: the product's name and Enter, the pay key, the cash and
    // Enter (and Esc for the receipt before the next sale). The cash calculator takes the amount and
    // Enter, and the receipt its Esc, although neither had come up when they were typed: every sale is
    // stored and the cart is empty.
    void salesTypedAsOneBurst_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("cash"); // received by each sale, as stored
        QTest::newRow("one sale") << "F3 SKU-Tea Return F10 500 Return" << QStringList{"500"};
        QTest::newRow("two of a product") << "F3 SKU-Tea Return Return F10 240 Return" << QStringList{"240"};
        QTest::newRow("two sales, the receipt closed between")
            << "F3 SKU-Tea Return F10 500 Return Escape F3 SKU-Tea Return F10 200 Return" << QStringList{"500", "200"};
    }

    void salesTypedAsOneBurst() {
        QFETCH(QString, keys);
        QFETCH(QStringList, cash);
        PosScreen* screen = openTill();
        QVERIFY(screen);

        typeAhead(shell->root().windowHandle(), keys);

        const QList<Order> orders = storedOrders();
        QCOMPARE(orders.size(), cash.size());
        for (qsizetype i = 0; i < cash.size(); ++i) {
            QCOMPARE(orders.at(i).cashReceived, *Money::parse(cash.at(i)));
        }
        QCOMPARE(till().itemCount(), 0);
        const CashCalculatorDialog* calculator = screen->window()->findChild<CashCalculatorDialog*>();
        QVERIFY(calculator == nullptr || !calculator->isVisible());
    }

    // Cash In / Out clicked, the other type maybe chosen with a click, and the amount typed at once
    // with Enter: the entry is stored with that type and amount, and the dialog closes.
    void aCashEntryTypedAtOnce_data() {
        QTest::addColumn<bool>("cashOut");
        QTest::addColumn<QString>("type");
        QTest::newRow("cash in") << false << "cash_in";
        QTest::newRow("cash out chosen first") << true << "cash_out";
    }

    void aCashEntryTypedAtOnce() {
        QFETCH(bool, cashOut);
        QFETCH(QString, type);
        PosScreen* screen = openTill();
        QVERIFY(screen);

        QTest::mouseClick(screen->header()->cashButton(), Qt::LeftButton);
        if (cashOut) {
            auto* dialog = screen->window()->findChild<CashTransactionDialog*>();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->cashOutButton(), Qt::LeftButton);
        }
        typeAhead(shell->root().windowHandle(), QStringLiteral("250 Return"));

        QTRY_COMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
        const CashTransaction entry = LocalCashTransactionService::instance().getAll().first();
        QCOMPARE(entry.type, type);
        QCOMPARE(entry.amount, Money::fromWhole(250));
        QTRY_VERIFY(!screen->window()->findChild<CashTransactionDialog*>());
    }

    // Each dialog the till opens from the keyboard (or its chips) during a sale, closed with an Esc
    // typed right after the key that opens it, and the product typed again right after that: the
    // dialog had the keyboard as soon as it was opened, Esc closed it and nothing else, and the
    // product reaches the till's cart.
    void eachDialogClosedByEscGivesTheKeysBack_data() {
        QTest::addColumn<QString>("opening"); // the keys, or the chip clicked
        QTest::addColumn<QString>("dialog");  // its object name
        QTest::newRow("calculator") << "Ctrl+K" << "headerCalculatorDialog";
        QTest::newRow("shift") << "Ctrl+S" << "cashRegisterDialog";
        QTest::newRow("customer") << "F2" << "customerSelectionDialog";
        QTest::newRow("bag service") << "Ctrl+5" << "serviceSaleDialog";
        QTest::newRow("repair service") << "Ctrl+8" << "serviceSaleDialog";
        QTest::newRow("hold") << "hold" << "holdSaleDialog";
        QTest::newRow("held sales") << "held" << "heldSalesDialog";
    }

    void eachDialogClosedByEscGivesTheKeysBack() {
        QFETCH(QString, opening);
        QFETCH(QString, dialog);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QWidget* window = screen->window();
        typeAhead(window->windowHandle(), QStringLiteral("F3 SKU-Tea Return"));

        if (opening == QLatin1String("hold")) {
            clickInWindow(screen->orderList()->holdButton());
        } else if (opening == QLatin1String("held")) {
            clickInWindow(screen->orderList()->heldButton());
        } else {
            typeAhead(window->windowHandle(), opening);
        }
        const QList<QDialog*> shown = InWindowDialog::dialogsIn(window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->objectName(), dialog);
        QVERIFY(shown.first()->isAncestorOf(QApplication::focusWidget()) || shown.first()->hasFocus());

        typeAhead(window->windowHandle(), QStringLiteral("Escape F3 SKU-Tea Return"));

        QVERIFY(InWindowDialog::dialogsIn(window).isEmpty());
        QCOMPARE(till().itemCount(), 1);
        QCOMPARE(till().cartItems().first().quantity, 2);
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
    }

    // The mouse leaves the focus on a control of the till that takes no text, maybe with an earlier
    // code left in the search; then the scanner types Milk's code and Enter in one burst. The code
    // reaches the search whole and is looked up: Milk goes to the cart, and what the mouse touched
    // is not added again.
    void aScanAfterTheMouse_data() {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QStringList>("cart");
        const QString milk = QStringLiteral("8964000456");
        QTest::newRow("a card") << "card" << true << milk << QStringList{"Tea x1", "Milk x1"};
        QTest::newRow("a card, a SKU in name mode") << "card" << false << "SKU-Milk" << QStringList{"Tea x1", "Milk x1"};
        QTest::newRow("a category") << "category" << true << milk << QStringList{"Milk x1"};
        QTest::newRow("the barcode mode button") << "mode" << false << milk << QStringList{"Milk x1"};
        QTest::newRow("a cart line") << "cart" << true << milk << QStringList{"Tea x1", "Milk x1"};
        QTest::newRow("Cash In after a scan") << "cash" << true << milk << QStringList{"Tea x1", "Milk x1"};
    }

    void aScanAfterTheMouse() {
        QFETCH(QString, clicked);
        QFETCH(bool, barcodeMode);
        QFETCH(QString, scanned);
        QFETCH(QStringList, cart);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Milk"), QStringLiteral("Dairy"), 50).id,
                          QStringLiteral("8964000456"));
        PosScreen* screen = openTill();
        QVERIFY(screen);
        storeBarcodeLabel(*LocalProductService::instance().getProductBySku(QStringLiteral("SKU-Tea"))->id,
                          QStringLiteral("8964000123"));
        QWindow* window = shell->root().windowHandle();
        screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);

        if (clicked == QLatin1String("card") || clicked == QLatin1String("cart")) {
            PosProductGrid* grid = screen->productGrid();
            clickInWindow(grid->viewport(), cellShowing(grid, QStringLiteral("Tea")).center());
            QCOMPARE(tillCartLines(till()), QStringList{QStringLiteral("Tea x1")});
        }
        if (clicked == QLatin1String("cart")) {
            QTableView* lines = screen->orderList()->cartView();
            const QModelIndex first = lines->model()->index(0, PosCartModel::quantityColumn);
            clickInWindow(lines->viewport(), CartLineDelegate::partRect(CartLineDelegate::quantityText,
                                                                        PosCartModel::quantityColumn,
                                                                        lines->visualRect(first))
                                                 .center());
        } else if (clicked == QLatin1String("category")) {
            PosSidebar* column = screen->sidebar();
            clickInWindow(column->viewport(), cellShowing(column, QStringLiteral("Dairy")).center());
        } else if (clicked == QLatin1String("mode")) {
            clickInWindow(screen->searchBar()->barcodeModeButton());
        } else if (clicked == QLatin1String("cash")) {
            typeAhead(window, QStringLiteral("F3 8964000123 Return"));
            clickInWindow(screen->header()->cashButton());
            typeAhead(window, QStringLiteral("250 Return"));
            QTRY_VERIFY(!screen->window()->findChild<CashTransactionDialog*>());
            QCOMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
        }
        QVERIFY(QApplication::focusWidget() != screen->searchField());

        typeAhead(window, scanned + QStringLiteral(" Return"));

        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(screen->searchField()->text(), scanned);
        QCOMPARE(screen->searchField()->selectedText(), scanned); // ready for the next scan
    }

    // The till's own text fields keep what is typed in them: a cart line's price and discount, the
    // order's discount.
    void theTillsTextFieldsKeepTheirKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("a line's price") << "cartPriceEditor";
        QTest::newRow("a line's discount") << "cartDiscountEditor";
        QTest::newRow("the order's discount") << "order";
    }

    void theTillsTextFieldsKeepTheirKeys() {
        QFETCH(QString, field);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QWindow* window = shell->root().windowHandle();
        typeAhead(window, QStringLiteral("F3 SKU-Tea Return"));
        QLineEdit* typedIn = screen->orderList()->discountField();
        if (field != QLatin1String("order")) {
            QTableView* lines = screen->orderList()->cartView();
            const bool price = field == QLatin1String("cartPriceEditor");
            const int column = price ? PosCartModel::costColumn : PosCartModel::itemColumn;
            const QRect cell = lines->visualRect(lines->model()->index(0, column));
            clickInWindow(lines->viewport(),
                          CartLineDelegate::partRect(price ? CartLineDelegate::priceField
                                                           : CartLineDelegate::discountField,
                                                     column, cell)
                              .center());
            typedIn = lines->viewport()->findChild<QLineEdit*>(field);
        } else {
            clickInWindow(typedIn);
        }
        QVERIFY(typedIn);
        QTRY_VERIFY(typedIn->hasFocus());
        typedIn->selectAll();

        typeAhead(window, QStringLiteral("7"));

        QCOMPARE(typedIn->text(), QStringLiteral("7"));
        QCOMPARE(screen->searchField()->text(), QStringLiteral("SKU-Tea"));
    }

    // A click on the dimmed till beside each dialog of the till, during a sale: the service sale, the
    // receipt, Hold, the customer choice and its quick add close without a choice (the cart, the
    // held sales, the customers and the sale's customer as they were; the quick add alone, over the
    // choice); every other dialog stays.
    void aClickBesideEachDialog_data() {
        QTest::addColumn<QString>("opening"); // the keys, or the chip clicked
        QTest::addColumn<QString>("dialog");  // its object name
        QTest::addColumn<bool>("closes");
        QTest::newRow("service sale") << "Ctrl+5 20" << "serviceSaleDialog" << true;
        QTest::newRow("receipt") << "F10 500 Return" << "receiptDialog" << true;
        QTest::newRow("hold") << "hold" << "holdSaleDialog" << true;
        QTest::newRow("customer choice") << "F2" << "customerSelectionDialog" << true;
        QTest::newRow("quick add over the choice") << "quick add" << "posCustomerDialog" << true;
        QTest::newRow("cash calculator") << "F10 20" << "cashCalculatorDialog" << false;
        QTest::newRow("shift") << "Ctrl+S" << "cashRegisterDialog" << false;
        QTest::newRow("cash in and out") << "cash" << "cashTransactionDialog" << false;
        QTest::newRow("calculator") << "Ctrl+K" << "headerCalculatorDialog" << false;
        QTest::newRow("held sales") << "held" << "heldSalesDialog" << false;
    }

    void aClickBesideEachDialog() {
        QFETCH(QString, opening);
        QFETCH(QString, dialog);
        QFETCH(bool, closes);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QWidget* window = screen->window();
        typeAhead(window->windowHandle(), QStringLiteral("F3 SKU-Tea Return"));
        const bool sold = opening.endsWith(QLatin1String("Return"));

        if (opening == QLatin1String("hold")) {
            clickInWindow(screen->orderList()->holdButton());
        } else if (opening == QLatin1String("held")) {
            clickInWindow(screen->orderList()->heldButton());
        } else if (opening == QLatin1String("cash")) {
            clickInWindow(screen->header()->cashButton());
        } else if (opening == QLatin1String("quick add")) {
            typeAhead(window->windowHandle(), QStringLiteral("F2"));
            clickInWindow(screen->orderList()->customerDialog()->addButton());
            typeAhead(window->windowHandle(), QStringLiteral("Sana"));
        } else {
            typeAhead(window->windowHandle(), opening);
        }
        const auto shownNames = [window] {
            QStringList names;
            for (const QDialog* shown : InWindowDialog::dialogsIn(window)) {
                names.append(shown->objectName());
            }
            return names;
        };
        QTRY_VERIFY(shownNames().contains(dialog));
        const QStringList before = shownNames();

        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(2, window->height() / 2));

        QStringList after = before;
        if (closes) {
            after.removeOne(dialog);
        }
        QCOMPARE(shownNames(), after);
        QCOMPARE(till().itemCount(), sold ? 0 : 1);
        QCOMPARE(OrderService::instance().getAllOrders().size(), sold ? 1 : 0);
        QCOMPARE(shell->providers().heldSales().heldCount(), 0);
        QVERIFY(LocalCustomerService::instance().getAllCustomers().isEmpty());
        QVERIFY(!till().customer());
    }

    // Ctrl+S, the opening cash and Enter, Esc, and a sale at once: the shift starts with that cash,
    // the dialog closes, and the sale that follows is taken.
    void aShiftOpenedByKeys() {
        PosScreen* screen = openTill(false);
        QVERIFY(screen);

        typeAhead(shell->root().windowHandle(),
                  QStringLiteral("Ctrl+S 1000 Return Escape F3 SKU-Tea Return F10 500 Return"));

        const std::optional<ShiftModel>& shift = shell->providers().shift().activeShift();
        QVERIFY(shift);
        QCOMPARE(shift->cashInHand, Money::fromWhole(1000));
        QTRY_VERIFY(!screen->window()->findChild<CashRegisterDialog*>());
        const QList<Order> orders = storedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().cashReceived, Money::fromWhole(500));
        QCOMPARE(till().itemCount(), 0);
    }

    // Ctrl+S, the count, Tab to "Close Shift" and Space, Tab to the confirmation's "Close Shift" and
    // Space, and the next sale's product at once: the shift closes with the count, and the product
    // reaches the till's cart.
    void aShiftClosedByKeys() {
        PosScreen* screen = openTill();
        QVERIFY(screen);
        const qint64 shiftId = *shell->providers().shift().activeShift()->id;

        typeAhead(shell->root().windowHandle(),
                  QStringLiteral("Ctrl+S 1500 Tab Tab Space Tab Space F3 SKU-Tea Return"));

        QVERIFY(!shell->providers().shift().activeShift());
        const std::optional<ShiftModel> closed = LocalShiftService::instance().getShiftById(shiftId);
        QVERIFY(closed);
        QCOMPARE(closed->closingCash, std::optional<Money>(Money::fromWhole(1500)));
        QTRY_VERIFY(!screen->window()->findChild<CashRegisterDialog*>());
        QCOMPARE(till().itemCount(), 1);
    }

    // F2 and part of a name, then (once the list has found the customer) Tab to the list, Enter,
    // and the sale: the customer is chosen, and the sale is stored for them with only what was typed
    // into it.
    void aCustomerChosenByKeysThenASale() {
        Customer sana;
        sana.firstName = QStringLiteral("Sana");
        sana.lastName = QStringLiteral("Khan");
        sana.status = true;
        sana.createdOn = QDateTime::currentDateTime();
        const qint64 sanaId = LocalCustomerService::instance().addCustomer(sana);
        Customer omar = sana;
        omar.firstName = QStringLiteral("Omar");
        LocalCustomerService::instance().addCustomer(omar);
        PosScreen* screen = openTill();
        QVERIFY(screen);

        typeAhead(shell->root().windowHandle(), QStringLiteral("F2 sana"));
        CustomerSelectionDialog* dialog = screen->orderList()->customerDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->searchField()->text(), QStringLiteral("sana"));
        QTRY_COMPARE(dialog->listView()->model()->rowCount(), 1);
        QTRY_VERIFY(!shell->providers().customer().isLoading());

        typeAhead(shell->root().windowHandle(),
                  QStringLiteral("Tab Tab Return F3 SKU-Tea Return F10 500 Return"));

        QTRY_VERIFY(!screen->orderList()->customerDialog());
        const QList<Order> orders = storedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().customerId, std::optional<qint64>(sanaId));
        QCOMPARE(unitsOf(orders.first()), 1);
        QCOMPARE(orders.first().cashReceived, Money::fromWhole(500));
        QCOMPARE(till().itemCount(), 0);
    }

    // A sale held with a click on "Hold" and its label typed at once with Enter, another product
    // typed for the next customer; then the held sale resumed with clicks (in place of that cart) and
    // paid by keys at once: the held sale is stored as the order, with its own product only.
    void aSaleHeldAndResumed() {
        storeShopProduct(QStringLiteral("Milk"), QStringLiteral("Drinks"), 50);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        PosOrderList* panel = screen->orderList();

        typeAhead(shell->root().windowHandle(), QStringLiteral("F3 SKU-Tea Return"));
        clickInWindow(panel->holdButton());
        typeAhead(shell->root().windowHandle(), QStringLiteral("Table Space 5 Return F3 SKU-Milk Return"));

        QCOMPARE(shell->providers().heldSales().heldCount(), 1);
        const QVariantMap parked = shell->providers().heldSales().getHeldCarts().first();
        QCOMPARE(parked.value(QStringLiteral("label")).toString(), QStringLiteral("Table 5"));
        QCOMPARE(till().itemCount(), 1);
        QCOMPARE(till().cartItems().first().product.name, QStringLiteral("Milk"));
        QTRY_VERIFY(!screen->window()->findChild<HoldSaleDialog*>());

        clickInWindow(panel->heldButton());
        auto* held = screen->window()->findChild<HeldSalesDialog*>();
        QVERIFY(held);
        QTableWidget* table = held->table();
        const QRect resume = table->visualItemRect(table->item(0, HeldSalesDialog::resumeColumn));
        clickInWindow(table->viewport(), resume.center());
        typeAhead(shell->root().windowHandle(), QStringLiteral("F10 500 Return"));

        QCOMPARE(shell->providers().heldSales().heldCount(), 0);
        const QList<Order> orders = storedOrders();
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders.first().items.size(), 1);
        QCOMPARE(orders.first().items.first().productName(), QStringLiteral("Tea"));
        QCOMPARE(till().itemCount(), 0);
    }
};

QTEST_MAIN(TillTypedAheadTest)
#include "till_typed_ahead_test.moc"
