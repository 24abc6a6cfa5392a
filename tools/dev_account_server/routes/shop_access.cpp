#include "routes/shop_access.h"

#include "dev_account_server.h"

#include <QJsonObject>

bool ShopAccess::allows(DevAccountServer& server, const DevAccount& account, const QString& module,
                        const QString& action) {
    if (account.isOwner()) {
        return true;
    }
    const QString right = QStringLiteral("can") + action.left(1).toUpper() + action.mid(1);
    const QJsonArray rows = server.store().list(account.ownerId(), QStringLiteral("permissions"));
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value(QStringLiteral("subUserId")).toInteger() == account.id &&
            row.value(QStringLiteral("module")).toString() == module) {
            return row.value(right).toInteger() == 1;
        }
    }
    return false;
}

std::optional<ShopAccess::Right> ShopAccess::writeRight(const QString& method, const QString& pattern) {
    // Each collection under the permission module whose screens write it. Barcode labels are made
    // with their products, so only their removal needs a right of its own.
    static const QList<std::pair<QString, QString>> modules{
        {QStringLiteral("/products"), QStringLiteral("products")},
        {QStringLiteral("/categories"), QStringLiteral("category")},
        {QStringLiteral("/barcodes"), QStringLiteral("barcode")},
        {QStringLiteral("/customers"), QStringLiteral("customers")},
        {QStringLiteral("/employees"), QStringLiteral("employees")},
        {QStringLiteral("/suppliers"), QStringLiteral("suppliers")},
        {QStringLiteral("/purchases"), QStringLiteral("purchases")},
    };
    for (const auto& [collection, module] : modules) {
        if (pattern == collection && method == QLatin1String("POST")) {
            return Right{module, QStringLiteral("add")};
        }
        if (pattern == collection + QStringLiteral("/{id}")) {
            if (method == QLatin1String("PUT") || method == QLatin1String("PATCH")) {
                return Right{module, QStringLiteral("edit")};
            }
            if (method == QLatin1String("DELETE")) {
                return Right{module, QStringLiteral("delete")};
            }
        }
    }
    return std::nullopt;
}

std::optional<DevAccount> ShopAccess::bearerAccount(DevAccountServer& server, const DevRequest& request) {
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ")) {
        return std::nullopt;
    }
    const QString token = QString::fromUtf8(authorization.mid(7)).trimmed();
    std::optional<DevAccount> account = server.store().accountForToken(token);
    if (!account || !account->active) {
        return std::nullopt;
    }
    return account;
}
