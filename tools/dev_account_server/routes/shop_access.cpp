#include "routes/shop_access.h"

#include "dev_account_server.h"

#include <QHash>
#include <QJsonObject>

namespace {
using Rule = ShopAccess::Rule;
using Right = ShopAccess::Right;

const QString viewRight = QStringLiteral("view");
const QString addRight = QStringLiteral("add");
const QString editRight = QStringLiteral("edit");
const QString deleteRight = QStringLiteral("delete");

QString routeKey(const QString& method, const QString& pattern) {
    return method.toUpper() + QLatin1Char(' ') + pattern;
}

Rule needs(const QString& module, const QString& action) {
    return Rule{Rule::Kind::ModuleRight, {Right{module, action}}};
}

// Every route that needs a token, under the module word whose screens and till steps send it.
QHash<QString, Rule> buildRules() {
    QHash<QString, Rule> rules;
    const auto put = [&rules](const char* method, const QString& pattern, const Rule& rule) {
        rules.insert(routeKey(QString::fromLatin1(method), pattern), rule);
    };
    // The collections that are listed, added to, edited and deleted under one module. The mobile load
    // and digital banking records have no module word of their own: they are sold through the till's
    // services, so they go under the till's sales.
    const QList<std::pair<QString, QString>> collections{
        {QStringLiteral("/products"), QStringLiteral("products")},
        {QStringLiteral("/categories"), QStringLiteral("category")},
        {QStringLiteral("/customers"), QStringLiteral("customers")},
        {QStringLiteral("/employees"), QStringLiteral("employees")},
        {QStringLiteral("/suppliers"), QStringLiteral("suppliers")},
        {QStringLiteral("/purchases"), QStringLiteral("purchases")},
        {QStringLiteral("/finance/sims"), QStringLiteral("sales")},
        {QStringLiteral("/finance/sim-packages"), QStringLiteral("sales")},
        {QStringLiteral("/finance/accounts"), QStringLiteral("sales")},
    };
    for (const auto& [path, module] : collections) {
        put("GET", path, needs(module, viewRight));
        put("POST", path, needs(module, addRight));
        put("PUT", path + QStringLiteral("/{id}"), needs(module, editRight));
        put("DELETE", path + QStringLiteral("/{id}"), needs(module, deleteRight));
    }

    // The till: its sales and the transfers sold with them; the cash register's shifts and cash entries.
    const QString sales = QStringLiteral("sales");
    const QString cashRegister = QStringLiteral("cash_register");
    put("GET", QStringLiteral("/orders"), needs(sales, viewRight));
    put("POST", QStringLiteral("/orders"), needs(sales, addRight));
    put("DELETE", QStringLiteral("/orders/{id}"), needs(sales, deleteRight));
    put("POST", QStringLiteral("/finance/digital-transactions"), needs(sales, addRight));
    put("POST", QStringLiteral("/shifts/open"), needs(cashRegister, addRight));
    put("POST", QStringLiteral("/shifts/close"), needs(cashRegister, editRight));
    put("GET", QStringLiteral("/shifts/history"), needs(cashRegister, viewRight));
    put("GET", QStringLiteral("/finance/cash"), needs(cashRegister, viewRight));
    put("POST", QStringLiteral("/finance/cash"), needs(cashRegister, addRight));
    put("DELETE", QStringLiteral("/finance/cash/{id}"), needs(cashRegister, deleteRight));

    // A product's stock journal changes the product.
    put("GET", QStringLiteral("/stock-movements"), needs(QStringLiteral("products"), viewRight));
    put("POST", QStringLiteral("/stock-movements"), needs(QStringLiteral("products"), editRight));

    // Labels are made on the label screen, and with each new product by whoever may add it.
    const QString barcode = QStringLiteral("barcode");
    put("GET", QStringLiteral("/barcodes"), needs(barcode, viewRight));
    put("POST", QStringLiteral("/barcodes/bulk"),
        Rule{Rule::Kind::ModuleRight,
             {Right{barcode, addRight}, Right{QStringLiteral("products"), addRight}}});
    put("DELETE", QStringLiteral("/barcodes/{id}"), needs(barcode, deleteRight));

    // A supplier's ledger is kept on the supplier's account (the ledger screen asks the same right).
    for (const char* entry : {"/payments", "/credit-notes", "/returns"}) {
        put("POST", QStringLiteral("/suppliers/{id}") + QLatin1String(entry),
            needs(QStringLiteral("suppliers"), editRight));
    }

    // The staff register and its marks belong to the employees; one's own check-in to everyone.
    const QString employees = QStringLiteral("employees");
    put("GET", QStringLiteral("/attendance/register"), needs(employees, viewRight));
    put("POST", QStringLiteral("/attendance/mark"), needs(employees, editRight));
    put("POST", QStringLiteral("/attendance/mark-all-today"), needs(employees, editRight));
    const Rule anyAccount{Rule::Kind::AnyAccount, {}};
    put("GET", QStringLiteral("/attendance/me"), anyAccount);
    put("GET", QStringLiteral("/attendance/today"), anyAccount);
    put("POST", QStringLiteral("/attendance/check-in"), anyAccount);
    put("POST", QStringLiteral("/attendance/check-out"), anyAccount);

    // The settings: read by every account (the till prints and taxes with them; the till's PIN only
    // with the settings module's view right), changed under the settings module.
    put("GET", QStringLiteral("/settings"), anyAccount);
    for (const char* section : {"business", "receipt", "tax", "security"}) {
        put("POST", QStringLiteral("/settings/") + QLatin1String(section),
            needs(QStringLiteral("settings"), editRight));
    }

    // Accounts: one's own password; the shop's users and their rights under the users module.
    const QString users = QStringLiteral("users");
    put("POST", QStringLiteral("/auth/change-password"), anyAccount);
    put("GET", QStringLiteral("/auth/users"), needs(users, viewRight));
    put("POST", QStringLiteral("/permissions"),
        Rule{Rule::Kind::ModuleRight, {Right{users, addRight}, Right{users, editRight}}});

    put("GET", QStringLiteral("/sync/full"), Rule{Rule::Kind::OwnerOnly, {}});
    return rules;
}

// The rights rows of one account, by module (the first row of a module counts, as in allows()).
QHash<QString, QJsonObject> rowsByModule(const QList<QJsonObject>& rows) {
    QHash<QString, QJsonObject> byModule;
    for (const QJsonObject& row : rows) {
        const QString module = row.value(QStringLiteral("module")).toString();
        if (!byModule.contains(module)) {
            byModule.insert(module, row);
        }
    }
    return byModule;
}

QString rightKey(const QString& action) {
    return QStringLiteral("can") + action.left(1).toUpper() + action.mid(1);
}

const QHash<QString, Rule>& rules() {
    static const QHash<QString, Rule> table = buildRules();
    return table;
}

// A right that lets a route's request through only as far as it lowers a product's stock and changes
// nothing else; the route judges the body. A sale lowers its products' stock, which the till sends as
// the product's update: the right to sell lets that much of it through.
std::optional<Right> stockLoweringRight(const QString& method, const QString& pattern) {
    if (routeKey(method, pattern) == routeKey(QStringLiteral("PUT"), QStringLiteral("/products/{id}"))) {
        return Right{QStringLiteral("sales"), addRight};
    }
    return std::nullopt;
}
} // namespace

