#pragma once

#include "core/values/money.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class ValueSource;

// One product of the catalogue: a row of the products table, a product object of the server, or the
// product of a held cart's line. The fields are the table's columns, in order.
struct Product {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString name;
    QString sku;
    QString category;
    QString brand;
    Money purchasePrice;
    Money salePrice;
    std::optional<Money> margin;
    QString unit;
    qint64 quantity = 0;
    QString createdBy;
    std::optional<QString> description;
    std::optional<Money> discountValue;
    qint64 quantityAlert = 0;
    QString productType = QStringLiteral("product");
    qint64 status = 1;
    std::optional<QString> imagePath;
    // The canonical local text (IsoDateTime), kept as text until it is shown: IsoDateTime::parse gives
    // the moment. An empty text is written as the moment of writing.
    QString createdOn;
    qint64 isSynced = 0;

    // The margin entered by the user, or the sale price less the purchase price.
    Money finalMargin() const;

    // The row: amounts as REAL numbers, margin always written (finalMargin), no description as "", no
    // discount as 0.
    QVariantMap toMap() const;
    // The same row as values in the order of the table's columns (columnNames()).
    QVariantList rowValues() const;
    static const QStringList& columnNames();

    // Reads leniently: numbers given as text are parsed, what cannot be parsed is 0, a sale price of 0
    // is taken from "price", a missing or unreadable creation time is now, any other readable one is
    // rewritten in the canonical form. A category, brand or unit of "null" (what was stored for none
    // before they could be empty) reads as empty. A text field holding
    // something else than text, or an id that is not an integer, fails the read.
    static Product fromMap(const QVariantMap& map);
    static Product fromSource(const ValueSource& source);
    // Reads one product of the server's list as fromMap does: the server's "id" is the local id and
    // the server id (ServerId), and the product counts as synced.
    static Product fromServerJson(const QJsonObject& object);
};

// Lists of products grow by moving their bytes, as Qt's own value types do.
Q_DECLARE_TYPEINFO(Product, Q_RELOCATABLE_TYPE);
