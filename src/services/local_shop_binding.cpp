/*
 * Remembers which owner's data this computer holds, in app_meta and again in the preferences. The
 * database copy decides, and boundOwner brings the two into line whenever it is called, so this
 * getter can write to either store.
 */
#include "services/local_shop_binding.h"

#include "core/shell/preferences.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QDebug>

namespace {
const QString bindingName = QStringLiteral("bound_owner_id");

// Text that is not a whole number counts as no binding: " 42 " gives 42, while "abc" or a null
// value gives nothing.
std::optional<qint64> integerFrom(const QVariant& value) {
    bool ok = false;
    const qint64 id = value.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<qint64> storedInPreferences() {
    const QString key = QString::fromLatin1(LocalShopBinding::preferenceKey);
    if (!Preferences::instance().contains(key)) {
        return std::nullopt;
    }
    return integerFrom(Preferences::instance().value(key));
}
} // namespace

LocalShopBinding& LocalShopBinding::instance() {
    static LocalShopBinding binding;
    return binding;
}

std::optional<qint64> LocalShopBinding::storedInDatabase() {
    const auto row = SqlRows::queryOne(
        DatabaseService::db(), QStringLiteral("SELECT value FROM app_meta WHERE name = ?"), {bindingName});
    return row ? integerFrom(row->value(QStringLiteral("value"))) : std::nullopt;
}

void LocalShopBinding::storeInDatabase(qint64 ownerId) {
    // The id is written as decimal text, the form that integerFrom reads back.
    SqlRows::execute(DatabaseService::db(),
                     QStringLiteral("INSERT OR REPLACE INTO app_meta (name, value) VALUES (?, ?)"),
                     {bindingName, QString::number(ownerId)});
}

std::optional<qint64> LocalShopBinding::boundOwner() {
    const std::optional<qint64> stored = storedInDatabase();
    const std::optional<qint64> preferred = storedInPreferences();
    if (stored) {
        // The data's own record holds; the preferences follow it.
        if (preferred != stored) {
            // Reached also when the preferences hold nothing. With 7 in the database and 9 in the
            // preferences, the preferences become 7 and 7 is answered.
            Preferences::instance().setValue(QString::fromLatin1(preferenceKey), *stored);
        }
        return stored;
    }
    if (preferred) {
        qInfo().noquote() << "Shop binding taken from the preferences into the database (owner " +
                                 QString::number(*preferred) + ")";
        storeInDatabase(*preferred);
    }
    return preferred;
}

void LocalShopBinding::bind(qint64 ownerId) {
    // The database goes first: if it raises, the preferences are left alone and cannot offer
    // boundOwner an owner that was never stored.
    storeInDatabase(ownerId);
    Preferences::instance().setValue(QString::fromLatin1(preferenceKey), ownerId);
}

bool LocalShopBinding::holdsUnboundData() {
    // The tables are looked at only when boundOwner finds nothing in either place.
    return !boundOwner().has_value() && DatabaseService::instance().holdsShopRows();
}
