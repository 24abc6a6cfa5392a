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
};

QTEST_GUILESS_MAIN(DevAccountAccessTest)
#include "dev_account_access_test.moc"
