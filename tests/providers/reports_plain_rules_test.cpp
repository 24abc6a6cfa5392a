/*
 * Stores one random shop and checks that the reporting engine and a slow, literal second
 * implementation of the report rules read it alike. The shop goes in first; the plain reader then
 * takes one copy of the stored records, while the engine is reloaded in each round. A round draws
 * a range, search, category and sort, sets them on the engine and mirrors them in a state struct
 * for the plain reader. Once the engine reports itself ready, export rows and headline figures
 * must agree exactly, row order included. The local zone has to be fixed before anything is
 * stored, because days are counted in local time.
 */
#include "core/values/date_range.h"
#include "core/values/iso_date_time.h"
#include "core/values/report_text.h"
#include "models/customer.h"
#include "models/order.h"
#include "models/product.h"
#include "models/purchase.h"
#include "models/supplier.h"
#include "providers/reports/customers_report.h"
#include "providers/reports/invoice_report.h"
#include "providers/reports/profit_loss_report.h"
#include "providers/reports/sales_report.h"
#include "providers/reports_provider.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "services/order_service.h"
#include "support/local_zone_override.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// One row of the plain reading: its export texts and its values by key (numbers as numbers).
struct PlainRow {
    // Cells in the order of the export columns; this list is what gets compared with the engine's
    // rows.
    QStringList texts;
    // Looked up by the sort key in sorted(). Money is held in minor units and dates in
    // milliseconds, so that they sort as numbers and not as formatted text.
    QVariantMap values;
};

// The engine's state for one comparison.
struct PlainState {
    DateRange range;
    // Kept untrimmed, since blanks around a search term count in matches().
    QString search;
    // Empty means that the rows stay in the order in which the report built them.
    QString sortKey;
    bool ascending = true;
    // "All" switches the filter off. The inventory is the one report that looks at this field.
    QString category = QStringLiteral("All");
};

// The reports as their rules read, over every stored record, without the engine: the orders walked
// newest first with their items decoded from JSON, the range in whole local days, the search and
// the sort applied to maps of values.
class PlainReports {
public:
    // Takes a single copy of the records, so the shop must be complete before an object is built.
    // Anything stored later would be seen by the engine but not here.
    PlainReports() {
        orders = OrderService::instance().getAllOrders();
        products = LocalProductService::instance().getAllProducts();
        purchases = LocalPurchaseService::instance().getAllPurchases();
        suppliers = LocalSupplierService::instance().getAllSuppliers();
        customers = LocalCustomerService::instance().getAllCustomers();
        for (const Product& product : products) {
            // insert() replaces an earlier entry, so among products whose names differ in case
            // alone, such as "Tea" and "TEA", the last one loaded answers for the name.
            productsByName.insert(product.name.toLower(), product);
            productsById.insert(*product.id, product);
            if (product.serverId) {
                productsByServerId.insert(*product.serverId, product);
            }
        }
    }

    QList<Order> orders;
    QList<Product> products;
    QList<Purchase> purchases;
    QList<Supplier> suppliers;
    QList<Customer> customers;
    QHash<QString, Product> productsByName;
    QHash<qint64, Product> productsById;
    QHash<qint64, Product> productsByServerId;

    // True when any one of the texts contains the search, ignoring case. A blank search lets every
    // row through, but the trimming serves that test alone: " tea" is searched with its space, so
    // it finds "Green Tea" and not "Tea".
    static bool matches(const QString& search, const QStringList& texts) {
        if (search.trimmed().isEmpty()) {
            return true;
        }
        for (const QString& text : texts) {
            if (text.toLower().contains(search.toLower())) {
                return true;
            }
        }
        return false;
    }

    // Works on its own copy of the rows. Descending order uses the opposite comparison instead of
    // reversing the list, so rows with equal values keep their incoming order in both directions,
    // as the stable sort promises.
    static QList<PlainRow> sorted(QList<PlainRow> rows, const PlainState& state) {
        if (state.sortKey.isEmpty()) {
            return rows;
        }
        const auto less = [&state](const PlainRow& a, const PlainRow& b) {
            const QVariant x = a.values.value(state.sortKey);
            const QVariant y = b.values.value(state.sortKey);
            // Numeric comparison needs a number on both sides; a text or a missing value on either
            // side sends the pair to the text comparison.
            const bool numbers = x.typeId() != QMetaType::QString && x.isValid() &&
                                 y.typeId() != QMetaType::QString && y.isValid();
            int order = 0;
            if (numbers) {
                order = x.toDouble() < y.toDouble() ? -1 : (y.toDouble() < x.toDouble() ? 1 : 0);
            } else {
                // A key that the report doesn't have gives "null" for every row. All rows then tie
                // and the stable sort leaves the report's own order as it was.
                const QString p = x.isValid() ? x.toString() : QStringLiteral("null");
                const QString q = y.isValid() ? y.toString() : QStringLiteral("null");
                // Compares lower-cased texts by code unit and not by locale, so "Ä-Öl" comes after
                // "tea".
                order = QString::compare(p.toLower(), q.toLower(), Qt::CaseSensitive);
            }
            return state.ascending ? order < 0 : order > 0;
        };
        std::stable_sort(rows.begin(), rows.end(), less);
        return rows;
    }

