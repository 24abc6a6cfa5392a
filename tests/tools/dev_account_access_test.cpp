#include "core/api_client.h"
#include "core/api_constants.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
QJsonObject subUser(const QString& email, qint64 parentId) {
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Sub")},
                       {QStringLiteral("username"), QString()},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("password"), QStringLiteral("secret12")},
                       {QStringLiteral("role"), QStringLiteral("staff")},
                       {QStringLiteral("parentId"), parentId}};
}

QJsonObject rightsOf(qint64 userId, const QString& module, bool add) {
    return QJsonObject{
        {QStringLiteral("userId"), userId},
        {QStringLiteral("permissions"), QJsonArray{QJsonObject{{QStringLiteral("module"), module},
                                                               {QStringLiteral("canView"), true},
                                                               {QStringLiteral("canAdd"), add},
                                                               {QStringLiteral("canEdit"), false},
                                                               {QStringLiteral("canDelete"), false}}}}};
}
// Every right of every module the program knows, but one.
QJsonArray everyRightBut(const QString& module, const QString& action) {
    static const QStringList modules{"dashboard",     "products", "purchases", "low_stocks", "category",
                                     "barcode",       "sales",    "customers", "suppliers",  "employees",
                                     "cash_register", "users",    "settings",  "reports"};
    QJsonArray rights;
    for (const QString& each : modules) {
        QJsonObject row{{QStringLiteral("module"), each}};
        for (const QString& right : {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"),
                                     QStringLiteral("delete")}) {
            const QString key = QStringLiteral("can") + right.left(1).toUpper() + right.mid(1);
            row.insert(key, !(each == module && right == action));
        }
        rights.append(row);
    }
    return rights;
}

QJsonArray onlyTheRight(const QString& module, const QString& action) {
    QJsonObject row{{QStringLiteral("module"), module}};
    for (const QString& right :
         {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("delete")}) {
        row.insert(QStringLiteral("can") + right.left(1).toUpper() + right.mid(1), right == action);
    }
    return QJsonArray{row};
}

// A valid new row of a collection; each call gives other unique values.
QJsonObject sampleRow(const QString& collection) {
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
        return {{QStringLiteral("barcodes"),
                 QJsonArray{QJsonObject{{QStringLiteral("barcodeValue"), QStringLiteral("890000") + n}}}}};
    }
    // Customers and suppliers.
    return {{QStringLiteral("firstName"), QStringLiteral("Ali ") + n},
            {QStringLiteral("status"), QStringLiteral("1")}};
}

ApiResponse requestAs(const QString& method, const QString& path, const QJsonObject& body,
                      const QString& token) {
    const QString url = ApiConstants::url(path);
    ApiRequest request = method == QLatin1String("POST")  ? ApiRequest::post(url)
                         : method == QLatin1String("PUT") ? ApiRequest::put(url)
                                                          : ApiRequest::remove(url);
    if (method == QLatin1String("POST") || method == QLatin1String("PUT")) {
        request.json(body);
    }
    return runTask(ApiClient::send(request.bearer(token)));
}

} // namespace

