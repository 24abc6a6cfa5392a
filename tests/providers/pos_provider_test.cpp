#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/order_line_transfer.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_service_module_service.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/full_disk.h"
#include "support/held_answer.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shop_wallet.h"
#include "support/test_environment.h"
#include "support/till_cart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <optional>

namespace {

Money tillAmount(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// A catalogue product the server knows already (under a server id of its own), unless told otherwise.
qint64 storeTillProduct(const QString& sku, double price, qint64 stock, bool onServer = true) {
    Product p;
    p.name = QStringLiteral("Item ") + sku;
    p.sku = sku;
    p.category = QStringLiteral("Snacks");
    p.brand = QStringLiteral("Royal");
    p.purchasePrice = Money::fromWhole(1);
    p.salePrice = Money::fromDouble(price);
    p.unit = QStringLiteral("pcs");
    p.quantity = stock;
    p.quantityAlert = 0;
    p.createdBy = QStringLiteral("owner");
    p.productType = QStringLiteral("standard");
    p.status = 1;
    p.createdOn = IsoDateTime::now();
    const qint64 id = LocalProductService::instance().addProduct(p);
    if (onServer) {
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET serverId = ?, isSynced = 1 WHERE id = ?"),
                         {5000 + id, id});
    }
    return id;
}

Product storedTillProduct(qint64 id) {
    return *LocalProductService::instance().getProductById(id);
}

qint64 tillRowCount(const QString& table) {
    return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
        ->value(QStringLiteral("n"))
        .toLongLong();
}

int orderPosts(const QList<DevRecordedRequest>& requests) {
    int count = 0;
    for (const DevRecordedRequest& request : requests) {
        if (request.method == QLatin1String("POST") && request.path.endsWith(QLatin1String("/orders"))) {
            ++count;
        }
    }
    return count;
}

// Waits until the provider's order push has ended.
void waitForOrderPush(PosProvider& provider) {
    QTRY_VERIFY_WITH_TIMEOUT(!provider.isPushing(), 20000);
}

} // namespace

