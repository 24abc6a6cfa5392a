/*
 * Fills a shop database with made-up rows for benchmarks: a year of products, orders and
 * purchases, with the people, payments, SIM sales and shifts around them. One call runs the steps
 * in a fixed order, because later steps pick from what earlier ones wrote, either through the
 * in-memory catalogue and the row counters or by querying the tables. A step works inside its own
 * transaction, and those that draw random values use a generator seeded with the base seed plus
 * their own offset, so a change to the draws of one step does not disturb another. Dates are
 * counted back from the current clock, so they move with the day of the run. Many rows refer to
 * others by number, which relies on tables that start empty and number their rows from 1.
 */
#include "dataset_builder.h"

#include "core/values/iso_date_time.h"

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
// addCategories writes these as rows and addProducts draws from the same list, so a product's
// category has a matching row in the categories table.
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
// Repeating "cash" weights the draw: three entries of five make about 60% of orders cash, with 20%
// each for card and online.
const QStringList paymentMethods{QStringLiteral("cash"), QStringLiteral("cash"), QStringLiteral("cash"),
                                 QStringLiteral("card"), QStringLiteral("online")};

// Rounds to two decimals by scaling to hundredths: 33.333 becomes 3333.3, then 3333, then 33.33.
// The result is still a binary double, so sums of rounded amounts are rounded again before they
// are stored.
double money(double value) {
    return std::round(value * 100.0) / 100.0;
}

// A catalogue name: of about 19,000 possible, so that a big catalogue holds several products of one name.
QString productName(QRandomGenerator& random) {
    // The first arg call fills three places at once and the second fills %4 with a size from 50 to
    // 1000 in steps of 50. That gives 8 x 8 x 15 x 20 = 19,200 possible names.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(brands.at(random.bounded(brands.size())), adjectives.at(random.bounded(adjectives.size())),
             nouns.at(random.bounded(nouns.size())))
        .arg(50 * (1 + random.bounded(20)));
}

// The text goes in as UTF-8, and SQLiteCpp copies a bound std::string, so the temporary may end
// with the call. A null QString becomes empty text here, not NULL; use bindNull where the column
// must be NULL.
void bindText(SQLite::Statement& statement, int index, const QString& text) {
    statement.bind(index, text.toStdString());
}
} // namespace

// The builder keeps a reference to the database, which must outlive it. Nothing is written until
// build is called.
DatasetBuilder::DatasetBuilder(SQLite::Database& db, unsigned seed)
    : _db(db)
    , _seed(seed) {}

// The account server numbers the rows of every shop it serves from one sequence, so a shop's own
// server ids lie spread among other shops' ids rather than one after the other.
qint64 DatasetBuilder::serverIdOf(int n) {
    // Product 1 gets 700037 and product 2 gets 700074. Widening n to 64 bits before the
    // multiplication keeps large numbers from overflowing int.
    return 700000 + qint64{n} * 37;
}

