/*
 * Converts the settings record to and from a variant map and merges partial edits into it. Reading
 * goes through the text and flag helpers or ValueReader; writing goes through the column
 * overloads, which turn an empty field into NULL. The section methods each write their own group
 * of keys, sectionColumns joins them, and toMap adds the bookkeeping columns. A new section field
 * has to be added to fromMap, to one section's columns and to copyWith, or it is lost on one of
 * those paths.
 */
#include "models/settings.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"

namespace {
// The overloads share one name so the column lists read alike whatever the field's type. An empty
// optional gives an invalid QVariant, while a present but empty text stays an empty text.
QVariant column(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant column(const std::optional<bool>& value) {
    // Keeps three states apart: 1 for on, 0 for off and NULL for never set. Writing 0 for an empty
    // flag would turn off receipt switches that read as on while unset.
    return value ? QVariant(*value ? 1 : 0) : QVariant();
}

QVariant column(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant column(const std::optional<qint64>& value) {
    return value ? QVariant::fromValue<qlonglong>(*value) : QVariant();
}

// The key serves twice, to look the value up and to name the field to the reader.
std::optional<QString> text(const QVariantMap& map, const char* key) {
    const QString field = QString::fromLatin1(key);
    return ValueReader::optionalText(map.value(field), field);
}

std::optional<bool> flag(const QVariantMap& map, const char* key) {
    return ValueReader::optionalFlag(map.value(QString::fromLatin1(key)));
}

// Presence decides, not content: an empty text, a false flag or a 0 replaces the old value, and
// only an empty optional leaves it alone.
template <typename T> void replaceIfGiven(std::optional<T>& field, const std::optional<T>& change) {
    if (change) {
        field = change;
    }
}
} // namespace

// A key missing from the map gives an invalid QVariant, the same as a NULL column, so a partial
// map yields a record with the other fields empty.
Settings Settings::fromMap(const QVariantMap& map) {
    Settings settings;
    settings.id = ValueReader::strictInt(map.value(QStringLiteral("id")), QStringLiteral("id"));
    settings.serverId =
        ValueReader::strictInt(map.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    settings.companyName = text(map, "companyName");
    settings.logoPath = text(map, "logoPath");
    settings.tagline = text(map, "tagline");
    settings.phone = text(map, "phone");
    settings.whatsapp = text(map, "whatsapp");
    settings.email = text(map, "email");
    settings.website = text(map, "website");
    settings.address = text(map, "address");
    settings.ntn = text(map, "ntn");
    settings.printerType = text(map, "printerType");
    settings.showLogo = flag(map, "showLogo");
    settings.showAddress = flag(map, "showAddress");
    settings.showPhone = flag(map, "showPhone");
    settings.showTaxBreakdown = flag(map, "showTaxBreakdown");
    settings.footerMessage = text(map, "footerMessage");
    settings.currency = text(map, "currency");
    settings.currencyPosition = text(map, "currencyPosition");
    // Uses the parsing reader, unlike the strict one used for the integers, because the percentage
    // may arrive as text such as "17.5".
    settings.taxPercent = ValueReader::parsedOptionalDouble(map.value(QStringLiteral("taxPercent")),
                                                            QStringLiteral("taxPercent"));
    settings.enableTax = flag(map, "enableTax");
    settings.rounding = text(map, "rounding");
    settings.posPin = text(map, "posPin");
    settings.updatedOn =
        ValueReader::optionalDateTime(map.value(QStringLiteral("updatedOn")), QStringLiteral("updatedOn"));
    settings.isSynced =
        ValueReader::strictInt(map.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"));
    return settings;
}

// Empty fields are included as NULL, so storing this section also clears columns whose field is
// empty. logoPath is among them although it is local to this computer; a caller building a server
// body has to leave it out.
QVariantMap Settings::businessColumns() const {
    return QVariantMap{
        {QStringLiteral("companyName"), column(companyName)},
        {QStringLiteral("logoPath"), column(logoPath)},
        {QStringLiteral("tagline"), column(tagline)},
        {QStringLiteral("phone"), column(phone)},
        {QStringLiteral("whatsapp"), column(whatsapp)},
        {QStringLiteral("email"), column(email)},
        {QStringLiteral("website"), column(website)},
        {QStringLiteral("address"), column(address)},
        {QStringLiteral("ntn"), column(ntn)},
    };
}

// The switches are written as stored, not as printsLogo and its siblings read them, so an unset
// switch stays NULL.
QVariantMap Settings::receiptColumns() const {
    return QVariantMap{
        {QStringLiteral("printerType"), column(printerType)},
        {QStringLiteral("showLogo"), column(showLogo)},
        {QStringLiteral("showAddress"), column(showAddress)},
        {QStringLiteral("showPhone"), column(showPhone)},
        {QStringLiteral("showTaxBreakdown"), column(showTaxBreakdown)},
        {QStringLiteral("footerMessage"), column(footerMessage)},
    };
}

QVariantMap Settings::taxColumns() const {
    return QVariantMap{
        {QStringLiteral("currency"), column(currency)},
        {QStringLiteral("currencyPosition"), column(currencyPosition)},
        {QStringLiteral("taxPercent"), column(taxPercent)},
        {QStringLiteral("enableTax"), column(enableTax)},
        {QStringLiteral("rounding"), column(rounding)},
    };
}

QVariantMap Settings::securityColumns() const {
    return QVariantMap{{QStringLiteral("posPin"), column(posPin)}};
}

// The sections have no key in common, so the order of the inserts does not matter. With a shared
// key, the later section would overwrite the earlier one.
QVariantMap Settings::sectionColumns() const {
    QVariantMap columns = businessColumns();
    columns.insert(receiptColumns());
    columns.insert(taxColumns());
    columns.insert(securityColumns());
    return columns;
}

QVariantMap Settings::toMap() const {
    QVariantMap row = sectionColumns();
    row.insert(QStringLiteral("id"), column(id));
    row.insert(QStringLiteral("serverId"), column(serverId));
    row.insert(QStringLiteral("updatedOn"),
               updatedOn ? QVariant(IsoDateTime::format(*updatedOn)) : QVariant());
    row.insert(QStringLiteral("isSynced"), column(isSynced));
    return row;
}

// Starts from this record, so the four bookkeeping fields are kept and any values for them in
// changes are ignored. For example, with a stored taxPercent of 5, a change holding 0 gives 0 and
// a change holding nothing leaves 5.
Settings Settings::copyWith(const Settings& changes) const {
    Settings copy = *this;
    replaceIfGiven(copy.companyName, changes.companyName);
    replaceIfGiven(copy.logoPath, changes.logoPath);
    replaceIfGiven(copy.tagline, changes.tagline);
    replaceIfGiven(copy.phone, changes.phone);
    replaceIfGiven(copy.whatsapp, changes.whatsapp);
    replaceIfGiven(copy.email, changes.email);
    replaceIfGiven(copy.website, changes.website);
    replaceIfGiven(copy.address, changes.address);
    replaceIfGiven(copy.ntn, changes.ntn);
    replaceIfGiven(copy.printerType, changes.printerType);
    replaceIfGiven(copy.showLogo, changes.showLogo);
    replaceIfGiven(copy.showAddress, changes.showAddress);
    replaceIfGiven(copy.showPhone, changes.showPhone);
    replaceIfGiven(copy.showTaxBreakdown, changes.showTaxBreakdown);
    replaceIfGiven(copy.footerMessage, changes.footerMessage);
    replaceIfGiven(copy.currency, changes.currency);
    replaceIfGiven(copy.currencyPosition, changes.currencyPosition);
    replaceIfGiven(copy.taxPercent, changes.taxPercent);
    replaceIfGiven(copy.enableTax, changes.enableTax);
    replaceIfGiven(copy.rounding, changes.rounding);
    replaceIfGiven(copy.posPin, changes.posPin);
    return copy;
}
