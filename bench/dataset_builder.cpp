#include "dataset_builder.h"

#include "core/iso_date_time.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cmath>

namespace {
const QStringList categoryNames{
    QStringLiteral("Beverages"), QStringLiteral("Snacks"),   QStringLiteral("Dairy"),
    QStringLiteral("Bakery"),    QStringLiteral("Household"), QStringLiteral("Personal Care"),
    QStringLiteral("Stationery"), QStringLiteral("Mobile Accessories"), QStringLiteral("Frozen"),
    QStringLiteral("Spices")};
const QStringList brands{QStringLiteral("Sunrise"),  QStringLiteral("Green Valley"), QStringLiteral("Royal"),
                         QStringLiteral("Crescent"), QStringLiteral("Bluebird"),     QStringLiteral("Everfresh"),
                         QStringLiteral("Northstar"), QStringLiteral("Kitchen King")};
const QStringList adjectives{QStringLiteral("Classic"), QStringLiteral("Premium"), QStringLiteral("Family"),
                             QStringLiteral("Lite"),    QStringLiteral("Extra"),   QStringLiteral("Fresh"),
                             QStringLiteral("Spicy"),   QStringLiteral("Original")};
const QStringList nouns{QStringLiteral("Tea"),     QStringLiteral("Biscuits"), QStringLiteral("Milk"),
                        QStringLiteral("Bread"),   QStringLiteral("Soap"),     QStringLiteral("Shampoo"),
                        QStringLiteral("Juice"),   QStringLiteral("Chips"),    QStringLiteral("Notebook"),
                        QStringLiteral("Charger"), QStringLiteral("Rice"),     QStringLiteral("Detergent"),
                        QStringLiteral("Yogurt"),  QStringLiteral("Cable"),    QStringLiteral("Masala")};
const QStringList units{QStringLiteral("pcs"), QStringLiteral("pack"), QStringLiteral("kg"), QStringLiteral("ltr"),
                        QStringLiteral("box")};
const QStringList paymentMethods{QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("cash"),
                                 QStringLiteral("card"), QStringLiteral("online")};

double money(double value) {
    return std::round(value * 100.0) / 100.0;
}

void bindText(SQLite::Statement& statement, int index, const QString& text) {
    statement.bind(index, text.toStdString());
}
} // namespace

DatasetBuilder::DatasetBuilder(SQLite::Database& db, unsigned seed)
    : _db(db)
    , _seed(seed) {}

QString DatasetBuilder::skuOf(int n) {
    return QStringLiteral("SKU-%1").arg(n, 6, 10, QLatin1Char('0'));
}

void DatasetBuilder::build(const Size& size) {
    addCategories();
    addProducts(size.products);
    addOrders(size.orders);
    addGeneratedBarcodes();
    addShifts(size.shifts);
    addCashTransactions(size.cashEntries);
}

