/*
 * Starts a development account server with two shops in it, sends it requests as owners, admins,
 * staff and strangers, and checks both the status that comes back and what the store holds
 * afterwards. The accounts are made once in initTestCase, and their ids and tokens are shared by
 * all the tests that follow. A table of routes drives the main test: prepare puts the rows a
 * request needs straight into the store, expectAnswer photographs the shop's rows, sends the
 * request and compares. Rights stay on an account from one test to the next, so a test first
 * uploads the rights it counts on.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {
// The body of a registration. The role is staff unless the caller overwrites that key, and the
// password is the one the tests log in with later. The parent is only what the request claims:
// registeringSubUsers checks which parent the server really records.
QJsonObject subUser(const QString& email, qint64 parentId) {
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Sub")},
                       {QStringLiteral("username"), QString()},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("password"), QStringLiteral("secret12")},
                       {QStringLiteral("role"), QStringLiteral("staff")},
                       {QStringLiteral("parentId"), parentId}};
}

// A rights upload for a single module. Viewing is always granted and editing and deleting never
// are, so with add set the account holds exactly two rights, such as users:view and users:add.
QJsonObject rightsOf(qint64 userId, const QString& module, bool add) {
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("permissions"), QJsonArray{QJsonObject{{QStringLiteral("module"), module},
                                                               {QStringLiteral("canView"), true},
                                                               {QStringLiteral("canAdd"), add},
                                                               {QStringLiteral("canEdit"), false},
                                                               {QStringLiteral("canDelete"), false}}}}};
}
// The rights of every module the program knows, all granted but the given "module:action" pairs.
QJsonArray everyRightBut(const QStringList& withheld) {
    // These names define what "every right" means in the tests: 14 modules with 4 actions each, 56
    // rights. A module left out here is neither granted by everyRightBut nor listed by everyRight,
    // so a route asking for a right of a new module needs its name added.
    static const QStringList modules{"dashboard",     "products", "purchases", "low_stocks", "category",
                                     "barcode",       "sales",    "customers", "suppliers",  "employees",
                                     "cash_register", "users",    "settings",  "reports"};
    QJsonArray rights;
    for (const QString& each : modules) {
        QJsonObject row{{QStringLiteral("module"), each}};
        for (const QString& right : {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"),
                                     QStringLiteral("delete")}) {
            // Turns an action into the upload's flag name: "view" gives "V" and "iew", hence
            // "canView".
            const QString key = QStringLiteral("can") + right.left(1).toUpper() + right.mid(1);
            // A withheld right is sent as an explicit false, not left out. With "sales:add"
            // withheld, the sales row has canAdd false and its other three flags true.
            row.insert(key, !withheld.contains(each + QLatin1Char(':') + right));
        }
        rights.append(row);
    }
    return rights;
}

// Every right of every module, as "module:action".
QStringList everyRight() {
    QStringList rights;
    // Borrows the module names from everyRightBut, so the two cannot drift apart. Only the name of
    // a row is read and its flags are ignored.
    for (const QJsonValue& value : everyRightBut({})) {
        const QString module = value.toObject().value(QStringLiteral("module")).toString();
        // These four actions must match those in everyRightBut, since "every right" is built
        // separately in the two functions.
        for (const char* action : {"view", "add", "edit", "delete"}) {
            rights.append(module + QLatin1Char(':') + QLatin1String(action));
        }
    }
    return rights;
}

// One row with one flag true and the other three false. An action outside the four matches none of
// them and yields a row that grants nothing.
QJsonArray onlyTheRight(const QString& module, const QString& action) {
    QJsonObject row{{QStringLiteral("module"), module}};
    for (const QString& right :
         {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")}) {
        row.insert(QStringLiteral("can") + right.left(1).toUpper() + right.mid(1), right == action);
    }
    return QJsonArray{row};
}

// One route that needs a token, and who passes it: any of the module rights, any account of the shop
// (no rights), or the owner alone.
struct RouteCase {
    // Upper case, because requestAs and prepare compare it letter for letter.
    QString method;
    // The path as the server's router spells it, with "{id}" standing for a row's number.
    // everySignedInRouteIsInTheTable compares this text with the router's, and prepare puts a real
    // number in place of the mark.
    QString pattern;
    // For AnyAccount and Owner the rights list stays empty, and everyRouteChecksItsRight_data then
    // makes one row without a right.
    enum class Who { Rights, AnyAccount, Owner } who = Who::Rights;
    QStringList rights; // "module:action", any of which lets the request through
};

// Builds the whole table anew on each call. It feeds the rows of everyRouteChecksItsRight and is
// also the list that everySignedInRouteIsInTheTable holds against the router, so a route added to
// the server has to be entered here too.
QList<RouteCase> routeCases() {
    using Who = RouteCase::Who;
    QList<RouteCase> cases;
    const auto rights = [&cases](const char* method, const QString& pattern, const QStringList& anyOf) {
        cases.append({QString::fromLatin1(method), pattern, Who::Rights, anyOf});
    };
    // Each path with the module that guards it. The two names can differ: /categories asks for the
    // category module, and the three finance collections share the sales module.
    const QList<std::pair<QString, QString>> collections{
        {"/products", "products"},   {"/categories", "category"},        {"/customers", "customers"},
        {"/employees", "employees"}, {"/suppliers", "suppliers"},        {"/purchases", "purchases"},
        {"/finance/sims", "sales"},  {"/finance/sim-packages", "sales"}, {"/finance/accounts", "sales"}};
    // Each collection gives four routes, for example /products asks for products:view, add, edit
    // and delete. With the employees' list left out, nine collections make 35 routes.
    for (const auto& [path, module] : collections) {
        if (path != QLatin1String("/employees")) { // the program never lists the employees from the server
            rights("GET", path, {module + QStringLiteral(":view")});
        }
        rights("POST", path, {module + QStringLiteral(":add")});
        rights("PUT", path + QStringLiteral("/{id}"), {module + QStringLiteral(":edit")});
        rights("DELETE", path + QStringLiteral("/{id}"), {module + QStringLiteral(":delete")});
    }
    rights("GET", "/orders", {"sales:view"});
    rights("POST", "/orders", {"sales:add"});
    rights("DELETE", "/orders/{id}", {"sales:delete"});
    rights("POST", "/finance/digital-transactions", {"sales:add"});
    rights("POST", "/shifts/open", {"cash_register:add"});
    rights("POST", "/shifts/close", {"cash_register:edit"});
    rights("GET", "/shifts/history", {"cash_register:view"});
    rights("GET", "/finance/cash", {"cash_register:view"});
    rights("POST", "/finance/cash", {"cash_register:add"});
    rights("DELETE", "/finance/cash/{id}", {"cash_register:delete"});
    rights("GET", "/stock-movements", {"products:view"});
    // Recording movements changes the stock of existing products, so it is entered under the right
    // to edit and not the right to add.
    rights("POST", "/stock-movements", {"products:edit"});
    rights("GET", "/barcodes", {"barcode:view"});
    // Either right is enough here. The data function makes one row for each, so each is shown to
    // open the route without the other.
    rights("POST", "/barcodes/bulk", {"barcode:add", "products:add"});
    rights("DELETE", "/barcodes/{id}", {"barcode:delete"});
    rights("POST", "/suppliers/{id}/payments", {"suppliers:edit"});
    rights("POST", "/suppliers/{id}/credit-notes", {"suppliers:edit"});
    rights("POST", "/suppliers/{id}/returns", {"suppliers:edit"});
    rights("GET", "/attendance/register", {"employees:view"});
    rights("POST", "/attendance/mark", {"employees:edit"});
    rights("POST", "/attendance/mark-all-today", {"employees:edit"});
    for (const char* section : {"business", "receipt", "tax", "security"}) {
        rights("POST", QStringLiteral("/settings/") + QLatin1String(section), {"settings:edit"});
    }
    rights("GET", "/auth/users", {"users:view"});
    // Either right lets the request in, but the content of the upload is judged separately: see
    // grantsStayWithinTheCallersRights.
    rights("POST", "/permissions", {"users:add", "users:edit"});
    for (const auto& [method, pattern] :
         QList<std::pair<const char*, const char*>>{{"GET", "/attendance/me"},
                                                    {"GET", "/attendance/today"},
                                                    {"POST", "/attendance/check-in"},
                                                    {"POST", "/attendance/check-out"},
                                                    {"GET", "/settings"},
                                                    {"POST", "/auth/change-password"}}) {
        // An empty rights list goes with AnyAccount: the test expects a clerk with no rights at
        // all to get through.
        cases.append({QString::fromLatin1(method), QString::fromLatin1(pattern), Who::AnyAccount, {}});
    }
    // No right stands for this route, so the test also tries it with all 56 rights granted and
    // still expects a refusal.
    cases.append({QStringLiteral("GET"), QStringLiteral("/sync/full"), Who::Owner, {}});
    return cases;
}

// The store's collection behind a route's path.
QString collectionOf(const QString& path) {
    // Only the paths whose collection has another name are listed.
    static const QHash<QString, QString> collections{{"/finance/sims", "sims"},
                                                     {"/finance/sim-packages", "sim_packages"},
                                                     {"/finance/accounts", "digital_accounts"},
                                                     {"/finance/cash", "cash_transactions"},
                                                     {"/barcodes", "generated_barcodes"}};
    // Any other path just loses its leading slash: "/products" becomes "products".
    return collections.value(path, path.mid(1));
}

// A valid new row of a collection; each call gives other unique values.
QJsonObject sampleRow(const QString& collection) {
    // One counter for all kinds of row, kept for the whole run. The server keeps the rows of
    // earlier tests, so a counter that began again would repeat SKUs and order numbers. Note that
    // the argument is a route's path, such as "/products", and not the store's collection name.
    static int counter = 0;
    const QString n = QString::number(++counter);
    if (collection == QLatin1String("/products")) {
        return {{QStringLiteral("name"), QStringLiteral("Tea ") + n},
                {QStringLiteral("sku"), QStringLiteral("SKU-") + n}};
    }
    if (collection == QLatin1String("/categories")) {
        return {{QStringLiteral("name"), QStringLiteral("Drinks ") + n},
                {QStringLiteral("status"), QStringLiteral("1")}};
    }
    if (collection == QLatin1String("/employees")) {
        return {{QStringLiteral("firstName"), QStringLiteral("Sana")},
                {QStringLiteral("empCode"), QStringLiteral("E-") + n}};
    }
    if (collection == QLatin1String("/purchases")) {
        return {{QStringLiteral("reference"), QStringLiteral("PO-") + n}};
    }
    if (collection == QLatin1String("/orders")) {
        return {{QStringLiteral("orderNumber"), QStringLiteral("ORD-") + n}};
    }
    if (collection == QLatin1String("/barcodes/bulk")) {
        // The bulk route takes a list under "barcodes" and not a bare row. On the seventh call the
        // value is "890000" followed by "7", so 8900007.
        return {{QStringLiteral("barcodes"),
                 QJsonArray{QJsonObject{{QStringLiteral("barcodeValue"), QStringLiteral("890000") + n}}}}};
    }
    if (collection == QLatin1String("/finance/sims") ||
        collection == QLatin1String("/finance/sim-packages")) {
        return {{QStringLiteral("name"), QStringLiteral("Jazz ") + n}};
    }
    if (collection == QLatin1String("/finance/accounts")) {
        return {{QStringLiteral("bankName"), QStringLiteral("Meezan")},
                {QStringLiteral("accountTitle"), QStringLiteral("Shop")},
                {QStringLiteral("accountNumber"), QStringLiteral("0101-") + n}};
    }
    // Customers and suppliers.
    return {{QStringLiteral("firstName"), QStringLiteral("Ali ") + n},
            {QStringLiteral("status"), QStringLiteral("1")}};
}

// Sends one request with the given token and returns once the answer is there, so a test can read
// the store right after it.
ApiResponse requestAs(const QString& method, const QString& path, const QJsonObject& body,
                      const QString& token) {
    const QString url = ApiConstants::url(path);
    // Any method other than POST, PUT and GET ends up as a DELETE, so a misspelt one would be sent
    // as a removal.
    ApiRequest request = method == QLatin1String("POST")  ? ApiRequest::post(url)
                         : method == QLatin1String("PUT") ? ApiRequest::put(url)
                         : method == QLatin1String("GET") ? ApiRequest::get(url)
                                                          : ApiRequest::remove(url);
    // Only these two methods carry a body; whatever is passed for a GET or a DELETE is dropped.
    if (method == QLatin1String("POST") || method == QLatin1String("PUT")) {
        request.json(body);
    }
    return runTask(ApiClient::send(request.bearer(token)));
}

// The routes answer a success with either 200 or 201, and the route table does not say which.
// Tests that care about the difference compare the status themselves.
bool succeeded(const ApiResponse& answer) {
    return answer.status == 200 || answer.status == 201;
}

} // namespace

// Who may add users to a shop and change their rights on the development server: the shop itself,
// never another shop or an anonymous caller.
class DevAccountAccessTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. The order matters: shopA comes first because
    // its id is the parent of the admin, the staff member and the clerk, and its token is the one
    // that grants the admin its rights.
    void initTestCase() {
        shopA = server.createAccount(QStringLiteral("a-owner@shop.test"), QStringLiteral("secret12"));
        shopB = server.createAccount(QStringLiteral("b-owner@shop.test"), QStringLiteral("secret12"));
        adminA = server.createAccount(QStringLiteral("a-admin@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("admin"), shopA.id);
        staffA = server.createAccount(QStringLiteral("a-staff@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("staff"), shopA.id);
        // The admin may add users; the staff member may not.
        QCOMPARE(test_support::postJson(QStringLiteral("/permissions"),
                                        rightsOf(adminA.id, QStringLiteral("users"), true), shopA.token)
                     .status,
                 201);
        // The clerk is the account whose rights the route, till and settings tests replace freely.
        // Keeping it apart from staffA leaves the accounts used in the registration tests
        // untouched by those changes.
        clerkA = server.createAccount(QStringLiteral("a-clerk@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("staff"), shopA.id);
    }

    // Every route that needs a token asks for its right. A staff account with no rights, or with every
    // right but the route's, is refused and changes nothing; the route's right lets it through, and so
    // does the owner. One's own records and the settings read are open to every account of the shop;
    // the full backup to the owner alone.
    void everyRouteChecksItsRight_data() {
        // One row for each route and right. The column "anyOf" holds all the rights that open the
        // route, while "right" is the single one this row grants.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("who");
        QTest::addColumn<QStringList>("anyOf");
        QTest::addColumn<QString>("right");
        for (const RouteCase& route : routeCases()) {
            // A route without rights would give an empty loop and so no row at all. The list with
            // one empty text keeps it in the test exactly once.
            const QStringList rights = route.rights.isEmpty() ? QStringList{QString()} : route.rights;
            for (const QString& right : rights) {
                // The right is part of the name, so a route that two rights can open gives two
                // distinct rows, such as "POST /barcodes/bulk with barcode:add" and the same with
                // products:add.
                const QString name = route.method + QLatin1Char(' ') + route.pattern +
                                     (right.isEmpty() ? QString() : QStringLiteral(" with ") + right);
                // The kind of caller travels as an int, and the test casts it back to the enum.
                QTest::newRow(qPrintable(name))
                    << route.method << route.pattern << static_cast<int>(route.who) << route.rights << right;
            }
        }
    }

    void everyRouteChecksItsRight() {
        QFETCH(QString, method);
        QFETCH(QString, pattern);
        QFETCH(int, who);
        QFETCH(QStringList, anyOf);
        QFETCH(QString, right);
        const auto kind = static_cast<RouteCase::Who>(who);

        // The clerk still holds what the previous row gave it, so its rights are emptied first.
        grantClerk(QJsonArray());
        expectAnswer(method, pattern, clerkA, kind == RouteCase::Who::AnyAccount);
        if (kind == RouteCase::Who::Rights) {
            // All the rights that open the route are withheld together. For /barcodes/bulk,
            // leaving products:add granted while withholding only barcode:add would let the
            // request through and the refusal expected here would not come.
            grantClerk(everyRightBut(anyOf));
            expectAnswer(method, pattern, clerkA, false);
            // Splits "barcode:add" at the colon into module and action. This upload replaces the
            // nearly full set given just before, so a success shows that the one right is
            // sufficient by itself.
            grantClerk(
                onlyTheRight(right.section(QLatin1Char(':'), 0, 0), right.section(QLatin1Char(':'), 1)));
            expectAnswer(method, pattern, clerkA, true);
        } else if (kind == RouteCase::Who::Owner) {
            // Being the owner cannot be replaced by rights: even a clerk holding all of them is
            // refused.
            grantClerk(everyRightBut({}));
            expectAnswer(method, pattern, clerkA, false);
        }
        // The owner passes on each kind of route, whatever rights the clerk was given. It goes
        // last, so the row also shows that the rows prepare makes are good enough for a success.
        expectAnswer(method, pattern, shopA, true);
    }

    // The table above holds every route that needs a token (a new route comes with its right).
    void everySignedInRouteIsInTheTable() {
        QStringList routes;
        // The router belongs to the server, so its routes are read inside inServer and only copied
        // texts leave the callback.
        server.inServer([&](DevAccountServer& dev) {
            for (const DevRouter::Route& route : dev.router().routes()) {
                // Routes with another kind of access stay out of the list. An entry for one of
                // them in routeCases would make the comparison fail just as a missing one would.
                if (route.access == DevRouter::Access::SignedIn) {
                    routes.append(route.method + QLatin1Char(' ') + route.pattern);
                }
            }
        });
        QStringList covered;
        for (const RouteCase& route : routeCases()) {
            covered.append(route.method + QLatin1Char(' ') + route.pattern);
        }
        // The router and the table list their routes in different orders. Once sorted, they must
        // match entry for entry, so a route entered twice in the table fails too.
        routes.sort();
        covered.sort();
        QCOMPARE(covered, routes);
    }

    // What the till's own steps need: a cashier with the sales and cash register rights sells, opens
    // and closes a shift and records cash, with no other right.
    void aCashierWithTheTillsRightsWorksTheTill() {
        // Closing a shift needs cash_register:edit, which is why that flag is given only there.
        // Flags that are not granted, such as sales canEdit, are simply left out.
        grantClerk(QJsonArray{QJsonObject{{QStringLiteral("module"), QStringLiteral("sales")},
                                          {QStringLiteral("canView"), true},
                                          {QStringLiteral("canAdd"), true}},
                              QJsonObject{{QStringLiteral("module"), QStringLiteral("cash_register")},
                                          {QStringLiteral("canView"), true},
                                          {QStringLiteral("canAdd"), true},
                                          {QStringLiteral("canEdit"), true}}});
        // The steps follow a working day, but none feeds the next: prepare makes its own active
        // shift before the close. The settings read is in the list because it needs no right.
        for (const auto& [method, pattern] : QList<std::pair<QString, QString>>{{"POST", "/shifts/open"},
                                                                                {"POST", "/orders"},
                                                                                {"POST", "/finance/cash"},
                                                                                {"POST", "/shifts/close"},
                                                                                {"GET", "/orders"},
                                                                                {"GET", "/shifts/history"},
                                                                                {"GET", "/settings"}}) {
            const Prepared request = prepare(method, pattern, clerkA);
            const ApiResponse answer = requestAs(method, request.path, request.body, clerkA.token);
            QVERIFY2(succeeded(answer), qPrintable(method + QLatin1Char(' ') + pattern + QLatin1String(": ") +
                                                   QString::fromUtf8(answer.body)));
        }
    }

    // The stock a cashier's sale lowered reaches the server as the product's update, sent with the
    // right to sell: the update passes when it lowers the quantity (or repeats it) and changes nothing
    // else; a raised stock, a price or a name needs the right to edit products. The body is the one
    // the till sends, every field as text; a refused one changes nothing.
    void aCashierSendsOnlyTheStockASaleLowered_data() {
        // These are the rights the clerk holds, the fields that differ from the stored product,
        // and the expected answer. The product starts with a quantity of 10 and a sale price of
        // 100 in each row, and the cases below are measured against that.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QJsonObject>("changes"); // over the product as the server holds it
        QTest::addColumn<int>("status");
        const QStringList cashier{"sales:view", "sales:add"};
        // The quantity is text here because the till sends all its fields as text.
        const auto quantity = [](const char* units) {
            return QJsonObject{{QStringLiteral("quantity"), QString::fromLatin1(units)}};
        };
        QTest::newRow("stock lowered by a sale") << cashier << quantity("8") << 200;
        // Sending the same 10 again must pass, so an update repeated after it was already stored
        // is not refused.
        QTest::newRow("the same stock again") << cashier << quantity("10") << 200;
        // Zero is the lowest quantity that passes; the -1 further down is lower than 10 too, yet
        // refused.
        QTest::newRow("down to nothing") << cashier << quantity("0") << 200;
        QTest::newRow("stock raised") << cashier << quantity("11") << 403;
        QTest::newRow("stock below nothing") << cashier << quantity("-1") << 403;
        // 7.5 is below 10 but not a whole number, so being lower is not enough.
        QTest::newRow("part of a unit") << cashier << quantity("7.5") << 403;
        // The quantity alone would pass. One further changed field, 90 in place of 100, turns the
        // whole update away, and the quantity must not be stored either.
        QJsonObject priced = quantity("8");
        priced.insert(QStringLiteral("salePrice"), QStringLiteral("90.0"));
        QTest::newRow("stock lowered and a new price") << cashier << priced << 403;
        QTest::newRow("a new name") << cashier
                                    << QJsonObject{{QStringLiteral("name"), QStringLiteral("Basmati")}}
                                    << 403;
        // The allowance hangs on sales:add. With sales:view alone, the same lowering from 10 to 8
        // is refused.
        QTest::newRow("stock lowered by who may only view sales")
            << QStringList{"sales:view"} << quantity("8") << 403;
        // The right to edit products lifts both limits at once: the quantity goes up to 12 and the
        // price changes.
        QJsonObject restocked = quantity("12");
        restocked.insert(QStringLiteral("salePrice"), QStringLiteral("90.0"));
        QTest::newRow("stock raised and a new price with the right to edit products")
            << QStringList{"products:edit"} << restocked << 200;
    }

    void aCashierSendsOnlyTheStockASaleLowered() {
        QFETCH(QStringList, rights);
        QFETCH(QJsonObject, changes);
        QFETCH(int, status);
        // Given by the owner before each row, since the clerk keeps the rights of the row before.
        QCOMPARE(setRights(shopA.token, clerkA.id, rights).status, 201);
        static int counter = 0;
        // Each row gets its own product, so a quantity lowered by one row does not become the
        // starting point of the next.
        const QString sku = QStringLiteral("RICE-%1").arg(++counter);
        // The product is stored with real numbers, while the body below repeats the same values as
        // text. The server therefore has to compare 80.0 with "80.0" by value; comparing them as
        // they stand would make the unchanged fields look changed and refuse a plain sale.
        const qint64 id =
            insertRow(QStringLiteral("products"), {{QStringLiteral("name"), QStringLiteral("Rice 5kg")},
                                                   {QStringLiteral("sku"), sku},
                                                   {QStringLiteral("category"), QStringLiteral("Grocery")},
                                                   {QStringLiteral("brand"), QString()},
                                                   {QStringLiteral("purchasePrice"), 80.0},
                                                   {QStringLiteral("salePrice"), 100.0},
                                                   {QStringLiteral("margin"), 20.0},
                                                   {QStringLiteral("unit"), QStringLiteral("bag")},
                                                   {QStringLiteral("quantity"), 10},
                                                   {QStringLiteral("quantityAlert"), 2},
                                                   {QStringLiteral("productType"), QStringLiteral("product")},
                                                   {QStringLiteral("status"), 1},
                                                   {QStringLiteral("description"), QString()},
                                                   {QStringLiteral("discountValue"), 0.0}});
        // The fields of the till's update, as it writes them.
        QJsonObject body{{QStringLiteral("name"), QStringLiteral("Rice 5kg")},
                         {QStringLiteral("sku"), sku},
                         {QStringLiteral("category"), QStringLiteral("Grocery")},
                         {QStringLiteral("brand"), QString()},
                         {QStringLiteral("purchasePrice"), QStringLiteral("80.0")},
                         {QStringLiteral("salePrice"), QStringLiteral("100.0")},
                         {QStringLiteral("margin"), QStringLiteral("20.0")},
                         {QStringLiteral("unit"), QStringLiteral("bag")},
                         {QStringLiteral("quantity"), QStringLiteral("10")},
                         {QStringLiteral("quantityAlert"), QStringLiteral("2")},
                         {QStringLiteral("productType"), QStringLiteral("product")},
                         {QStringLiteral("status"), QStringLiteral("1")},
                         {QStringLiteral("description"), QString()},
                         {QStringLiteral("discountValue"), QStringLiteral("0.0")}};
        // Lays the row's changes over a body that otherwise matches the stored product, so exactly
        // the named fields differ. A key already there is overwritten, not added twice.
        for (auto change = changes.constBegin(); change != changes.constEnd(); ++change) {
            body.insert(change.key(), change.value());
        }
        // Taken after the rights and the product are in place, so that a difference can only come
        // from the request below.
        const QStringList before = shopRows();
        const ApiResponse answer =
            requestAs(QStringLiteral("PUT"), QStringLiteral("/products/%1").arg(id), body, clerkA.token);
        QVERIFY2(answer.status == status, answer.body.constData());
        if (status != 200) {
            QCOMPARE(shopRows(), before);
            return;
        }
        QJsonObject stored;
        server.inServer([&](DevAccountServer& dev) {
            // The store hands back something that must be dereferenced. The product was inserted
            // above and an update does not remove it, so it is there.
            stored = *dev.store().find(shopA.id, QStringLiteral("products"), id);
        });
        // Reads the stored value as a number and the sent one as text. toInteger gives 0 for a
        // text value, so had the server stored "8" as it came, 0 would be compared with 8 and
        // fail. The sale price is checked in the same way.
        QCOMPARE(stored.value(QStringLiteral("quantity")).toInteger(),
                 body.value(QStringLiteral("quantity")).toString().toLongLong());
        QCOMPARE(stored.value(QStringLiteral("salePrice")).toDouble(),
                 body.value(QStringLiteral("salePrice")).toString().toDouble());
    }

    // The till's PIN goes only to an account that may view the settings, in the settings read and in
    // a section save's answer; every account still reads the rest.
    void theTillsPinGoesOnlyToWhoMayViewTheSettings_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QJsonArray>("clerkRights"); // for the clerk
        QTest::addColumn<bool>("seesPin");
        QTest::addColumn<bool>("edits"); // may save a section
        QTest::newRow("the owner") << "a" << QJsonArray() << true << true;
        QTest::newRow("staff with no rights") << "clerk" << QJsonArray() << false << false;
        // This clerk holds settings:edit without settings:view, so it may save a section and the
        // save's answer must still leave out the PIN.
        QTest::newRow("staff with every right but viewing the settings")
            << "clerk" << everyRightBut({QStringLiteral("settings:view")}) << false << true;
        // The reverse of the row above: the PIN is visible, but saving is not tried because this
        // clerk lacks settings:edit.
        QTest::newRow("staff that may view the settings")
            << "clerk" << onlyTheRight(QStringLiteral("settings"), QStringLiteral("view")) << true << false;
    }

    void theTillsPinGoesOnlyToWhoMayViewTheSettings() {
        QFETCH(QString, caller);
        QFETCH(QJsonArray, clerkRights);
        QFETCH(bool, seesPin);
        QFETCH(bool, edits);
        const QJsonObject pin{{QStringLiteral("posPin"), QStringLiteral("4821")}};
        // The owner stores the PIN and the currency again in each row, so a missing PIN can only
        // mean it was held back, not that it was never set.
        QCOMPARE(
            requestAs(QStringLiteral("POST"), QStringLiteral("/settings/security"), pin, shopA.token).status,
            200);
        QCOMPARE(requestAs(QStringLiteral("POST"), QStringLiteral("/settings/tax"),
                           {{QStringLiteral("currency"), QStringLiteral("Rs")}}, shopA.token)
                     .status,
                 200);
        grantClerk(clerkRights);
        // tokenOf does not know the clerk and would return the word itself as the token, so the
        // clerk is handled here.
        const QString token = caller == QLatin1String("clerk") ? clerkA.token : tokenOf(caller);

        const ApiResponse read = requestAs(QStringLiteral("GET"), QStringLiteral("/settings"), {}, token);
        QCOMPARE(read.status, 200);
        const QJsonObject settings = read.jsonObject();
        QCOMPARE(settings.value(QStringLiteral("currency")).toString(), QStringLiteral("Rs"));
        // Looks for the key and not for a value: a caller without the right must not even receive
        // an empty posPin.
        QCOMPARE(settings.contains(QStringLiteral("posPin")), seesPin);
        if (seesPin) {
            QCOMPARE(settings.value(QStringLiteral("posPin")).toString(), QStringLiteral("4821"));
        }
        // Saves the currency already stored, so the settings are the same for the next row. What
        // matters is the copy of the settings that comes back with the save.
        if (edits) {
            const ApiResponse saved = requestAs(QStringLiteral("POST"), QStringLiteral("/settings/tax"),
                                                {{QStringLiteral("currency"), QStringLiteral("Rs")}}, token);
            QCOMPARE(saved.status, 200);
            QCOMPARE(saved.jsonObject()
                         .value(QStringLiteral("settings"))
                         .toObject()
                         .contains(QStringLiteral("posPin")),
                     seesPin);
        }
    }

    // 401 stands for a caller the server does not know, 403 for a known one that may not add users
    // to this shop. The caller and the parent are short names that tokenOf and idOf turn into
    // tokens and ids.
    void registeringSubUsers_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("status");
        QTest::newRow("anonymous") << ""
                                   << "a" << 401;
        QTest::newRow("forged token") << "forged"
                                      << "a" << 401;
        QTest::newRow("another shop's owner") << "b"
                                              << "a" << 403;
        QTest::newRow("staff without the right") << "staff"
                                                 << "a" << 403;
        QTest::newRow("the owner") << "a"
                                   << "a" << 201;
        QTest::newRow("an admin with the right") << "admin"
                                                 << "a" << 201;
        // The admin is itself a sub-user. Its request is accepted, but the new account must hang
        // under the shop's owner, not under the admin.
        QTest::newRow("an admin naming itself as parent") << "admin"
                                                          << "admin" << 201;
    }

    void registeringSubUsers() {
        QFETCH(QString, caller);
        QFETCH(QString, parent);
        QFETCH(int, status);
        static int counter = 0;
        // Each row registers a new address, so no row can fail because an earlier one already took
        // it.
        const QString email = QStringLiteral("sub%1@shop.test").arg(++counter);
        const ApiResponse response = test_support::postJson(QStringLiteral("/auth/register"),
                                                            subUser(email, idOf(parent)), tokenOf(caller));
        QCOMPARE(response.status, status);
        if (status == 201) {
            // In the last row the body names adminA's id as parent and the answer must still give
            // shopA's.
            const QJsonObject user = response.jsonObject().value(QStringLiteral("user")).toObject();
            // Whoever adds it, the sub-user belongs to the shop's owner; no session is handed out for it.
            QCOMPARE(user.value(QStringLiteral("parentId")).toInteger(), shopA.id);
            QVERIFY(!response.jsonObject().contains(QStringLiteral("token")));
        }
    }

    // Who may upload a sub-user's rights, and what an upload may hold; a refused one changes nothing.
    void changingRights_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QJsonArray>("rights");
        QTest::addColumn<int>("status");
        const QJsonArray products = onlyTheRight(QStringLiteral("products"), QStringLiteral("view"));
        // Another shop's owner gets 404 and not 403: seen from shop B this account is not one of
        // its own, and the answer does not tell that it exists elsewhere.
        QTest::newRow("another shop's owner") << "b"
                                              << "staff" << products << 404;
        QTest::newRow("staff without the right") << "staff"
                                                 << "staff" << products << 403;
        // The admin holds users:add and still may not touch its own rights.
        QTest::newRow("the admin on itself") << "admin"
                                             << "admin" << products << 403;
        // Also 404: the owner's account is not a sub-user, so there are no rights to be set on it,
        // not even by itself.
        QTest::newRow("the owner's own account") << "a"
                                                 << "a" << products << 404;
        QTest::newRow("the owner") << "a"
                                   << "staff" << products << 201;
        // Both rows would be stored and only the first judged: the second's rights would show granted
        // in a list and never apply.
        const auto settings = [](bool granted) {
            return QJsonObject{{QStringLiteral("module"), QStringLiteral("settings")},
                               {QStringLiteral("canView"), granted},
                               {QStringLiteral("canAdd"), granted},
                               {QStringLiteral("canEdit"), granted},
                               {QStringLiteral("canDelete"), granted}};
        };
        // The first row refuses all the settings rights and the second grants them. The upload is
        // turned away as a whole with 422, although the owner sends it and each row is well formed
        // by itself.
        QTest::newRow("a module named twice")
            << "a"
            << "staff" << QJsonArray{settings(false), settings(true)} << 422;
    }

    void changingRights() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(QJsonArray, rights);
        QFETCH(int, status);
        // The rows are compared as well as the status, because an upload could be refused only
        // after part of it had been written.
        const QStringList before = shopRows();
        const ApiResponse response = test_support::postJson(
            QStringLiteral("/permissions"),
            {{QStringLiteral("userId"), idOf(target)}, {QStringLiteral("permissions"), rights}},
            tokenOf(caller));
        QVERIFY2(response.status == status, response.body.constData());
        if (status != 201) {
            QCOMPARE(shopRows(), before);
        }
    }

    // Nobody hands out more than they hold: a right that changes from what the account holds must be
    // one the caller holds, and only the owner changes an admin's rights. A refused upload leaves the
    // account's rights as they were. (The admin holds "users" view and add.)
    void grantsStayWithinTheCallersRights_data() {
        // A row starts from the rights in "holds", uploads those in "grant" as the caller, and
        // what is judged is the difference between the two, not the upload as a whole.
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("holds"); // given by the owner first
        QTest::addColumn<QStringList>("grant");
        QTest::addColumn<int>("status");
        const QStringList none;
        QTest::newRow("admin gives staff a right it holds")
            << "admin"
            << "staff" << none << QStringList{"users:view"} << 201;
        QTest::newRow("admin gives staff a right it lacks")
            << "admin"
            << "staff" << none << QStringList{"products:view"} << 403;
        QTest::newRow("admin gives staff every right") << "admin"
                                                       << "staff" << none << everyRight() << 403;
        // The upload contains products:view, which the admin lacks, but staff already holds it.
        // The only change is users:add, which the admin does hold, so it passes.
        QTest::newRow("admin leaves staff's right it lacks as it is")
            << "admin"
            << "staff" << QStringList{"products:view"} << QStringList{"products:view", "users:add"} << 201;
        // Taking a right away is a change too. An empty upload would drop products:view, which the
        // admin does not hold, so it is refused.
        QTest::newRow("admin takes away a right it lacks")
            << "admin"
            << "staff" << QStringList{"products:view"} << none << 403;
        // Only users:add disappears between the two lists, and the admin holds it. products:view
        // is in both and so does not count.
        QTest::newRow("admin takes away a right it holds")
            << "admin"
            << "staff" << QStringList{"users:add", "products:view"} << QStringList{"products:view"} << 201;
        // The same right passes for staff in the first row. Here the target is an admin, and for
        // that holding the right is not enough.
        QTest::newRow("admin gives another admin a right it holds")
            << "admin"
            << "admin2" << none << QStringList{"users:view"} << 403;
        QTest::newRow("admin takes a right from another admin")
            << "admin"
            << "admin2" << QStringList{"users:view"} << none << 403;
        // Nothing differs between the two lists, so the upload passes even though the target is an
        // admin and the caller lacks settings:edit.
        QTest::newRow("admin leaves another admin's rights as they are")
            << "admin"
            << "admin2" << QStringList{"settings:edit"} << QStringList{"settings:edit"} << 201;
        QTest::newRow("owner gives an admin every right") << "a"
                                                          << "admin2" << none << everyRight() << 201;
    }

    void grantsStayWithinTheCallersRights() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(QStringList, holds);
        QFETCH(QStringList, grant);
        QFETCH(int, status);
        // Brings the target to the row's starting rights, clearing those of the row before when
        // the list is empty. It also makes idOf create the second admin if needed, so that this
        // happens before the snapshot on the next line.
        QCOMPARE(setRights(shopA.token, idOf(target), holds).status, 201);
        const QStringList before = shopRows();
        const ApiResponse response = setRights(tokenOf(caller), idOf(target), grant);
        QVERIFY2(response.status == status, response.body.constData());
        if (status == 403) {
            QCOMPARE(shopRows(), before);
        }
    }

    // An admin allowed only to add users cannot raise itself through a helper: the helper admin it
    // registers gets no rights from it, and so has none to hand back.
    void anAdminCannotRaiseItselfThroughAHelper() {
        // An account of its own, because adminA also holds users:view and other tests count on its
        // rights staying as they are.
        const auto lender =
            server.createAccount(QStringLiteral("lender@shop.test"), QStringLiteral("secret12"),
                                 QStringLiteral("admin"), shopA.id);
        QCOMPARE(setRights(shopA.token, lender.id, {QStringLiteral("users:add")}).status, 201);

        QJsonObject helperBody = subUser(QStringLiteral("helper@shop.test"), shopA.id);
        // Replaces the staff role set by subUser, since the case is about a helper that is an
        // admin too.
        helperBody.insert(QStringLiteral("role"), QStringLiteral("admin"));
        const ApiResponse registered =
            test_support::postJson(QStringLiteral("/auth/register"), helperBody, lender.token);
        QCOMPARE(registered.status, 201);
        const qint64 helperId = registered.jsonObject()
                                    .value(QStringLiteral("user"))
                                    .toObject()
                                    .value(QStringLiteral("id"))
                                    .toInteger();
        // The upload fails on both counts shown in the grants table: it gives rights the lender
        // lacks, and its target is an admin.
        QCOMPARE(setRights(lender.token, helperId, everyRight()).status, 403);

        // Registering hands out no token, so the helper has to log in to act for itself.
        const ApiResponse login = test_support::postJson(
            QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("helper@shop.test")},
                                            {QStringLiteral("password"), QStringLiteral("secret12")}});
        QCOMPARE(login.status, 200);
        const QString helperToken = login.jsonObject().value(QStringLiteral("token")).toString();
        // Being an admin brings no rights with it: the helper holds none, so it cannot give the
        // lender any.
        QCOMPARE(setRights(helperToken, lender.id, everyRight()).status, 403);

        // The lender still cannot write suppliers or settings.
        QCOMPARE(requestAs(QStringLiteral("POST"), QStringLiteral("/suppliers"),
                           sampleRow(QStringLiteral("/suppliers")), lender.token)
                     .status,
                 403);
        QCOMPARE(requestAs(QStringLiteral("POST"), QStringLiteral("/settings/tax"),
                           {{QStringLiteral("currency"), QStringLiteral("Rs")}}, lender.token)
                     .status,
                 403);
    }

private:
    // Every row the server keeps for shop A, in one text each.
    QStringList shopRows() {
        // Two snapshots are compared as lists, so the query sorts by id; without a fixed order,
        // equal contents could compare as different. The collection's name is put before the body
        // so that equal bodies in two collections stay apart.
        QStringList rows;
        server.inServer([&](DevAccountServer& dev) {
            SQLite::Statement query(
                dev.store().db(),
                "SELECT collection || ' ' || body FROM records WHERE owner_id = ? ORDER BY id");
            // Parameters are counted from 1. The cast is needed because qint64 and int64_t can be
            // different types of the same size, and bind has several overloads to choose from.
            query.bind(1, static_cast<int64_t>(shopA.id));
            while (query.executeStep()) {
                rows.append(QString::fromStdString(query.getColumn(0).getString()));
            }
        });
        return rows;
    }

    // Writes straight to the store under shop A, past the routes and their rights. That lets
    // prepare set up rows for a caller who holds no rights at all. The result is the id the store
    // gave the row.
    qint64 insertRow(const QString& collection, const QJsonObject& row) {
        qint64 id = 0;
        server.inServer([&](DevAccountServer& dev) {
            id = dev.store().insert(shopA.id, collection, row).value(QStringLiteral("id")).toInteger();
        });
        return id;
    }

    // The caller's own check-ins are gone.
    void clearOwnAttendance(qint64 accountId) {
        server.inServer([&](DevAccountServer& dev) {
            for (const QJsonValue& value : dev.store().list(shopA.id, QStringLiteral("attendance"))) {
                const QJsonObject row = value.toObject();
                // Attendance rows are kept under the shop, not under the person, so the account is
                // matched by the row's userId and the colleagues' rows stay.
                if (row.value(QStringLiteral("userId")).toInteger() == accountId) {
                    dev.store().remove(shopA.id, QStringLiteral("attendance"),
                                       row.value(QStringLiteral("id")).toInteger());
                }
            }
        });
    }

    // Uploads the rights as the owner, who is not bound by what it may hand out. Unlike setRights
    // it takes finished rows, so flags that are explicitly false can be sent as well.
    void grantClerk(const QJsonArray& rights) {
        const ApiResponse answer = test_support::postJson(
            QStringLiteral("/permissions"),
            {{QStringLiteral("userId"), clerkA.id}, {QStringLiteral("permissions"), rights}}, shopA.token);
        QCOMPARE(answer.status, 201);
    }

    // The path is ready to send, with the row's number and any query in it. The body stays empty
    // for routes that need none.
    struct Prepared {
        QString path;
        QJsonObject body;
    };

    // A request of the route that succeeds when the caller may send it: the rows it names exist.
    Prepared prepare(const QString& method, const QString& pattern,
                     const DevServerFixture::SignedIn& caller) {
        // A fixed day for the bodies that only need some valid date. The check-out further down
        // uses the current date instead.
        const QString day = QStringLiteral("2026-01-02");
        Prepared prepared{pattern, {}};
        // Here the id stands in the middle of the path, so these routes are not caught by the
        // ending tested below. Each call makes a new supplier, and the payment, credit note or
        // return is booked on that one.
        if (pattern.startsWith(QLatin1String("/suppliers/{id}/"))) {
            prepared.path.replace(QStringLiteral("{id}"),
                                  QString::number(insertRow(QStringLiteral("suppliers"),
                                                            sampleRow(QStringLiteral("/suppliers")))));
            if (pattern.endsWith(QLatin1String("/payments"))) {
                prepared.body = {{QStringLiteral("amount"), 10}, {QStringLiteral("paymentDate"), day}};
            } else if (pattern.endsWith(QLatin1String("/credit-notes"))) {
                prepared.body = {{QStringLiteral("amount"), 5}, {QStringLiteral("noteDate"), day}};
            } else {
                prepared.body = {{QStringLiteral("returnDate"), day},
                                 {QStringLiteral("items"), QJsonArray()}};
            }
            return prepared;
        }
        if (pattern.endsWith(QLatin1String("/{id}"))) {
            // "/{id}" has five characters, so "/finance/cash/{id}" becomes "/finance/cash".
            const QString collection = pattern.chopped(5);
            // sampleRow knows only the bulk form of barcodes and would give a customer's row for
            // "/barcodes", so this row is written out.
            const QJsonObject row =
                collection == QLatin1String("/barcodes")
                    ? QJsonObject{{QStringLiteral("barcodeValue"), QStringLiteral("8901")}}
                    : sampleRow(collection);
            // The path keeps the route's name while the row goes under the store's name: a row in
            // "sims" with the id 7 is reached as /finance/sims/7.
            prepared.path =
                collection + QLatin1Char('/') + QString::number(insertRow(collectionOf(collection), row));
            if (method == QLatin1String("PUT")) {
                // A second sample differs from the stored one, for example "Tea 5" over "Tea 4".
                // For products this matters: the clerk that lacks only products:edit still holds
                // sales:add, and an unchanged product would pass as a cashier's stock update where
                // a refusal is expected.
                prepared.body = sampleRow(collection);
            }
            return prepared;
        }
        if (method == QLatin1String("GET")) {
            // These two reads are sent with a query, a product or a span of days; the others go
            // out as the bare pattern.
            if (pattern == QLatin1String("/stock-movements")) {
                prepared.path += QStringLiteral("?productId=1");
            } else if (pattern == QLatin1String("/attendance/register")) {
                prepared.path += QStringLiteral("?from=2026-01-01&to=2026-01-07");
            }
            return prepared;
        }
        if (pattern == QLatin1String("/finance/digital-transactions")) {
            QJsonObject account = sampleRow(QStringLiteral("/finance/accounts"));
            // The account starts with 500, so it exists and has money in it before 100 is moved.
            account.insert(QStringLiteral("balance"), 500);
            prepared.body = {
                {QStringLiteral("accountId"), insertRow(QStringLiteral("digital_accounts"), account)},
                {QStringLiteral("type"), QStringLiteral("Cash In")},
                {QStringLiteral("amount"), 100}};
        } else if (pattern == QLatin1String("/shifts/open")) {
            prepared.body = {{QStringLiteral("cashInHand"), 0}};
        } else if (pattern == QLatin1String("/shifts/close")) {
            // Puts an active shift of the caller in place, so the close does not depend on an
            // earlier open request. The key is user_id here, while attendance rows use userId.
            insertRow(QStringLiteral("shifts"), {{QStringLiteral("user_id"), caller.id},
                                                 {QStringLiteral("status"), QStringLiteral("active")}});
            prepared.body = {{QStringLiteral("closingCash"), 0}, {QStringLiteral("cashSales"), 0}};
        } else if (pattern == QLatin1String("/finance/cash")) {
            prepared.body = {{QStringLiteral("type"), QStringLiteral("in")}, {QStringLiteral("amount"), 5}};
        } else if (pattern == QLatin1String("/stock-movements")) {
            prepared.body = {{QStringLiteral("movements"), QJsonArray()}};
        } else if (pattern == QLatin1String("/attendance/mark")) {
            prepared.body = {
                {QStringLiteral("employeeId"),
                 insertRow(QStringLiteral("employees"), sampleRow(QStringLiteral("/employees")))},
                {QStringLiteral("workDate"), day},
                {QStringLiteral("status"), QStringLiteral("Present")}};
        } else if (pattern == QLatin1String("/attendance/check-in")) {
            // An earlier row may have left a check-in for the same person, so the day starts
            // empty.
            clearOwnAttendance(caller.id);
        } else if (pattern == QLatin1String("/attendance/check-out")) {
            clearOwnAttendance(caller.id);
            // A check-in of today that has no check-out yet, which is what there must be to close.
            // It carries today's date because the check-out route takes no date from the request.
            insertRow(
                QStringLiteral("attendance"),
                {{QStringLiteral("userId"), caller.id},
                 {QStringLiteral("workDate"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("checkOut"), QJsonValue()}});
        } else if (pattern == QLatin1String("/auth/change-password")) {
            // The new password equals the old one, so the same text still works for the next
            // caller and the next row.
            prepared.body = {{QStringLiteral("current_password"), QStringLiteral("secret12")},
                             {QStringLiteral("new_password"), QStringLiteral("secret12")},
                             {QStringLiteral("new_password_confirmation"), QStringLiteral("secret12")}};
        } else if (pattern == QLatin1String("/permissions")) {
            // A new account given nothing: the route's own right is all the upload needs.
            static int fresh = 0;
            // Made before expectAnswer takes its snapshot. An empty upload to an account without
            // rights changes none, so a clerk holding only users:edit or users:add is not stopped
            // by the rule on handing out rights. It is a staff account, as an admin's rights are
            // for the owner to change.
            const auto target =
                server.createAccount(QStringLiteral("fresh%1@shop.test").arg(++fresh),
                                     QStringLiteral("secret12"), QStringLiteral("staff"), shopA.id);
            prepared.body = {{QStringLiteral("userId"), target.id},
                             {QStringLiteral("permissions"), QJsonArray()}};
        } else if (!pattern.startsWith(QLatin1String("/settings/")) &&
                   pattern != QLatin1String("/attendance/mark-all-today")) {
            // The remaining POST routes take a plain row of their collection, such as /products,
            // /orders or /barcodes/bulk. The settings sections and mark-all-today are kept out
            // because they would get a customer's row; they go with an empty body.
            prepared.body = sampleRow(pattern);
        }
        return prepared;
    }

    // Sends the route as the caller: through and done when allowed, else refused with nothing changed.
    // A password change hands the caller a fresh token, which it keeps.
    void expectAnswer(const QString& method, const QString& pattern, DevServerFixture::SignedIn& caller,
                      bool allowed) {
        // Must come before the snapshot: it inserts rows itself, and taken the other way round
        // those would look like changes made by a refused request.
        const Prepared request = prepare(method, pattern, caller);
        const QStringList before = shopRows();
        const ApiResponse answer = requestAs(method, request.path, request.body, caller.token);
        const QByteArray what = (method + QLatin1Char(' ') + request.path).toUtf8() + ": " + answer.body;
        if (allowed) {
            QVERIFY2(succeeded(answer), what.constData());
            // An answer that is not an object, or has no token, gives an empty text here and the
            // caller keeps the token it has.
            const QString fresh =
                QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("token")).toString();
            if (!fresh.isEmpty()) {
                // The caller is a reference to one of the test's own accounts, so the tests that
                // follow send the new token as well.
                caller.token = fresh;
            }
        } else {
            // Exactly 403 is required. A token that is no longer accepted would show up as a
            // failure here and not pass for a missing right.
            QVERIFY2(answer.status == 403, what.constData());
            QCOMPARE(shopRows(), before);
        }
    }

    // Turns the short names of the data rows into ids. Any name other than "admin2", "a" and
    // "admin" gives staffA, so a new name needs a branch of its own.
    qint64 idOf(const QString& who) {
        if (who == QLatin1String("admin2")) {
            // An id of 0 means the second admin has not been made yet. It is created on first use
            // and kept, so the later rows work on the same account.
            if (secondAdminA.id == 0) {
                secondAdminA =
                    server.createAccount(QStringLiteral("a-admin2@shop.test"), QStringLiteral("secret12"),
                                         QStringLiteral("admin"), shopA.id);
            }
            return secondAdminA.id;
        }
        return who == QLatin1String("a") ? shopA.id : who == QLatin1String("admin") ? adminA.id : staffA.id;
    }

    // Uploads exactly the given "module:action" rights for the account.
    ApiResponse setRights(const QString& token, qint64 accountId, const QStringList& rights) {
        // Gathers the rights by module, because the server refuses an upload that names a module
        // twice. "users:view" and "users:add" become one row with canView and canAdd; the actions
        // not named are left out. An empty list sends no rows, which takes all rights away.
        QHash<QString, QJsonObject> rows;
        for (const QString& right : rights) {
            const QString module = right.section(QLatin1Char(':'), 0, 0);
            const QString action = right.section(QLatin1Char(':'), 1);
            // Creates the row on first sight of a module and finds it again afterwards. The
            // reference is used only within this turn, as a later insertion into the hash may move
            // the rows.
            QJsonObject& row = rows[module];
            row.insert(QStringLiteral("module"), module);
            row.insert(QStringLiteral("can") + action.left(1).toUpper() + action.mid(1), true);
        }
        QJsonArray list;
        for (const QJsonObject& row : rows) {
            list.append(row);
        }
        return test_support::postJson(
            QStringLiteral("/permissions"),
            {{QStringLiteral("userId"), accountId}, {QStringLiteral("permissions"), list}}, token);
    }

    QString tokenOf(const QString& who) const {
        if (who == QLatin1String("a")) {
            return shopA.token;
        }
        if (who == QLatin1String("b")) {
            return shopB.token;
        }
        if (who == QLatin1String("admin")) {
            return adminA.token;
        }
        if (who == QLatin1String("staff")) {
            return staffA.token;
        }
        // Any other name is itself the token. That is how the data rows send an empty token for
        // the anonymous caller and the word "forged" for an invented one.
        return who;
    }

    // Members are built in the order they are declared and destroyed in reverse, so the
    // environment is ready before the server starts and outlasts it.
    TestEnvironment env;
    DevServerFixture server;
    // The two owners. A test may replace a token held here when the server hands out a new one, so
    // tokens are read at the moment of sending and not copied beforehand.
    DevServerFixture::SignedIn shopA;
    DevServerFixture::SignedIn shopB;
    DevServerFixture::SignedIn adminA;
    DevServerFixture::SignedIn staffA;
    DevServerFixture::SignedIn clerkA;
    // Stays empty until idOf is first asked for "admin2".
    DevServerFixture::SignedIn secondAdminA;
};

// Runs the tests with a core application and its event loop, but without a window system. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(DevAccountAccessTest)
#include "dev_account_access_test.moc"