// The till's state: the cart's amounts in minor units, the refusals of the cart, the sale stored
// whole or not at all, and the order push against the development server.
class PosProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn account;

    QJsonArray serverOrders() {
        QJsonArray list;
        server.inServer([this, &list](DevAccountServer& dev) { list = dev.store().list(account.id, QStringLiteral("orders")); });
        return list;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
        OrderService::instance().init();
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        monitor->setConnected(false); // a case that sends goes online itself
        static int round = 0;
        account = server.createAccount(QStringLiteral("till%1@shop.test").arg(++round), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
    }

    void cleanup() { ApiClient::setTimeLimit(ApiClient::defaultTimeLimit); }

    // Lines as "price x quantity - line discount", then the typed order discount and the tax rate.
    void totalsInMinorUnits_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("typedDiscount");
        QTest::addColumn<double>("taxPercent"); // 0: tax off
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("roundoff");
        QTest::addColumn<QString>("total");

        QTest::newRow("plain") << QStringList{"100 x 3 - 0"} << "0" << 0.0 << "300" << "0" << "0" << "0" << "300";
        QTest::newRow("tenths add up exactly")
            << QStringList{"0.10 x 1 - 0", "0.20 x 1 - 0", "10.20 x 1 - 0"} << "0" << 0.0 << "10.50" << "0" << "0"
            << "0.50" << "11";
        QTest::newRow("discount above the subtotal counts as the subtotal")
            << QStringList{"100 x 1 - 0"} << "150" << 0.0 << "100" << "100" << "0" << "0" << "0";
        QTest::newRow("negative discount counts as none")
            << QStringList{"100 x 1 - 0"} << "-20" << 0.0 << "100" << "0" << "0" << "0" << "100";
        // 17 % of 450: the discount comes off before the tax; the total rounds to a whole rupee.
        QTest::newRow("the discount, then the tax")
            << QStringList{"250 x 2 - 0"} << "50" << 17.0 << "500" << "50" << "76.50" << "0.50" << "527";
        QTest::newRow("discounted to nothing, no tax")
            << QStringList{"10410 x 1 - 0"} << "20000" << 10.0 << "10410" << "10410" << "0" << "0" << "0";
        QTest::newRow("line discount kept within the line")
            << QStringList{"10 x 2 - 50", "5 x 1 - 0"} << "0" << 0.0 << "5" << "0" << "0" << "0" << "5";
        QTest::newRow("tax rounds half away from zero")
            << QStringList{"0.50 x 1 - 0"} << "0" << 5.0 << "0.50" << "0" << "0.03" << "0.47" << "1";
    }

    void totalsInMinorUnits() {
        QFETCH(QStringList, lines);
        QFETCH(QString, typedDiscount);
        QFETCH(double, taxPercent);
        PosProvider till;
        setTillTax(till, taxPercent);
        fillTillCart(till, lines, [](int index, Money price) {
            return storedTillProduct(storeTillProduct(QStringLiteral("T%1").arg(index), price.toDouble(), 100));
        });
        till.updateDiscount(*Money::parse(typedDiscount));

        QFETCH(QString, subTotal);
        QCOMPARE(till.subTotal(), *Money::parse(subTotal));
        QFETCH(QString, discount);
        QCOMPARE(till.discount(), *Money::parse(discount));
        QFETCH(QString, tax);
        QFETCH(QString, roundoff);
        QFETCH(QString, total);
        QCOMPARE(till.tax(), *Money::parse(tax));
        QCOMPARE(till.roundoff(), *Money::parse(roundoff));
        QCOMPARE(till.totalPayable(), *Money::parse(total));

        // The checkout's own figures: no tax, no shipping, no round-off; the rest stays.
        till.updateTax(Money());
        till.clearShipping();
        till.turnRoundoffOff();
        QCOMPARE(till.totalPayable(), till.subTotal() - till.discount());
        till.setCashReceived(till.totalPayable() + tillAmount("50"));
        QCOMPARE(till.change(), tillAmount("50"));
    }

    // The cart refuses what the stock cannot cover; a refusal changes nothing.
    void addToCartRefusals_data() {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<int>("adds");
        QTest::addColumn<QString>("refusal"); // of the last add; empty: none
        QTest::addColumn<qint64>("inCart");

        QTest::newRow("out of stock") << qint64(0) << 1 << "Item A is out of stock" << qint64(0);
        QTest::newRow("negative stock") << qint64(-2) << 1 << "Item A is out of stock" << qint64(0);
        QTest::newRow("last one") << qint64(1) << 1 << "" << qint64(1);
        QTest::newRow("one more than there is") << qint64(2) << 3 << "Only 2 available" << qint64(2);
        QTest::newRow("within the stock") << qint64(5) << 3 << "" << qint64(3);
    }

    void addToCartRefusals() {
        QFETCH(qint64, stock);
        QFETCH(int, adds);
        QFETCH(QString, refusal);
        QFETCH(qint64, inCart);
        PosProvider till;
        const Product item = storedTillProduct(storeTillProduct(QStringLiteral("A"), 10, stock));
        QString refused;
        for (int i = 0; i < adds; ++i) {
            try {
                till.addToCart(item);
            } catch (const AppError& error) {
                refused = error.message();
            }
        }
        QCOMPARE(refused, refusal);
        QCOMPARE(till.itemCount(), inCart > 0 ? 1 : 0);
        if (inCart > 0) {
            QCOMPARE(till.cartItems().first().quantity, inCart);
            QCOMPARE(till.subTotal(), Money::fromWhole(10).times(inCart));
        }
    }

    // A line's quantity raised from the cart ("+" or a typed quantity) is held to the same stock as a
    // card click or a scan: that of the product as the till loaded it, not of the line's old copy. A
    // lower quantity, or a service line, is never refused.
    void raisingAQuantityChecksTheStock_data() {
        QTest::addColumn<qint64>("loadedStock"); // the product in the till's list
        QTest::addColumn<qint64>("lineStock"); // the copy the line was added with
        QTest::addColumn<qint64>("inCart");
        QTest::addColumn<qint64>("raisedTo");
        QTest::addColumn<QString>("refusal"); // empty: none
        QTest::newRow("one more within the stock") << qint64(47) << qint64(47) << qint64(46) << qint64(47) << "";
        QTest::newRow("one past the stock") << qint64(47) << qint64(47) << qint64(47) << qint64(48)
                                            << "Only 47 available";
        QTest::newRow("typed far past the stock") << qint64(47) << qint64(47) << qint64(1) << qint64(52)
                                                  << "Only 47 available";
        QTest::newRow("the loaded stock, not the line's copy")
            << qint64(47) << qint64(60) << qint64(47) << qint64(48) << "Only 47 available";
        QTest::newRow("sold out since the line was added")
            << qint64(0) << qint64(5) << qint64(1) << qint64(2) << "Item A is out of stock";
        QTest::newRow("lower is always taken") << qint64(2) << qint64(5) << qint64(5) << qint64(4) << "";
    }

    void raisingAQuantityChecksTheStock() {
        QFETCH(qint64, loadedStock);
        QFETCH(qint64, lineStock);
        QFETCH(qint64, inCart);
        QFETCH(qint64, raisedTo);
        QFETCH(QString, refusal);
        const qint64 id = storeTillProduct(QStringLiteral("A"), 10, loadedStock);
        PosProvider till;
        Product copy = storedTillProduct(id);
        copy.quantity = lineStock;
        till.addToCart(copy);
        till.updateQuantity(0, inCart); // measured against the line's copy: nothing is loaded yet
        runTask(till.loadProducts());
        QSignalSpy changed(&till, &PosProvider::changed);
        QString refused;
        try {
            till.updateQuantity(0, raisedTo);
        } catch (const AppError& error) {
            refused = error.message();
        }
        QCOMPARE(refused, refusal);
        QCOMPARE(till.cartItems().first().quantity, refusal.isEmpty() ? raisedTo : inCart);
        QCOMPARE(changed.size(), refusal.isEmpty() ? 1 : 0);

        PosProvider::ServiceLine bag;
        bag.title = QStringLiteral("Bag");
        bag.price = tillAmount("10");
        till.addServiceToCart(bag);
        till.updateQuantity(1, 2000);
        QCOMPARE(till.cartItems().at(1).quantity, 2000);
    }

    // The order discount is kept between 0 and the subtotal (100); the till says when it cut one.
    void discountKeptWithinTheSubtotal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("capped");
        QTest::newRow("within") << "30" << "30" << false;
        QTest::newRow("the whole subtotal") << "100" << "100" << false;
        QTest::newRow("above the subtotal") << "150" << "100" << true;
        QTest::newRow("negative") << "-20" << "0" << false;
    }

    void discountKeptWithinTheSubtotal() {
        QFETCH(QString, typed);
        PosProvider till;
        till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("A"), 100, 5)));
        QFETCH(bool, capped);
        QCOMPARE(till.updateDiscount(tillAmount(typed.toLatin1().constData())), capped);
        QFETCH(QString, stored);
        QCOMPARE(till.typedDiscount(), tillAmount(stored.toLatin1().constData()));
        QCOMPARE(till.discount(), till.typedDiscount());
        QCOMPARE(till.totalPayable(), tillAmount("100") - till.discount());
    }

    // A price, a discount, cash received or a service line's amount or fee of 10,000,000 or more is
    // no amount at one shop's till (a label's figure that reached a field): refused with why, and the
    // sale keeps its figures. A sale of many units may come to more, and is paid exactly.
    void amountsTheTillTakes_data() {
        // "price", "line discount", "order discount", "cash received", "service price", "transfer
        // amount", "transfer fee"
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("units");   // of product A at 6,000,000 beside B at 100
        QTest::addColumn<bool>("taken");
        QTest::newRow("the most a price may be") << "price" << "9999999.99" << qint64(0) << true;
        QTest::newRow("a price of ten million") << "price" << "10000000" << qint64(0) << false;
        QTest::newRow("a label as a price") << "price" << "8961234953000" << qint64(0) << false;
        QTest::newRow("a line discount") << "line discount" << "50" << qint64(0) << true;
        QTest::newRow("a label as a line discount") << "line discount" << "10000000" << qint64(0) << false;
        QTest::newRow("a label as the order discount") << "order discount" << "96385074" << qint64(0) << false;
        QTest::newRow("the most cash received") << "cash received" << "9999999.99" << qint64(0) << true;
        QTest::newRow("a label as cash received") << "cash received" << "8961234953000" << qint64(0) << false;
        QTest::newRow("a big sale paid exactly") << "cash received" << "12000100" << qint64(2) << true;
        QTest::newRow("a big sale paid over") << "cash received" << "12000100.01" << qint64(2) << false;
        QTest::newRow("the most a service may be") << "service price" << "9999999.99" << qint64(0) << true;
        QTest::newRow("a label as a service's price") << "service price" << "8961234953000" << qint64(0) << false;
        QTest::newRow("the most a transfer may be") << "transfer amount" << "9999999.99" << qint64(0) << true;
        QTest::newRow("a label as a transfer's amount") << "transfer amount" << "10000000" << qint64(0) << false;
        QTest::newRow("a label as a transfer's fee") << "transfer fee" << "96385074" << qint64(0) << false;
    }

    void amountsTheTillTakes() {
        QFETCH(QString, figure);
        QFETCH(QString, amount);
        QFETCH(qint64, units);
        QFETCH(bool, taken);
        PosProvider till;
        till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("B"), 100, 5)));
        if (units > 0) {
            till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("A"), 6000000, units)));
            till.updateQuantity(1, units);
        }
        const HeldCart before = till.heldCart();
        const Money typed = *Money::parse(amount);
        // The cash calculator asks before it closes; setCashReceived then refuses the same.
        const std::optional<QString> askedFirst = till.cashReceivedRefusal(typed);
        QSignalSpy changed(&till, &PosProvider::changed);
        QString refused;
        try {
            if (figure == QLatin1String("price")) {
                till.updateItemPrice(0, typed);
            } else if (figure == QLatin1String("line discount")) {
                till.setLineDiscount(0, typed);
            } else if (figure == QLatin1String("order discount")) {
                till.updateDiscount(typed);
            } else if (figure == QLatin1String("cash received")) {
                till.setCashReceived(typed);
            } else {
                PosProvider::ServiceLine line;
                line.title = QStringLiteral("Service");
                line.price = typed;
                if (figure != QLatin1String("service price")) {
                    line.price = Money::fromWhole(510);
                    line.accountId = 4;
                    line.digitalTxType = QStringLiteral("Cash In");
                    line.transferAmount = figure == QLatin1String("transfer amount") ? typed : Money::fromWhole(500);
                    line.fee = figure == QLatin1String("transfer fee") ? typed : Money::fromWhole(10);
                    line.feePaymentMethod = QStringLiteral("Cash");
                }
                till.addServiceToCart(line);
            }
        } catch (const AppError& error) {
            refused = error.message();
        }
        QCOMPARE(refused.isEmpty(), taken);
        QCOMPARE(changed.size(), taken ? 1 : 0);
        if (figure == QLatin1String("cash received")) {
            QCOMPARE(askedFirst.value_or(QString()), refused);
        }
        if (taken) {
            return;
        }
        QCOMPARE(refused, QStringLiteral("Rs %1 is not taken: the till takes amounts below Rs 10000000.00")
                              .arg(typed.toString()));
        QCOMPARE(PosProvider::unitPrice(till.cartItems().first()), PosProvider::unitPrice(before.items.first()));
        QCOMPARE(till.cartItems().first().lineDiscount, Money());
        QCOMPARE(till.typedDiscount(), Money());
        QCOMPARE(till.cashReceived(), Money());
    }

    // A sale of two products, a SIM load and a digital cash out is stored whole, or nothing of the
    // order and its service lines stays; a stock line that cannot be written is left out, and the
    // cashier is told which product kept its stock and why.
    void placementAllOrNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<QString>("error");

        QTest::newRow("nothing wrong") << "" << true << "";
        QTest::newRow("order row refused") << "orders" << false << "Order failed: Add order failed: forced failure";
        QTest::newRow("SIM load row refused") << "service_transactions" << false << "forced failure";
        QTest::newRow("transfer row refused") << "digital_transactions" << false << "forced failure";
        QTest::newRow("SIM too short") << "short SIM" << false
                                       << "Insufficient SIM balance for Jazz. Required: Rs. 120, Available: Rs. 100";
        QTest::newRow("account too short") << "short account" << false << "Insufficient Easypaisa balance...";
        QTest::newRow("SIM gone") << "no SIM" << false << "SIM not found";
        QTest::newRow("one stock line fails") << "stock" << true << "";
    }

    void placementAllOrNothing() {
        QFETCH(QString, fault);
        QFETCH(bool, placed);
        QFETCH(QString, error);
        const qint64 tea = storeTillProduct(QStringLiteral("TEA"), 100, 5);
        const qint64 milk = storeTillProduct(QStringLiteral("MILK"), 50, 1);
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.number = QStringLiteral("0300-1234567");
        sim.balance = Money::fromDouble(fault == QLatin1String("short SIM") ? 100 : 500);
        const qint64 simId = LocalServiceModuleService::instance().addSim(sim);
        DigitalAccount wallet;
        wallet.bankName = QStringLiteral("Easypaisa");
        wallet.accountTitle = QStringLiteral("Corner Shop");
        wallet.accountNumber = QStringLiteral("03001234567");
        wallet.balance = Money::fromDouble(fault == QLatin1String("short account") ? 299.99 : 1000);
        const qint64 walletId = LocalDigitalBankingService::instance().addAccount(wallet);

        PosProvider till;
        till.addToCart(storedTillProduct(tea));
        till.addToCart(storedTillProduct(tea));
        till.addToCart(storedTillProduct(milk));
        PosProvider::ServiceLine load;
        load.title = QStringLiteral("Jazz load");
        load.price = tillAmount("120");
        load.simId = fault == QLatin1String("no SIM") ? simId + 100 : simId;
        till.addServiceToCart(load);
        PosProvider::ServiceLine cashOut;
        cashOut.title = QStringLiteral("Easypaisa cash out");
        cashOut.price = tillAmount("300");
        cashOut.accountId = walletId;
        cashOut.digitalTxType = QStringLiteral("Cash Out");
        till.addServiceToCart(cashOut);

        SQLite::Database& db = DatabaseService::db();
        if (fault == QLatin1String("stock")) {
            db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_milk BEFORE UPDATE OF quantity ON products "
                                   "WHEN OLD.id = %1 BEGIN SELECT RAISE(ABORT, 'forced failure'); END")
                        .arg(milk)
                        .toStdString());
        } else if (!fault.isEmpty() && !fault.contains(QLatin1Char(' '))) {
            failInsertsInto(db, fault, QStringLiteral("1"));
        }

        const std::optional<Order> order = till.placeOrder(7);
        db.exec("DROP TRIGGER IF EXISTS refuse_milk");
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS forced_failure_%1").arg(fault.section(' ', 0, 0)).toStdString());
        QCOMPARE(order.has_value(), placed);
        QVERIFY(!till.isPlacingOrder());
        if (!placed) {
            QCOMPARE(till.error().value_or(QString()), error);
            QCOMPARE(tillRowCount(QStringLiteral("orders")), 0);
            QCOMPARE(tillRowCount(QStringLiteral("service_transactions")), 0);
            QCOMPARE(tillRowCount(QStringLiteral("digital_transactions")), 0);
            QCOMPARE(LocalServiceModuleService::instance().getSimById(simId)->balance, sim.balance);
            QCOMPARE(LocalDigitalBankingService::instance().getAccountById(walletId)->balance, wallet.balance);
            QCOMPARE(storedTillProduct(tea).quantity, 5);
            QCOMPARE(storedTillProduct(milk).quantity, 1);
            QCOMPARE(till.itemCount(), 4); // the cart stays for another try
            return;
        }
        QCOMPARE(till.itemCount(), 0);
        const Order stored = *OrderService::instance().getOrderById(*order->id);
        QCOMPARE(stored.orderNumber, order->orderNumber);
        QCOMPARE(stored.userId, 7);
        QCOMPARE(stored.items.size(), 4);
        QCOMPARE(stored.subtotal, tillAmount("670"));
        QCOMPARE(stored.isSynced, 0);
        QCOMPARE(tillRowCount(QStringLiteral("service_transactions")), 1);
        QCOMPARE(tillRowCount(QStringLiteral("digital_transactions")), 1);
        QCOMPARE(LocalServiceModuleService::instance().getSimById(simId)->balance, tillAmount("380"));
        QCOMPARE(LocalDigitalBankingService::instance().getAccountById(walletId)->balance, tillAmount("700"));
        QCOMPARE(storedTillProduct(tea).quantity, 3);
        QCOMPARE(storedTillProduct(milk).quantity, fault == QLatin1String("stock") ? 1 : 0);
        QCOMPARE(till.stockNotLowered().value_or(QString()),
                 fault == QLatin1String("stock") ? QStringLiteral("The sale is stored, but the stock was not "
                                                                  "lowered for: Item MILK (Update product "
                                                                  "failed: forced failure)")
                                                 : QString());
    }

    // A stock line whose write ends the sale's whole transaction (the disk is full, or the database
    // rolls it back) fails the sale whole: no order, and no stock lowered, not even by the lines after
    // it; the cart stays, and the next try, once the write can be made, lowers each stock once.
    void aSaleWhoseTransactionIsLostLowersNoStock_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::newRow("disk full") << "disk full" << "Order failed: Update product failed: database or disk is full";
        QTest::newRow("transaction rolled back") << "rollback" << "Order failed: Update product failed: transaction gone";
    }

    void aSaleWhoseTransactionIsLostLowersNoStock() {
        QFETCH(QString, fault);
        QFETCH(QString, error);
        SQLite::Database& db = DatabaseService::db();
        // Tea's row runs over many pages of the file, and 127 takes less room in it than 128: lowering
        // the stock writes the whole row anew, on pages the full file does not have.
        const qint64 tea = storeTillProduct(QStringLiteral("TEA"), 100, 128);
        SqlRows::execute(db, QStringLiteral("UPDATE products SET description = ? WHERE id = ?"),
                         {QString(64 * 1024, QLatin1Char('d')), tea});
        const qint64 milk = storeTillProduct(QStringLiteral("MILK"), 50, 10);
        PosProvider till;
        till.addToCart(storedTillProduct(tea));
        for (int unit = 0; unit < 3; ++unit) {
            till.addToCart(storedTillProduct(milk));
        }
        const QList<CartItem> cart = till.cartItems();
        if (fault == QLatin1String("disk full")) {
            limitFileGrowth(db, 8); // room for the order row, not for Tea's
        } else {
            db.exec(QStringLiteral("CREATE TEMP TRIGGER lose_the_sale BEFORE UPDATE OF quantity ON products "
                                   "WHEN OLD.id = %1 BEGIN SELECT RAISE(ROLLBACK, 'transaction gone'); END")
                        .arg(tea)
                        .toStdString());
        }
        QVERIFY(!till.placeOrder(7));
        QCOMPARE(till.error().value_or(QString()), error);
        QCOMPARE(tillRowCount(QStringLiteral("orders")), 0);
        QCOMPARE(storedTillProduct(tea).quantity, 128);
        QCOMPARE(storedTillProduct(milk).quantity, 10);
        QCOMPARE(till.cartItems().size(), cart.size());
        QCOMPARE(till.cartItems().last().quantity, 3);

        liftFileLimit(db);
        db.exec("DROP TRIGGER IF EXISTS lose_the_sale");
        QVERIFY(till.placeOrder(7));
        QCOMPARE(tillRowCount(QStringLiteral("orders")), 1);
        QCOMPARE(storedTillProduct(tea).quantity, 127);
        QCOMPARE(storedTillProduct(milk).quantity, 7);
    }

    // A service line is a product made up for the line: each add is a line of its own at the exact
    // price, and it is never taxed: the tax is on the goods alone.
    void serviceLinesAreLinesOfTheirOwn() {
        PosProvider till;
        Settings settings;
        settings.enableTax = true;
        settings.taxPercent = 10;
        till.setSettings(settings);
        QSignalSpy changed(&till, &PosProvider::changed);
        PosProvider::ServiceLine bag;
        bag.title = QStringLiteral("Bag");
        bag.description = QStringLiteral("Shopping bag");
        bag.price = tillAmount("149.50");
        till.addServiceToCart(bag);
        till.addServiceToCart(bag);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(till.itemCount(), 2);
        for (const CartItem& line : till.cartItems()) {
            QCOMPARE(line.quantity, 1);
            QCOMPARE(line.product.productType, QStringLiteral("service"));
            QCOMPARE(line.product.category, QStringLiteral("Service"));
            QCOMPARE(line.product.unit, QStringLiteral("service"));
            QVERIFY(line.product.sku.startsWith(QStringLiteral("SVC-")));
            QCOMPARE(line.product.description, std::optional<QString>(QStringLiteral("Shopping bag")));
            QCOMPARE(PosProvider::unitPrice(line), tillAmount("149.50"));
            QVERIFY(!line.simId && !line.accountId && !line.fee && !line.customerPhone);
        }
        QCOMPARE(till.subTotal(), tillAmount("299"));
        QCOMPARE(till.tax(), Money());
        // A service line never touches the catalogue.
        QCOMPARE(tillRowCount(QStringLiteral("products")), 0);
        // Goods beside them are taxed alone.
        till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("Tea"), 100, 5)));
        QCOMPARE(till.goodsSubTotal(), tillAmount("100"));
        QCOMPARE(till.tax(), tillAmount("10"));
    }

    // One service line placed on its own: the SIM or account balance it needs and moves, what the
    // sale charges for it, and the digital transaction it records (the fee, who pays it, and whose
    // phone it carries).
    void serviceLinePlacement_data() {
        QTest::addColumn<QString>("type"); // "load", or the transfer type
        QTest::addColumn<QString>("amount"); // the load's price, or the amount transferred
        QTest::addColumn<QString>("fee"); // empty: none
        QTest::addColumn<QString>("feeMethod"); // empty: none
        QTest::addColumn<QString>("balance"); // empty: the line's SIM or account is gone
        QTest::addColumn<QString>("phone"); // typed in the dialog; empty: none
        QTest::addColumn<QString>("error"); // empty: placed
        QTest::addColumn<QString>("charged"); // the line's total in the order
        QTest::addColumn<QString>("balanceAfter");
        QTest::addColumn<QString>("recordedAmount");
        QTest::addColumn<QString>("recordedTotal");
        QTest::addColumn<QString>("recordedFeeMethod");
        QTest::addColumn<QString>("recordedPhone");

        QTest::newRow("load of the whole SIM balance")
            << "load" << "500" << "" << "" << "500" << "" << "" << "500" << "0" << "" << "" << "" << "";
        QTest::newRow("load one rupee over the balance")
            << "load" << "101" << "" << "" << "100" << ""
            << "Insufficient SIM balance for Jazz. Required: Rs. 101, Available: Rs. 100" << "" << "100" << ""
            << "" << "" << "";
        QTest::newRow("package load at its exact price")
            << "load" << "149.50" << "" << "" << "200" << "" << "" << "149.50" << "50.50" << "" << "" << "" << "";
        QTest::newRow("load from a SIM that is gone")
            << "load" << "50" << "" << "" << "" << "" << "SIM not found" << "" << "" << "" << "" << "" << "";
        QTest::newRow("cash out, fee in cash")
            << "Cash Out" << "1000" << "20" << "Cash" << "1000" << "" << "" << "1020" << "0" << "1000" << "1000"
            << "Cash" << "0300-2222222";
        QTest::newRow("cash out, fee from the account, one paisa short")
            << "Cash Out" << "1000" << "20" << "Account" << "1019.99" << "" << "Insufficient Easypaisa balance..."
            << "" << "1019.99" << "" << "" << "" << "";
        QTest::newRow("cash out, fee from the account")
            << "Cash Out" << "1000" << "20" << "Account" << "1020" << "" << "" << "1000" << "40" << "1000" << "1020"
            << "Account" << "0300-2222222";
        QTest::newRow("cash out without a fee")
            << "Cash Out" << "500" << "" << "" << "600" << "" << "" << "500" << "100" << "500" << "500" << "Cash"
            << "0300-2222222";
        QTest::newRow("cash in is never short, the typed phone wins")
            << "Cash In" << "1000" << "10" << "Cash" << "0" << "0333-1111111" << "" << "10" << "1000" << "1000"
            << "1000" << "Cash" << "0333-1111111";
        QTest::newRow("cash in through an account that is gone")
            << "Cash In" << "1000" << "10" << "Cash" << "" << "" << "Digital account not found" << "" << "" << ""
            << "" << "" << "";
    }

    void serviceLinePlacement() {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        QFETCH(QString, feeMethod);
        QFETCH(QString, balance);
        QFETCH(QString, phone);
        QFETCH(QString, error);
        const bool isLoad = type == QLatin1String("load");
        const bool gone = balance.isEmpty();
        const Money startBalance = gone ? Money() : *Money::parse(balance);
        qint64 holderId = 0;
        if (isLoad) {
            Sim sim;
            sim.name = QStringLiteral("Jazz");
            sim.balance = startBalance;
            holderId = LocalServiceModuleService::instance().addSim(sim);
        } else {
            DigitalAccount wallet;
            wallet.bankName = QStringLiteral("Easypaisa");
            wallet.accountTitle = QStringLiteral("Corner Shop");
            wallet.accountNumber = QStringLiteral("03001234567");
            wallet.balance = startBalance;
            holderId = LocalDigitalBankingService::instance().addAccount(wallet);
        }

        PosProvider till;
        Customer buyer;
        buyer.id = 5;
        buyer.firstName = QStringLiteral("Sana");
        buyer.phone = QStringLiteral("0300-2222222");
        till.setCustomer(buyer);
        PosProvider::ServiceLine line;
        line.title = type + QStringLiteral(" line");
        const qint64 lineHolder = gone ? holderId + 100 : holderId;
        if (isLoad) {
            line.price = *Money::parse(amount);
            line.simId = lineHolder;
        } else {
            line.transferAmount = *Money::parse(amount);
            line.accountId = lineHolder;
            line.digitalTxType = type;
            line.paymentMode = QStringLiteral("Cash");
            if (!fee.isEmpty()) {
                line.fee = *Money::parse(fee);
            }
            if (!feeMethod.isEmpty()) {
                line.feePaymentMethod = feeMethod;
            }
            if (!phone.isEmpty()) {
                line.customerPhone = phone;
            }
        }
        till.addServiceToCart(line);
        till.turnRoundoffOff(); // as the order panel has it

        const std::optional<Order> order = till.placeOrder(1);
        QCOMPARE(order.has_value(), error.isEmpty());
        QCOMPARE(till.error().value_or(QString()), error);
        if (!gone) {
            const Money stored = isLoad ? LocalServiceModuleService::instance().getSimById(holderId)->balance
                                         : LocalDigitalBankingService::instance().getAccountById(holderId)->balance;
            QFETCH(QString, balanceAfter);
            QCOMPARE(stored, *Money::parse(balanceAfter));
        }
        if (!error.isEmpty()) {
            QCOMPARE(tillRowCount(QStringLiteral("orders")), 0);
            QCOMPARE(till.itemCount(), 1);
            return;
        }
        // The order's line is the service at its price, never a product.
        QCOMPARE(order->items.size(), 1);
        QCOMPARE(order->items.first().type(), QStringLiteral("service"));
        QVERIFY(!order->items.first().hasProductId());
        QFETCH(QString, charged);
        QCOMPARE(order->items.first().total(), Money::parse(charged));
        QCOMPARE(order->totalAmount, *Money::parse(charged));
        QCOMPARE(tillRowCount(QStringLiteral("service_transactions")), isLoad ? 1 : 0);
        QCOMPARE(tillRowCount(QStringLiteral("digital_transactions")), isLoad ? 0 : 1);
        if (isLoad) {
            return;
        }
        const RowMap transfer =
            *SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM digital_transactions"));
        QFETCH(QString, recordedAmount);
        QFETCH(QString, recordedTotal);
        QFETCH(QString, recordedFeeMethod);
        QFETCH(QString, recordedPhone);
        QCOMPARE(Money::fromDouble(transfer.value(QStringLiteral("amount")).toDouble()), *Money::parse(recordedAmount));
        QCOMPARE(Money::fromDouble(transfer.value(QStringLiteral("totalAmount")).toDouble()),
                 *Money::parse(recordedTotal));
        QCOMPARE(Money::fromDouble(transfer.value(QStringLiteral("fee")).toDouble()),
                 fee.isEmpty() ? Money() : *Money::parse(fee));
        QCOMPARE(transfer.value(QStringLiteral("type")).toString(), type);
        QCOMPARE(transfer.value(QStringLiteral("feePaymentMethod")).toString(), recordedFeeMethod);
        QCOMPARE(transfer.value(QStringLiteral("paymentMode")).toString(), QStringLiteral("Account"));
        QCOMPARE(transfer.value(QStringLiteral("customerPhone")).toString(), recordedPhone);
    }

    void anEmptyCartIsNotPlaced() {
        PosProvider till;
        QVERIFY(!till.placeOrder(1));
        QCOMPARE(till.error().value_or(QString()), QStringLiteral("Cart is empty"));
        QCOMPARE(tillRowCount(QStringLiteral("orders")), 0);
    }

    // After a sale only the sold products are read again: the grid shows their new stock in place.
    void aSaleRereadsTheSoldProducts() {
        const qint64 tea = storeTillProduct(QStringLiteral("TEA"), 100, 5);
        storeTillProduct(QStringLiteral("MILK"), 50, 4);
        PosProvider till;
        runTask(till.loadProducts());
        QCOMPARE(till.filteredCount(), 2);
        QSignalSpy reset(&till, &PosProvider::filteredReset);
        QSignalSpy rowChanged(&till, &PosProvider::filteredRowChanged);
        till.addToCart(storedTillProduct(tea));
        QVERIFY(till.placeOrder(1));
        QCOMPARE(reset.size(), 0);
        QCOMPARE(rowChanged.size(), 1);
        const int row = rowChanged.first().first().toInt();
        QCOMPARE(till.filteredAt(row).id, tea);
        QCOMPARE(till.filteredAt(row).quantity, 4);
        waitForOrderPush(till);
    }

    // An order counts as sent on 200 with "success" true; the "id" it answers is stored when it is a
    // whole number, and not needed: an order answered without one is not sent again.
    void pushAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // empty with status 0: the server answers itself
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        QTest::addColumn<bool>("synced");
        QTest::addColumn<qint64>("serverId"); // 0: the server's own; -1: none stored

        QTest::newRow("stored by the server") << 0 << QByteArray() << false << true << qint64(0);
        QTest::newRow("already there")
            << 200 << QByteArray(R"({"success": true, "existing": true, "id": 77})") << false << true
            << qint64(77);
        QTest::newRow("success false")
            << 200 << QByteArray(R"({"success": false, "id": 5})") << false << false << qint64(-1);
        QTest::newRow("no id") << 200 << QByteArray(R"({"success": true})") << false << true << qint64(-1);
        QTest::newRow("id as text") << 200 << QByteArray(R"({"success": true, "id": "5"})") << false << true
                                    << qint64(-1);
        QTest::newRow("id with a fraction")
            << 200 << QByteArray(R"({"success": true, "id": 5.5})") << false << true << qint64(-1);
        QTest::newRow("id zero") << 200 << QByteArray(R"({"success": true, "id": 0})") << false << true
                                 << qint64(-1);
        QTest::newRow("negative id") << 200 << QByteArray(R"({"success": true, "id": -3})") << false << true
                                     << qint64(-1);
        QTest::newRow("success as text")
            << 200 << QByteArray(R"({"success": "true", "id": 5})") << false << false << qint64(-1);
        QTest::newRow("server error") << 500 << QByteArray() << false << false << qint64(-1);
        QTest::newRow("session superseded")
            << 401 << QByteArray(R"({"success": false, "code": "SESSION_SUPERSEDED"})") << false << false
            << qint64(-1);
        QTest::newRow("no answer in time") << 0 << QByteArray() << true << false << qint64(-1);
    }

    void pushAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(bool, synced);
        QFETCH(qint64, serverId);
        HeldAnswer lateAnswer;
        if (late) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/orders"),
                                lateAnswer.on(fault(status, body)));
            ApiClient::setTimeLimit(std::chrono::milliseconds(300));
        } else if (status != 0) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/orders"), fault(status, body));
        }
        PosProvider till;
        till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("TEA"), 100, 5)));
        const std::optional<Order> order = till.placeOrder(1); // offline: stored, not sent
        QVERIFY(order);
        waitForOrderPush(till);
        QCOMPARE(orderPosts(server.requests()), 0);

        monitor->setConnected(true);
        runTask(till.syncUnsyncedOrders());
        const Order stored = *OrderService::instance().getOrderById(*order->id);
        QCOMPARE(stored.isSynced, synced ? 1 : 0);
        QCOMPARE(stored.serverId.has_value(), serverId >= 0);
        if (serverId >= 0) {
            const qint64 expected = serverId != 0 ? serverId : serverOrders().first().toObject().value("id").toInteger();
            QCOMPARE(*stored.serverId, expected);
        }
        // The next push sends only what is still unsent.
        lateAnswer.release(server);
        const int posted = orderPosts(server.requests());
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        runTask(TokenStore::setToken(account.token)); // a refused session signed the till out
        runTask(till.syncUnsyncedOrders());
        QCOMPARE(orderPosts(server.requests()), posted + (synced ? 0 : 1));
        QCOMPARE(OrderService::instance().getOrderById(*order->id)->isSynced, 1);
    }

    // The answer of the first send is lost after the server stored the order: the next push sends
    // the same order number, the server answers the order it has, and there is one server order.
    void aLostAnswerLeavesOneServerOrder() {
        HeldAnswer lost;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/orders"), lost.onNext());
        ApiClient::setTimeLimit(std::chrono::milliseconds(300));
        monitor->setConnected(true);
        PosProvider till;
        till.addToCart(storedTillProduct(storeTillProduct(QStringLiteral("TEA"), 100, 5)));
        const std::optional<Order> order = till.placeOrder(1);
        QVERIFY(order);
        waitForOrderPush(till);
        QCOMPARE(OrderService::instance().getOrderById(*order->id)->isSynced, 0);
        lost.release(server);
        QCOMPARE(serverOrders().size(), 1); // the server did store it

        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        runTask(till.syncUnsyncedOrders());
        const Order stored = *OrderService::instance().getOrderById(*order->id);
        QCOMPARE(stored.isSynced, 1);
        QCOMPARE(serverOrders().size(), 1);
        QCOMPARE(*stored.serverId, serverOrders().first().toObject().value("id").toInteger());
    }

    // A product made on this computer and sold before it reached the server: its order waits, without
    // holding up the order after it, and goes with the next push once the product has its server id.
    // A product deleted meanwhile holds nothing: its line goes without an id.
    void anOrderWaitsForItsProduct() {
        const qint64 fresh = storeTillProduct(QStringLiteral("NEW"), 40, 5, false);
        const qint64 known = storeTillProduct(QStringLiteral("OLD"), 10, 5);
        const qint64 dropped = storeTillProduct(QStringLiteral("GONE"), 15, 5, false);
        PosProvider till;
        const auto sell = [&till](const QList<qint64>& products) {
            for (const qint64 id : products) {
                till.addToCart(storedTillProduct(id));
            }
            const std::optional<Order> order = till.placeOrder(1); // offline: stored, not sent
            waitForOrderPush(till);
            return *order;
        };
        const Order waiting = sell({fresh, known});
        const Order orphan = sell({dropped});
        const Order plain = sell({known});
        const auto synced = [](const Order& order) { return OrderService::instance().getOrderById(*order.id)->isSynced; };

        monitor->setConnected(true);
        runTask(till.syncUnsyncedOrders());
        QCOMPARE(synced(waiting), 0);
        QCOMPARE(synced(orphan), 0);
        QCOMPARE(synced(plain), 1); // sent past the two that wait
        QCOMPARE(orderPosts(server.requests()), 1);

        LocalProductService::instance().deleteProduct(dropped);
        runTask(till.syncUnsyncedOrders());
        QCOMPARE(synced(waiting), 0);
        QCOMPARE(synced(orphan), 1);
        QCOMPARE(serverOrders().size(), 2);

        // The catalogue's push gives the product its server id; the next order push sends the order.
        ProductProvider products(nullptr);
        runTask(products.syncUnsyncedProducts());
        const std::optional<qint64> productServerId = storedTillProduct(fresh).serverId;
        QVERIFY(productServerId);
        runTask(till.syncUnsyncedOrders());
        const Order sent = *OrderService::instance().getOrderById(*waiting.id);
        QCOMPARE(sent.isSynced, 1);
        QCOMPARE(orderPosts(server.requests()), 3);
        QHash<QString, QJsonArray> linesOnServer;
        for (const QJsonValue& order : serverOrders()) {
            linesOnServer.insert(order.toObject().value(QStringLiteral("orderNumber")).toString(),
                                 QJsonDocument::fromJson(order.toObject().value(QStringLiteral("items")).toString().toUtf8())
                                     .array());
        }
        const QJsonArray lines = linesOnServer.value(waiting.orderNumber);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).toObject().value(QStringLiteral("productId")).toInteger(), *productServerId);
        QCOMPARE(lines.at(1).toObject().value(QStringLiteral("productId")).toInteger(), 5000 + known);
        QVERIFY(!lines.at(0).toObject().contains(QStringLiteral("localProductId")));
        QVERIFY(linesOnServer.value(orphan.orderNumber).at(0).toObject().value(QStringLiteral("productId")).isNull());
        // This computer keeps the lines as they were sent.
        QCOMPARE(sent.items.first().toJson().value(QStringLiteral("productId")).toInteger(),
                 *productServerId);
        QVERIFY(!sent.items.first().localProductId());
    }

    // A transfer line keeps what its account moved and its fee on this computer, for the receipt, also
    // once the order is sent; the server gets the line in its own form, without them.
    void aTransferLineKeepsItsFiguresHere() {
        PosProvider::ServiceLine cashIn;
        cashIn.title = QStringLiteral("Cash In - Easypaisa");
        cashIn.accountId =
            LocalDigitalBankingService::instance().addAccount(shopWallet(QStringLiteral("Easypaisa"), 5000));
        cashIn.digitalTxType = QStringLiteral("Cash In");
        cashIn.transferAmount = Money::fromWhole(1000);
        cashIn.fee = Money::fromWhole(10);
        cashIn.feePaymentMethod = QStringLiteral("Cash");
        PosProvider till;
        till.addServiceToCart(cashIn);
        const std::optional<Order> order = till.placeOrder(1); // offline: stored, not sent
        QVERIFY(order);
        waitForOrderPush(till);
        const OrderLineTransfer moved{QStringLiteral("Cash In"), Money::fromWhole(1000), Money::fromWhole(10)};
        QCOMPARE(order->items.first().transfer(), std::optional<OrderLineTransfer>(moved));

        monitor->setConnected(true);
        runTask(till.syncUnsyncedOrders());
        const Order sent = *OrderService::instance().getOrderById(*order->id);
        QCOMPARE(sent.isSynced, 1);
        QCOMPARE(sent.items.first().transfer(), std::optional<OrderLineTransfer>(moved));
        QCOMPARE(serverOrders().size(), 1);
        const QByteArray sentLines =
            serverOrders().first().toObject().value(QStringLiteral("items")).toString().toUtf8();
        const QJsonObject line = QJsonDocument::fromJson(sentLines).array().first().toObject();
        QCOMPARE(line.keys(), (QStringList{"lineDiscount", "price", "productId", "productName", "quantity", "total",
                                           "type"}));
        QCOMPARE(line.value(QStringLiteral("total")).toDouble(), 10.0);
    }

    // Pushes asked for while one runs join it: every order is posted once.
    void pushesGoOneAtATime() {
        PosProvider till;
        const qint64 tea = storeTillProduct(QStringLiteral("TEA"), 100, 10);
        for (int i = 0; i < 3; ++i) {
            till.addToCart(storedTillProduct(tea));
            QVERIFY(till.placeOrder(1));
        }
        waitForOrderPush(till);
        monitor->setConnected(true);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/orders"), fault(0, {}, 100));
        QCoro::Task<void> first = till.syncUnsyncedOrders();
        QCoro::Task<void> second = till.syncUnsyncedOrders();
        till.addToCart(storedTillProduct(tea));
        QVERIFY(till.placeOrder(1)); // its own push joins as well
        runTask(std::move(second));
        runTask(std::move(first));
        waitForOrderPush(till);
        QCOMPARE(orderPosts(server.requests()), 4);
        QVERIFY(OrderService::instance().getUnsyncedOrders().isEmpty());
        QCOMPARE(serverOrders().size(), 4);
    }

    // A server that does not answer ends the push at its first order: the others wait for the next
    // push instead of each waiting out the time limit. A backlog longer than one read goes out whole.
    void pushOfABacklog() {
        PosProvider till;
        const qint64 tea = storeTillProduct(QStringLiteral("TEA"), 100, 500);
        for (int i = 0; i < 120; ++i) {
            till.addToCart(storedTillProduct(tea));
            QVERIFY(till.placeOrder(1)); // offline: stored, not sent
        }
        waitForOrderPush(till);
        monitor->setConnected(true);
        HeldAnswer unanswered;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/orders"), unanswered.on());
        ApiClient::setTimeLimit(std::chrono::milliseconds(300));
        runTask(till.syncUnsyncedOrders());
        unanswered.release(server); // what else was sent meanwhile is carried out and counted
        QCOMPARE(orderPosts(server.requests()), 1);
        QCOMPARE(OrderService::instance().getUnsyncedOrders().size(), 120);

        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        runTask(till.syncUnsyncedOrders());
        QVERIFY(OrderService::instance().getUnsyncedOrders().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(serverOrders().size(), 120, 5000);
    }
};

QTEST_GUILESS_MAIN(PosProviderTest)
#include "pos_provider_test.moc"