    // A missing name and a JSON null both become the empty string, which groups() takes as the
    // sign to skip the line.
    static QString itemName(const QVariantMap& item) {
        const QVariant name = item.value(QStringLiteral("productName"));
        return name.isValid() && !name.isNull() ? name.toString() : QString();
    }

    // Reads a quantity from whatever JSON type was stored. 2.9 gives 2, the text "3" gives 3, the
    // text "2.5" is no whole number and gives 0, and -1 stays -1. A missing or null value counts
    // as 0.
    static qint64 itemQuantity(const QVariantMap& item) {
        const QVariant value = item.value(QStringLiteral("quantity"));
        if (value.typeId() == QMetaType::Double) {
            // The cast cuts the fraction off. Falling through to QVariant's toLongLong would round
            // instead and turn 2.9 into 3.
            return static_cast<qint64>(value.toDouble());
        }
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
            return ok ? parsed : 0;
        }
        return value.isValid() && !value.isNull() ? value.toLongLong() : 0;
    }

    // Unlike a quantity, a text total may have decimals: "12.5" counts as 12.50. A text that
    // doesn't parse, such as "x", counts as 0, so the line still adds its quantity to the group.
    static Money itemTotal(const QVariantMap& item) {
        const QVariant value = item.value(QStringLiteral("total"));
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const double parsed = value.toString().trimmed().toDouble(&ok);
            return Money::fromDouble(ok ? parsed : 0);
        }
        return Money::fromDouble(value.isValid() ? value.toDouble() : 0);
    }

    // An id the item carries under the key: a JSON whole number (a text of one is none).
    static std::optional<qint64> itemId(const QVariantMap& item, const QString& key) {
        const QVariant value = item.value(key);
        if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QString) {
            return std::nullopt;
        }
        const double number = value.toDouble();
        // A number with a fraction is no id: 2.5 is refused, while 2 passes and is returned as an
        // integer.
        if (number != std::trunc(number)) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }

    // The item's product: by its server id, else by its local id; by its name only without either.
    std::optional<Product> productOf(const QVariantMap& item) const {
        const std::optional<qint64> serverId = itemId(item, QStringLiteral("productId"));
        const std::optional<qint64> localId = itemId(item, QStringLiteral("localProductId"));
        // A server id that is known settles the matter, even when the local id on the same line
        // points to another product.
        if (serverId && productsByServerId.contains(*serverId)) {
            return productsByServerId.value(*serverId);
        }
        // Reached with no server id or with one that no product has. From here the local id
        // decides alone: if it finds nothing, the line has no product, however well its name would
        // fit.
        if (localId) {
            return productsById.contains(*localId) ? std::optional<Product>(productsById.value(*localId))
                                                   : std::nullopt;
        }
        // An unknown server id without a local id also blocks the lookup by name. A line named
        // "Tea" with server id 2 stays without a product when no product has that id.
        if (serverId) {
            return std::nullopt;
        }
        const QString name = itemName(item).toLower();
        return productsByName.contains(name) ? std::optional<Product>(productsByName.value(name))
                                             : std::nullopt;
    }

    // The period's items grouped by product, those of no product by lower-cased name, in the order
    // first met.
    struct Group {
        // Spelling of the first line that opened the group; later lines with another spelling add
        // to the sums without changing the label.
        QString name;
        qint64 quantity = 0;
        Money amount;
        // Empty for a group that was formed by name. The sales report then prints dashes, and the
        // profit report reckons with a unit cost of zero.
        std::optional<Product> product;
    };
    // Sums the order lines of the period into groups. The vector keeps the order of first
    // appearance, which is the row order of an unsorted report, and the hash maps each key to its
    // position in the vector, since a hash alone has no dependable order.
    std::vector<std::pair<QString, Group>> groups(const PlainState& state) const {
        std::vector<std::pair<QString, Group>> list;
        QHash<QString, size_t> at;
        for (const Order& order : orders) {
            if (!state.range.contains(order.createdOn)) {
                continue;
            }
            for (const OrderLine& line : order.items) {
                const QVariantMap item = line.toJson().toVariantMap();
                const QString name = itemName(item);
                // Drops the line before its ids are looked at, so a line without a name counts
                // nowhere, even if it carries a valid product id.
                if (name.isEmpty()) {
                    continue;
                }
                const std::optional<Product> product = productOf(item);
                // The two prefixes keep ids and names apart, so a line that happens to be named
                // "product 1" can't fall into the group of product 1. Names are lower-cased but
                // not trimmed: without a product, "Rice" and "rice " form two groups.
                const QString key = product ? QStringLiteral("product %1").arg(*product->id)
                                            : QStringLiteral("name ") + name.toLower();
                if (!at.contains(key)) {
                    at.insert(key, list.size());
                    list.push_back({key, Group{name, 0, Money(), product}});
                }
                // Fetched after the possible push_back, because growing the vector would leave an
                // earlier reference dangling.
                Group& group = list[at.value(key)].second;
                group.quantity += itemQuantity(item);
                group.amount += itemTotal(item);
            }
        }
        return list;
    }

    // One row per group. The search is applied to finished groups, so it hides rows but never
    // changes the sums in those that remain.
    QList<PlainRow> sales(const PlainState& state) const {
        QList<PlainRow> rows;
        for (const auto& [key, group] : groups(state)) {
            // A group without a product shows dashes and a stock of 0. The dashes are searched
            // like any other text.
            const bool known = group.product.has_value();
            const Product product = group.product.value_or(Product());
            const QString sku = known ? product.sku : QStringLiteral("-");
            const QString brand = known ? product.brand : QStringLiteral("-");
            const QString category = known ? product.category : QStringLiteral("-");
            const qint64 instock = known ? product.quantity : 0;
            if (!matches(state.search, {sku, group.name, brand, category})) {
                continue;
            }
            rows.append({{sku, group.name, brand, category, QString::number(group.quantity),
                          ReportText::money(group.amount), QString::number(instock)},
                         {{"sku", sku},
                          {"name", group.name},
                          {"brand", brand},
                          {"category", category},
                          {"soldQty", group.quantity},
                          {"soldAmount", group.amount.minorUnits()},
                          {"instock", instock}}});
        }
        return sorted(rows, state);
    }

    // Adds the period's cost of goods to *cogs as a side result, so the caller has to pass in a
    // zero amount.
    QList<PlainRow> profitLoss(const PlainState& state, Money* cogs) const {
        QList<PlainRow> rows;
        for (const auto& [key, group] : groups(state)) {
            const Money unit = group.product ? group.product->purchasePrice : Money();
            // Cost is today's purchase price of the product record times the quantity sold. It
            // goes into the total before the search is applied, so the total covers groups whose
            // rows are hidden.
            const Money cost = unit.times(group.quantity);
            *cogs += cost;
            const Money profit = group.amount - cost;
            // Without positive revenue the margin is set to 0, which also avoids dividing by zero.
            // Revenue of 20.00 against a cost of 15.00 leaves a profit of 5.00 and a margin of 25.
            const double margin = group.amount.isPositive() ? profit.ratioTo(group.amount) * 100 : 0;
            if (!matches(state.search, {group.name})) {
                continue;
            }
            rows.append({{group.name, QString::number(group.quantity), ReportText::money(group.amount),
                          ReportText::money(cost), ReportText::money(profit), ReportText::percent(margin)},
                         {{"name", group.name},
                          {"qty", group.quantity},
                          {"revenue", group.amount.minorUnits()},
                          {"cost", cost.minorUnits()},
                          {"profit", profit.minorUnits()},
                          {"margin", margin}}});
        }
        return sorted(rows, state);
    }

    // Joins orders to customers by trimmed, lower-cased name and not by customer id. The sum added
    // to *revenue covers all named orders of the period, including those whose name fits no
    // customer and those of customers hidden by the search; the caller starts it at zero.
    QList<PlainRow> customersReport(const PlainState& state, Money* revenue) const {
        struct Agg {
            qint64 orders = 0;
            Money spent;
            // Time of the latest order in milliseconds, with 0 standing for no order at all.
            qint64 last = 0;
        };
        QHash<QString, Agg> agg;
        for (const Order& order : orders) {
            if (!state.range.contains(order.createdOn)) {
                continue;
            }
            // A missing, an empty and an all-blank name end up the same here, and such orders
            // count neither for a customer nor for the revenue.
            const QString name = order.customerName.value_or(QString()).trimmed();
            if (name.isEmpty()) {
                continue;
            }
            // " sana khan " and "Sana Khan" share the key "sana khan".
            Agg& entry = agg[name.toLower()];
            ++entry.orders;
            entry.spent += order.totalAmount;
            *revenue += order.totalAmount;
            entry.last = std::max(entry.last, order.createdOn.toMSecsSinceEpoch());
        }
        QList<PlainRow> rows;
        for (const Customer& customer : customers) {
            // value() returns a zeroed entry for a customer without orders, so the customer still
            // gets a row. Customers with the same full name each show the full sums of that name.
            const Agg entry = agg.value(customer.fullName().trimmed().toLower());
            const QString label = entry.last == 0
                                      ? QStringLiteral("-")
                                      : ReportText::rowDate(QDateTime::fromMSecsSinceEpoch(entry.last));
            if (!matches(state.search, {customer.fullName(), customer.phone, customer.city})) {
                continue;
            }
            rows.append({{customer.fullName(), customer.phone, customer.city, QString::number(entry.orders),
                          ReportText::money(entry.spent), label},
                         {{"name", customer.fullName()},
                          {"phone", customer.phone},
                          {"city", customer.city},
                          {"orders", entry.orders},
                          {"spent", entry.spent.minorUnits()},
                          {"last", entry.last},
                          {"lastLabel", label}}});
        }
        return sorted(rows, state);
    }

    // Groups orders by local calendar day; days without orders get no row.
    QList<PlainRow> daily(const PlainState& state) const {
        // The array holds the day's total, the cash part and the card part, in that order.
        std::map<QDate, std::array<Money, 3>> totals;
        std::map<QDate, qint64> counts;
        for (const Order& order : orders) {
            if (!state.range.contains(order.createdOn)) {
                continue;
            }
            // Converted to local time before the date is taken, since an order placed shortly
            // after local midnight may still belong to the previous day in UTC.
            const QDate day = order.createdOn.toLocalTime().date();
            const Money amount = order.totalAmount;
            ++counts[day];
            totals[day][0] += amount;
            const QString method = order.paymentMethod.toLower();
            // A substring test, so "JazzCash" counts as cash. "EasyPaisa" or an empty method
            // matches neither branch and goes into the total alone, which is why cash and card
            // needn't add up to the total.
            if (method.contains(QLatin1String("cash"))) {
                totals[day][1] += amount;
            } else if (method.contains(QLatin1String("card"))) {
                totals[day][2] += amount;
            }
        }
        QList<PlainRow> rows;
        // The map is ordered by date, so walking it backwards puts the newest day first.
        for (auto it = totals.rbegin(); it != totals.rend(); ++it) {
            const QString label = ReportText::rowDate(it->first);
            if (!matches(state.search, {label})) {
                continue;
            }
            rows.append({{label, QString::number(counts[it->first]), ReportText::money(it->second[0]),
                          ReportText::money(it->second[1]), ReportText::money(it->second[2])},
                         {{"date", it->first.startOfDay().toMSecsSinceEpoch()},
                          {"dateLabel", label},
                          {"orders", counts[it->first]},
                          {"total", it->second[0].minorUnits()},
                          {"cash", it->second[1].minorUnits()},
                          {"card", it->second[2].minorUnits()}}});
        }
        return sorted(rows, state);
    }

    // Shows the stock as it is now: the date range plays no part, and the rows keep the order in
    // which the products were loaded.
    QList<PlainRow> inventory(const PlainState& state) const {
        QList<PlainRow> rows;
        for (const Product& product : products) {
            // An exact comparison, so "Drinks" and "drinks" are two categories here, although the
            // search would treat them alike.
            if (state.category != QLatin1String("All") && product.category != state.category) {
                continue;
            }
            if (!matches(state.search, {product.sku, product.name, product.category, product.brand})) {
                continue;
            }
            const Money price = product.purchasePrice;
            // Valued at purchase price. A stock below zero is not clamped: -3 pieces at 2.00 give
            // -6.00.
            const Money value = price.times(product.quantity);
            // The test for an empty stock must come first. With an alert level of 5, a quantity of
            // 0 would otherwise read as low; 5 itself is still low and 6 is in stock.
            const QString status = product.quantity <= 0 ? QStringLiteral("Out of Stock")
                                   : product.quantity <= product.quantityAlert ? QStringLiteral("Low Stock")
                                                                               : QStringLiteral("In Stock");
            rows.append({{product.sku, product.name, product.category, product.brand,
                          QString::number(product.quantity), ReportText::money(price),
                          ReportText::money(value), status},
                         {{"sku", product.sku},
                          {"name", product.name},
                          {"category", product.category},
                          {"brand", product.brand},
                          {"quantity", product.quantity},
                          {"salePrice", price.minorUnits()},
                          {"stockValue", value.minorUnits()},
                          {"status", status}}});
        }
        return sorted(rows, state);
    }

    // One row per order of the period in the loaded order, whatever its status; cancelled orders
    // are listed too.
    QList<PlainRow> invoices(const PlainState& state) const {
        QList<PlainRow> rows;
        for (const Order& order : orders) {
            if (!state.range.contains(order.createdOn)) {
                continue;
            }
            // Replaces a missing name only. A name stored as an empty text stays empty in the row
            // and in the search.
            const QString customer = order.customerName.value_or(QStringLiteral("Walk in Customer"));
            if (!matches(state.search, {order.orderNumber, customer, order.status})) {
                continue;
            }
            const QString label = ReportText::rowDate(order.createdOn);
            rows.append({{order.orderNumber, customer, label, ReportText::money(order.totalAmount),
                          order.paymentMethod, order.status},
                         {{"invoiceNo", order.orderNumber},
                          {"customer", customer},
                          {"date", order.createdOn.toMSecsSinceEpoch()},
                          {"dateLabel", label},
                          {"amount", order.totalAmount.minorUnits()},
                          {"payment", order.paymentMethod},
                          {"status", order.status}}});
        }
        return sorted(rows, state);
    }

    QList<PlainRow> purchaseReport(const PlainState& state) const {
        QList<PlainRow> rows;
        for (const Purchase& purchase : purchases) {
            // The purchase keeps its date as text, so it is parsed before the range can be tested
            // and the label made.
            const QDateTime date = QDateTime::fromString(purchase.purchaseDate, Qt::ISODateWithMs);
            if (!state.range.contains(date)) {
                continue;
            }
            if (!matches(state.search, {purchase.reference, purchase.supplierName, purchase.status})) {
                continue;
            }
            const QString label = ReportText::rowDate(date);
            const Money total = purchase.totalAmount;
            const Money paid = purchase.paidAmount;
            // Taken from the record as stored, not worked out as total minus paid.
            const Money due = purchase.dueAmount;
            rows.append({{purchase.reference, purchase.supplierName, label, ReportText::money(total),
                          ReportText::money(paid), ReportText::money(due), purchase.status},
                         {{"reference", purchase.reference},
                          {"supplier", purchase.supplierName},
                          {"date", date.toMSecsSinceEpoch()},
                          {"dateLabel", label},
                          {"total", total.minorUnits()},
                          {"paid", paid.minorUnits()},
                          {"due", due.minorUnits()},
                          {"status", purchase.status}}});
        }
        return sorted(rows, state);
    }

    // Sums every purchase ever stored, regardless of the date range, and lists each supplier the
    // search lets through, with zeros where no purchase fits.
    QList<PlainRow> supplierReport(const PlainState& state) const {
        QHash<qint64, std::pair<Money, Money>> byNumber;
        QHash<QString, std::pair<Money, Money>> byName;
        for (const Purchase& purchase : purchases) {
            // The number on a purchase may be a local or a server id, and both kinds share this
            // one table. The totals are also kept by name for suppliers whose numbers appear on no
            // purchase.
            byNumber[purchase.supplierId].first += purchase.totalAmount;
            byNumber[purchase.supplierId].second += purchase.dueAmount;
            byName[purchase.supplierName.toLower()].first += purchase.totalAmount;
            byName[purchase.supplierName.toLower()].second += purchase.dueAmount;
        }
        QList<PlainRow> rows;
        for (const Supplier& supplier : suppliers) {
            std::pair<Money, Money> sums;
            // The first lookup that succeeds supplies both sums, and nothing is merged. For a
            // supplier with local id 4 and server id 103, purchases under 4 are taken and those
            // under 103 are left out.
            if (byNumber.contains(*supplier.id)) {
                sums = byNumber.value(*supplier.id);
            } else if (supplier.serverId && byNumber.contains(*supplier.serverId)) {
                sums = byNumber.value(*supplier.serverId);
            } else {
                // Joined by hand because the space must stay when the last name is empty: first
                // name "Firm0" alone gives "firm0 ", which equals the lower-cased purchase name
                // "FIRM0 ".
                sums = byName.value((supplier.firstName + QLatin1Char(' ') + supplier.lastName).toLower());
            }
            const QString email = supplier.email.value_or(QString());
            if (!matches(state.search, {supplier.fullName(), supplier.phone, email, supplier.city})) {
                continue;
            }
            rows.append({{supplier.fullName(), supplier.phone, email, supplier.city,
                          ReportText::money(sums.first), ReportText::money(sums.second)},
                         {{"name", supplier.fullName()},
                          {"phone", supplier.phone},
                          {"email", email},
                          {"city", supplier.city},
                          {"totalPurchased", sums.first.minorUnits()},
                          {"due", sums.second.minorUnits()}}});
        }
        return sorted(rows, state);
    }
};

