/*
 * Builds orders, products, purchases and contacts for a report test and inserts each with a single
 * SQL statement. A test fills a ReportOrder with its ReportItems, or a ReportPurchase, and hands
 * it to the matching store function; products and contacts go in as plain arguments. Nothing here
 * compares the figures with each other or looks up the ids a row refers to, so rows may disagree,
 * and a test that needs a real supplier id stores the supplier first. The store functions answer
 * the new row's id, read from the connection that made the insert.
 */
#pragma once

#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>
#include <SQLiteCpp/Database.h>
#include <optional>

// Rows for the reports' tests, written straight into the tables so that a test can store what the
// program would never write itself (a quantity as text, an order without a customer name).
namespace test_support {

// One line of an order's items. The fields are JSON values so that a test picks the stored type
// too: name "Pen", quantity "3" and total 30 become
// {"productName":"Pen","quantity":"3","total":30}, with the quantity kept as text.
struct ReportItem {
    // Null by default, not undefined, so an unset name is still written, as "productName":null.
    // Pass an undefined value to leave the key out.
    QJsonValue name;
    QJsonValue quantity = 1;
    QJsonValue total = 0;
    QJsonValue productId = QJsonValue(QJsonValue::Undefined);      // left out when undefined
    QJsonValue localProductId = QJsonValue(QJsonValue::Undefined); // left out when undefined
};

struct ReportOrder {
    // Takes what differs from order to order; the payment method, status and customer keep their
    // defaults unless the test sets them on the object before storing it.
    ReportOrder(QString number, QString createdOn, QList<ReportItem> items, double totalAmount)
        : number(std::move(number))
        , createdOn(std::move(createdOn))
        , items(std::move(items))
        , totalAmount(totalAmount) {}

    QString number;
    QString createdOn; // as stored
    QList<ReportItem> items;
    // Stored as given and never added up from the items, so a test that wants them to agree has to
    // make them agree.
    double totalAmount = 0;
    QString paymentMethod = QStringLiteral("Cash");
    QString status = QStringLiteral("completed");
    // Without a value, an empty QVariant is bound instead of an empty text; the same goes for the
    // id below. The two are independent, so an order can have a name and no id.
    std::optional<QString> customerName;
    std::optional<qint64> customerId;
};

// Stored through the program's connection, or the one given.
inline qint64 storeReportOrder(const ReportOrder& order, SQLite::Database& db = DatabaseService::db()) {
    // An order without items is stored as the empty array "[]".
    QJsonArray items;
    for (const ReportItem& item : order.items) {
        QJsonObject object{{QStringLiteral("quantity"), item.quantity}, {QStringLiteral("total"), item.total}};
        if (!item.name.isUndefined()) {
            object.insert(QStringLiteral("productName"), item.name);
        }
        if (!item.productId.isUndefined()) {
            object.insert(QStringLiteral("productId"), item.productId);
        }
        if (!item.localProductId.isUndefined()) {
            object.insert(QStringLiteral("localProductId"), item.localProductId);
        }
        items.append(object);
    }
    // The values are bound by position and must follow the column list. The five zeros are
    // subtotal, shipping, tax, discount and roundoff, so the total need not follow from them.
    SqlRows::execute(db,
                     QStringLiteral("INSERT INTO orders (orderNumber, customerId, customerName, items, subtotal, shipping, "
                                    "tax, discount, roundoff, totalAmount, paymentMethod, status, createdOn) VALUES "
                                    "(?, ?, ?, ?, 0, 0, 0, 0, 0, ?, ?, ?, ?)"),
                     {order.number,
                      order.customerId ? QVariant::fromValue<qlonglong>(*order.customerId) : QVariant(),
                      order.customerName ? QVariant(*order.customerName) : QVariant(),
                      QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)), order.totalAmount,
                      order.paymentMethod, order.status, order.createdOn});
    // SQLite keeps this id per connection, so it has to be asked of the same db the insert ran on,
    // before another insert there.
    return db.getLastInsertRowid();
}

