/*
 * Checks how User and UserPermission are read from maps and written back. A map may be a database
 * row, with numbers for flags, or parsed JSON, with real truth values; fromMap() takes both and
 * throws AppError where a field has the wrong kind. toMap() must give a row that reads back to the
 * same record, while User's toJson() makes a different form for the server. Records are compared
 * through their row maps or field by field.
 */
#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "models/user.h"
#include "models/user_permission.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "support/json_map.h"

#include <QtTest>

class UserTest : public QObject {
    Q_OBJECT

private slots:
    // The three ids have different values, so a mix-up between them would show. The date has
    // milliseconds with a leading zero, .089, which must survive reading and formatting.
    void readsARow() {
        const User user = User::fromMap(QVariantMap{
            {QStringLiteral("id"), 3},
            {QStringLiteral("serverId"), 41},
            {QStringLiteral("parentId"), 7},
            {QStringLiteral("name"), QStringLiteral("Sana")},
            {QStringLiteral("username"), QStringLiteral("sana")},
            {QStringLiteral("email"), QStringLiteral("sana@shop.test")},
            {QStringLiteral("password"), QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c2FsdA$ZGln")},
            {QStringLiteral("role"), QStringLiteral("admin")},
            {QStringLiteral("status"), 1},
            {QStringLiteral("createdOn"), QStringLiteral("2026-03-04T05:06:07.089")},
            {QStringLiteral("isSynced"), 1},
        });
        QCOMPARE(user.id, std::optional<qint64>(3));
        QCOMPARE(user.serverId, std::optional<qint64>(41));
        QCOMPARE(user.parentId, std::optional<qint64>(7));
        QCOMPARE(user.username, std::optional<QString>(QStringLiteral("sana")));
        QVERIFY(user.isAdmin() && !user.isOwner() && !user.isStaff());
        QVERIFY(user.status);
        QCOMPARE(IsoDateTime::format(user.createdOn), QStringLiteral("2026-03-04T05:06:07.089"));
        QCOMPARE(user.isSynced, 1);

        // The row form gives the same record back.
        const QVariantMap row = user.toMap();
        // Eleven keys went in and eleven come out.
        QCOMPARE(row.size(), 11);
        QCOMPARE(row.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(row.value(QStringLiteral("createdOn")).toString(),
                 QStringLiteral("2026-03-04T05:06:07.089"));
        const User again = User::fromMap(row);
        // Comparing the two maps covers the whole row at once, including any field not checked by
        // name above.
        QCOMPARE(again.toMap(), row);
    }

    void defaultsOfAnEmptyMap() {
        // Taken before the read, as a lower bound for the creation time that fromMap() fills in
        // when the map has none.
        const QDateTime before = QDateTime::currentDateTime();
        const User user = User::fromMap({});
        // The ids and the username are optional and stay unset, while name, email and password
        // below fall back to empty text.
        QVERIFY(!user.id && !user.serverId && !user.parentId && !user.username);
        QCOMPARE(user.name, QString());
        QCOMPARE(user.email, QString());
        QCOMPARE(user.password, QString());
        QCOMPARE(user.role, QStringLiteral("staff"));
        QVERIFY(user.status);
        // One millisecond of slack keeps a small rounding difference from failing the case.
        QVERIFY(user.createdOn >= before.addMSecs(-1));
        QCOMPARE(user.isSynced, 0);
    }

    // A missing status means active. When present, the number 1 or a JSON true means active, and
    // the other values here mean inactive, even 2.
    void status_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<bool>("active");
        QTest::newRow("absent") << QVariantMap() << true;
        QTest::newRow("1") << QVariantMap{{QStringLiteral("status"), 1}} << true;
        QTest::newRow("0") << QVariantMap{{QStringLiteral("status"), 0}} << false;
        QTest::newRow("2") << QVariantMap{{QStringLiteral("status"), 2}} << false;
        QTest::newRow("json true") << test_support::jsonMap(R"({"status": true})") << true;
        QTest::newRow("json false") << test_support::jsonMap(R"({"status": false})") << false;
        // Text is not converted: "1" reads as inactive and does not throw, unlike an id given as
        // text, which is refused.
        QTest::newRow("text") << QVariantMap{{QStringLiteral("status"), QStringLiteral("1")}} << false;
    }

    void status() {
        QFETCH(QVariantMap, map);
        QFETCH(bool, active);
        QCOMPARE(User::fromMap(map).status, active);
    }

    // QVariant would convert several of these without complaint, "3" to 3 or true to 1, so
    // fromMap() has to check the stored type before it reads the value.
    void refusesValuesOfTheWrongKind_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("id as text") << QVariantMap{{QStringLiteral("id"), QStringLiteral("3")}};
        QTest::newRow("serverId as text") << test_support::jsonMap(R"({"serverId": "41"})");
        QTest::newRow("parentId as truth value") << test_support::jsonMap(R"({"parentId": true})");
        QTest::newRow("name as number") << test_support::jsonMap(R"({"name": 5})");
        QTest::newRow("createdOn a word") << test_support::jsonMap(R"({"createdOn": "yesterday"})");
        // The number looks like a date written without separators, but a creation time has to be
        // text that parses as a date.
        QTest::newRow("createdOn a number") << test_support::jsonMap(R"({"createdOn": 20260101})");
    }

