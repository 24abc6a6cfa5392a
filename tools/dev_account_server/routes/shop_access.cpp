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