bool ShopAccess::allows(DevAccountServer& server, const DevAccount& account, const QString& module,
                        const QString& action) {
    if (account.isOwner()) {
        return true;
    }
    const QString right = rightKey(action);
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

std::optional<ShopAccess::Rule> ShopAccess::ruleFor(const QString& method, const QString& pattern) {
    const auto found = rules().constFind(routeKey(method, pattern));
    if (found == rules().cend()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<DevResponse> ShopAccess::refusal(DevAccountServer& server, const DevAccount& account,
                                               const QString& method, const QString& pattern) {
    const std::optional<Rule> rule = ruleFor(method, pattern);
    if (!rule) {
        return DevResponse::failure(403,
                                    QStringLiteral("No right is defined for %1 %2.").arg(method, pattern));
    }
    switch (rule->kind) {
    case Rule::Kind::AnyAccount:
        return std::nullopt;
    case Rule::Kind::OwnerOnly:
        if (account.isOwner()) {
            return std::nullopt;
        }
        return DevResponse::failure(403, QStringLiteral("Only the shop's owner may do this."));
    case Rule::Kind::ModuleRight:
        break;
    }
    for (const Right& right : rule->anyOf) {
        if (allows(server, account, right.module, right.action)) {
            return std::nullopt;
        }
    }
    if (const std::optional<Right> lowering = stockLoweringRight(method, pattern);
        lowering && allows(server, account, lowering->module, lowering->action)) {
        return std::nullopt; // the route takes no more than a lowered stock from it
    }
    const Right& named = rule->anyOf.first();
    return DevResponse::failure(
        403, QStringLiteral("You have no \"%1\" right for %2.").arg(named.action, named.module));
}

std::optional<DevResponse> ShopAccess::grantRefusal(DevAccountServer& server, const DevAccount& caller,
                                                    const DevAccount& target,
                                                    const QList<QJsonObject>& wanted) {
    if (caller.isOwner()) {
        return std::nullopt;
    }
    QList<QJsonObject> heldRows;
    for (const QJsonValue& value : server.store().list(caller.ownerId(), QStringLiteral("permissions"))) {
        const QJsonObject row = value.toObject();
        if (row.value(QStringLiteral("subUserId")).toInteger() == target.id) {
            heldRows.append(row);
        }
    }
    const QHash<QString, QJsonObject> held = rowsByModule(heldRows);
    const QHash<QString, QJsonObject> asked = rowsByModule(wanted);
    QStringList modules = held.keys() + asked.keys();
    modules.sort();
    modules.removeDuplicates();
    for (const QString& module : modules) {
        for (const QString& action : {viewRight, addRight, editRight, deleteRight}) {
            const QString key = rightKey(action);
            const bool before = held.value(module).value(key).toInteger() == 1;
            const bool after = asked.value(module).value(key).toInteger() == 1;
            if (before == after) {
                continue;
            }
            if (target.role == QLatin1String("admin")) {
                return DevResponse::failure(
                    403, QStringLiteral("Only the shop's owner may change an admin's rights."));
            }
            if (!allows(server, caller, module, action)) {
                return DevResponse::failure(
                    403, QStringLiteral(
                             "You cannot give or take away the \"%1\" right for %2: you do not hold it.")
                             .arg(action, module));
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