    void refusesValuesOfTheWrongKind() {
        QFETCH(QVariantMap, map);
        QVERIFY_THROWS_EXCEPTION(AppError, User::fromMap(map));
    }

    // The record has both a local id, 3, and a server id, 41. The JSON puts the server's under
    // "id", so the local one must not leak into that key.
    void serverFormCarriesTheServerIdAndNoSyncFlag() {
        User user;
        user.id = 3;
        user.serverId = 41;
        user.name = QStringLiteral("Sana");
        user.email = QStringLiteral("sana@shop.test");
        user.password = QStringLiteral("typed");
        user.status = false;
        const QJsonObject json = user.toJson();
        QCOMPARE(json.size(), 9);
        QCOMPARE(json.value(QStringLiteral("id")).toInteger(), 41);
        // isNull() is false for a missing key, which reads as undefined. So this shows that
        // parentId is sent as an explicit null, and the same holds for username.
        QVERIFY(json.value(QStringLiteral("parentId")).isNull());
        QVERIFY(json.value(QStringLiteral("username")).isNull());
        // The status has to be a JSON truth value here; a number 0, as in the row form, would not
        // compare equal.
        QCOMPARE(json.value(QStringLiteral("status")), QJsonValue(false));
        QVERIFY(!json.contains(QStringLiteral("isSynced")));
    }

    void copyWithReplacesOnlyItsFields() {
        User user;
        user.id = 3;
        user.email = QStringLiteral("sana@shop.test");
        user.password = QStringLiteral("hash");
        user.name = QStringLiteral("Sana");
        user.role = QStringLiteral("staff");
        // Designated initializers must follow the order in which the fields are declared, so keep
        // this order when adding one. Fields not named keep the value of the source record.
        const User copy = user.copyWith({.isSynced = 1, .serverId = 41, .username = QStringLiteral("sana")});
        QCOMPARE(copy.isSynced, 1);
        QCOMPARE(copy.serverId, std::optional<qint64>(41));
        QCOMPARE(copy.username, std::optional<QString>(QStringLiteral("sana")));
        QCOMPARE(copy.name, QStringLiteral("Sana"));
        QCOMPARE(copy.role, QStringLiteral("staff"));
        QCOMPARE(copy.id, user.id);
        QCOMPARE(copy.email, user.email);
        QCOMPARE(copy.password, user.password);
        // The creation time has to be carried over, not set to the moment of copying.
        QCOMPARE(copy.createdOn, user.createdOn);
    }

    // Flags are granted by 1 alone: 2 reads as false, and so does a missing canDelete. That is the
    // reverse of a user's status, where a missing value means active.
    void permissionRows() {
        const UserPermission permission = UserPermission::fromMap(QVariantMap{
            {QStringLiteral("ownerId"), 1},
            {QStringLiteral("subUserId"), 2},
            {QStringLiteral("module"), QStringLiteral("products")},
            {QStringLiteral("canView"), 1},
            {QStringLiteral("canAdd"), 0},
            {QStringLiteral("canEdit"), 2},
        });
        QVERIFY(!permission.id);
        QCOMPARE(permission.ownerId, 1);
        QCOMPARE(permission.subUserId, 2);
        QVERIFY(permission.canView);
        QVERIFY(!permission.canAdd);
        QVERIFY(!permission.canEdit);
        QVERIFY(!permission.canDelete);
        QCOMPARE(permission.isSynced, 0);
        const QVariantMap row = permission.toMap();
        QCOMPARE(row.value(QStringLiteral("canView")).toInt(), 1);
        // The 2 was read as false, so the row is written with 0. This is why the round trip below
        // starts from the written row and not from the first map.
        QCOMPARE(row.value(QStringLiteral("canEdit")).toInt(), 0);
        QCOMPARE(UserPermission::fromMap(row).toMap(), row);
    }

    // Both ids are required here, whereas a User can be read without any. The last row has both
    // keys, but the owner is text, which is refused just as a missing one is.
    void permissionNeedsItsOwnerAndSubUser_data() {
        QTest::addColumn<QVariantMap>("map");
        QTest::newRow("no owner") << QVariantMap{{QStringLiteral("subUserId"), 2}};
        QTest::newRow("no sub-user") << QVariantMap{{QStringLiteral("ownerId"), 1}};
        QTest::newRow("owner as text") << QVariantMap{{QStringLiteral("ownerId"), QStringLiteral("1")},
                                                      {QStringLiteral("subUserId"), 2}};
    }

    void permissionNeedsItsOwnerAndSubUser() {
        QFETCH(QVariantMap, map);
        QVERIFY_THROWS_EXCEPTION(AppError, UserPermission::fromMap(map));
    }
};

QTEST_GUILESS_MAIN(UserTest)
#include "user_test.moc"
