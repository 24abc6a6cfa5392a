#pragma once

#include "core/values/money.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_header.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "desktop_screens/pos/service_sale_dialog.h"
#include "models/cash_transaction.h"
#include "models/held_cart.h"
#include "models/order.h"
#include "models/order_line.h"
#include "providers/app_providers.h"
#include "providers/cash_transaction_provider.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_shift_service.h"
#include "services/order_service.h"
#include "support/cart_line_fields.h"
#include "support/keyboard_till.h"
#include "support/product_rows.h"
#include "support/signed_in_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/window_clicks.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <optional>

namespace test_support {

// The shop: Sugar (scanned into the cart first), Biscuit and its EAN-13 label, Tea and the 7-digit
// label the shop printed for it, Rice known by its 6-digit SKU, Salt by its 5-digit label. Each is
// sold at 100.
inline const QString biscuitLabel = QStringLiteral("8961234953000");
inline const QString teaLabel = QStringLiteral("1234565");
inline const QString riceSku = QStringLiteral("250100");
inline const QString saltLabel = QStringLiteral("54321");
inline const QString unknownLabel = QStringLiteral("8964001234567");

// What the till says of a code typed into an amount field: the product it added, with the code.
inline QString addedByCode(const QString& product, const QString& code) {
    return QStringLiteral("%1 added to cart (code %2)").arg(product, code);
}

// The till worked at the keyboard through each of its fields that take an amount, for the tests of
// what scanned codes and typed figures do there. A test class derives from it beside QObject, as from
// SignedInTillCase.
class AmountFieldTillCase : public SignedInTillCase {
protected:
    PosScreen* _screen = nullptr;