// Strips the rows down to their texts, so that one QCOMPARE checks the number of rows, their order
// and every cell.
QList<QStringList> textsOf(const QList<PlainRow>& rows) {
    QList<QStringList> texts;
    for (const PlainRow& row : rows) {
        texts.append(row.texts);
    }
    return texts;
}

// Mixes spellings that differ in case, in a trailing blank or in non-ASCII letters. The empty name
// has to stay last, because storeShop() leaves out the last entry when it names products.
const QStringList plainNames{QStringLiteral("Tea"),
                             QStringLiteral("TEA"),
                             QStringLiteral("tea"),
                             QStringLiteral("Green Tea"),
                             QStringLiteral("Rice"),
                             QStringLiteral("rice "),
                             QStringLiteral("Milk"),
                             QStringLiteral("Chai"),
                             QStringLiteral("Mystery"),
                             QStringLiteral("Ä-Öl"),
                             QString()};

} // namespace

// The engine's fast path (order lines summed in slices, compact invoices, sort and search off the
// interface thread) against the plain reading of each report's rules over random shops, ranges,
// searches and sorts.
class ReportsPlainRulesTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // The fixed seed makes a failing run repeatable. All data and all rounds draw from this one
    // generator, so adding or removing a draw changes everything drawn after it.
    QRandomGenerator random{20250309};

    QString moment(QDate day) {
        // Seconds apart, so that no two stored times are equal.
        static int second = 0;
        ++second;
        return IsoDateTime::format(QDateTime(day, QTime(random.bounded(24), random.bounded(60), second % 60,
                                                        static_cast<int>(random.bounded(1000)))));
    }

    // Offsets run from 0 to 49, as the upper bound is exclusive. The clock change in the zone set
    // by initTestCase() falls on offset 38.
    QDate someDay() { return QDate(2025, 2, 20).addDays(random.bounded(50)); }

    // Four of the six cases are awkward shapes that itemQuantity() has to read as 2, 3, 0 and -1;
    // the other two give a plain 1 to 4.
    QJsonValue someQuantity() {
        switch (random.bounded(6)) {
        case 0:
            return 2.9;
        case 1:
            return QStringLiteral("3");
        case 2:
            return QStringLiteral("2.5");
        case 3:
            return -1;
        default:
            return 1 + random.bounded(4);
        }
    }

    // Two of the five cases are texts, one of them unreadable. The rest are numbers rounded to two
    // decimals: a draw of 12345.678 becomes 12346 and then 123.46.
    QJsonValue someTotal() {
        switch (random.bounded(5)) {
        case 0:
            return QStringLiteral("12.5");
        case 1:
            return QStringLiteral("x");
        default:
            return std::round(random.bounded(100000.0)) / 100.0;
        }
    }

    // Products are stored before orders and suppliers before purchases, since the later records
    // refer to the ids returned for the earlier ones.
    void storeShop() {
        const QStringList categories{QStringLiteral("Drinks"), QStringLiteral("drinks"), QString(),
                                     QStringLiteral("Grocery")};
        // Names repeat among the products; every other one is on the server (server ids 1, 3, 5, ...).
        QList<qint64> productIds;
        for (int n = 0; n < 14; ++n) {
            // The reduced bound keeps the empty last name away from products; order lines further
            // down draw from the full list.
            const QString name = plainNames.at(random.bounded(plainNames.size() - 1));
            productIds << storeReportProduct(
                name, QStringLiteral("SKU-%1").arg(n), categories.at(random.bounded(categories.size())),
                QStringLiteral("Brand %1").arg(n % 3), std::round(random.bounded(5000.0)) / 100.0,
                static_cast<qint64>(random.bounded(20)) - 3, random.bounded(8),
                n % 2 == 0 ? QVariant(n + 1) : QVariant());
        }
        const QStringList methods{QStringLiteral("Cash"), QStringLiteral("card"), QStringLiteral("JazzCash"),
                                  QStringLiteral("EasyPaisa"), QString()};
        const QStringList statuses{QStringLiteral("completed"), QStringLiteral("Completed"),
                                   QStringLiteral("paid"), QStringLiteral("pending"),
                                   QStringLiteral("cancelled")};
        // Covers the ways in which a customer name can be absent or spelled. The reports treat
        // them differently: the customers report skips the first three, while the invoice list
        // replaces just the missing one.
        const QList<std::optional<QString>> names{std::nullopt,
                                                  QStringLiteral(""),
                                                  QStringLiteral("  "),
                                                  QStringLiteral("Sana Khan"),
                                                  QStringLiteral(" sana khan "),
                                                  QStringLiteral("Ali "),
                                                  QStringLiteral("Walk in Customer"),
                                                  QStringLiteral("Omar Raza")};
        for (int n = 0; n < 260; ++n) {
            QList<ReportItem> items;
            // The limit is drawn again on every pass. An order gets at least one line and at most
            // four, and the chance of going on shrinks: three in four for a second line, one in
            // two for a third, one in four for a fourth.
            for (int line = 0; line < 1 + random.bounded(4); ++line) {
                const QString name = plainNames.at(random.bounded(plainNames.size()));
                // Product ids that carry several names (and names under several ids), server ids of
                // no product, local ids of products sold before they had a server id, and lines of
                // older builds without any id.
                const QList<QJsonValue> serverIds{QJsonValue(QJsonValue::Undefined), 1, 2, 3,
                                                  QStringLiteral("2")};
                // The undefined value is listed twice so that half of the lines carry no local id
                // and the other lookup rules get their turn.
                const QList<QJsonValue> localIds{QJsonValue(QJsonValue::Undefined),
                                                 QJsonValue(QJsonValue::Undefined),
                                                 productIds.at(random.bounded(productIds.size())), 999};
                // An empty name is stored as JSON null, which makes a line that the grouped
                // reports must ignore.
                items.append({name.isEmpty() ? QJsonValue() : QJsonValue(name), someQuantity(), someTotal(),
                              serverIds.at(random.bounded(serverIds.size())),
                              localIds.at(random.bounded(localIds.size()))});
            }
            // Padding to four digits makes text order equal to number order, and lets the search
            // "ORD-00" find the first hundred orders. The order's total is drawn apart from its
            // lines, so a report that summed the wrong one of the two would show.
            ReportOrder order(QStringLiteral("ORD-%1").arg(n, 4, 10, QLatin1Char('0')), moment(someDay()),
                              items, std::round(random.bounded(200000.0)) / 100.0);
            order.paymentMethod = methods.at(random.bounded(methods.size()));
            order.status = statuses.at(random.bounded(statuses.size()));
            order.customerName = names.at(random.bounded(names.size()));
            // About a quarter of the orders get a customer id from 0 to 2, independent of the
            // name, which matters for the count of distinct customers.
            if (random.bounded(4) == 0) {
                order.customerId = random.bounded(3);
            }
            storeReportOrder(order);
        }
        QList<qint64> supplierIds;
        // The name parts repeat on purpose: 1 and 6 both give "Firm1" with "Co", while 0 and 4
        // have an empty second part.
        for (int n = 0; n < 8; ++n) {
            supplierIds << storeReportContact(
                QStringLiteral("suppliers"), QStringLiteral("Firm%1").arg(n % 5),
                n % 4 == 0 ? QString() : QStringLiteral("Co"), QStringLiteral("04%1").arg(n),
                QStringLiteral("City %1").arg(n % 3), moment(QDate(2025, 1, 1 + n)),
                n % 2 == 0 ? QVariant(QStringLiteral("f%1@x.pk").arg(n)) : QVariant(),
                n % 3 == 0 ? QVariant(100 + n) : QVariant());
        }
        // Twelve contacts share four pairs of names, so several customers must show the same sums.
        for (int n = 0; n < 12; ++n) {
            storeReportContact(QStringLiteral("customers"),
                               n % 2 == 0 ? QStringLiteral("Sana") : QStringLiteral("Ali"),
                               n % 3 == 0 ? QString() : QStringLiteral("Khan"), QStringLiteral("03%1").arg(n),
                               QStringLiteral("Town %1").arg(n % 4), moment(QDate(2025, 1, 1 + n)));
        }
        for (int n = 0; n < 40; ++n) {
            // About a third of the purchases carry a number from 100 to 107, the others an id
            // returned when the suppliers were stored.
            const qint64 supplierId = random.bounded(3) == 0
                                          ? 100 + random.bounded(8)
                                          : supplierIds.at(random.bounded(supplierIds.size()));
            // The name is drawn independently of the number, so a sum looked up by name differs
            // from one looked up by number and the order of the lookups matters.
            const QStringList supplierNames{QStringLiteral("Firm1 Co"), QStringLiteral("FIRM0 "),
                                            QStringLiteral("Nobody")};
            storeReportPurchase({n % 7 == 0 ? QString() : QStringLiteral("PO-%1").arg(n), supplierId,
                                 supplierNames.at(random.bounded(supplierNames.size())), moment(someDay()),
                                 std::round(random.bounded(100000.0)) / 100.0, 10,
                                 std::round(random.bounded(5000.0)) / 100.0,
                                 n % 2 == 0 ? QStringLiteral("Pending") : QStringLiteral("Received"),
                                 moment(QDate(2025, 1, 20))});
        }
    }

    // Optional so that the override can begin in initTestCase() and end in cleanupTestCase(),
    // instead of lasting as long as the test object.
    std::optional<LocalZoneOverride> zone;