void DatasetBuilder::addCategories() {
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT OR IGNORE INTO categories (name, status, createdOn, isSynced) "
                                  "VALUES (?, 1, ?, 0)");
    const QString now = IsoDateTime::now();
    for (const QString& name : categoryNames) {
        bindText(insert, 1, name);
        bindText(insert, 2, now);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

void DatasetBuilder::addProducts(int count) {
    QRandomGenerator random(_seed);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(
        _db, "INSERT INTO products (name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, "
             "createdBy, description, discountValue, quantityAlert, productType, status, imagePath, createdOn, "
             "isSynced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    for (int n = _productCount + 1; n <= _productCount + count; ++n) {
        const QString name = QStringLiteral("%1 %2 %3 %4")
                                 .arg(brands.at(random.bounded(brands.size())),
                                      adjectives.at(random.bounded(adjectives.size())),
                                      nouns.at(random.bounded(nouns.size())))
                                 .arg(50 * (1 + random.bounded(20)));
        const double purchase = money(10.0 + random.bounded(2000.0));
        const double sale = money(purchase * (1.1 + random.bounded(0.5)));
        bindText(insert, 1, name);
        bindText(insert, 2, skuOf(n));
        bindText(insert, 3, categoryNames.at(random.bounded(categoryNames.size())));
        bindText(insert, 4, brands.at(random.bounded(brands.size())));
        insert.bind(5, purchase);
        insert.bind(6, sale);
        insert.bind(7, money((sale - purchase) / sale * 100.0));
        bindText(insert, 8, units.at(random.bounded(units.size())));
        insert.bind(9, random.bounded(200));
        bindText(insert, 10, QStringLiteral("owner"));
        bindText(insert, 11, QStringLiteral("Synthetic product %1").arg(n));
        insert.bind(12, 0.0);
        insert.bind(13, 5 + random.bounded(10));
        bindText(insert, 14, QStringLiteral("product"));
        insert.bind(15, random.bounded(20) == 0 ? 0 : 1);
        bindText(insert, 16, IsoDateTime::format(start.addSecs(random.bounded(365 * 24 * 3600))));
        insert.bind(17, random.bounded(10) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    _productCount += count;
    transaction.commit();
}

void DatasetBuilder::addOrders(int count) {
    if (_productCount == 0) {
        return;
    }
    QRandomGenerator random(_seed + 1);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(
        _db, "INSERT INTO orders (userId, orderNumber, customerId, customerName, items, subtotal, shipping, tax, "
             "discount, roundoff, totalAmount, cashReceived, changeAmount, paymentMethod, status, createdOn, "
             "isSynced) VALUES (1, ?, NULL, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 'completed', ?, ?)");
    // Orders spread over the last year, in time order, a few hundred a day.
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    const double step = 365.0 * 24 * 3600 / std::max(1, count);
    for (int n = 1; n <= count; ++n) {
        const int lines = 1 + random.bounded(5);
        QJsonArray items;
        double subtotal = 0;
        for (int line = 0; line < lines; ++line) {
            const int product = 1 + random.bounded(_productCount);
            const int quantity = 1 + random.bounded(4);
            const double price = money(20.0 + random.bounded(2500.0));
            const double total = money(price * quantity);
            subtotal += total;
            items.append(QJsonObject{{QStringLiteral("productId"), product},
                                     {QStringLiteral("productName"), QStringLiteral("Product ") + skuOf(product)},
                                     {QStringLiteral("price"), price},
                                     {QStringLiteral("quantity"), quantity},
                                     {QStringLiteral("lineDiscount"), 0},
                                     {QStringLiteral("total"), total},
                                     {QStringLiteral("type"), QStringLiteral("product")}});
        }
        subtotal = money(subtotal);
        const double discount = random.bounded(10) == 0 ? money(subtotal * 0.05) : 0.0;
        const double tax = 0.0;
        const double exact = subtotal - discount + tax;
        const double total = std::round(exact);
        const QString method = paymentMethods.at(random.bounded(paymentMethods.size()));
        const double cash = method == QLatin1String("cash") ? std::ceil(total / 500.0) * 500.0 : total;
        const QDateTime createdOn = start.addSecs(static_cast<qint64>(step * n));
        bindText(insert, 1, QStringLiteral("ORD-%1").arg(n, 8, 10, QLatin1Char('0')));
        bindText(insert, 2, random.bounded(4) == 0 ? QStringLiteral("Walk-in Customer") : QString());
        bindText(insert, 3, QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)));
        insert.bind(4, subtotal);
        insert.bind(5, tax);
        insert.bind(6, discount);
        insert.bind(7, money(total - exact));
        insert.bind(8, total);
        insert.bind(9, cash);
        insert.bind(10, money(cash - total));
        bindText(insert, 11, method);
        bindText(insert, 12, IsoDateTime::format(createdOn));
        insert.bind(13, random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

QString DatasetBuilder::barcodeValueOf(qint64 productId) {
    return QString::number(200000000000LL + productId);
}

void DatasetBuilder::addGeneratedBarcodes() {
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(
        _db,
        "INSERT INTO generated_barcodes (productId, productName, sku, barcodeValue, barcodeFormat, price, "
        "companyName, sequenceNumber, quantity, paperSize, generatedAt, isSynced) "
        "SELECT p.id, p.name, p.sku, CAST(200000000000 + p.id AS TEXT), 'Code128', p.salePrice, 'Store', "
        "1700000000000 + p.id, 1, 'A4', p.createdOn, p.isSynced FROM products p "
        "WHERE NOT EXISTS (SELECT 1 FROM generated_barcodes b WHERE b.productId = p.id)");
    insert.exec();
    transaction.commit();
}

void DatasetBuilder::addShifts(int count) {
    QRandomGenerator random(_seed + 2);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT INTO shifts (userId, userName, cashInHand, startTime, endTime, "
                                  "totalSales, totalOrders, status, "
                                  "createdOn, isSynced) VALUES (1, 'owner', ?, ?, ?, ?, ?, ?, ?, ?)");
    const QDate today = QDate::currentDate();
    for (int n = count - 1; n >= 0; --n) {
        const QDateTime start(today.addDays(-n), QTime(9, 0));
        const bool active = n == 0;
        insert.bind(1, money(1000.0 + random.bounded(9000.0)));
        bindText(insert, 2, IsoDateTime::format(start));
        if (active) {
            insert.bind(3);
        } else {
            bindText(insert, 3, IsoDateTime::format(start.addSecs(12 * 3600)));
        }
        insert.bind(4, active ? 0.0 : money(50000.0 + random.bounded(200000.0)));
        insert.bind(5, active ? 0 : 100 + random.bounded(400));
        bindText(insert, 6, active ? QStringLiteral("active") : QStringLiteral("closed"));
        bindText(insert, 7, IsoDateTime::format(start));
        insert.bind(8, active || random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

void DatasetBuilder::addCashTransactions(int count) {
    QRandomGenerator random(_seed + 3);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(
        _db,
        "INSERT INTO cash_transactions (type, amount, note, createdOn, isSynced) VALUES (?, ?, ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    const double step = 365.0 * 24 * 3600 / std::max(1, count);
    for (int n = 1; n <= count; ++n) {
        const bool in = random.bounded(3) != 0;
        bindText(insert, 1, in ? QStringLiteral("cash_in") : QStringLiteral("cash_out"));
        insert.bind(2, money(100.0 + random.bounded(5000.0)));
        bindText(insert, 3, in ? QStringLiteral("Float top-up") : QStringLiteral("Petty cash"));
        bindText(insert, 4, IsoDateTime::format(start.addSecs(static_cast<qint64>(step * n))));
        insert.bind(5, random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}