// Pads to six digits, so 42 gives "SKU-000042"; a longer number is kept whole. Purchases and held
// carts also use it to make up the product names on their lines.
QString DatasetBuilder::skuOf(int n) {
    return QStringLiteral("SKU-%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The order matters. Orders need the catalogue that addProducts fills, purchases need both
// products and suppliers, the supplier ledger reads the purchases back, the request keys are taken
// from unsynced orders, and barcodes are copied from product rows. Since the steps commit one by
// one, a failure halfway leaves the finished steps in the database.
void DatasetBuilder::build(const Size& size) {
    addCategories();
    addProducts(size.products);
    addOrders(size.orders);
    addUsersAndSettings();
    addCustomers(size.customers);
    addSuppliers(size.suppliers);
    addEmployees(size.employees);
    addPurchases(size.purchases);
    addSupplierLedger();
    addFinance();
    addHeldCartsAndPendingDeletes();
    addGeneratedBarcodes();
    addShifts(size.shifts);
    addCashTransactions(size.cashEntries);
}

// OR IGNORE skips a row that would break a uniqueness rule instead of failing the step, so
// categories already protected by such a rule do no harm. All new rows share one creation time.
void DatasetBuilder::addCategories() {
    // Rolls back in its destructor unless commit was reached, so an exception on the way leaves
    // none of this step's rows. The other steps rely on the same behaviour, and one commit per
    // step is also far quicker than one per row.
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT OR IGNORE INTO categories (name, status, createdOn, isSynced) "
                                  "VALUES (?, 1, ?, 0)");
    const QString now = IsoDateTime::now();
    for (const QString& name : categoryNames) {
        bindText(insert, 1, name);
        bindText(insert, 2, now);
        insert.exec();
        // SQLite refuses new bindings on a statement that has run and was not reset. The reset
        // keeps the old bindings, so in the loops below every parameter has to be bound again for
        // each row, NULLs included.
        insert.reset();
    }
    transaction.commit();
}

// Adds count products numbered on from _productCount, so a second call continues the SKUs and
// server ids instead of repeating them. It also records each product in _catalogue, from which
// addOrders picks. The number n is used as the row's local id although the INSERT does not set
// one, so the table must have numbered its rows from 1 without gaps.
void DatasetBuilder::addProducts(int count) {
    QRandomGenerator random(_seed);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(
        _db, "INSERT INTO products (name, sku, category, brand, purchasePrice, salePrice, margin, unit, quantity, "
             "createdBy, description, discountValue, quantityAlert, productType, status, imagePath, createdOn, "
             "isSynced, serverId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    for (int n = _productCount + 1; n <= _productCount + count; ++n) {
        // Some products share the name of an earlier one (another size or supplier of the same goods).
        const QString name = !_catalogue.empty() && random.bounded(25) == 0
                                 ? _catalogue.at(random.bounded(static_cast<int>(_catalogue.size()))).name
                                 : productName(random);
        // Purchase prices run from 10 to just under 2010, and the sale price is 1.1 to 1.6 times
        // that. The purchase price can't be zero, so the margin below always has a divisor above
        // zero.
        const double purchase = money(10.0 + random.bounded(2000.0));
        const double sale = money(purchase * (1.1 + random.bounded(0.5)));
        bindText(insert, 1, name);
        bindText(insert, 2, skuOf(n));
        bindText(insert, 3, categoryNames.at(random.bounded(categoryNames.size())));
        bindText(insert, 4, brands.at(random.bounded(brands.size())));
        insert.bind(5, purchase);
        insert.bind(6, sale);
        // The margin is a percentage of the sale price, not of the cost: bought at 100 and sold at
        // 125 gives 25 / 125 = 20%, not 25%.
        insert.bind(7, money((sale - purchase) / sale * 100.0));
        bindText(insert, 8, units.at(random.bounded(units.size())));
        // Opening stock of 0 to 199. addPurchases later adds to it and supplier returns take from
        // it; addOrders leaves it alone.
        insert.bind(9, random.bounded(200));
        bindText(insert, 10, QStringLiteral("owner"));
        bindText(insert, 11, QStringLiteral("Synthetic product %1").arg(n));
        insert.bind(12, 0.0);
        insert.bind(13, 5 + random.bounded(10));
        bindText(insert, 14, QStringLiteral("product"));
        insert.bind(15, random.bounded(20) == 0 ? 0 : 1);
        bindText(insert, 16, IsoDateTime::format(start.addSecs(random.bounded(365 * 24 * 3600))));
        // Nine in ten products are synced. The second draw below happens only for the rest and
        // gives half of them a server id anyway, so of 1000 products about 900 are synced, 50 are
        // unsynced with an id and 50 have none.
        const bool synced = random.bounded(10) != 0;
        insert.bind(17, synced ? 1 : 0);
        // Most products reached the server; a few made lately wait for it with no server id.
        const std::optional<qint64> serverId =
            synced || random.bounded(2) == 0 ? std::optional<qint64>(serverIdOf(n)) : std::nullopt;
        if (serverId) {
            insert.bind(18, static_cast<int64_t>(*serverId));
        } else {
            // Binding with an index alone sets NULL. It has to be done explicitly, or the server
            // id of the previous product would still be bound and would be written again.
            insert.bind(18);
        }
        insert.exec();
        insert.reset();
        // The entry keeps the sale price and the exact name stored in the row, so order lines made
        // from it agree with the products table.
        _catalogue.push_back({n, serverId, name, sale});
    }
    // Raised only after the loop, because the loop's end and the numbering both read it; raising
    // it inside would move the end further away with each product.
    _productCount += count;
    transaction.commit();
}

// Writes orders whose lines are stored as JSON text in the order row. Without products there is
// nothing to sell and it returns early, which also protects the draws from _catalogue, since a
// range of zero gives no valid index.
void DatasetBuilder::addOrders(int count) {
    if (_productCount == 0) {
        return;
    }
    QRandomGenerator random(_seed + 1);
    // Products sold and deleted since: their lines keep the server id and the name they had.
    std::vector<CatalogueEntry> deleted;
    // One deleted product for every fifty live ones, and at least one, so that the list is never
    // empty when a line picks from it. Their server ids follow the last live product: with 1000
    // products they are numbered 1001 to 1020, giving 737037 up to 737740.
    for (int n = 1; n <= std::max(1, _productCount / 50); ++n) {
        // The local id 0 is a filler that never reaches an order, as these entries have a server
        // id and localProductId is written only for entries without one.
        deleted.push_back({0, serverIdOf(_productCount + n), productName(random), money(20.0 + random.bounded(2500.0))});
    }
    SQLite::Transaction transaction(_db);
    // The bind indexes below count only the question marks. The user, customer id, shipping and
    // status are fixed in the SQL, so they take no index; a value turned into a parameter here
    // shifts all the indexes after it.
    SQLite::Statement insert(
        _db, "INSERT INTO orders (userId, orderNumber, customerId, customerName, items, subtotal, shipping, tax, "
             "discount, roundoff, totalAmount, cashReceived, changeAmount, paymentMethod, status, createdOn, "
             "isSynced) VALUES (1, ?, NULL, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 'completed', ?, ?)");
    // Orders spread over the last year, in time order, a few hundred a day.
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    // Seconds between two orders: 73,000 orders over the year are 432 seconds apart, or 200 a day.
    // The max avoids a division by zero when count is 0.
    const double step = 365.0 * 24 * 3600 / std::max(1, count);
    for (int n = 1; n <= count; ++n) {
        const int lines = 1 + random.bounded(5);
        QJsonArray items;
        double subtotal = 0;
        for (int line = 0; line < lines; ++line) {
            // A line as the till writes it: the product's server id, or its local id while it has
            // none; its name and its price.
            const CatalogueEntry& product = random.bounded(100) == 0
                                                ? deleted.at(random.bounded(static_cast<int>(deleted.size())))
                                                : _catalogue.at(random.bounded(static_cast<int>(_catalogue.size())));
            const int quantity = 1 + random.bounded(4);
            // Each line is rounded before it is added, so the subtotal is the sum of the line
            // totals as they are stored in the JSON.
            const double total = money(product.price * quantity);
            subtotal += total;
            // For a product without a server id, productId is a JSON null and the local id goes
            // into a separate key below. A reader can thus tell the two kinds of id apart even
            // when their numbers could be confused.
            QJsonObject item{{QStringLiteral("productId"), product.serverId ? QJsonValue(*product.serverId) : QJsonValue()},
                             {QStringLiteral("productName"), product.name},
                             {QStringLiteral("price"), product.price},
                             {QStringLiteral("quantity"), quantity},
                             {QStringLiteral("lineDiscount"), 0},
                             {QStringLiteral("total"), total},
                             {QStringLiteral("type"), QStringLiteral("product")}};
            if (!product.serverId) {
                item.insert(QStringLiteral("localProductId"), product.localId);
            }
            items.append(item);
        }
        // Adding doubles can leave a tiny remainder beyond the second decimal; rounding once more
        // removes it before the discount is worked out from the sum.
        subtotal = money(subtotal);
        const double discount = random.bounded(10) == 0 ? money(subtotal * 0.05) : 0.0;
        const double tax = 0.0;
        const double exact = subtotal - discount + tax;
        // Orders are settled in whole units and the difference is stored as roundoff. For a
        // subtotal of 1234.56 with a discount of 61.73, the exact sum is 1172.83, the total 1173
        // and the roundoff 0.17.
        const double total = std::round(exact);
        const QString method = paymentMethods.at(random.bounded(paymentMethods.size()));
        // A cash customer hands over the next multiple of 500: for a total of 1173 that is 1500,
        // with 327 in change. A total already on a multiple gives no change, nor do card and
        // online orders, where the amount received equals the total.
        const double cash = method == QLatin1String("cash") ? std::ceil(total / 500.0) * 500.0 : total;
        // Rising with n keeps row order and time order the same; the last order falls at about the
        // present moment.
        const QDateTime createdOn = start.addSecs(static_cast<qint64>(step * n));
        // The order number comes from the loop alone and starts at ORD-00000001 on every call,
        // unlike product and purchase numbers, which continue from a counter.
        bindText(insert, 1, QStringLiteral("ORD-%1").arg(n, 8, 10, QLatin1Char('0')));
        // About a quarter carry the walk-in name. The others get empty text rather than NULL, as
        // bindText turns a null QString into an empty string.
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
        // About one order in twenty is left unsynced. addHeldCartsAndPendingDeletes later takes
        // the newest of these for its request keys.
        insert.bind(13, random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

namespace {
const QStringList firstNames{QStringLiteral("Ali"),   QStringLiteral("Sana"),  QStringLiteral("Omar"),
                             QStringLiteral("Ayesha"), QStringLiteral("Bilal"), QStringLiteral("Zara"),
                             QStringLiteral("Hamza"), QStringLiteral("Fatima"), QStringLiteral("Usman"),
                             QStringLiteral("Hira")};
const QStringList lastNames{QStringLiteral("Khan"),  QStringLiteral("Ahmed"), QStringLiteral("Malik"),
                            QStringLiteral("Sheikh"), QStringLiteral("Qureshi"), QStringLiteral("Butt"),
                            QStringLiteral("Raza"),  QStringLiteral("Siddiqui")};
const QStringList cities{QStringLiteral("Lahore"), QStringLiteral("Karachi"), QStringLiteral("Islamabad"),
                         QStringLiteral("Multan"), QStringLiteral("Faisalabad")};
const QStringList designations{QStringLiteral("Cashier"), QStringLiteral("Store Keeper"), QStringLiteral("Manager"),
                               QStringLiteral("Sales Assistant")};

// The date alone, for the payment, return and credit note dates of the supplier ledger. Columns
// that hold a full moment go through IsoDateTime instead.
QString dayText(const QDateTime& moment) {
    return moment.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Gives a name to SQLiteCpp's bind with no value, which sets the parameter to NULL. It also clears
// what the previous row had bound there.
void bindNull(SQLite::Statement& statement, int index) {
    statement.bind(index);
}
} // namespace

// Creates the owner, two sub-users with their permissions, and the single settings row. Orders,
// shifts and cash entries are written with user id 1, which is the owner's only if this step adds
// the first row ever put in users.
void DatasetBuilder::addUsersAndSettings() {
    SQLite::Transaction transaction(_db);
    const QString now = IsoDateTime::now();
    // Dataset accounts cannot sign in: their password field holds no hash of any password.
    SQLite::Statement user(_db, "INSERT INTO users (parentId, name, username, email, password, role, status, "
                                "createdOn, isSynced) VALUES (?, ?, ?, ?, '!dataset', ?, 1, ?, 1)");
    // The owner must stay first: the loop treats the first entry as the parent and points the
    // entries after it to that row.
    const QList<std::pair<QString, QString>> users{{QStringLiteral("Shop Owner"), QStringLiteral("owner")},
                                                  {QStringLiteral("Head Cashier"), QStringLiteral("admin")},
                                                  {QStringLiteral("Evening Cashier"), QStringLiteral("staff")}};
    // Zero means that the owner is not inserted yet. SQLite's automatic row ids start at 1, so it
    // can't be mistaken for a real id.
    qint64 ownerId = 0;
    for (const auto& [name, role] : users) {
        if (ownerId == 0) {
            bindNull(user, 1);
        } else {
            user.bind(1, static_cast<int64_t>(ownerId));
        }
        // "Shop Owner" becomes "shop.owner", which serves as the username and as the first part of
        // the e-mail address.
        const QString login = name.toLower().replace(QLatin1Char(' '), QLatin1Char('.'));
        bindText(user, 2, name);
        bindText(user, 3, login);
        bindText(user, 4, login + QStringLiteral("@dataset.shop"));
        bindText(user, 5, role);
        bindText(user, 6, now);
        user.exec();
        user.reset();
        if (ownerId == 0) {
            ownerId = _db.getLastInsertRowid();
            continue;
        }
        // Has to be read before the permission rows go in, because each insert on this connection
        // replaces the last row id.
        const qint64 subUserId = _db.getLastInsertRowid();
        SQLite::Statement permission(_db, "INSERT INTO permissions (ownerId, subUserId, module, canView, canAdd, "
                                          "canEdit, canDelete, isSynced) VALUES (?, ?, ?, 1, ?, ?, ?, 1)");
        for (const char* module : {"products", "orders", "customers", "suppliers", "purchases", "reports"}) {
            const bool admin = role == QLatin1String("admin");
            permission.bind(1, static_cast<int64_t>(ownerId));
            permission.bind(2, static_cast<int64_t>(subUserId));
            permission.bind(3, module);
            // canView is fixed at 1 in the SQL, so index 4 is canAdd. Both sub-users may view and
            // add in all six modules, while editing and deleting, indexes 5 and 6, are given to
            // the admin alone.
            permission.bind(4, 1);
            permission.bind(5, admin ? 1 : 0);
            permission.bind(6, admin ? 1 : 0);
            permission.exec();
            permission.reset();
        }
    }
    // The fixed values match the generated orders: tax is off at 0 percent, as the orders carry no
    // tax, and rounding is "nearest", as their totals are rounded to the nearest whole unit.
    SQLite::Statement settings(
        _db, "INSERT INTO settings (companyName, tagline, phone, email, address, printerType, showLogo, showAddress, "
             "showPhone, showTaxBreakdown, footerMessage, currency, currencyPosition, taxPercent, enableTax, "
             "rounding, updatedOn, isSynced) VALUES ('Corner Shop', 'Everything for the home', '042-35550000', "
             "'hello@dataset.shop', '12 Mall Road, Lahore', '80mm', 0, 1, 1, 0, 'Thank you for shopping with us', "
             "'Rs', 'before', 0, 0, 'nearest', ?, 1)");
    bindText(settings, 1, now);
    settings.exec();
    transaction.commit();
}

// Adds customers with names drawn from short lists, so many share a full name; the running number
// in the e-mail address sets apart those that have one.
void DatasetBuilder::addCustomers(int count) {
    QRandomGenerator random(_seed + 2);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT INTO customers (firstName, lastName, email, phone, address, city, state, "
                                  "country, postalCode, status, createdOn, isSynced) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 'Punjab', 'Pakistan', ?, ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    for (int n = 1; n <= count; ++n) {
        bindText(insert, 1, firstNames.at(random.bounded(firstNames.size())));
        bindText(insert, 2, lastNames.at(random.bounded(lastNames.size())));
        // About a third have no e-mail, stored as NULL like the customer store does.
        if (random.bounded(3) == 0) {
            bindNull(insert, 3);
        } else {
            bindText(insert, 3, QStringLiteral("customer%1@mail.pk").arg(n));
        }
        // The base of 100000000 guarantees nine digits after "03", so every number is eleven
        // digits long and none needs padding.
        bindText(insert, 4, QStringLiteral("03%1").arg(100000000 + random.bounded(899999999)));
        bindText(insert, 5, QStringLiteral("House %1, Street %2").arg(1 + random.bounded(300)).arg(1 + random.bounded(40)));
        bindText(insert, 6, cities.at(random.bounded(cities.size())));
        bindText(insert, 7, QString::number(54000 + random.bounded(900)));
        insert.bind(8, random.bounded(15) == 0 ? 0 : 1);
        bindText(insert, 9, IsoDateTime::format(start.addSecs(random.bounded(365 * 24 * 3600))));
        insert.bind(10, random.bounded(10) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

// Numbers suppliers on from _supplierCount, as addProducts does with products. addPurchases picks
// supplier ids from 1 to that counter, so here too the table must number its rows from 1.
void DatasetBuilder::addSuppliers(int count) {
    QRandomGenerator random(_seed + 3);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT INTO suppliers (serverId, firstName, lastName, email, phone, address, city, "
                                  "state, country, postalCode, status, createdOn, isSynced) "
                                  "VALUES (?, ?, 'Traders', ?, ?, ?, ?, 'Punjab', 'Pakistan', ?, 1, ?, 1)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-400);
    for (int n = _supplierCount + 1; n <= _supplierCount + count; ++n) {
        insert.bind(1, 1000 + n);
        bindText(insert, 2, brands.at(random.bounded(brands.size())) + QStringLiteral(" %1").arg(n));
        // Decided by the number and not by a draw: exactly every fourth supplier, 4, 8, 12 and so
        // on, has no e-mail address.
        if (n % 4 == 0) {
            bindNull(insert, 3);
        } else {
            bindText(insert, 3, QStringLiteral("orders%1@supplier.pk").arg(n));
        }
        bindText(insert, 4, QStringLiteral("042-%1").arg(30000000 + random.bounded(9999999)));
        bindText(insert, 5, QStringLiteral("Plot %1, Industrial Area").arg(1 + random.bounded(200)));
        bindText(insert, 6, cities.at(random.bounded(cities.size())));
        bindText(insert, 7, QString::number(54000 + random.bounded(900)));
        // Suppliers date from 400 to 370 days ago, before the first purchase, which lies within
        // the last 365 days.
        bindText(insert, 8, IsoDateTime::format(start.addSecs(random.bounded(30 * 24 * 3600))));
        insert.exec();
        insert.reset();
    }
    _supplierCount += count;
    transaction.commit();
}

// Adds staff records, which are separate from the login accounts in users. Codes start at EMP-001
// on each call, as no counter is kept for employees.
void DatasetBuilder::addEmployees(int count) {
    QRandomGenerator random(_seed + 4);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT INTO employees (firstName, lastName, email, contactNumber, empCode, "
                                  "dateOfBirth, gender, joiningDate, shift, designation, city, country, status, "
                                  "createdOn, isSynced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Pakistan', ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-900);
    for (int n = 1; n <= count; ++n) {
        bindText(insert, 1, firstNames.at(random.bounded(firstNames.size())));
        bindText(insert, 2, lastNames.at(random.bounded(lastNames.size())));
        if (n % 3 == 0) {
            bindNull(insert, 3);
        } else {
            bindText(insert, 3, QStringLiteral("staff%1@dataset.shop").arg(n));
        }
        bindText(insert, 4, QStringLiteral("03%1").arg(100000000 + random.bounded(899999999)));
        bindText(insert, 5, QStringLiteral("EMP-%1").arg(n, 3, 10, QLatin1Char('0')));
        // Stopping at day 28 gives a valid date in any month, February included. The birth years
        // run from 1975 to 2004.
        bindText(insert, 6, IsoDateTime::format(QDateTime(QDate(1975 + random.bounded(30), 1 + random.bounded(12), 1 + random.bounded(28)), QTime(0, 0))));
        bindText(insert, 7, random.bounded(2) == 0 ? QStringLiteral("Male") : QStringLiteral("Female"));
        // Starting 900 days back and adding at most 799 puts the latest joining date 101 days ago,
        // so nobody joins in the future.
        bindText(insert, 8, IsoDateTime::format(start.addDays(random.bounded(800))));
        bindText(insert, 9, random.bounded(2) == 0 ? QStringLiteral("Morning") : QStringLiteral("Evening"));
        bindText(insert, 10, designations.at(random.bounded(designations.size())));
        bindText(insert, 11, cities.at(random.bounded(cities.size())));
        insert.bind(12, random.bounded(10) == 0 ? 0 : 1);
        bindText(insert, 13, IsoDateTime::format(start.addDays(random.bounded(800))));
        insert.bind(14, 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

// Writes each purchase with its lines, and for every line raises the product's stock and records a
// stock movement. All of it shares one transaction, so stock and movements can't drift apart if
// the step fails. Returns early without products or suppliers, as there would be no id to draw.
void DatasetBuilder::addPurchases(int count) {
    if (_productCount == 0 || _supplierCount == 0) {
        return;
    }
    QRandomGenerator random(_seed + 5);
    SQLite::Transaction transaction(_db);
    SQLite::Statement purchase(
        _db, "INSERT INTO purchases (supplierId, supplierName, purchaseDate, reference, orderTax, discount, shipping, "
             "status, paymentStatus, description, subtotal, totalAmount, paidAmount, dueAmount, status_, createdOn, "
             "isSynced) VALUES (?, ?, ?, ?, 0, ?, ?, 'Received', 'Unpaid', NULL, ?, ?, 0, ?, 1, ?, ?)");
    SQLite::Statement item(_db, "INSERT INTO purchase_items (purchaseId, productId, productName, quantity, "
                                "purchasePrice, discount, taxPercentage, taxAmount, unitCost, totalCost) "
                                "VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?)");
    SQLite::Statement stock(_db, "UPDATE products SET quantity = quantity + ? WHERE id = ?");
    SQLite::Statement movement(_db, "INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, "
                                    "isSynced) VALUES (?, ?, 'purchase', ?, ?, ?, ?)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    const double step = 365.0 * 24 * 3600 / std::max(1, count);
    for (int n = 1; n <= count; ++n) {
        const int supplier = 1 + random.bounded(_supplierCount);
        const QDateTime when = start.addSecs(static_cast<qint64>(step * n));
        const QString reference = QStringLiteral("PO-%1").arg(_purchaseCount + n, 7, 10, QLatin1Char('0'));
        // One bought item, held until the purchase row exists: the totals must be known before
        // that row is written, and the items need its id afterwards. The product is its local id,
        // which is also its SKU number.
        struct Line {
            int product;
            int quantity;
            double cost;
        };
        QList<Line> lines;
        double subtotal = 0;
        for (int i = 0, size = 1 + random.bounded(6); i < size; ++i) {
            // Quantities are multiples of six, from 6 to 60, which lets a supplier return later
            // take exactly a sixth. The same product may turn up on two lines; each line then adds
            // its own stock and movement. The braces make the draws run from left to right.
            const Line line{1 + static_cast<int>(random.bounded(_productCount)), 6 * (1 + static_cast<int>(random.bounded(10))),
                            money(10.0 + random.bounded(1500.0))};
            subtotal += line.quantity * line.cost;
            lines.append(line);
        }
        subtotal = money(subtotal);
        const double shipping = random.bounded(4) == 0 ? 250.0 : 0.0;
        const double discount = random.bounded(5) == 0 ? money(subtotal * 0.02) : 0.0;
        // With a subtotal of 1000.00, a 2% discount of 20.00 and shipping of 250.00, the bill
        // comes to 1230.00.
        const double total = money(subtotal - discount + shipping);
        const int synced = random.bounded(10) == 0 ? 0 : 1;
        purchase.bind(1, supplier);
        bindText(purchase, 2, QStringLiteral("Supplier %1 Traders").arg(supplier));
        bindText(purchase, 3, IsoDateTime::format(when));
        bindText(purchase, 4, reference);
        purchase.bind(5, discount);
        purchase.bind(6, shipping);
        purchase.bind(7, subtotal);
        purchase.bind(8, total);
        // The same total goes in as the amount due, since the SQL sets the paid amount to 0 and
        // the status to 'Unpaid'. addSupplierLedger later changes these for the bills it pays.
        purchase.bind(9, total);
        bindText(purchase, 10, IsoDateTime::format(when));
        purchase.bind(11, synced);
        purchase.exec();
        purchase.reset();
        // Read at once, before the item and movement inserts below replace the last row id.
        const qint64 purchaseId = _db.getLastInsertRowid();
        for (const Line& line : lines) {
            item.bind(1, static_cast<int64_t>(purchaseId));
            item.bind(2, line.product);
            bindText(item, 3, QStringLiteral("Product ") + skuOf(line.product));
            item.bind(4, line.quantity);
            item.bind(5, line.cost);
            // The unit cost equals the purchase price because the line's discount and tax are
            // fixed at 0 in the SQL.
            item.bind(6, line.cost);
            item.bind(7, money(line.quantity * line.cost));
            item.exec();
            item.reset();
            stock.bind(1, line.quantity);
            stock.bind(2, line.product);
            stock.exec();
            stock.reset();
            movement.bind(1, line.product);
            // The movement must carry the same change that was just added to the product, and it
            // takes the purchase's sync flag, so both are synced or neither is.
            movement.bind(2, line.quantity);
            movement.bind(3, static_cast<int64_t>(purchaseId));
            bindText(movement, 4, QStringLiteral("Purchase ") + reference);
            bindText(movement, 5, IsoDateTime::format(when));
            movement.bind(6, synced);
            movement.exec();
            movement.reset();
        }
    }
    // Raised after the loop, as the references add n to it; a later call then continues the PO
    // numbers.
    _purchaseCount += count;
    transaction.commit();
}

// Works in three parts: payments against the bills, returns of goods with their credit notes, and
// a few credit notes without a return. It reads every purchase in the table, not just those of the
// latest call, so a second run would pay and return the same purchases again.
void DatasetBuilder::addSupplierLedger() {
    if (_purchaseCount == 0) {
        return;
    }
    QRandomGenerator random(_seed + 6);
    SQLite::Transaction transaction(_db);
    // Payments: most bills are paid, some in part; the bill follows its payments as the ledger does.
    SQLite::Statement bills(_db, "SELECT id, supplierId, totalAmount, purchaseDate FROM purchases ORDER BY id");
    SQLite::Statement payment(_db, "INSERT INTO supplier_payments (supplierId, purchaseId, amount, paymentDate, "
                                   "method, reference, note, createdOn, isSynced) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?)");
    // Runs while the SELECT on the same table is still open. That works because it changes only
    // the row just read and not its id, by which the walk is ordered, so no bill is skipped or
    // read twice.
    SQLite::Statement bill(_db, "UPDATE purchases SET paidAmount = ?, dueAmount = ?, paymentStatus = ? WHERE id = ?");
    const QStringList methods{QStringLiteral("Cash"), QStringLiteral("Bank"), QStringLiteral("Cheque")};
    int receipt = 0;
    while (bills.executeStep()) {
        const qint64 id = bills.getColumn(0).getInt64();
        const int supplier = bills.getColumn(1).getInt();
        const double total = bills.getColumn(2).getDouble();
        // A date that can't be parsed falls back to the present moment, so the bill is still
        // processed.
        const QDateTime date = IsoDateTime::parse(QString::fromStdString(bills.getColumn(3).getString()))
                                   .value_or(QDateTime::currentDateTime());
        // Rolls 0 to 2 leave the bill unpaid, 3 and 4 pay half, and 5 to 9 pay it in full: 30, 20
        // and 50 percent. A bill of 1230.00 with a roll of 4 gets a payment of 615.00, has 615.00
        // left due and becomes 'Partial'.
        const int roll = random.bounded(10);
        if (roll < 3) {
            continue;
        }
        const double paid = roll < 5 ? money(total * 0.5) : total;
        payment.bind(1, supplier);
        payment.bind(2, static_cast<int64_t>(id));
        payment.bind(3, paid);
        bindText(payment, 4, dayText(date.addDays(random.bounded(20))));
        bindText(payment, 5, methods.at(random.bounded(methods.size())));
        // Counts only the bills that get a payment, so receipt numbers have no gaps where unpaid
        // bills were skipped.
        bindText(payment, 6, QStringLiteral("RCPT-%1").arg(++receipt, 6, 10, QLatin1Char('0')));
        bindText(payment, 7, IsoDateTime::format(date.addDays(1)));
        payment.bind(8, random.bounded(10) == 0 ? 0 : 1);
        payment.exec();
        payment.reset();
        bill.bind(1, paid);
        bill.bind(2, money(total - paid));
        // A full payment is a plain copy of the total, so the two doubles compare as equal without
        // a tolerance.
        bindText(bill, 3, paid >= total ? QStringLiteral("Paid") : QStringLiteral("Partial"));
        bill.bind(4, static_cast<int64_t>(id));
        bill.exec();
        bill.reset();
    }
    // Returns of one line each, settled mostly by credit; the stock goes down as the ledger lowers it.
    SQLite::Statement goods(_db, "SELECT p.supplierId, p.id, i.productId, i.productName, i.unitCost, i.quantity, "
                                 "p.purchaseDate FROM purchases p JOIN purchase_items i ON i.purchaseId = p.id "
                                 "WHERE p.id % 25 = 0 ORDER BY p.id");
    SQLite::Statement back(_db, "INSERT INTO supplier_returns (supplierId, purchaseId, reference, returnDate, "
                                "totalAmount, settlement, status, note, createdOn, isSynced) "
                                "VALUES (?, ?, ?, ?, ?, ?, 'Completed', 'Damaged in transit', ?, 1)");
    SQLite::Statement line(_db, "INSERT INTO supplier_return_items (returnId, productId, productName, quantity, "
                                "unitCost, totalCost) VALUES (?, ?, ?, ?, ?, ?)");
    // The check on the stock is part of the UPDATE itself, so a return can't push a product's
    // quantity below zero.
    SQLite::Statement lower(_db, "UPDATE products SET quantity = quantity - ? WHERE id = ? AND quantity >= ?");
    SQLite::Statement movement(_db, "INSERT INTO stock_movements (productId, change, reason, refId, note, createdAt, "
                                    "isSynced) VALUES (?, ?, 'supplier_return', ?, ?, ?, 1)");
    SQLite::Statement note(_db, "INSERT INTO supplier_credit_notes (supplierId, returnId, amount, noteDate, reason, "
                                "reference, status, createdOn, isSynced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
    qint64 lastPurchase = 0;
    int returns = 0;
    while (goods.executeStep()) {
        const qint64 purchaseId = goods.getColumn(1).getInt64();
        // The join yields one row per item, and only the first one of a purchase is returned. This
        // relies on the ORDER BY, which keeps the rows of a purchase together.
        if (purchaseId == lastPurchase) {
            continue;
        }
        lastPurchase = purchaseId;
        const int supplier = goods.getColumn(0).getInt();
        const int product = goods.getColumn(2).getInt();
        const double cost = goods.getColumn(4).getDouble();
        // A sixth of the bought quantity, so 18 pieces bought means 3 returned. The max keeps at
        // least one piece for a line with fewer than six.
        const int quantity = std::max(1, goods.getColumn(5).getInt() / 6);
        const QDateTime date = IsoDateTime::parse(QString::fromStdString(goods.getColumn(6).getString()))
                                   .value_or(QDateTime::currentDateTime())
                                   .addDays(3);
        lower.bind(1, quantity);
        lower.bind(2, product);
        lower.bind(3, quantity);
        // exec gives the number of changed rows; zero means too little stock or no such product.
        // The return is then dropped before any row or RET number is used, and no other line of
        // that purchase is tried, since lastPurchase is already set.
        if (lower.exec() == 0) {
            lower.reset();
            continue;
        }
        lower.reset();
        const QString reference = QStringLiteral("RET-%1").arg(++returns, 5, 10, QLatin1Char('0'));
        // Every fifth return is refunded and the rest are settled by credit note. Only the latter
        // get a row in supplier_credit_notes further down.
        const QString settlement = returns % 5 == 0 ? QStringLiteral("refund") : QStringLiteral("credit_note");
        const double total = money(quantity * cost);
        back.bind(1, supplier);
        back.bind(2, static_cast<int64_t>(purchaseId));
        bindText(back, 3, reference);
        bindText(back, 4, dayText(date));
        back.bind(5, total);
        bindText(back, 6, settlement);
        bindText(back, 7, IsoDateTime::format(date));
        back.exec();
        back.reset();
        // Needed by the return's line, its stock movement and its credit note, so it is read
        // before any of them is inserted.
        const qint64 returnId = _db.getLastInsertRowid();
        line.bind(1, static_cast<int64_t>(returnId));
        line.bind(2, product);
        bindText(line, 3, QString::fromStdString(goods.getColumn(3).getString()));
        line.bind(4, quantity);
        line.bind(5, cost);
        line.bind(6, total);
        line.exec();
        line.reset();
        movement.bind(1, product);
        // Negative, since goods leave the shop; it mirrors the amount taken off the product above.
        movement.bind(2, -quantity);
        movement.bind(3, static_cast<int64_t>(returnId));
        bindText(movement, 4, QStringLiteral("Return ") + reference);
        bindText(movement, 5, IsoDateTime::format(date));
        movement.exec();
        movement.reset();
        if (settlement == QLatin1String("credit_note")) {
            note.bind(1, supplier);
            note.bind(2, static_cast<int64_t>(returnId));
            note.bind(3, total);
            bindText(note, 4, dayText(date));
            bindText(note, 5, QStringLiteral("Goods returned to supplier"));
            bindText(note, 6, reference);
            // Returns 3, 6, 9 and 12 have an applied note and the others an open one. Return 15
            // has no note at all, because a multiple of five is a refund.
            bindText(note, 7, returns % 3 == 0 ? QStringLiteral("Applied") : QStringLiteral("Open"));
            bindText(note, 8, IsoDateTime::format(date));
            note.exec();
            note.reset();
        }
    }
    // A few credit notes entered by hand.
    for (int n = 1; n <= std::min(_supplierCount, 10); ++n) {
        note.bind(1, n);
        bindNull(note, 2);
        note.bind(3, money(100.0 + random.bounded(900.0)));
        bindText(note, 4, dayText(QDateTime::currentDateTime().addDays(-random.bounded(90))));
        bindText(note, 5, QStringLiteral("Rate difference"));
        bindText(note, 6, QStringLiteral("CN-%1").arg(n, 4, 10, QLatin1Char('0')));
        bindText(note, 7, QStringLiteral("Open"));
        bindText(note, 8, IsoDateTime::now());
        note.exec();
        note.reset();
    }
    transaction.commit();
}

// Builds the SIMs with their packages and load sales, then the digital accounts with their
// transfers. Sales and transfers point to SIMs, packages and accounts by position in the lists
// here, so those tables must be empty when it runs.
void DatasetBuilder::addFinance() {
    QRandomGenerator random(_seed + 7);
    SQLite::Transaction transaction(_db);
    const QDateTime start = QDateTime::currentDateTime().addDays(-180);
    const QStringList operators{QStringLiteral("Jazz"), QStringLiteral("Zong"), QStringLiteral("Telenor"),
                                QStringLiteral("Ufone")};
    SQLite::Statement sim(_db, "INSERT INTO sims (serverId, name, number, balance, loadAmount, salePrice, margin, "
                               "createdOn, isSynced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)");
    SQLite::Statement package(_db, "INSERT INTO sim_packages (serverId, name, price, description, simId, createdOn, "
                                   "isSynced) VALUES (?, ?, ?, ?, ?, ?, 1)");
    for (int n = 1; n <= operators.size(); ++n) {
        sim.bind(1, 500 + n);
        bindText(sim, 2, operators.at(n - 1));
        bindText(sim, 3, QStringLiteral("03%1").arg(100000000 + random.bounded(899999999)));
        sim.bind(4, 20000.0);
        sim.bind(5, 20000.0);
        // The sale price is the load of 20000 plus the margin of 800 bound next.
        sim.bind(6, 20800.0);
        sim.bind(7, 800.0);
        bindText(sim, 8, IsoDateTime::format(start));
        sim.exec();
        sim.reset();
        // The price modulo 7 only serves to tell the three server ids of a SIM apart: 25, 180 and
        // 650 leave 4, 5 and 6, so the first SIM has 614, 615 and 616 and the second 624, 625 and
        // 626. A new price needs a remainder of its own, or two ids would be the same.
        for (const auto& [name, price] : QList<std::pair<const char*, double>>{{"Daily", 25}, {"Weekly", 180}, {"Monthly", 650}}) {
            package.bind(1, 600 + n * 10 + static_cast<int>(price) % 7);
            bindText(package, 2, operators.at(n - 1) + QLatin1Char(' ') + QString::fromLatin1(name));
            package.bind(3, price);
            bindText(package, 4, QStringLiteral("Calls, SMS and internet"));
            package.bind(5, n);
            bindText(package, 6, IsoDateTime::format(start));
            package.exec();
            package.reset();
        }
    }
    // Load sold from each SIM, which the balances above already account for.
    SQLite::Statement sale(_db, "INSERT INTO service_transactions (simId, type, category, amount, packageId, "
                                "description, createdOn, isSynced) VALUES (?, 'debit', 'load', ?, ?, ?, ?, 0)");
    // Takes each sale off its SIM's balance, so a balance ends at 20000 less the sum of that SIM's
    // sales.
    SQLite::Statement lower(_db, "UPDATE sims SET balance = balance - ? WHERE id = ?");
    for (int n = 1; n <= 400; ++n) {
        const int simId = 1 + random.bounded(operators.size());
        const bool packaged = random.bounded(3) == 0;
        // A packaged sale costs 180, the price of the weekly package, and must change with it.
        // Other sales are plain load of 50 to 500 in steps of 50.
        const double amount = packaged ? 180.0 : 50.0 * (1 + random.bounded(10));
        sale.bind(1, simId);
        sale.bind(2, amount);
        if (packaged) {
            // Each SIM has three packages in a row, the weekly one second: SIM 1 has ids 1 to 3
            // and SIM 2 has 4 to 6, so its weekly package is (2 - 1) * 3 + 2 = 5.
            sale.bind(3, (simId - 1) * 3 + 2);
        } else {
            bindNull(sale, 3);
        }
        bindText(sale, 4, operators.at(simId - 1) + QStringLiteral(" load"));
        bindText(sale, 5, IsoDateTime::format(start.addSecs(random.bounded(180 * 24 * 3600))));
        sale.exec();
        sale.reset();
        lower.bind(1, amount);
        lower.bind(2, simId);
        lower.exec();
        lower.reset();
    }
    SQLite::Statement account(_db, "INSERT INTO digital_accounts (serverId, bankName, accountTitle, accountNumber, "
                                   "balance, status, createdOn, isSynced) VALUES (?, ?, 'Corner Shop', ?, ?, 1, ?, 1)");
    const QStringList banks{QStringLiteral("JazzCash"), QStringLiteral("Easypaisa"), QStringLiteral("Meezan Bank")};
    for (int n = 1; n <= banks.size(); ++n) {
        account.bind(1, 700 + n);
        bindText(account, 2, banks.at(n - 1));
        // The LL suffix is needed because three thousand million does not fit in a 32-bit int. The
        // result is always eleven digits starting with "03".
        bindText(account, 3, QStringLiteral("0%1").arg(3000000000LL + random.bounded(999999999)));
        account.bind(4, 100000.0);
        bindText(account, 5, IsoDateTime::format(start));
        account.exec();
        account.reset();
    }
    // Transfers, each moving its account's balance the way the store's processTransaction does.
    // Sold by the owner, whose orders and shifts the dataset holds.
    SQLite::Statement transfer(
        _db, "INSERT INTO digital_transactions (accountId, type, amount, fee, totalAmount, "
             "customerPhone, description, paymentMode, feePaymentMethod, createdOn, isSynced, "
             "userId) VALUES (?, ?, ?, ?, ?, ?, ?, 'Account', ?, ?, ?, 1)");
    SQLite::Statement move(_db, "UPDATE digital_accounts SET balance = balance + ? WHERE id = ?");
    for (int n = 1; n <= 300; ++n) {
        const int accountId = 1 + random.bounded(banks.size());
        const bool cashIn = random.bounded(2) == 0;
        const double amount = 500.0 * (1 + random.bounded(20));
        const double fee = money(amount * 0.02);
        const bool feeFromAccount = random.bounded(2) == 0;
        // Cash in raises the balance and cash out lowers it; a fee paid from the account makes
        // either change smaller. For 1000 with a fee of 20, cash in gives +980 and cash out -980,
        // against +1000 and -1000 when the fee is paid in cash.
        const double change = (cashIn ? amount : -amount) + (feeFromAccount ? (cashIn ? -fee : fee) : 0.0);
        transfer.bind(1, accountId);
        bindText(transfer, 2, cashIn ? QStringLiteral("Cash In") : QStringLiteral("Cash Out"));
        transfer.bind(3, amount);
        transfer.bind(4, fee);
        // Amount plus fee in all cases, so this column does not show how far the balance moved;
        // that depends on the direction and on how the fee was paid.
        transfer.bind(5, amount + fee);
        bindText(transfer, 6, QStringLiteral("03%1").arg(100000000 + random.bounded(899999999)));
        bindText(transfer, 7, banks.at(accountId - 1) + (cashIn ? QStringLiteral(" cash in") : QStringLiteral(" cash out")));
        bindText(transfer, 8, feeFromAccount ? QStringLiteral("Account") : QStringLiteral("Cash"));
        bindText(transfer, 9, IsoDateTime::format(start.addSecs(random.bounded(180 * 24 * 3600))));
        transfer.bind(10, random.bounded(5) == 0 ? 0 : 1);
        transfer.exec();
        transfer.reset();
        move.bind(1, change);
        move.bind(2, accountId);
        move.exec();
        move.reset();
    }
    transaction.commit();
}

// Leaves the kind of unfinished work a running shop has: carts on hold, deletes waiting to be sent
// and request keys of unsent orders. It must come after addOrders, since the keys are taken from
// at most three unsynced orders. Only the carts depend on products; the rest is written without
// them too.
void DatasetBuilder::addHeldCartsAndPendingDeletes() {
    QRandomGenerator random(_seed + 8);
    SQLite::Transaction transaction(_db);
    if (_productCount > 0) {
        SQLite::Statement held(_db, "INSERT INTO held_carts (label, customerId, customerName, cartJson, total, "
                                    "itemCount, createdOn) VALUES (?, NULL, ?, ?, ?, ?, ?)");
        for (int n = 1; n <= 3; ++n) {
            QJsonArray lines;
            double total = 0;
            // The carts get two, three and four lines. Each line has a quantity of 1, so the total
            // is simply the sum of the prices, and itemCount is the number of lines.
            for (int i = 0; i < n + 1; ++i) {
                const int product = 1 + random.bounded(_productCount);
                const double price = money(20.0 + random.bounded(500.0));
                total += price;
                // Here productId holds the local product number, while order lines put the server
                // id under that key. The price is drawn afresh and not taken from the catalogue.
                lines.append(QJsonObject{{QStringLiteral("productId"), product},
                                         {QStringLiteral("productName"), QStringLiteral("Product ") + skuOf(product)},
                                         {QStringLiteral("price"), price},
                                         {QStringLiteral("quantity"), 1}});
            }
            bindText(held, 1, QStringLiteral("Hold %1").arg(n));
            bindText(held, 2, QStringLiteral("Walk-in Customer"));
            bindText(held, 3, QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
            held.bind(4, money(total));
            held.bind(5, static_cast<int>(lines.size()));
            bindText(held, 6, IsoDateTime::now());
            held.exec();
            held.reset();
        }
    }
    SQLite::Statement pending(_db, "INSERT INTO pending_deletes (entity, serverId, createdOn) VALUES (?, ?, ?)");
    for (const auto& [entity, serverId] : QList<std::pair<const char*, int>>{{"customer", 9001}, {"supplier", 9002}, {"product", 9003}}) {
        pending.bind(1, entity);
        pending.bind(2, serverId);
        bindText(pending, 3, IsoDateTime::now());
        pending.exec();
        pending.reset();
    }
    // The keys of the newest orders still to reach the server, as a push that was not answered left them.
    _db.exec("INSERT INTO request_keys (tableName, localId, createdOn, requestKey, sentContent) "
             "SELECT 'orders', id, createdOn, 'dataset-order-' || id, NULL FROM orders WHERE isSynced = 0 "
             "ORDER BY id DESC LIMIT 3");
    transaction.commit();
}

// Must give the same value as the SQL in addGeneratedBarcodes, which does this sum for itself.
// Product 42 has the barcode "200000000042"; change the base in one place and it must change in
// the other.
QString DatasetBuilder::barcodeValueOf(qint64 productId) {
    return QString::number(200000000000LL + productId);
}

// Makes one barcode for each product in a single INSERT from SELECT, copying name, SKU, price and
// sync flag as they are at that moment. Products that already have a barcode are left out, so
// running it again after adding products fills in only the new ones. Adding the product id to the
// sequence number gives each row a different one.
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

// Writes one shift a day for the owner, oldest first, ending with today's, which is still open.
// The sales figures are drawn at random and do not add up from the orders table. A count of 0
// writes nothing, not even the open shift.
void DatasetBuilder::addShifts(int count) {
    QRandomGenerator random(_seed + 9);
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
            // An open shift has no end, so its end time is NULL. Without this the end of the
            // previous day's shift would still be bound.
            insert.bind(3);
        } else {
            bindText(insert, 3, IsoDateTime::format(start.addSecs(12 * 3600)));
        }
        insert.bind(4, active ? 0.0 : money(50000.0 + random.bounded(200000.0)));
        insert.bind(5, active ? 0 : 100 + random.bounded(400));
        bindText(insert, 6, active ? QStringLiteral("active") : QStringLiteral("closed"));
        bindText(insert, 7, IsoDateTime::format(start));
        // The condition covers the whole of "active or one in twenty", so the open shift is always
        // unsynced, and no number is drawn for it. Of the closed shifts about 5% are unsynced.
        insert.bind(8, active || random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

// Spreads cash entries evenly over the last year in time order, with the same step as addOrders,
// and books them all to user 1.
void DatasetBuilder::addCashTransactions(int count) {
    QRandomGenerator random(_seed + 10);
    SQLite::Transaction transaction(_db);
    SQLite::Statement insert(_db, "INSERT INTO cash_transactions (type, amount, note, createdOn, isSynced, "
                                  "userId) VALUES (?, ?, ?, ?, ?, 1)");
    const QDateTime start = QDateTime::currentDateTime().addDays(-365);
    const double step = 365.0 * 24 * 3600 / std::max(1, count);
    for (int n = 1; n <= count; ++n) {
        // True for two draws of three, so money put in outnumbers money taken out by about two to
        // one.
        const bool in = random.bounded(3) != 0;
        bindText(insert, 1, in ? QStringLiteral("cash_in") : QStringLiteral("cash_out"));
        // The amount is positive in both directions; the type column alone tells whether it adds
        // to the cash or takes from it.
        insert.bind(2, money(100.0 + random.bounded(5000.0)));
        bindText(insert, 3, in ? QStringLiteral("Float top-up") : QStringLiteral("Petty cash"));
        bindText(insert, 4, IsoDateTime::format(start.addSecs(static_cast<qint64>(step * n))));
        insert.bind(5, random.bounded(20) == 0 ? 0 : 1);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}
