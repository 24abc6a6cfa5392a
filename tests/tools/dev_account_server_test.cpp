/*
 * Drives the development account server over HTTP through the program's own client and checks its
 * answers to registrations, sign-ins, bad input, planned faults and bodies above the limit. One
 * server serves the whole run, so accounts registered by one test are still there in the later
 * ones, and each test therefore uses e-mail addresses of its own. Settings that belong to the
 * server are changed in callbacks passed to inServer. Faults are cleared before each test, time
 * and size limits are put back after it. One test leaves the server aside and opens a store file
 * directly.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "core/shell/app_error.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/run_task.h"
#include "support/server_calls.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
// Builds a registration body the server accepts for a shop owner: no username, no parent account,
// a password of eight characters. Tests that need a refusal start from it and spoil a single
// field, so that the refusal can only come from that field.
QJsonObject owner(const QString& email) {
    return QJsonObject{{QStringLiteral("name"), QStringLiteral("Owner")},
                       {QStringLiteral("username"), QJsonValue()},
                       {QStringLiteral("email"), email},
                       {QStringLiteral("password"), QStringLiteral("secret12")},
                       {QStringLiteral("role"), QStringLiteral("owner")},
                       {QStringLiteral("parentId"), QJsonValue()}};
}
} // namespace

// QtTest runs the private slots as tests, calling one with a matching _data slot once per row,
// with init() and cleanup() around each run.
class DevAccountServerTest : public QObject {
    Q_OBJECT

private slots:
    // A fault stays set for its route until it is used up. Clearing here keeps one left over from
    // a failed test from answering the requests of the next.
    void init() { server.faults().clear(); }

    // Runs after failed tests too. A failed check returns from the test at once and skips the
    // lines that would restore a limit there, so the defaults are put back here; otherwise a time
    // limit of 300 ms, for instance, would stay in force for the tests that follow.
    void cleanup() {
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        server.inServer([](DevAccountServer& dev) {
            dev.setBodyLimit(DevAccountServer::defaultBodyLimit);
            dev.setRecordLimits(DevAccountServer::defaultRecordedCount,
                                DevAccountServer::defaultRecordedBytes);
        });
    }

    void registersSignsInAndRefusesMissingTokens() {
        const ApiResponse registered = test_support::postJson(QStringLiteral("/auth/register"), owner(QStringLiteral("a@shop.test")));
        QCOMPARE(registered.status, 201);
        const QJsonObject body = registered.jsonObject();
        QVERIFY(body.value(QStringLiteral("success")).toBool());
        QCOMPARE(body.value(QStringLiteral("user")).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("owner"));
        // Two dots separate three parts, the shape of a signed JSON Web Token in its compact form.
        QCOMPARE(body.value(QStringLiteral("token")).toString().count(QLatin1Char('.')), 2);

        const ApiResponse signedIn = test_support::postJson(QStringLiteral("/auth/login"), {{QStringLiteral("email"), QStringLiteral("a@shop.test")},
                                                                          {QStringLiteral("password"), QStringLiteral("secret12")}});
        QCOMPARE(signedIn.status, 200);
        const QString token = signedIn.jsonObject().value(QStringLiteral("token")).toString();
        // The token comes from the sign-in, not from the registration, so this also shows that
        // signing in hands out a usable one.
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))).bearer(token))).status, 200);

        // The same request without a token, then with a string that is no token: both must end in
        // 401, not in an empty backup.
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))))).status, 401);
        QCOMPARE(runTask(ApiClient::send(ApiRequest::get(ApiConstants::url(QStringLiteral("/sync/full"))).bearer(QStringLiteral("forged")))).status, 401);
    }

    // Registrations with unacceptable data expect 422, failed sign-ins 401. A wrong password and
    // an unknown account share one status.
    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QJsonObject shortPassword = owner(QStringLiteral("short@shop.test"));
        shortPassword.insert(QStringLiteral("password"), QStringLiteral("123"));
        // A staff account needs an existing parent; 9999 is far above the number of accounts these
        // tests register.
        QJsonObject orphan = owner(QStringLiteral("orphan@shop.test"));
        orphan.insert(QStringLiteral("role"), QStringLiteral("staff"));
        orphan.insert(QStringLiteral("parentId"), 9999);
        // This body is valid in itself. It is refused only because refusals() registers the same
        // address before it sends its first row.
        QTest::newRow("taken email") << QStringLiteral("/auth/register") << owner(QStringLiteral("taken@shop.test")) << 422;
        QTest::newRow("short password") << QStringLiteral("/auth/register") << shortPassword << 422;
        QTest::newRow("sub-user of nobody") << QStringLiteral("/auth/register") << orphan << 422;
        QTest::newRow("wrong password") << QStringLiteral("/auth/login")
                                        << QJsonObject{{QStringLiteral("email"), QStringLiteral("taken@shop.test")},
                                                       {QStringLiteral("password"), QStringLiteral("guess")}}
                                        << 401;
        QTest::newRow("unknown account") << QStringLiteral("/auth/login")
                                         << QJsonObject{{QStringLiteral("email"), QStringLiteral("nobody@shop.test")},
                                                        {QStringLiteral("password"), QStringLiteral("secret12")}}
                                         << 401;
    }

    void refusals() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // The function runs once per row against the same server, and a second registration of the
        // address would answer 422 instead of 201. The flag is static to outlast the single run,
        // and is set only after the check, so a failed attempt is repeated by the next row.
        // Seeding here also serves a row that is run alone.
        static bool seeded = false;
        if (!seeded) {
            QCOMPARE(test_support::postJson(QStringLiteral("/auth/register"), owner(QStringLiteral("taken@shop.test"))).status, 201);
            seeded = true;
        }
        const ApiResponse response = test_support::postJson(path, body);
        QCOMPARE(response.status, status);
        // toBool() gives false for an absent key as well, so the next check also asks for a
        // message that is there and not empty.
        QVERIFY(!response.jsonObject().value(QStringLiteral("success")).toBool());
        QVERIFY(!response.jsonObject().value(QStringLiteral("message")).toString().isEmpty());
    }

    // A sub-user may be known by its username alone: it comes with an empty e-mail, and several such
    // accounts may exist; without an e-mail the username must be a valid one.
    void subUsersKnownByUsernameAlone_data() {
        // The rows build on each other: "till_one" counts as taken in the third row only because
        // the first has registered it, so their order matters.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("status");
        QTest::newRow("a staff user") << "till_one"
                                      << "staff" << 201;
        QTest::newRow("a second one") << "till_two"
                                      << "admin" << 201;
        QTest::newRow("a taken username") << "till_one"
                                          << "staff" << 422;
        QTest::newRow("a username too short") << "ab"
                                              << "staff" << 422;
        QTest::newRow("a username with a blank") << "till three"
                                                 << "staff" << 422;
        // The username is well formed, so the refusal comes from the role: an owner cannot do
        // without an e-mail.
        QTest::newRow("an owner") << "till_owner"
                                  << "owner" << 422;
    }

    // Registers an account with an empty e-mail and, where that is accepted, signs in with its
    // username.
    void subUsersKnownByUsernameAlone() {
        QFETCH(QString, username);
        QFETCH(QString, role);
        QFETCH(int, status);
        // Static, so that the shop is created in the first row and shared by the rest; creating it
        // again would meet its own address as taken.
        static const DevServerFixture::SignedIn shop =
            server.createAccount(QStringLiteral("by-username@shop.test"), QStringLiteral("secret12"));
        // A sub-user names the shop's account as its parent, while the owner row sends null, as an
        // owner has none.
        const QJsonObject body{{QStringLiteral("name"), QStringLiteral("Till")},
                               {QStringLiteral("username"), username},
                               {QStringLiteral("email"), QString()},
                               {QStringLiteral("password"), QStringLiteral("secret12")},
                               {QStringLiteral("role"), role},
                               {QStringLiteral("parentId"),
                                role == QLatin1String("owner") ? QJsonValue() : QJsonValue(shop.id)}};
        // Unlike the owners registered in the other tests, a sub-user is registered with the token
        // of the shop it joins.
        const ApiResponse response =
            test_support::postJson(QStringLiteral("/auth/register"), body, shop.token);
        QCOMPARE(response.status, status);
        if (status == 201) {
            QCOMPARE(response.jsonObject()
                         .value(QStringLiteral("user"))
                         .toObject()
                         .value(QStringLiteral("email"))
                         .toString(),
                     QString());
            // The sign-in body has no field for a username: it goes under "email", and the server
            // must find the account by it.
            const ApiResponse signedIn = test_support::postJson(
                QStringLiteral("/auth/login"), {{QStringLiteral("email"), username},
                                                {QStringLiteral("password"), QStringLiteral("secret12")}});
            QCOMPARE(signedIn.status, 200);
        }
    }

    // A store file of an earlier version, which required an e-mail of every account, is opened with
    // its accounts and then takes accounts without one.
    void storesOfEarlierVersionsKeepTheirAccounts() {
        const QString path = env.path(QStringLiteral("earlier-server.db"));
        {
            // The block closes this connection before DevStore opens the same file.
            SQLite::Database earlier(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // With email both NOT NULL and UNIQUE, this table could take one account with an empty
            // e-mail but not a second, nor any with a null one.
            earlier.exec(
                "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, name TEXT "
                "NOT NULL, username TEXT, email TEXT NOT NULL UNIQUE COLLATE NOCASE, password_hash TEXT NOT "
                "NULL, role TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created_on TEXT NOT NULL)");
            // The first row of a new table gets id 1, which the sub-users below name as their
            // parent.
            earlier.exec(
                "INSERT INTO accounts (name, email, password_hash, role, created_on) VALUES ('Owner', "
                "'kept@shop.test', 'x', 'owner', '2025-03-05T10:00:00.000')");
        }
        DevStore store(path);
        QVERIFY(store.accountByEmail(QStringLiteral("kept@shop.test")).has_value());
        // Two accounts are needed: a single one with an empty e-mail would still fit the old
        // UNIQUE rule, the second would break it.
        for (const QString& username : {QStringLiteral("till_a"), QStringLiteral("till_b")}) {
            // The e-mail is left unset; the store must give it back as empty.
            DevStore::NewAccount account;
            account.name = QStringLiteral("Till");
            account.username = username;
            account.password = QStringLiteral("secret12");
            account.role = QStringLiteral("staff");
            account.parentId = 1;
            QCOMPARE(store.createAccount(account).email, QString());
        }
        // The kept owner and the two sub-users: the owner counts as part of its own shop.
        QCOMPARE(store.accountsOfShop(1).size(), 3);
    }

    void passwordsAreStoredAsSaltedHashes() {
        test_support::postJson(QStringLiteral("/auth/register"), owner(QStringLiteral("hash1@shop.test")));
        test_support::postJson(QStringLiteral("/auth/register"), owner(QStringLiteral("hash2@shop.test")));
        QStringList hashes;
        // Reads the hashes from the server's own database. The list is filled by reference and
        // used right after the call, so inServer must not return before the callback has run.
        server.inServer([&](DevAccountServer& dev) {
            // The pattern matches the two accounts registered above; an address beginning with
            // "hash" in another test would upset the count of 2.
            SQLite::Statement query(dev.store().db(), "SELECT password_hash FROM accounts WHERE email LIKE 'hash%'");
            while (query.executeStep()) {
                hashes.append(QString::fromStdString(query.getColumn(0).getString()));
            }
        });
        QCOMPARE(hashes.size(), 2);
        // An encoded Argon2 hash begins with the name of its variant, followed by its parameters,
        // the salt and the hash.
        QVERIFY(hashes.at(0).startsWith(QLatin1String("$argon2id$")));
        QVERIFY(hashes.at(0) != hashes.at(1)); // same password, different salt
        QVERIFY(!hashes.at(0).contains(QLatin1String("secret12")));
    }

    void faultsApplyPerRouteAndRunOut() {
        DevFault fault;
        fault.status = 503;
        fault.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"), fault);
        const QJsonObject credentials{{QStringLiteral("email"), QStringLiteral("x@shop.test")},
                                      {QStringLiteral("password"), QStringLiteral("x")}};
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"), credentials).status, 503);
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"), credentials).status, 401);
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/register"), owner(QStringLiteral("fault@shop.test"))).status, 201);
    }

    // A held answer: the route does its work at once, and nothing of its answer comes before the test
    // lets it go (the client gives up however long it would wait); the requests after it are answered.
    void aHeldAnswerComesOnlyOnceLetGo() {
        HeldAnswer held;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/register"), held.onNext());
        // Short, because the test has to wait this limit out in full.
        ApiClient::setTimeLimit(std::chrono::milliseconds(300));
        QVERIFY_THROWS_EXCEPTION(TimeoutError,
                                 test_support::postJson(QStringLiteral("/auth/register"),
                                                        owner(QStringLiteral("held@shop.test"))));
        held.release(server);
        // The sign-in below should have the usual time, not 300 ms, as it has to check a password
        // hash.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        const QJsonObject credentials{{QStringLiteral("email"), QStringLiteral("held@shop.test")},
                                      {QStringLiteral("password"), QStringLiteral("secret12")}};
        // Succeeds only if the held registration stored its account, although its client had given
        // up on the answer.
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"), credentials).status, 200);
    }

    void bodiesAboveTheLimitAreRefused() {
        const QJsonObject credentials{{QStringLiteral("email"), QStringLiteral("limit@shop.test")},
                                      {QStringLiteral("password"), QStringLiteral("x")}};
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"), credentials).status, 401);
        // Measured from the body the server received rather than worked out, so the limit matches
        // the JSON encoding to the byte.
        const qint64 size = server.requests().last().body.size();
        server.inServer([size](DevAccountServer& dev) { dev.setBodyLimit(size); });

        // Exactly at the limit: the route answers.
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"), credentials).status, 401);
        // One byte above: refused before any route reads it, and recorded without the body.
        QJsonObject longer = credentials;
        // "xy" in place of "x" makes the body exactly one byte longer.
        longer.insert(QStringLiteral("password"), QStringLiteral("xy"));
        const ApiResponse refused = test_support::postJson(QStringLiteral("/auth/login"), longer);
        QCOMPARE(refused.status, 413);
        QVERIFY(!refused.jsonObject().value(QStringLiteral("success")).toBool());
        QCOMPARE(server.requests().last().path, QStringLiteral("/auth/login"));
        QVERIFY(server.requests().last().body.isEmpty());

        // A refused registration stores nothing.
        QJsonObject large = owner(QStringLiteral("large@shop.test"));
        // The name alone is as long as the limit, so with the other fields the body is certainly
        // above it.
        large.insert(QStringLiteral("name"), QString(int(size), QLatin1Char('n')));
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/register"), large).status, 413);
        // Needed before the sign-in below: its body is seven bytes longer than the limit
        // ("secret12" against "x", with addresses of equal length) and would get 413 instead of
        // the 401 that shows the account is missing.
        server.inServer([](DevAccountServer& dev) { dev.setBodyLimit(DevAccountServer::defaultBodyLimit); });
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"),
                                        {{QStringLiteral("email"), QStringLiteral("large@shop.test")},
                                         {QStringLiteral("password"), QStringLiteral("secret12")}})
                     .status,
                 401);
    }

    // Five requests, r1 to r5, are sent in each row. The row names the limit that bites; the other
    // is set to 1000, too high to matter.
    void recordedRequestsKeepOnlyTheMostRecent_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bodies"); // the body budget, in bodies of the requests sent
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("by count") << 3 << 1000 << QStringList{"r3", "r4", "r5"};
        // The budget is two and a half bodies: r4 and r5 fit, r3 would make three.
        QTest::newRow("by body bytes") << 1000 << 2 << QStringList{"r4", "r5"};
        // The budget is half a body, so not even r5 fits, yet the newest request is kept.
        QTest::newRow("the newest even above the budget") << 1000 << 0 << QStringList{"r5"};
    }

    void recordedRequestsKeepOnlyTheMostRecent() {
        QFETCH(int, count);
        QFETCH(int, bodies);
        QFETCH(QStringList, kept);
        // The number has one digit for 0 to 5, so these bodies are all equally long and the size
        // measured from r0 holds for the others.
        const auto credentials = [](int i) {
            return QJsonObject{{QStringLiteral("email"), QStringLiteral("r%1@shop.test").arg(i)},
                               {QStringLiteral("password"), QStringLiteral("x")}};
        };
        server.clearRequests();
        test_support::postJson(QStringLiteral("/auth/login"), credentials(0));
        const qint64 size = server.requests().last().body.size();
        // The extra half body puts the budget between two whole numbers of bodies, so the result
        // does not hang on how an exact fit is treated.
        server.inServer([=](DevAccountServer& dev) { dev.setRecordLimits(count, size * bodies + size / 2); });
        // Drops the measuring request, so the log starts empty for the five below.
        server.clearRequests();

        for (int i = 1; i <= 5; ++i) {
            test_support::postJson(QStringLiteral("/auth/login"), credentials(i));
        }
        QStringList recorded;
        for (const DevRecordedRequest& request : server.requests()) {
            recorded << QJsonDocument::fromJson(request.body)
                            .object()
                            .value(QStringLiteral("email"))
                            .toString()
                            .section(QLatin1Char('@'), 0, 0);
        }
        QCOMPARE(recorded, kept);
    }

private:
    // Members are constructed in this order and destroyed in reverse, so the environment is there
    // before the server fixture and outlasts it.
    TestEnvironment env;
    DevServerFixture server;
};

// Runs with a QCoreApplication: the tests need an event loop for the network but no display.
QTEST_GUILESS_MAIN(DevAccountServerTest)
#include "dev_account_server_test.moc"
