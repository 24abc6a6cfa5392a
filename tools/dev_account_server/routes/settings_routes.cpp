#include "dev_account_server.h"
#include "routes/dev_routes.h"
#include "routes/shop_access.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString collection = QStringLiteral("settings");

// The members each section writes, under the settings table's column names.
const QStringList businessKeys{QStringLiteral("companyName"), QStringLiteral("tagline"),
                               QStringLiteral("phone"),       QStringLiteral("whatsapp"),
                               QStringLiteral("email"),       QStringLiteral("website"),
                               QStringLiteral("address"),     QStringLiteral("ntn")};
const QStringList receiptKeys{QStringLiteral("printerType"),      QStringLiteral("showLogo"),
                              QStringLiteral("showAddress"),      QStringLiteral("showPhone"),
                              QStringLiteral("showTaxBreakdown"), QStringLiteral("footerMessage")};
const QStringList taxKeys{QStringLiteral("currency"), QStringLiteral("currencyPosition"),
                          QStringLiteral("taxPercent"), QStringLiteral("enableTax"),
                          QStringLiteral("rounding")};
const QStringList flagKeys{QStringLiteral("showLogo"), QStringLiteral("showAddress"),
                           QStringLiteral("showPhone"), QStringLiteral("showTaxBreakdown"),
                           QStringLiteral("enableTax")};

// The shop's one settings object; an empty one before the first save.
QJsonObject shopSettings(DevAccountServer& server, qint64 ownerId) {
    const QJsonArray rows = server.store().list(ownerId, collection);
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// The settings as the account may see them: the till's PIN only to an account that may view the
// settings (every other account reads what the till prints and taxes with).
QJsonObject shownTo(DevAccountServer& server, const DevAccount& account, QJsonObject settings) {
    if (!ShopAccess::allows(server, account, QStringLiteral("settings"), QStringLiteral("view"))) {
        settings.remove(QStringLiteral("posPin"));
    }
    return settings;
}

// Checks the kinds of the given members: flags are truth values, 0/1 or null; taxPercent a number
// from 0 to 100 or null; everything else text or null. Answers the complaint, empty when fine.
QString complaint(const QJsonObject& values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull()) {
            continue;
        }
        if (flagKeys.contains(it.key())) {
            if (!value.isBool() &&
                !(value.isDouble() && (value.toInteger() == 0 || value.toInteger() == 1))) {
                return QStringLiteral("%1 must be true or false.").arg(it.key());
            }
        } else if (it.key() == QLatin1String("taxPercent")) {
            if (!value.isDouble() || value.toDouble() < 0 || value.toDouble() > 100) {
                return QStringLiteral("taxPercent must be a number from 0 to 100.");
            }
        } else if (!value.isString()) {
            return QStringLiteral("%1 must be a text.").arg(it.key());
        }
    }
    return {};
}

DevResponse saveSection(DevAccountServer& server, DevRequest& request, const QStringList& keys,
                        const QString& label) {
    const DevAccount& account = *request.account;
    const QJsonObject body = request.fields();
    QJsonObject patch;
    for (const QString& key : keys) {
        if (body.contains(key)) {
            patch.insert(key, body.value(key));
        }
    }
    if (const QString problem = complaint(patch); !problem.isEmpty()) {
        return DevResponse::failure(422, problem);
    }
    patch.insert(QStringLiteral("updatedOn"), DevStore::now());
    const QJsonObject existing = shopSettings(server, account.ownerId());
    const QJsonObject saved =
        existing.isEmpty() ? server.store().insert(account.ownerId(), collection, patch)
                           : *server.store().update(account.ownerId(), collection,
                                                    existing.value(QStringLiteral("id")).toInteger(), patch);
    return DevResponse::json(
        200, QJsonObject{{QStringLiteral("success"), true},
                         {QStringLiteral("message"), label + QStringLiteral(" settings saved")},
                         {QStringLiteral("settings"), shownTo(server, account, saved)}});
}
} // namespace

void registerSettingsRoutes(DevAccountServer& server) {
    // Every account of the shop reads the settings (the till prints with them), the PIN aside;
    // writes need the settings module's edit right (ShopAccess).
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/settings"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        const DevAccount& account = *request.account;
                        // The row's key stays on the server: the program keeps its own local id.
                        QJsonObject settings =
                            shownTo(server, account, shopSettings(server, account.ownerId()));
                        settings.remove(QStringLiteral("id"));
                        return DevResponse::json(200, settings);
                    });
    // A multipart form (the program's) or JSON; the logo stays on the shop's computer.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/settings/business"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        return saveSection(server, request, businessKeys, QStringLiteral("Business"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/settings/receipt"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        return saveSection(server, request, receiptKeys, QStringLiteral("Receipt"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/settings/tax"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        return saveSection(server, request, taxKeys, QStringLiteral("Tax"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/settings/security"), DevRouter::Access::SignedIn,
                    [&server](DevRequest& request) {
                        return saveSection(server, request, QStringList{QStringLiteral("posPin")},
                                           QStringLiteral("Security"));
                    });
}