// A product; answers its local id.
inline qint64 storeReportProduct(const QString& name, const QString& sku, const QString& category,
                                 const QString& brand, double purchasePrice, qint64 quantity,
                                 qint64 alert = 5, const QVariant& serverId = QVariant()) {
    // The sale price is fixed at 0, the status at 1 and the creation time at the start of 2025.
    // Quantity and alert are bound as given: quantity 3 with the default alert of 5 makes a
    // product below its alert level.
    SqlRows::execute(
        DatabaseService::db(),
        QStringLiteral(
            "INSERT INTO products (serverId, name, sku, category, brand, purchasePrice, salePrice, "
            "unit, quantity, createdBy, quantityAlert, productType, status, createdOn) VALUES "
            "(?, ?, ?, ?, ?, ?, 0, 'pcs', ?, 'owner', ?, 'product', 1, '2025-01-01T00:00:00.000')"),
        {serverId, name, sku, category, brand, purchasePrice, QVariant::fromValue<qlonglong>(quantity),
         QVariant::fromValue<qlonglong>(alert)});
    return DatabaseService::db().getLastInsertRowid();
}

struct ReportPurchase {
    // Total, paid and due are three doubles in a row, so swapped arguments still compile. Due is
    // not worked out from the other two: for 100 with 30 paid, the test passes 70 itself.
    ReportPurchase(QString reference, qint64 supplierId, QString supplierName, QString purchaseDate, double total,
                   double paid, double due, QString status = QStringLiteral("Pending"),
                   QString createdOn = QStringLiteral("2025-01-01T00:00:00.000"))
        : reference(std::move(reference))
        , supplierId(supplierId)
        , supplierName(std::move(supplierName))
        , purchaseDate(std::move(purchaseDate))
        , total(total)
        , paid(paid)
        , due(due)
        , status(std::move(status))
        , createdOn(std::move(createdOn)) {}

    QString reference;
    // Goes into the row without a check that such a supplier exists; the name beside it is stored
    // separately and is not looked up by this id.
    qint64 supplierId = 0;
    QString supplierName;
    QString purchaseDate;
    double total = 0;
    double paid = 0;
    double due = 0;
    QString status;
    QString createdOn;
};

inline qint64 storeReportPurchase(const ReportPurchase& purchase) {
    // Two columns differ by an underscore: status takes the purchase's text, such as "Pending",
    // while status_ is fixed at 1. The date is bound before the reference, the reverse of the
    // constructor's order, and an empty reference goes in as an empty QVariant.
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT INTO purchases (supplierId, supplierName, purchaseDate, reference, status, "
                                    "totalAmount, paidAmount, dueAmount, status_, createdOn) VALUES "
                                    "(?, ?, ?, ?, ?, ?, ?, ?, 1, ?)"),
                     {QVariant::fromValue<qlonglong>(purchase.supplierId), purchase.supplierName, purchase.purchaseDate,
                      purchase.reference.isEmpty() ? QVariant() : QVariant(purchase.reference), purchase.status,
                      purchase.total, purchase.paid, purchase.due, purchase.createdOn});
    return DatabaseService::db().getLastInsertRowid();
}

// A customer or a supplier; answers its local id.
inline qint64 storeReportContact(const QString& table, const QString& firstName, const QString& lastName,
                                 const QString& phone, const QString& city,
                                 const QString& createdOn = QStringLiteral("2025-01-01T00:00:00.000"),
                                 const QVariant& email = QVariant(), const QVariant& serverId = QVariant()) {
    // SQL cannot bind a table name, so it is put into the statement's text while the other values
    // stay bound. The table named must have all the columns listed here.
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT INTO %1 (serverId, firstName, lastName, email, phone, city, status, createdOn) "
                                    "VALUES (?, ?, ?, ?, ?, ?, 1, ?)")
                         .arg(table),
                     {serverId, firstName, lastName, email, phone, city, createdOn});
    return DatabaseService::db().getLastInsertRowid();
}

} // namespace test_support

using test_support::ReportItem;
using test_support::ReportOrder;
using test_support::ReportPurchase;
using test_support::storeReportContact;
using test_support::storeReportOrder;
using test_support::storeReportProduct;
using test_support::storeReportPurchase;