// Who may add users to a shop and change their rights on the development server: the shop itself,
// never another shop or an anonymous caller.
class DevAccountAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        shopA = server.createAccount(QStringLiteral("a-owner@shop.test"), QStringLiteral("secret12"));
        shopB = server.createAccount(QStringLiteral("b-owner@shop.test"), QStringLiteral("secret12"));
        adminA = server.createAccount(QStringLiteral("a-admin@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("admin"), shopA.id);
        staffA = server.createAccount(QStringLiteral("a-staff@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("staff"), shopA.id);
        // The admin may add users; the staff member may not.
        QCOMPARE(test_support::postJson(QStringLiteral("/permissions"), rightsOf(adminA.id, QStringLiteral("users"), true),
                      shopA.token)
                     .status,
                 201);
        clerkA = server.createAccount(QStringLiteral("a-clerk@shop.test"), QStringLiteral("secret12"),
                                      QStringLiteral("staff"), shopA.id);
    }

    // A write to a module's collection needs that module's right for that action: every other right
    // does not do, the one right does.
    void writesNeedTheModuleRight_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("action");
        const QList<std::pair<QString, QString>> collections{
            {"/products", "products"},   {"/categories", "category"}, {"/customers", "customers"},
            {"/employees", "employees"}, {"/suppliers", "suppliers"}, {"/purchases", "purchases"}};
        for (const auto& [collection, module] : collections) {
            QTest::addRow("add %s", qPrintable(module)) << "POST" << collection << module << "add";
            QTest::addRow("edit %s", qPrintable(module)) << "PUT" << collection << module << "edit";
            QTest::addRow("delete %s", qPrintable(module)) << "DELETE" << collection << module << "delete";
        }
        QTest::newRow("delete barcode") << "DELETE"
                                        << "/barcodes"
                                        << "barcode"
                                        << "delete";
    }

    void writesNeedTheModuleRight() {
        QFETCH(QString, method);
        QFETCH(QString, collection);
        QFETCH(QString, module);
        QFETCH(QString, action);
        QString path = collection;
        if (method != QLatin1String("POST")) {
            // A row of the shop's, made by its owner.
            const bool labels = collection == QLatin1String("/barcodes");
            const ApiResponse made =
                requestAs(QStringLiteral("POST"), labels ? QStringLiteral("/barcodes/bulk") : collection,
                          sampleRow(labels ? QStringLiteral("/barcodes/bulk") : collection), shopA.token);
            QVERIFY2(made.status == 200 || made.status == 201, made.body.constData());
            const QJsonObject answer = made.jsonObject();
            const qint64 id = labels ? answer.value(QStringLiteral("ids")).toArray().first().toInteger()
                                     : answer.value(QStringLiteral("id")).toInteger();
            QVERIFY(id > 0);
            path += QStringLiteral("/%1").arg(id);
        }
        const QJsonObject body = sampleRow(collection);
        const QJsonArray before = rowsOf(collection);

        QCOMPARE(test_support::postJson(QStringLiteral("/permissions"),
                                        {{QStringLiteral("userId"), clerkA.id},
                                         {QStringLiteral("permissions"), everyRightBut(module, action)}},
                                        shopA.token)
                     .status,
                 201);
        const ApiResponse refused = requestAs(method, path, body, clerkA.token);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.jsonObject().value(QStringLiteral("message")).toString().contains(module));
        QCOMPARE(rowsOf(collection), before);

        QCOMPARE(test_support::postJson(QStringLiteral("/permissions"),
                                        {{QStringLiteral("userId"), clerkA.id},
                                         {QStringLiteral("permissions"), onlyTheRight(module, action)}},
                                        shopA.token)
                     .status,
                 201);
        const ApiResponse allowed = requestAs(method, path, body, clerkA.token);
        QVERIFY2(allowed.status == 200 || allowed.status == 201, allowed.body.constData());
        QVERIFY(rowsOf(collection) != before);
    }

    // The till's sales and the labels made with products are written by any account of the shop.
    void writesOutsideTheModulesNeedNoRight_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a sale") << "/orders";
        QTest::newRow("barcode labels") << "/barcodes/bulk";
    }

    void writesOutsideTheModulesNeedNoRight() {
        QFETCH(QString, path);
        const ApiResponse answer = requestAs(QStringLiteral("POST"), path, sampleRow(path), staffA.token);
        QVERIFY2(answer.status == 200 || answer.status == 201, answer.body.constData());
    }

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
        QTest::newRow("an admin naming itself as parent") << "admin"
                                                          << "admin" << 201;
    }

    void registeringSubUsers() {
        QFETCH(QString, caller);
        QFETCH(QString, parent);
        QFETCH(int, status);
        static int counter = 0;
        const QString email = QStringLiteral("sub%1@shop.test").arg(++counter);
        const ApiResponse response =
            test_support::postJson(QStringLiteral("/auth/register"), subUser(email, idOf(parent)), tokenOf(caller));
        QCOMPARE(response.status, status);
        if (status == 201) {
            const QJsonObject user = response.jsonObject().value(QStringLiteral("user")).toObject();
            // Whoever adds it, the sub-user belongs to the shop's owner; no session is handed out for it.
            QCOMPARE(user.value(QStringLiteral("parentId")).toInteger(), shopA.id);
            QVERIFY(!response.jsonObject().contains(QStringLiteral("token")));
        }
    }

    void changingRights_data() {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("another shop's owner") << "b"
                                              << "staff" << 404;
        QTest::newRow("staff without the right") << "staff"
                                                 << "staff" << 403;
        QTest::newRow("the admin on itself") << "admin"
                                             << "admin" << 403;
        QTest::newRow("the owner's own account") << "a"
                                                 << "a" << 404;
        QTest::newRow("the owner") << "a"
                                   << "staff" << 201;
        QTest::newRow("the admin on staff") << "admin"
                                            << "staff" << 201;
    }

    void changingRights() {
        QFETCH(QString, caller);
        QFETCH(QString, target);
        QFETCH(int, status);
        const ApiResponse response =
            test_support::postJson(QStringLiteral("/permissions"), rightsOf(idOf(target), QStringLiteral("products"), false),
                 tokenOf(caller));
        QCOMPARE(response.status, status);
    }

private:
    // The shop's rows of a collection, as the server stores them.
    QJsonArray rowsOf(const QString& collection) {
        const QString stored = collection == QLatin1String("/barcodes") ? QStringLiteral("generated_barcodes")
                                                                        : collection.mid(1);
        QJsonArray rows;
        server.inServer([&](DevAccountServer& dev) { rows = dev.store().list(shopA.id, stored); });
        return rows;
    }

    qint64 idOf(const QString& who) const {
        return who == QLatin1String("a") ? shopA.id : who == QLatin1String("admin") ? adminA.id : staffA.id;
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
        return who;
    }

    TestEnvironment env;
    DevServerFixture server;
    DevServerFixture::SignedIn shopA;
    DevServerFixture::SignedIn shopB;
    DevServerFixture::SignedIn adminA;
    DevServerFixture::SignedIn staffA;
    DevServerFixture::SignedIn clerkA;
};

QTEST_GUILESS_MAIN(DevAccountAccessTest)
#include "dev_account_access_test.moc"