    // The till at the keyboard, with a shift open unless the opening cash is asked for, and Sugar in
    // the cart.
    bool openTill(bool withShift = true) {
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Sugar")).id, QStringLiteral("SUG-01"));
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Biscuit")).id, biscuitLabel);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Tea")).id, teaLabel);
        storeShopProduct(QStringLiteral("Rice"), QStringLiteral("General"), 10, riceSku);
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Salt")).id, saltLabel);
        _screen = openTillAtTheKeyboard(*shell, withShift);
        if (_screen == nullptr) {
            return false;
        }
        _screen->searchBar()->setMode(SearchMode::barcode);
        _screen->focusSearch();
        TimedKeys keys(_screen->window());
        keys.scan(QStringLiteral("SUG-01"));
        return tillCartLines(till()) == QStringList{"Sugar x1"};
    }

    // The fields that take an amount, as openAmountField names them.
    static QStringList amountFields() {
        return {"price",        "line discount", "order discount", "cash received",
                "opening cash", "counted cash",  "cash in",        "service amount"};
    }

    // The field named, with the focus, on the till opened for it: "price" and "line discount" of
    // Sugar's line, "order discount", "cash received" (the cash calculator), "opening cash" and
    // "counted cash" (the cash register), "cash in" and "cash out" (Cash Out chosen by a click),
    // "service amount" (a bag sold at the till).
    QLineEdit* openAmountField(const QString& field) {
        if (!openTill(field != QLatin1String("opening cash"))) {
            return nullptr;
        }
        QWidget* window = _screen->window();
        PosOrderList* panel = _screen->orderList();
        QLineEdit* typedIn = nullptr;
        if (field == QLatin1String("price") || field == QLatin1String("line discount")) {
            typedIn = clickCartLineField(*_screen, 0, field == QLatin1String("price"));
        } else if (field == QLatin1String("order discount")) {
            typedIn = panel->discountField();
            clickInWindow(typedIn);
        } else if (field == QLatin1String("cash received")) {
            TimedKeys(window).type(QStringLiteral("F10"));
            auto* calculator = window->findChild<CashCalculatorDialog*>();
            typedIn = calculator != nullptr ? calculator->cashField() : nullptr;
        } else if (field == QLatin1String("cash in") || field == QLatin1String("cash out")) {
            clickInWindow(_screen->header()->cashButton());
            auto* entry = window->findChild<CashTransactionDialog*>();
            typedIn = entry != nullptr ? entry->amountField() : nullptr;
            if (entry != nullptr && field == QLatin1String("cash out")) {
                clickInWindow(entry->cashOutButton());
            }
        } else if (field == QLatin1String("service amount")) {
            QTest::keyClick(_screen, Qt::Key_5, Qt::ControlModifier);
            auto* service = window->findChild<ServiceSaleDialog*>();
            typedIn = service != nullptr ? service->amountField() : nullptr;
            if (typedIn != nullptr) {
                clickInWindow(typedIn);
            }
        } else {
            clickInWindow(_screen->header()->shiftButton());
            auto* shift = window->findChild<CashRegisterDialog*>();
            typedIn = shift == nullptr ? nullptr
                                       : (field == QLatin1String("opening cash") ? shift->openingCashField()
                                                                                 : shift->countedCashField());
        }
        if (typedIn == nullptr || !QTest::qWaitFor([typedIn] { return typedIn->hasFocus(); })) {
            return nullptr;
        }
        typedIn->selectAll();
        return typedIn;
    }

    // What the field shows: a cart line's field by the text the line keeps for it (its editor closes
    // when the focus leaves it).
    QString shownIn(const QString& field, const QPointer<QLineEdit>& typedIn) const {
        if (field == QLatin1String("price") || field == QLatin1String("line discount")) {
            const QModelIndex line = _screen->orderList()->cartView()->model()->index(0, 0);
            return line
                .data(field == QLatin1String("price") ? PosCartModel::PriceTextRole
                                                      : PosCartModel::DiscountTextRole)
                .toString();
        }
        return typedIn ? typedIn->text() : QStringLiteral("(closed)");
    }

    // The figure a person types into the field before a scan comes.
    static QString figureFor(const QString& field) {
        if (field == QLatin1String("price")) {
            return QStringLiteral("120");
        }
        if (field.endsWith(QLatin1String("discount"))) {
            return QStringLiteral("5");
        }
        if (field == QLatin1String("cash received")) {
            return QStringLiteral("500");
        }
        return field == QLatin1String("service amount") ? QStringLiteral("30") : QStringLiteral("480");
    }

    // The person's figure typed into the field, then selected, as the focus coming back to a field
    // leaves it (what comes next replaces it); the sale's figures then. Nothing when the field shows
    // something else selected.
    std::optional<HeldCart> typeTheFigureSelected(TimedKeys& keys, const QString& field, const QLineEdit& typedIn) {
        keys.type(figureFor(field));
        keys.wait(2000);
        keys.press(Qt::Key_A, TimedKeys::personGap, Qt::ControlModifier);
        if (typedIn.selectedText() != figureFor(field)) {
            return std::nullopt;
        }
        keys.wait(2000);
        return till().heldCart();
    }

    // The sale's own figures (the first line's price and discount, the order's discount) are as they
    // were.
    void checkTheSalesFiguresAre(const HeldCart& before) {
        QCOMPARE(PosProvider::unitPrice(till().cartItems().first()), PosProvider::unitPrice(before.items.first()));
        QCOMPARE(till().cartItems().first().lineDiscount, before.items.first().lineDiscount);
        QCOMPARE(till().typedDiscount(), before.discount);
    }

    // Nothing the field's Enter would complete has happened: no sale stored, no shift started or
    // closed, no cash entry, no service line.
    void checkNothingCompleted(const QString& field) {
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
        QVERIFY(LocalCashTransactionService::instance().getAll().isEmpty());
        QCOMPARE(shell->providers().shift().activeShift().has_value(),
                 field != QLatin1String("opening cash"));
        for (const CartItem& item : till().cartItems()) {
            QVERIFY(item.product.productType != QLatin1String("service"));
        }
        if (field == QLatin1String("cash received")) {
            QVERIFY(_screen->window()->findChild<CashCalculatorDialog*>());
        }
    }

    // What completes the field: Enter, where it completes at once; else its buttons (Close Shift and
    // its confirmation, when it asks one, for the counted cash; Card then Payment for the sale's own
    // figures). Whether the close was asked to be confirmed.
    bool complete(const QString& field, TimedKeys& keys) {
        QWidget* window = _screen->window();
        if (field == QLatin1String("counted cash")) {
            auto* shift = window->findChild<CashRegisterDialog*>();
            if (shift == nullptr) {
                return false;
            }
            clickInWindow(shift->closeShiftButton());
            auto* yes = window->findChild<QPushButton*>(QStringLiteral("confirmCloseShift"));
            if (yes == nullptr) {
                return false;
            }
            clickInWindow(yes);
            return true;
        }
        if (field == QLatin1String("price") || field.endsWith(QLatin1String("discount"))) {
            PosOrderList* panel = _screen->orderList();
            clickInWindow(panel->methodButton(QStringLiteral("Card")));
            clickInWindow(panel->paymentButton());
        } else {
            keys.press(Qt::Key_Return, TimedKeys::personGap);
        }
        return false;
    }

    // A field of a dialog over the till, which stays open while what it holds is refused.
    static bool inADialog(const QString& field) {
        return field != QLatin1String("price") && !field.endsWith(QLatin1String("discount"));
    }

    // The cashier finishes what the field is for, and what is stored is the figure typed: the sale
    // paid by card (a price or discount), paid in cash (the cash received), the shift started or
    // closed, the cash entry saved, the bag sold. `extra` products joined the sale at 100 each.
    void finishAndCheck(const QString& field, const QString& figure, int extra) {
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        complete(field, keys);
        checkStored(field, figure, extra);
    }

    // What is stored once what the field is for is done (by complete(), or by the field's own Enter)
    // is the figure typed.
    void checkStored(const QString& field, const QString& figure, int extra) {
        const Money typed = *Money::parse(figure);
        const Money others = Money::fromWhole(100).times(qint64(extra));
        if (field == QLatin1String("cash received")) {
            QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
            const Order order = OrderService::instance().getAllOrders().first();
            QCOMPARE(order.cashReceived, typed);
            QCOMPARE(order.totalAmount, Money::fromWhole(100) + others);
        } else if (field == QLatin1String("opening cash")) {
            QTRY_VERIFY(shell->providers().shift().activeShift());
            QCOMPARE(shell->providers().shift().activeShift()->cashInHand, typed);
        } else if (field == QLatin1String("counted cash")) {
            QTRY_VERIFY(!shell->providers().shift().activeShift());
            QCOMPARE(LocalShiftService::instance().getAllShifts().first().closingCash,
                     std::optional<Money>(typed));
        } else if (field == QLatin1String("cash in") || field == QLatin1String("cash out")) {
            QTRY_COMPARE(LocalCashTransactionService::instance().getAll().size(), 1);
            const CashTransaction entry = LocalCashTransactionService::instance().getAll().first();
            QCOMPARE(entry.amount, typed);
            const char* type =
                field == QLatin1String("cash in") ? CashTransactionProvider::cashIn : CashTransactionProvider::cashOut;
            QCOMPARE(entry.type, QString::fromLatin1(type));
        } else if (field == QLatin1String("service amount")) {
            QTRY_COMPARE(till().itemCount(), 2 + extra);
            QCOMPARE(PosProvider::unitPrice(till().cartItems().last()), typed);
        } else {
            QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
            const Order order = OrderService::instance().getAllOrders().first();
            const OrderLine& sugar = order.items.first();
            QCOMPARE(sugar.productName(), QStringLiteral("Sugar"));
            const Money price = field == QLatin1String("price") ? typed : Money::fromWhole(100);
            const Money lineDiscount = field == QLatin1String("line discount") ? typed : Money();
            const Money orderDiscount = field == QLatin1String("order discount") ? typed : Money();
            QCOMPARE(sugar.price(), price);
            QCOMPARE(sugar.lenient().lineDiscount, lineDiscount);
            QCOMPARE(order.discount, orderDiscount);
            QCOMPARE(order.totalAmount, price - lineDiscount + others - orderDiscount);
        }
    }
};

} // namespace test_support

using test_support::addedByCode;
using test_support::AmountFieldTillCase;
using test_support::biscuitLabel;
using test_support::riceSku;
using test_support::saltLabel;
using test_support::teaLabel;
using test_support::unknownLabel;