private slots:
    // QtTest runs this before the test function, so the zone is in force before the first local
    // time is made.
    void initTestCase() {
        // The random days include one on which the clocks go forward.
        zone.emplace("Europe/Berlin");
    }

    // Destroys the override after the last test function.
    void cleanupTestCase() { zone.reset(); }

    // The engine lives through all rounds while the plain reading stays the same, so a round also
    // shows whether the engine has moved on properly from the previous range, search and sort.
    void fastPathFollowsThePlainRules() {
        storeShop();
        ReportsProvider engine;
        for (const ReportType type : ReportTypes::all()) {
            engine.watch(type);
        }
        // Built once, after storeShop(). The rounds change settings and not records, so the copy
        // stays valid to the end.
        const PlainReports plain;
        // Includes an empty and a blank search, one with a leading space, upper case against mixed
        // case, and a non-ASCII letter that has to match "Ä-Öl".
        const QStringList searches{QString(),
                                   QStringLiteral(" "),
                                   QStringLiteral("tea"),
                                   QStringLiteral(" tea"),
                                   QStringLiteral("a"),
                                   QStringLiteral("MAR"),
                                   QStringLiteral("pend"),
                                   QStringLiteral("ORD-00"),
                                   QStringLiteral("co"),
                                   QStringLiteral("ö")};
        // No report knows all of these keys; "margin", for one, belongs to the profit report
        // alone. In the others such a key must leave the rows in their own order.
        const QStringList keys{QString(),
                               QStringLiteral("name"),
                               QStringLiteral("date"),
                               QStringLiteral("sku"),
                               QStringLiteral("status"),
                               QStringLiteral("total"),
                               QStringLiteral("soldAmount"),
                               QStringLiteral("last"),
                               QStringLiteral("customer"),
                               QStringLiteral("margin"),
                               QStringLiteral("category"),
                               QStringLiteral("orders"),
                               QStringLiteral("invoiceNo"),
                               QStringLiteral("due")};
        // How many rounds showed rows of each report: a comparison of empty lists proves nothing.
        QMap<ReportType, int> roundsWithRows;
        for (int round = 0; round < 16; ++round) {
            PlainState state;
            const QDate first = someDay();
            state.range = DateRange::ofDays(first, first.addDays(random.bounded(30)));
            state.search = searches.at(random.bounded(searches.size()));
            // Drawn from the engine's list as it stands before this round's load.
            state.category = engine.categories().at(random.bounded(engine.categories().size()));
            engine.setDateRange(state.range);
            engine.setSearch(state.search);
            engine.setInventoryCategory(state.category);
            const QString key = keys.at(random.bounded(keys.size()));
            // An empty key makes no call at all. Otherwise setSort() is called once or twice, so
            // that the effect of repeating a key is covered as well.
            if (!key.isEmpty()) {
                engine.setSort(key);
                if (random.bounded(2) == 0) {
                    engine.setSort(key);
                }
            }
            // Read back instead of predicted: the rows are checked against the key and direction
            // the engine reports, not against an assumption about what the calls should have
            // chosen.
            state.sortKey = engine.sortKey();
            state.ascending = engine.sortAscending();
            runTask(engine.loadAll());
            // The list is read again after the load. If the drawn category is no longer in it, the
            // plain reading expects the unfiltered inventory.
            if (!engine.categories().contains(state.category)) {
                state.category = QStringLiteral("All");
            }
            // Every report of the round is read on the worker; a machine busy with other builds took
            // longer than the default five seconds for them.
            for (const ReportType type : ReportTypes::all()) {
                QTRY_VERIFY2_WITH_TIMEOUT(engine.isReady(type), qPrintable(ReportTypes::title(type)), 30000);
            }
            // Spells out the random settings for the failure message, as they appear nowhere else.
            const QString what =
                QStringLiteral("%1, search \"%2\", sort %3 %4, category %5")
                    .arg(state.range.text(), state.search, state.sortKey,
                         state.ascending ? QStringLiteral("up") : QStringLiteral("down"), state.category);

            for (const ReportType type : ReportTypes::all()) {
                // Counts the rounds in which this report had any rows; the check after the loop
                // relies on it.
                roundsWithRows[type] += engine.exportRowsOf(type).isEmpty() ? 0 : 1;
            }
            QCOMPARE(engine.exportRowsOf(ReportType::sales), textsOf(plain.sales(state)));
            Money cogs;
            // This comparison also fills cogs, so it must stay ahead of the check of the figure.
            // The customers report and its revenue below work in the same way.
            QCOMPARE(engine.exportRowsOf(ReportType::profitLoss), textsOf(plain.profitLoss(state, &cogs)));
            QCOMPARE(engine.figure(ProfitLossReport::cogs), cogs);
            Money revenue;
            QCOMPARE(engine.exportRowsOf(ReportType::customers),
                     textsOf(plain.customersReport(state, &revenue)));
            QCOMPARE(engine.figure(CustomersReport::totalRevenue), revenue);
            QCOMPARE(engine.exportRowsOf(ReportType::dailySales), textsOf(plain.daily(state)));
            QCOMPARE(engine.exportRowsOf(ReportType::inventory), textsOf(plain.inventory(state)));
            QCOMPARE(engine.exportRowsOf(ReportType::invoice), textsOf(plain.invoices(state)));
            QCOMPARE(engine.exportRowsOf(ReportType::purchase), textsOf(plain.purchaseReport(state)));
            QCOMPARE(engine.exportRowsOf(ReportType::supplier), textsOf(plain.supplierReport(state)));

            // The period's figures, whatever the search.
            Money sales;
            Money paid;
            qint64 count = 0;
            QSet<QString> customerKeys;
            for (const Order& order : plain.orders) {
                if (!state.range.contains(order.createdOn)) {
                    continue;
                }
                ++count;
                sales += order.totalAmount;
                // Either spelling of "completed" counts as paid, but the status "paid" does not.
                // With 100.00 completed, 40.00 pending and 10.00 cancelled, sales are 150.00, paid
                // is 100.00 and outstanding 50.00.
                if (order.status.toLower() == QLatin1String("completed")) {
                    paid += order.totalAmount;
                }
                // Distinct customers go by id where there is one, else by the name exactly as
                // stored. Unlike in the customers report, "Sana Khan" and " sana khan " count as
                // two. Missing names all share "walkin", and an empty name is a key of its own.
                customerKeys.insert(order.customerId ? QString::number(*order.customerId)
                                                     : order.customerName.value_or(QStringLiteral("walkin")));
            }
            QVERIFY2(engine.figure(SalesReport::totalOrders) == count, qPrintable(what));
            QCOMPARE(engine.figure(SalesReport::totalAmount), sales);
            QCOMPARE(engine.figure(SalesReport::totalCustomers), qint64(customerKeys.size()));
            QCOMPARE(engine.figure(InvoiceReport::totalCount), count);
            QCOMPARE(engine.figure(InvoiceReport::totalPaid), paid);
            QCOMPARE(engine.figure(InvoiceReport::outstanding), sales - paid);
        }
        for (const ReportType type : ReportTypes::all()) {
            // Asks for rows in at least 4 of the 16 rounds, so a change to the random data that
            // empties a report fails here instead of passing unnoticed.
            QVERIFY2(roundsWithRows.value(type) >= 4, qPrintable(ReportTypes::title(type)));
        }
    }
};

// Runs the test without a GUI application. The moc output is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(ReportsPlainRulesTest)
#include "reports_plain_rules_test.moc"
