/*
 * Runs Qt Test cases on holding a till's cart, listing held sales and resuming them, against a
 * database environment built anew for each run. Most tests fill a PosProvider, act through a
 * HeldSalesProvider bound to it, then check three places: the till, the provider's error and the
 * stored rows. Tests of damaged or older sales insert their JSON straight through
 * LocalHeldCartService, so they can store text that a hold would not produce. Resuming ends in one
 * of four ways: success, false with an error text, false with no error, or a thrown AppError.
 */
#include "core/shell/app_error.h"
#include "models/held_cart.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_held_cart_service.h"
#include "services/local_product_service.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {

// Stores the product first and reads it back by id, so the carts hold a Product as the service
// returns it, not one built by hand.
Product heldProduct(const QString& name, int quantity = 10) {
    return *LocalProductService::instance().getProductById(addProduct(name, quantity));
}

// Built in memory only. The id 7 and the joined first and last name are what the held row and the
// resumed till are compared with later.
Customer heldCustomer() {
    Customer customer;
    customer.id = 7;
    customer.firstName = QStringLiteral("Sana");
    customer.lastName = QStringLiteral("Mir");
    customer.phone = QStringLiteral("0300");
    return customer;
}

// Counts stored rows through the service, so a test can check the table apart from what the
// provider reports.
qint64 heldRows() {
    return LocalHeldCartService::instance().count();
}

// The price of 500 includes the fee of 10, so the cart line must end up with a transfer amount of
// 490. The ids 3, 9 and 4 all differ, as do the two payment fields, so a value restored into the
// wrong field shows up in the comparison.
PosProvider::ServiceLine heldServiceLine() {
    PosProvider::ServiceLine line;
    line.title = QStringLiteral("Easy Load");
    line.description = QStringLiteral("Jazz 0300");
    line.price = Money::fromWhole(500);
    line.simId = 3;
    line.packageId = 9;
    line.accountId = 4;
    line.digitalTxType = QStringLiteral("Cash In");
    line.fee = Money::fromWhole(10);
    line.paymentMode = QStringLiteral("Account");
    line.feePaymentMethod = QStringLiteral("Cash");
    line.customerPhone = QStringLiteral("0333-7654321");
    return line;
}

} // namespace

class HeldSalesProviderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row. The exact row
    // counts below depend on it, since each run must start with no held sales.
    void init() {
        _environment.emplace();
        DatabaseService::instance().database();
    }
    // Runs after each test or data row, also after a failed one, so nothing stored by one case
    // reaches the next.
    void cleanup() { _environment.reset(); }

    // Everything a held sale carries comes back, service line included; the till is reset by the
    // hold and the held row goes with the resume.
    void holdAndResumeKeepTheWholeSale() {
        // The same product added twice becomes one line of quantity 2, and the service is a second
        // line. That is why the item counts below are 2 and not 3.
        PosProvider pos;
        HeldSalesProvider held(pos);
        const Product tea = heldProduct(QStringLiteral("Tea"));
        pos.addToCart(tea);
        pos.addToCart(tea);
        pos.updateItemPrice(0, Money::parse(u"17.25").value());
        pos.setLineDiscount(0, Money::fromWhole(2));
        pos.addServiceToCart(heldServiceLine());
        pos.setCustomer(heldCustomer());
        pos.updateDiscount(Money::fromWhole(5));
        // Differs from the default of Cash, so the later checks can tell a reset till from an
        // untouched one, and a restored method from a default.
        pos.setPaymentMethod(QStringLiteral("Card"));
        // Taken before the hold, because holding empties the till and the total could not be read
        // afterwards.
        const Money payable = pos.totalPayable();

        QVERIFY(held.holdCurrentCart(QStringLiteral("  Table 5  ")));
        QCOMPARE(pos.itemCount(), 0);
        QVERIFY(!pos.customer());
        QCOMPARE(pos.paymentMethod(), QStringLiteral("Cash"));
        QCOMPARE(held.heldCount(), 1);

        const QList<QVariantMap> rows = held.getHeldCarts();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("label").toString(), QStringLiteral("Table 5"));
        QCOMPARE(rows[0].value("customerId").toLongLong(), 7);
        QCOMPARE(rows[0].value("customerName").toString(), QStringLiteral("Sana Mir"));
        QCOMPARE(rows[0].value("itemCount").toLongLong(), 2);
        // The row gives its total as a floating-point number, so it is turned back into Money
        // before the exact comparison.
        QCOMPARE(Money::fromDouble(rows[0].value("total").toDouble()), payable);

        // A restart: a fresh till state reads the same row.
        PosProvider later;
        HeldSalesProvider laterHeld(later);
        // Puts something in the till before the resume. The two lines found afterwards, with Tea
        // first, show that resuming replaces the current cart and does not add to it.
        later.addToCart(heldProduct(QStringLiteral("Sugar")));
        QVERIFY(laterHeld.resumeHeldCart(rows[0].value("id").toLongLong()));
        QCOMPARE(later.itemCount(), 2);
        const CartItem& line = later.cartItems().at(0);
        QCOMPARE(line.product.name, QStringLiteral("Tea"));
        QCOMPARE(line.quantity, 2);
        QCOMPARE(line.customPrice, std::optional<Money>(Money::fromMinorUnits(1725)));
        QCOMPARE(line.lineDiscount, Money::fromWhole(2));
        const CartItem& service = later.cartItems().at(1);
        QCOMPARE(service.product.productType, QStringLiteral("service"));
        QVERIFY(service.product.sku.startsWith(QStringLiteral("SVC-")));
        QCOMPARE(service.simId, std::optional<qint64>(3));
        QCOMPARE(service.packageId, std::optional<qint64>(9));
        QCOMPARE(service.accountId, std::optional<qint64>(4));
        QCOMPARE(service.digitalTxType, std::optional<QString>(QStringLiteral("Cash In")));
        QCOMPARE(service.fee, std::optional<Money>(Money::fromWhole(10)));
        // 500 less the fee of 10. The amount is kept apart from the price, which for this line is
        // the fee alone.
        QCOMPARE(service.transferAmount, std::optional<Money>(Money::fromWhole(490)));
        QCOMPARE(PosProvider::unitPrice(service), Money::fromWhole(10)); // a cash-in charges its fee
        QCOMPARE(service.paymentMode, std::optional<QString>(QStringLiteral("Account")));
        QCOMPARE(service.feePaymentMethod, std::optional<QString>(QStringLiteral("Cash")));
        QCOMPARE(service.customerPhone, std::optional<QString>(QStringLiteral("0333-7654321")));
        QCOMPARE(later.customer()->fullName(), QStringLiteral("Sana Mir"));
        QCOMPARE(later.typedDiscount(), Money::fromWhole(5));
        QCOMPARE(later.paymentMethod(), QStringLiteral("Card"));
        QCOMPARE(later.totalPayable(), payable);
        QCOMPARE(heldRows(), 0);
        QCOMPARE(laterHeld.heldCount(), 0);
    }

    void emptyCartIsNotHeld() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        QVERIFY(!held.holdCurrentCart(QStringLiteral("x")));
        QCOMPARE(heldRows(), 0);
    }

    // A label of spaces only is trimmed to nothing and stored as null, not as empty text. Without
    // a customer, the name is null too.
    void blankLabelIsStoredAsNothing() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldProduct(QStringLiteral("Tea")));
        QVERIFY(held.holdCurrentCart(QStringLiteral("   ")));
        const QVariantMap row = held.getHeldCarts().at(0);
        QVERIFY(row.value("label").isNull());
        QVERIFY(row.value("customerName").isNull());
    }

    // The tax is worked out again from the settings of the moment the sale is resumed.
    void resumedTaxFollowsTodaysSettings() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        Settings taxed;
        taxed.enableTax = true;
        taxed.taxPercent = 10;
        pos.setSettings(taxed);
        pos.addToCart(heldProduct(QStringLiteral("Tea")));
        QCOMPARE(pos.tax(), Money::parse(u"1.50").value());
        QVERIFY(held.holdCurrentCart({}));
        // Tax is switched off between hold and resume, so the 1.50 seen before must come back as
        // zero.
        pos.setSettings(Settings());
        QVERIFY(held.resumeHeldCart(held.getHeldCarts().at(0).value("id").toLongLong()));
        QCOMPARE(pos.tax(), Money());
    }

    void unreadableHeldSaleChangesNothing_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("not json") << QStringLiteral("{items:");
        // Valid JSON, but its root is not an object.
        QTest::newRow("an array") << QStringLiteral("[]");
        // A number written as text is refused, not converted.
        QTest::newRow("text quantity")
            << QStringLiteral(R"({"items":[{"product":{"name":"X","sku":"X"},"quantity":"2"}]})");
        QTest::newRow("line without product") << QStringLiteral(R"({"items":[{"quantity":1}]})");
        QTest::newRow("customer not an object") << QStringLiteral(R"({"items":[],"customer":5})");
        QTest::newRow("text discount") << QStringLiteral(R"({"items":[],"discount":"5"})");
    }

    // A failed resume leaves the till, its customer and amounts, and the held row as they were.
    void unreadableHeldSaleChangesNothing() {
        QFETCH(QString, json);
        // Inserted directly, as the damaged JSON could not come from holding a cart.
        const qint64 id =
            LocalHeldCartService::instance().insert(json, std::nullopt, std::nullopt, 1, std::nullopt, 3);
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldProduct(QStringLiteral("Tea")));
        pos.updateDiscount(Money::fromWhole(1));
        QVERIFY(!held.resumeHeldCart(id));
        QCOMPARE(held.error(), std::optional<QString>(QStringLiteral("Could not resume the held sale")));
        QCOMPARE(pos.itemCount(), 1);
        QCOMPARE(pos.cartItems().at(0).product.name, QStringLiteral("Tea"));
        QCOMPARE(pos.typedDiscount(), Money::fromWhole(1));
        QCOMPARE(heldRows(), 1);
    }

    // A sale held before the till refused amounts no shop's till holds (a label's figure that had
    // reached a field): an amount typed for it of 10,000,000 or more refuses the resume with why, and
    // the till and the held row stay as they were. A catalogue price is no typed amount.
    void aHeldAmountTheTillDoesNotTake_data() {
        QTest::addColumn<QString>("line");     // the held line's own values
        QTest::addColumn<QString>("discount"); // the order discount
        QTest::addColumn<QString>("refused");  // the amount refused, or "" when the sale is resumed
        // The fragments hold only the inside of a line object. The test wraps them in braces,
        // which lets a row append further fields to them.
        const QString tea = QStringLiteral(R"("product":{"name":"Tea","sku":"T","salePrice":100},"quantity":1)");
        const QString bag = QStringLiteral(R"("product":{"name":"Bag","sku":"SVC-1","salePrice":%1,)"
                                           R"("productType":"service"},"quantity":1)");
        // One hundredth below the limit, so it is still taken. The line discount row further down
        // sits exactly on 10,000,000 and is refused.
        QTest::newRow("the most a price may be") << tea + R"(,"customPrice":9999999.99)" << "0" << "";
        QTest::newRow("a label as a price") << tea + R"(,"customPrice":8961234953000)" << "0" << "8961234953000";
        QTest::newRow("a label as a line discount") << tea + R"(,"lineDiscount":10000000)" << "0" << "10000000";
        QTest::newRow("a label as the order discount") << tea << "96385074" << "96385074";
        QTest::newRow("a service's price") << bag.arg(9999999) << "0" << "";
        QTest::newRow("a label as a service's price") << bag.arg(8961234953000) << "0" << "8961234953000";
        // The price and the transfer amount are both 500 and within range, so the fee alone causes
        // the refusal.
        QTest::newRow("a label as a transfer's fee")
            << bag.arg(500) + R"(,"accountId":4,"digitalTxType":"Cash In","transferAmount":500,"fee":10000000)"
            << "0" << "10000000";
        QTest::newRow("a catalogue price of twelve million")
            << QStringLiteral(R"("product":{"name":"Car","sku":"C","salePrice":12000000},"quantity":1)") << "0"
            << "";
    }

    void aHeldAmountTheTillDoesNotTake() {
        QFETCH(QString, line);
        QFETCH(QString, discount);
        QFETCH(QString, refused);
        const QString json = QStringLiteral(R"({"items":[{%1}],"discount":%2})").arg(line, discount);
        const qint64 id = LocalHeldCartService::instance().insert(json, std::nullopt, std::nullopt, 1, std::nullopt, 1);
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldProduct(QStringLiteral("Sugar")));
        QString refusal;
        // This refusal arrives as an exception, not as a false result. A plain false fails the
        // test here, and a successful resume leaves the refusal text empty.
        try {
            QVERIFY(held.resumeHeldCart(id));
        } catch (const AppError& error) {
            refusal = error.message();
        }
        if (refused.isEmpty()) {
            QCOMPARE(refusal, QString());
            QCOMPARE(pos.itemCount(), 1);
            // The count is 1 whether or not the cart was replaced, so the name has to show that
            // Sugar is gone.
            QVERIFY(pos.cartItems().first().product.name != QLatin1String("Sugar"));
            QCOMPARE(heldRows(), 0);
            return;
        }
        QCOMPARE(refusal, QStringLiteral("Rs %1.00 is not taken: the till takes amounts below Rs 10000000.00")
                              .arg(refused));
        QCOMPARE(pos.itemCount(), 1);
        QCOMPARE(pos.cartItems().first().product.name, QStringLiteral("Sugar"));
        QCOMPARE(pos.typedDiscount(), Money());
        QCOMPARE(heldRows(), 1);
        // The reason travels in the exception only; the provider's error stays unset.
        QVERIFY(!held.error());
    }

    // The new environment holds no sales, so id 99 matches nothing. The result is false, with
    // neither an error text nor an exception.
    void missingHeldSaleIsRefusedQuietly() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        QVERIFY(!held.resumeHeldCart(99));
        QVERIFY(!held.error());
    }

    // A transfer held before its amount was kept apart (its price was the amount and the fee) comes
    // back with its amount and charged as a transfer is charged now; a price typed over the old one
    // goes with it.
    void anOldHeldTransferIsChargedAsNow_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("price");
        // The stored price of 1010 less the fee of 10 gives an amount of 1000, and a cash-in is
        // charged its fee, 10.
        QTest::newRow("cash in, fee in cash")
            << R"("digitalTxType":"Cash In","fee":10,"feePaymentMethod":"Cash")" << 1000.0 << "10";
        // 1010 less 20 gives 990. With the fee paid in cash, the charge is 990 plus 20, which is
        // 1010.
        QTest::newRow("cash out, fee in cash")
            << R"("digitalTxType":"Cash Out","fee":20,"feePaymentMethod":"Cash")" << 990.0 << "1010";
        // The typed price of 1005 takes the place of 1010, so the amount is 1005 less 20, or 985.
        // The fee is not added to the charge, and the typed price must be dropped or the line
        // would still charge 1005.
        QTest::newRow("cash out, fee from the account")
            << R"("digitalTxType":"Cash Out","fee":20,"feePaymentMethod":"Account","customPrice":1005)"
            << 985.0 << "985";
        // The stored amount wins: working it out from the price would give 1000 instead of 700.
        QTest::newRow("a transfer of today keeps its amount")
            << R"("digitalTxType":"Cash In","fee":10,"transferAmount":700)" << 700.0 << "10";
    }

    void anOldHeldTransferIsChargedAsNow() {
        QFETCH(QString, line);
        const QString json =
            QStringLiteral(R"({"items":[{"product":{"name":"Cash In - EasyPaisa","sku":"SVC-1",)"
                           R"("salePrice":1010,"productType":"service"},"quantity":1,"accountId":4,)") +
            line + QStringLiteral("}]}");
        const qint64 id =
            LocalHeldCartService::instance().insert(json, std::nullopt, std::nullopt, 1, std::nullopt, 1010);
        PosProvider pos;
        HeldSalesProvider held(pos);
        QVERIFY(held.resumeHeldCart(id));
        QFETCH(double, amount);
        QFETCH(QString, price);
        QCOMPARE(pos.cartItems().first().transferAmount, std::optional<Money>(Money::fromDouble(amount)));
        QCOMPARE(PosProvider::unitPrice(pos.cartItems().first()), *Money::parse(price));
    }

    // What is absent from the JSON takes its default.
    void absentValuesTakeTheirDefaults() {
        // Parses without a till or database. Explicit nulls count as absent, and the unknown key
        // quantity2 is ignored, so the quantity is 1 and not 4.
        const HeldCart cart = HeldCart::fromJson(
            QStringLiteral(R"({"items":[{"product":{"name":"Tea","sku":"T"},"quantity":null,)"
                           R"("customPrice":null,"quantity2":4}],"discount":null})"));
        QCOMPARE(cart.items.size(), 1);
        QCOMPARE(cart.items[0].quantity, 1);
        QVERIFY(!cart.items[0].customPrice);
        QCOMPARE(cart.discount, Money());
        QCOMPARE(cart.shipping, Money());
        QCOMPARE(cart.paymentMethod, QStringLiteral("Cash"));
        QVERIFY(!cart.customer);
        // A fractional quantity is cut down, not rounded: 2.7 becomes 2.
        QCOMPARE(HeldCart::fromJson(QStringLiteral(R"({"items":[{"product":{"name":"T"},"quantity":2.7}]})"))
                     .items[0]
                     .quantity,
                 2);
    }

private:
    // Optional because the test object outlives the single tests, while the environment must be
    // built in init and destroyed in cleanup.
    std::optional<TestEnvironment> _environment;
};

// Supplies the main function that runs the slots. The moc include below it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(HeldSalesProviderTest)
#include "held_sales_provider_test.moc"
