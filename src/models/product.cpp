/*
 * Converts a catalogue product between its fields, a table row and a server object. Every read
 * ends in fromSource(): fromMap() wraps its map in a MapValueSource, and fromServerJson() adjusts
 * the object's map first and then goes through fromMap(). Writing starts from rowValues(), whose
 * order has to match columnNames(), because toMap() pairs the two by position.
 */
#include "models/product.h"

#include "core/values/iso_date_time.h"
#include "core/values/money.h"
#include "core/values/server_id.h"
#include "core/values/value_reader.h"
#include "core/values/value_source.h"

Money Product::finalMargin() const {
    // An entered margin of 0 is kept, as only an unset one is worked out: a sale price of 120.00
    // and a purchase price of 90.00 give 30.00.
    if (margin) {
        return *margin;
    }
    return salePrice - purchasePrice;
}

const QStringList& Product::columnNames() {
    // The position of a name matters: a column added, removed or moved here needs the same change
    // in rowValues(), or toMap() puts values under the wrong names. The list is built on the first
    // call and then shared by reference.
    static const QStringList names{QStringLiteral("id"),
                                   QStringLiteral("serverId"),
                                   QStringLiteral("name"),
                                   QStringLiteral("sku"),
                                   QStringLiteral("category"),
                                   QStringLiteral("brand"),
                                   QStringLiteral("purchasePrice"),
                                   QStringLiteral("salePrice"),
                                   QStringLiteral("margin"),
                                   QStringLiteral("unit"),
                                   QStringLiteral("quantity"),
                                   QStringLiteral("createdBy"),
                                   QStringLiteral("description"),
                                   QStringLiteral("discountValue"),
                                   QStringLiteral("quantityAlert"),
                                   QStringLiteral("productType"),
                                   QStringLiteral("status"),
                                   QStringLiteral("imagePath"),
                                   QStringLiteral("createdOn"),
                                   QStringLiteral("isSynced")};
    return names;
}

QVariantList Product::rowValues() const {
    // An absent id becomes an invalid QVariant, which Qt SQL binds as NULL, so it cannot be
    // mistaken for an id of 0.
    auto optionalInt = [](const std::optional<qint64>& value) {
        return value ? QVariant::fromValue<qlonglong>(*value) : QVariant();
    };
    // Twenty values, in step with columnNames(). The margin written is the one finalMargin()
    // gives, so a product read back from its row carries it as a set margin, and finalMargin()
    // then returns it whatever the prices become.
    return {optionalInt(id),
            optionalInt(serverId),
            name,
            sku,
            category,
            brand,
            purchasePrice.toDouble(),
            salePrice.toDouble(),
            finalMargin().toDouble(),
            unit,
            QVariant::fromValue<qlonglong>(quantity),
            createdBy,
            description.value_or(QString()),
            discountValue.value_or(Money()).toDouble(),
            QVariant::fromValue<qlonglong>(quantityAlert),
            productType,
            QVariant::fromValue<qlonglong>(status),
            imagePath ? QVariant(*imagePath) : QVariant(),
            ValueReader::lenientDateTimeText(createdOn),
            QVariant::fromValue<qlonglong>(isSynced)};
}

QVariantMap Product::toMap() const {
    const QStringList& names = columnNames();
    const QVariantList values = rowValues();
    QVariantMap map;
    // The loop runs over the names, so a shorter list of values would be read past its end.
    for (qsizetype i = 0; i < names.size(); ++i) {
        map.insert(names.at(i), values.at(i));
    }
    return map;
}

Product Product::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

namespace {
// Category, brand and unit: a product stored before these could be empty holds the text "null" for
// none, which reads as empty.
QString productOptionalText(const ValueSource& source, const QString& key) {
    QString text = ValueReader::text(source, key);
    // Only this exact lower-case word is cleared; a brand called "Null" keeps its name.
    if (text == QLatin1String("null")) {
        text.clear();
    }
    return text;
}

Money productAmount(const ValueSource& source, const QString& key) {
    return Money::fromDouble(ValueReader::lenientDouble(source, key));
}

std::optional<Money> productOptionalAmount(const ValueSource& source, const QString& key) {
    // Keeps nothing apart from 0: an absent margin has to stay unset for finalMargin() to work it
    // out from the prices.
    const std::optional<double> amount = ValueReader::lenientOptionalDouble(source, key);
    return amount ? std::optional<Money>(Money::fromDouble(*amount)) : std::nullopt;
}
} // namespace

Product Product::fromSource(const ValueSource& source) {
    Product product;
    product.id = ValueReader::strictInt(source, QStringLiteral("id"));
    product.serverId = ValueReader::strictInt(source, QStringLiteral("serverId"));
    product.name = ValueReader::text(source, QStringLiteral("name"));
    product.sku = ValueReader::text(source, QStringLiteral("sku"));
    product.category = productOptionalText(source, QStringLiteral("category"));
    product.brand = productOptionalText(source, QStringLiteral("brand"));
    product.purchasePrice = productAmount(source, QStringLiteral("purchasePrice"));
    product.salePrice = productAmount(source, QStringLiteral("salePrice"));
    // A salePrice other than 0 wins over "price". When both are missing or 0, the second read
    // gives 0 again and the product simply has no price.
    if (product.salePrice.isZero()) {
        // Server objects carry the selling price under "price".
        product.salePrice = productAmount(source, QStringLiteral("price"));
    }
    product.margin = productOptionalAmount(source, QStringLiteral("margin"));
    product.unit = productOptionalText(source, QStringLiteral("unit"));
    product.quantity = ValueReader::lenientInt(source, QStringLiteral("quantity"));
    product.createdBy = ValueReader::text(source, QStringLiteral("createdBy"));
    product.description = ValueReader::optionalText(source, QStringLiteral("description"));
    product.discountValue = productOptionalAmount(source, QStringLiteral("discountValue"));
    product.quantityAlert = ValueReader::lenientInt(source, QStringLiteral("quantityAlert"));
    // A source without a type gives "product", the same value a new Product starts with.
    product.productType = ValueReader::text(source, QStringLiteral("productType"), QStringLiteral("product"));
    product.status = ValueReader::lenientInt(source, QStringLiteral("status"));
    product.imagePath = ValueReader::optionalText(source, QStringLiteral("imagePath"));
    product.createdOn = ValueReader::lenientDateTimeText(source, QStringLiteral("createdOn"));
    product.isSynced = ValueReader::lenientInt(source, QStringLiteral("isSynced"));
    return product;
}

Product Product::fromServerJson(const QJsonObject& object) {
    QVariantMap map = object.toVariantMap();
    const std::optional<qint64> serverId = ServerId::read(object.value(QStringLiteral("id")));
    // Replaces any serverId the object brought under that name. When no server id can be read, the
    // key is set to an empty value, so the object's own one does not come through.
    map.insert(QStringLiteral("serverId"), serverId ? QVariant(*serverId) : QVariant());
    // Put in after the object's keys are copied, so it overrides an isSynced sent by the server.
    map.insert(QStringLiteral("isSynced"), 1);
    return fromMap(map);
}
