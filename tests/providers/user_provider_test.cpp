/*
 * Drives UserProvider through its sign-in, sign-out, resume, registration and permission roads,
 * with a local database and a development server that the case controls. Most cases put rows in
 * the database and accounts on the server, run one provider call to its end through runTask(),
 * then check the provider, the preferences, the token store and the database together, since a
 * session leaves traces in all of them. init() empties the local state before each case, but the
 * server keeps its accounts, so cases that run several rows number their e-mail addresses or use
 * another name per row. Cases that make the server unreachable swap the address in AppConfig and
 * put it back themselves.
 */
#include "core/network/api_client.h"
#include "core/security/memory_secure_store.h"
#include "core/security/session_manager.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/shell/preferences.h"
#include "providers/session_password.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_permission_service.h"
#include "services/local_shop_binding.h"
#include "services/local_user_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {
Preferences& prefs() {
    return Preferences::instance();
}

// What the shell was asked to show for each forced sign-out.
QStringList forcedSignOuts;

// Takes the place of the shell's forced sign-out handler. It shows nothing and finishes at once,
// so a case can compare the exact list of messages and thereby also notice a sign-out that is
// announced twice.
QCoro::Task<void> recordForcedSignOut(QString message, bool /*accountRefused*/) {
    forcedSignOuts.append(message);
    co_return;
}

// The shop this computer's data belongs to, as the database keeps it.
std::optional<qint64> bindingInDatabase() {
    // The value is read straight from the table rather than through LocalShopBinding, so a case
    // can tell a binding that reached the database from one that stands in the preferences alone.
    const auto row =
        SqlRows::queryOne(DatabaseService::instance().database(),
                          QStringLiteral("SELECT value FROM app_meta WHERE name = 'bound_owner_id'"));
    // A missing row gives nullopt, which the cases read as "not bound". A row whose value is not a
    // number would give 0 instead, because that is what toLongLong() returns when it cannot
    // convert.
    return row ? std::optional<qint64>(row->value(QStringLiteral("value")).toLongLong()) : std::nullopt;
}

// Cases that add local rows mostly call this first: a database that holds rows but has no binding
// refuses sign-ins, as unboundDataRefusesEverySignIn() shows, and would hide what the case is
// about.
void bindShop(qint64 ownerId) {
    LocalShopBinding::instance().bind(ownerId);
}

// A server answer that brings the signed-in account a fresh token, on one of its roads; started and
// dropped by the case, it records its end.
QCoro::Task<void> renewToken(UserProvider* users, QString road, bool* done) {
    // Any road other than "password check" takes the password change, so a misspelt name would
    // test that one unnoticed. Both pointers are used after the coroutine has been suspended, so
    // the provider and the flag must live until the flag turns true.
    if (road == QLatin1String("password check")) {
        co_await SessionPassword::confirm(*users, QStringLiteral("secret1"));
    } else {
        co_await users->changePassword(QStringLiteral("secret1"), QStringLiteral("secret2"));
    }
    *done = true;
}

// Reads the row afresh, so it sees what a provider has just written. The row must exist, because
// the optional is dereferenced without a test.
bool isActive(qint64 localId) {
    return LocalUserService::instance().getUserById(localId)->status;
}

// addLocalUser() leaves serverId unset, which is the state of an account created here and not yet
// known to the server. This turns the row into one that is linked to a server account.
void giveServerId(qint64 localId, qint64 serverId) {
    SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("UPDATE users SET serverId = ? WHERE id = ?"),
                     {serverId, localId});
}

// Registers a user in the local database alone and returns the local id; the development server
// learns nothing of it. An empty password stands for an account that was pulled here and has not
// signed in yet, and an empty e-mail also gives an empty name, since the name is the part before
// the '@'.
qint64 addLocalUser(const QString& email, const QString& password, const QString& role,
                    std::optional<qint64> parentId = std::nullopt, bool active = true,
                    std::optional<QString> username = std::nullopt) {
    User user;
    user.name = email.section(QLatin1Char('@'), 0, 0);
    user.email = email;
    user.username = username;
    user.password = password;
    user.role = role;
    user.parentId = parentId;
    user.status = active;
    user.createdOn = QDateTime::currentDateTime();
    // Marked as sent, so that the row does not stand for work still waiting to go to the server;
    // cases that need unsent work add a product for it.
    user.isSynced = 1;
    return runTask(LocalUserService::instance().registerUser(user));
}

// With 0 the product is work the server has not received, which must block a wipe; with 1 it may
// be wiped. The SKU is fixed, and the cases add one product at most, so productCount() is 1 while
// the data is kept and 0 once it is wiped.
void addProduct(int isSynced) {
    SqlRows::execute(DatabaseService::instance().database(),
                     QStringLiteral("INSERT INTO products (name, sku, category, brand, purchasePrice, salePrice, unit, "
                                    "quantity, createdBy, quantityAlert, productType, status, createdOn, isSynced) "
                                    "VALUES ('Tea', 'SKU-1', 'Drinks', 'Sunrise', 1, 2, 'pcs', 3, 'o', 1, 'product', "
                                    "1, '2026-12-14T10:00:00.000', ?)"),
                     {isSynced});
}

qint64 productCount() {
    return SqlRows::scalar(DatabaseService::instance().database(), QStringLiteral("SELECT COUNT(*) FROM products"));
}

// The owner is fixed at 1. That fits the cases that use it: permissions() binds the shop to 1 and
// gives its users parent 1, and logoutLeavesNoPinOnlyResume() adds its owner as the first row of
// an empty database.
UserPermission right(qint64 subUserId, const QString& module, bool view, bool add, bool edit, bool remove) {
    UserPermission permission;
    permission.ownerId = 1;
    permission.subUserId = subUserId;
    permission.module = module;
    permission.canView = view;
    permission.canAdd = add;
    permission.canEdit = edit;
    permission.canDelete = remove;
    return permission;
}
} // namespace

// Qt Test finds the cases through the private slots. A slot whose name ends in _data supplies the
// rows for the slot of the same name, and init() and cleanup() run around each row, not once per
// case.
class UserProviderTest : public QObject {
    Q_OBJECT

private slots:
    // Both replacements are process-wide, so they are made once, before the first case creates a
    // provider. The list they feed and the connected flag are set back in init().
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        SessionManager::instance().setForcedLogout(recordForcedSignOut);
    }

    // Every row starts with an empty database, no preferences, no token, a connected monitor and
    // no prepared server faults. Accounts created on the development server are not removed here,
    // which is why an address used by one row can't be created again by the next.
    void init() {
        env.resetDatabase();
        prefs().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(true);
        // A fault that a case prepared but that no request met would otherwise strike the first
        // matching request of a later case.
        server.faults().clear();
        forcedSignOuts.clear();
    }

    // A local sign-in goes on with a background sign-in on the server; let it end within the case.
    void cleanup() { QTRY_COMPARE(ApiClient::requestsInFlight(), 0); }

    // The binding 777 belongs to neither the user nor any account of this case, and the product is
    // marked as sent, so nothing would stand in the way of a wipe. Both being unchanged afterwards
    // shows that a local match neither compares owners nor binds the shop anew.
    void localMatchSignsInOfflineWithoutBindingOrWiping() {
        addLocalUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
        prefs().setValue(QStringLiteral("bound_owner_id"), 777);
        addProduct(1);
        UserProvider users;
        // Typed with capitals on purpose: the row is still found, and both the current user and
        // the saved address come out in lower case rather than as typed.
        QVERIFY(runTask(users.loginUser(QStringLiteral("Owner@Shop.test"), QStringLiteral("secret1"), true)));
        QVERIFY(users.currentUser().has_value());
        QCOMPARE(users.currentUser()->email, QStringLiteral("owner@shop.test"));
        QCOMPARE(prefs().value(QStringLiteral("current_user_id")).toLongLong(), *users.currentUser()->id);
        QCOMPARE(prefs().string(QStringLiteral("saved_email")), QStringLiteral("owner@shop.test"));
        QCOMPARE(prefs().value(QStringLiteral("bound_owner_id")).toLongLong(), 777);
        QCOMPARE(productCount(), 1);
        QVERIFY(!users.isLoading());
    }

    // No local row exists, so the local road finds nothing and the server decides. With the
    // database empty, the owner who signs in becomes the shop's owner, and the same id has to
    // appear in the preferences and in the database.
    void serverMatchStoresUserTokenAndBinding() {
        const auto account = server.createAccount(QStringLiteral("new@shop.test"), QStringLiteral("secret1"));
        UserProvider users;
        QVERIFY(runTask(users.loginUser(QStringLiteral("new@shop.test"), QStringLiteral("secret1"), false)));
        QCOMPARE(users.currentUser()->serverId, std::optional<qint64>(account.id));
        QCOMPARE(prefs().value(QStringLiteral("bound_owner_id")).toLongLong(), account.id);
        QCOMPARE(bindingInDatabase(), std::optional<qint64>(account.id));
        QVERIFY(runTask(TokenStore::getToken()).has_value());
        // The typed password is now stored (as a hash) for the next offline sign-in.
        monitor->setConnected(false);
        // Asks the local service directly instead of the provider, so the server road cannot make
        // up for a password that was not stored.
        QVERIFY(runTask(LocalUserService::instance().loginUser(QStringLiteral("new@shop.test"), QStringLiteral("secret1")))
                    .has_value());
        const QString stored = SqlRows::queryOne(DatabaseService::instance().database(),
                                                 QStringLiteral("SELECT password FROM users"))
                                   ->value(QStringLiteral("password"))
                                   .toString();
        // The prefix is the one that encoded Argon2id hashes start with, so neither the plain
        // password nor another kind of hash would pass.
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    }

    // An empty localRole means that the account exists on the server alone; any other role means a
    // local row and no server account. Both rows end in the same message, so it does not tell a
    // wrong password from an unknown account.
    void refusedSignIns_data() {
        QTest::addColumn<QString>("localRole");
        QTest::addColumn<bool>("localActive");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QString() << true << QStringLiteral("guess")
                                        << QStringLiteral("Invalid email or password.");
        QTest::newRow("inactive local user, unknown to the server")
            << QStringLiteral("staff") << false << QStringLiteral("secret1") << QStringLiteral("Invalid email or password.");
    }

    void refusedSignIns() {
        QFETCH(QString, localRole);
        QFETCH(bool, localActive);
        QFETCH(QString, password);
        QFETCH(QString, message);
        static int round = 0;
        const QString email = QStringLiteral("refused%1@shop.test").arg(++round);
        if (localRole.isEmpty()) {
            server.createAccount(email, QStringLiteral("secret1"));
        } else {
            // Without a binding, the local row would make the provider refuse with its message on
            // unbound data before the password is looked at, and the row would test something
            // else.
            bindShop(1);
            addLocalUser(email, QStringLiteral("secret1"), localRole, 1, localActive);
        }
        UserProvider users;
        QVERIFY(!runTask(users.loginUser(email, password, true)));
        QCOMPARE(users.errorMessage().value_or(QString()), message);
        QVERIFY(!users.currentUser().has_value());
        // Remember-me is kept even for a failed attempt.
        QCOMPARE(prefs().value(QStringLiteral("remember_me")).toBool(), true);
        QCOMPARE(prefs().string(QStringLiteral("saved_email")), email);
    }

    // The address is known neither here nor to a reachable server, so the error comes from the
    // failed request itself.
    void serverDownGivesANetworkError() {
        AppConfig::instance().setServerUrl(closedOrigin());
        UserProvider users;
        const bool signedIn = runTask(users.loginUser(QStringLiteral("x@shop.test"), QStringLiteral("secret1"), false));
        // Put back before the first check: a failing QVERIFY returns from the method at once, and
        // the following cases would then go on with the closed address.
        AppConfig::instance().setServerUrl(server.origin());
        QVERIFY(!signedIn);
        QVERIFY(users.errorMessage().value_or(QString()).startsWith(QLatin1String("Network error: ")));
    }

    // An account pulled onto this computer has no password here until it signs in on the server: while
    // the server does not answer, the sign-in says so (and why the server could not be asked). An
    // account whose password here does not match, or one this computer does not know, gets the
    // network error alone.
    void firstSignInOfAPulledAccountNeedsTheServer_data() {
        QTest::addColumn<QString>("stored"); // the password stored here; "-" for no row at all
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("explained");
        QTest::newRow("pulled, by e-mail") << "" << "pulled@shop.test" << true;
        QTest::newRow("pulled, by username") << "" << "pulled_one" << true;
        QTest::newRow("password here, another typed") << "Own-pass-1" << "pulled@shop.test" << false;
        QTest::newRow("unknown here") << "-" << "pulled@shop.test" << false;
    }

    // "Typed-pass-2" matches no stored password, so every row fails locally and turns to a server
    // that cannot be reached. What differs is the row found here: one with no password explains
    // itself, one with another password does not, and neither does a missing one.
    void firstSignInOfAPulledAccountNeedsTheServer() {
        QFETCH(QString, stored);
        QFETCH(QString, identifier);
        QFETCH(bool, explained);
        bindShop(1);
        if (stored != QLatin1String("-")) {
            const qint64 id = addLocalUser(QStringLiteral("pulled@shop.test"), stored, QStringLiteral("staff"), 1, true,
                                           QStringLiteral("pulled_one"));
            // Together with the empty password this makes the row look pulled: the account exists
            // on the server, but no password has been stored on this computer.
            giveServerId(id, 31);
        }
        AppConfig::instance().setServerUrl(closedOrigin());
        UserProvider users;
        const bool signedIn = runTask(users.loginUser(identifier, QStringLiteral("Typed-pass-2"), false));
        AppConfig::instance().setServerUrl(server.origin());
        QVERIFY(!signedIn);
        const QString message = users.errorMessage().value_or(QString());
        QCOMPARE(message.startsWith(QString::fromUtf8(UserProvider::firstSignInNeedsServerMessage)), explained);
        // Holds for all rows: the explained message begins with the first sign-in text and still
        // names the network error after it.
        QVERIFY2(message.contains(QLatin1String("Network error: ")), qPrintable(message));
        if (!explained) {
            QVERIFY(message.startsWith(QLatin1String("Network error: ")));
        }
        // The typed password must not find its way into a message that is shown on the screen.
        QVERIFY(!message.contains(QLatin1String("Typed-pass-2")));
    }

    // The initial password earlier builds gave every pulled account never opens one here, even when
    // it is written anew after the clean-up has run (an earlier build started again on this data): the
    // sign-in goes to the server, which alone decides.
    void theFormerInitialPasswordOfAPulledAccountGoesToTheServer_data() {
        QTest::addColumn<bool>("serverAnswers");
        QTest::newRow("the server answers") << true;
        QTest::newRow("the server does not answer") << false;
    }

    // The password typed is the one stored in the local row, so an ordinary local comparison would
    // succeed. The row without a server shows that it does not: the sign-in fails with a network
    // error even though the hash would match.
    void theFormerInitialPasswordOfAPulledAccountGoesToTheServer() {
        QFETCH(bool, serverAnswers);
        static int round = 0;
        ++round;
        const QString former = QString::fromLatin1(LocalUserService::formerInitialPassword);
        const QString email = QStringLiteral("former%1@shop.test").arg(round);
        const auto owner = server.createAccount(QStringLiteral("former-boss%1@shop.test").arg(round),
                                                QStringLiteral("secret1"));
        const auto staff = server.createAccount(email, former, QStringLiteral("staff"), owner.id);
        bindShop(owner.id);
        // Runs on a database without users and therefore changes 0 rows. Only afterwards is the
        // row with the former password written, so the clean-up cannot be what keeps it from
        // opening; the sign-in itself has to refuse it.
        QCOMPARE(runTask(LocalUserService::instance().clearFormerInitialPasswords()), 0);
        const qint64 id = addLocalUser(email, former, QStringLiteral("staff"), 1);
        giveServerId(id, staff.id);
        if (!serverAnswers) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        UserProvider users;
        const bool signedIn = runTask(users.loginUser(email, former, false));
        AppConfig::instance().setServerUrl(server.origin());
        QCOMPARE(signedIn, serverAnswers);
        if (serverAnswers) {
            // The server took the password as this account's real one, so the provider signs in
            // the linked account, not merely some row that matches.
            QCOMPARE(users.currentUser()->serverId, std::optional<qint64>(staff.id));
        } else {
            QVERIFY(!users.currentUser().has_value());
            QVERIFY2(users.errorMessage().value_or(QString()).contains(QLatin1String("Network error: ")),
                     qPrintable(users.errorMessage().value_or(QString())));
        }
    }

    // A server sign-in of an account known by its username alone writes that account's own row, not
    // another's without an e-mail, and a first one here gets a row of its own.
    void serverSignInOfAnAccountWithoutEmail() {
        qint64 owner = 0;
        qint64 tillOne = 0;
        qint64 tillTwo = 0;
        qint64 tillThree = 0;
        // The ids are written through references and used right after the call, so the case relies
        // on the function having finished when inServer() returns.
        server.inServer([&](DevAccountServer& dev) {
            DevStore::NewAccount account;
            account.name = QStringLiteral("Boss");
            account.email = QStringLiteral("boss-nomail@shop.test");
            account.password = QStringLiteral("secret1");
            account.role = QStringLiteral("owner");
            owner = dev.store().createAccount(account).id;
            // The same object is used again for the staff accounts: what differs from the owner is
            // cleared or set here, and the role and parent then hold for all three tills.
            account.email.clear();
            account.parentId = owner;
            account.role = QStringLiteral("staff");
            // Each pair carries a pointer to the variable that receives the new id, so the loop
            // fills tillOne, tillTwo and tillThree in turn. The passwords follow the names, for
            // example "till_one-pass".
            for (auto [name, id] : {std::pair{QStringLiteral("till_one"), &tillOne},
                                    std::pair{QStringLiteral("till_two"), &tillTwo},
                                    std::pair{QStringLiteral("till_three"), &tillThree}}) {
                account.name = name;
                account.username = name;
                account.password = name + QStringLiteral("-pass");
                *id = dev.store().createAccount(account).id;
            }
        });
        bindShop(owner);
        // Added before the row of till_two, also without an e-mail. A lookup by the empty e-mail
        // could find this row first and overwrite it.
        const qint64 one = addLocalUser(QString(), QStringLiteral("till_one-pass"), QStringLiteral("staff"), 1, true,
                                        QStringLiteral("till_one"));
        giveServerId(one, tillOne);
        // Pulled here: no password yet.
        const qint64 two = addLocalUser(QString(), QString(), QStringLiteral("staff"), 1, true, QStringLiteral("till_two"));
        giveServerId(two, tillTwo);

        UserProvider users;
        QVERIFY2(runTask(users.loginUser(QStringLiteral("till_two"), QStringLiteral("till_two-pass"), false)),
                 qPrintable(users.errorMessage().value_or(QString())));
        QCOMPARE(users.currentUser()->id, std::optional<qint64>(two));
        // Still two rows: the sign-in of till_two filled its existing row. The checks that follow
        // show that the first row kept its own password and server id, and that the second now
        // opens offline with the password typed.
        QCOMPARE(LocalUserService::instance().getAllUsers().size(), 2);
        QVERIFY(runTask(LocalUserService::instance().loginUser(QStringLiteral("till_one"), QStringLiteral("till_one-pass"))));
        QCOMPARE(LocalUserService::instance().getUserById(one)->serverId, std::optional<qint64>(tillOne));
        QCOMPARE(LocalUserService::instance().getUserById(two)->serverId, std::optional<qint64>(tillTwo));
        QVERIFY(runTask(LocalUserService::instance().loginUser(QStringLiteral("till_two"), QStringLiteral("till_two-pass"))));
        runTask(users.logout());

        // An account this computer has not seen yet.
        QVERIFY2(runTask(users.loginUser(QStringLiteral("till_three"), QStringLiteral("till_three-pass"), false)),
                 qPrintable(users.errorMessage().value_or(QString())));
        QCOMPARE(users.currentUser()->serverId, std::optional<qint64>(tillThree));
        QCOMPARE(users.currentUser()->username, std::optional<QString>(QStringLiteral("till_three")));
        // The third account matches no row by username and must not be matched by its empty
        // e-mail, so the count goes from 2 to 3 and the two older usernames stay as they were.
        QCOMPARE(LocalUserService::instance().getAllUsers().size(), 3);
        QCOMPARE(LocalUserService::instance().getUserById(one)->username, std::optional<QString>(QStringLiteral("till_one")));
        QCOMPARE(LocalUserService::instance().getUserById(two)->username, std::optional<QString>(QStringLiteral("till_two")));
    }

    // Signs in an owner other than the one the data belongs to. The data may go only if all of it
    // has reached the server and that could be established; every other row must leave the
    // product, the binding and the signed-out state as they were.
    void differentOwnerWipesOnlyWhenNothingIsLocal_data() {
        QTest::addColumn<int>("productSynced");
        QTest::addColumn<QString>("alsoOnThisComputer"); // statements run before the sign-in
        QTest::addColumn<QString>("refusal");            // empty: signed in, everything wiped
        // Where the previous shop's binding is kept: the preferences alone (a database of an earlier
        // build), or the database alone (the preferences file was lost or reset).
        QTest::addColumn<QString>("bindingIn");
        QTest::newRow("everything sent: wiped") << 1 << QString() << QString() << "preferences";
        QTest::newRow("unsent work: refused, kept")
            << 0 << QString() << QStringLiteral("not reached the server") << "preferences";
        QTest::newRow("preferences lost, everything sent: wiped")
            << 1 << QString() << QString() << "database";
        QTest::newRow("preferences lost, unsent work: refused, kept")
            << 0 << QString() << QStringLiteral("not reached the server") << "database";
        QTest::newRow("a held sale: refused, kept")
            << 1 << QStringLiteral("INSERT INTO held_carts (cartJson, createdOn) VALUES ('[]', 'x')")
            << QStringLiteral("held sale") << "preferences";
        // The table is recreated with nothing but an id, so a query for its unsent rows has no
        // such column to read. A failed count must not pass for a count of zero.
        QTest::newRow("a table that cannot be counted: refused, kept")
            << 1 << QStringLiteral("DROP TABLE sims; CREATE TABLE sims (id INTEGER PRIMARY KEY)")
            << QStringLiteral("could not be checked") << "preferences";
        // Triggers of this kind fire per deleted row, so a customer has to exist for the wipe to
        // fail. The abort comes in the middle of the wipe, and the product being still there
        // afterwards shows that deletions already made are undone. The text 'disk full' must reach
        // the user.
        QTest::newRow("a wipe that fails: undone, refused")
            << 1
            << QStringLiteral("INSERT INTO customers (firstName, status, createdOn, isSynced) VALUES "
                              "('Sana', 1, 'x', 1); "
                              "CREATE TEMP TRIGGER refuse_wipe BEFORE DELETE ON customers "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            << QStringLiteral("disk full") << "preferences";
    }

    void differentOwnerWipesOnlyWhenNothingIsLocal() {
        QFETCH(int, productSynced);
        QFETCH(QString, alsoOnThisComputer);
        QFETCH(QString, refusal);
        QFETCH(QString, bindingIn);
        static int round = 0;
        // The counter goes up here and is read again for the sign-in below, so both use the same
        // address. The former owner's id is this account's plus 1000, which is certain to differ
        // from it.
        const auto account = server.createAccount(QStringLiteral("other%1@shop.test").arg(++round), QStringLiteral("secret1"));
        if (bindingIn == QLatin1String("database")) {
            bindShop(account.id + 1000);
            // Leaves the database as the single place that knows the former owner, as if the
            // preferences file had been lost.
            prefs().remove(QStringLiteral("bound_owner_id"));
        } else {
            prefs().setValue(QStringLiteral("bound_owner_id"), account.id + 1000);
        }
        addProduct(productSynced);
        if (!alsoOnThisComputer.isEmpty()) {
            // Goes to the database directly because the text can hold several statements separated
            // by semicolons, which exec() runs one after the other.
            DatabaseService::instance().database().exec(alsoOnThisComputer.toStdString());
        }
        UserProvider users;
        const bool signedIn = runTask(users.loginUser(QStringLiteral("other%1@shop.test").arg(round),
                                                      QStringLiteral("secret1"), false));
        if (refusal.isEmpty()) {
            QVERIFY(signedIn);
            QCOMPARE(productCount(), 0);
            QCOMPARE(prefs().value(QStringLiteral("bound_owner_id")).toLongLong(), account.id);
            QCOMPARE(bindingInDatabase(), std::optional<qint64>(account.id));
        } else {
            QVERIFY(!signedIn);
            QCOMPARE(productCount(), 1);
            // Both places are checked whatever bindingIn was. After a refusal the former owner
            // therefore stands in the database and in the preferences, even if one of them had
            // nothing before: the missing copy is filled in from the other.
            QCOMPARE(prefs().value(QStringLiteral("bound_owner_id")).toLongLong(), account.id + 1000);
            QCOMPARE(bindingInDatabase(), std::optional<qint64>(account.id + 1000));
            QVERIFY2(users.errorMessage().value_or(QString()).contains(refusal),
                     qPrintable(users.errorMessage().value_or(QString())));
            // The server had accepted the password, so a token was on hand. Keeping it after the
            // refusal would leave a session of another shop on this computer.
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
        }
    }

    // The clerk has a server id of its own that differs from the bound one. Comparing that id
    // instead of its owner's would take the clerk for another shop, and since the product is
    // marked as sent, nothing would stop the wipe.
    void subUserOfTheBoundOwnerWipesNothing() {
        const auto owner = server.createAccount(QStringLiteral("boss@shop.test"), QStringLiteral("secret1"));
        server.createAccount(QStringLiteral("clerk@shop.test"), QStringLiteral("secret1"), QStringLiteral("staff"), owner.id);
        prefs().setValue(QStringLiteral("bound_owner_id"), owner.id);
        addProduct(1);
        UserProvider users;
        QVERIFY(runTask(users.loginUser(QStringLiteral("clerk@shop.test"), QStringLiteral("secret1"), false)));
        QCOMPARE(productCount(), 1);
    }

    void signInByUsername_data() {
        QTest::addColumn<bool>("localRow");
        QTest::addColumn<bool>("localRowKnowsTheUsername");
        // The server keeps its accounts from row to row: each row has one of its own.
        QTest::addColumn<QString>("username");
        QTest::newRow("row of an earlier sign-in") << true << true << QStringLiteral("lead");
        QTest::newRow("row that lacks the username") << true << false << QStringLiteral("second");
        QTest::newRow("first sign-in on this computer") << false << false << QStringLiteral("third");
    }

    // The username is typed instead of the e-mail. In the row that lacks it, the local lookup
    // finds nothing, so the server's answer has to lead back to the existing row by its e-mail and
    // add the username there.
    void signInByUsername() {
        QFETCH(bool, localRow);
        QFETCH(bool, localRowKnowsTheUsername);
        QFETCH(QString, username);
        const QString email = username + QStringLiteral("@shop.test");
        const auto owner = server.createAccount(email, QStringLiteral("secret1"));
        // The fixture's createAccount() is given no username here, so it is written into the
        // server's own table before the sign-in.
        server.inServer([&](DevAccountServer& dev) {
            SqlRows::execute(dev.store().db(), QStringLiteral("UPDATE accounts SET username = ? WHERE id = ?"),
                             {username, owner.id});
        });
        std::optional<qint64> localId;
        if (localRow) {
            bindShop(owner.id);
            // The local row knows an older password, so the local road fails and the server decides.
            localId = addLocalUser(email, QStringLiteral("older1"), QStringLiteral("owner"), std::nullopt, true,
                                   localRowKnowsTheUsername ? std::optional<QString>(username) : std::nullopt);
        }
        UserProvider users;
        QVERIFY(runTask(users.loginUser(username, QStringLiteral("secret1"), false)));
        QVERIFY(users.currentUser().has_value());
        // With a local row present, the sign-in must land on that same row; another id would mean
        // a second row for the same person. Without one there is no id to compare.
        if (localId) {
            QCOMPARE(users.currentUser()->id, localId);
        }
        QCOMPARE(users.currentUser()->email, email);
        QCOMPARE(users.currentUser()->username, std::optional<QString>(username));
        // The next sign-in by the username finds the row here, with the server out of reach.
        monitor->setConnected(false);
        QVERIFY(runTask(LocalUserService::instance().loginUser(username, QStringLiteral("secret1"))).has_value());
    }

    // Registers an owner while the database already holds a staff row of that same shop.
    // Registration must add a row next to it, neither replacing it nor signing anybody in.
    void ownerRegistration() {
        // A staff row of the shop about to be registered already holds local id 1, which the server is
        // about to give the new owner.
        const qint64 nextAccount = nextServerAccountId();
        // The shop is bound ahead of time to the id the server will give out next. Otherwise the
        // staff row would count as data without an owner, and the registration would be refused.
        bindShop(nextAccount);
        const qint64 staffId = addLocalUser(QStringLiteral("early@shop.test"), QStringLiteral("secret1"),
                                            QStringLiteral("staff"), nextAccount);
        QCOMPARE(staffId, 1);
        UserProvider users;
        QVERIFY(runTask(users.ownerRegister(QStringLiteral("first@shop.test"), QStringLiteral("First"),
                                            QStringLiteral("secret1"), QStringLiteral("firstowner"))));
        QVERIFY(users.ownerExists());
        // Registering opens no session: the new owner still has to sign in, which is why no
        // current user id is stored although is_registered is set.
        QVERIFY(!prefs().contains(QStringLiteral("current_user_id")));
        QCOMPARE(prefs().value(QStringLiteral("is_registered")).toBool(), true);
        QVERIFY(LocalUserService::instance().getUserById(staffId).has_value());
        QCOMPARE(LocalUserService::instance().getAllUsers().size(), 2);

        // Another e-mail but the same username, so the username alone is what the server objects
        // to, and its words reach errorMessage().
        QVERIFY(!runTask(users.ownerRegister(QStringLiteral("second@shop.test"), QStringLiteral("Second"),
                                             QStringLiteral("secret1"), QStringLiteral("firstowner"))));
        QCOMPARE(users.errorMessage().value_or(QString()), QStringLiteral("Username already taken"));
    }

    // Logout ends the session for good: no PIN-only resume, no rights, no token. The PIN alone only
    // reopens a session that was never signed out (left locked, or the program closed meanwhile).
    void logoutLeavesNoPinOnlyResume() {
        // This is the first row of an empty database and so gets id 1, the owner id that right()
        // writes into the permission.
        const qint64 owner = addLocalUser(QStringLiteral("boss@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
        bindShop(owner);
        const qint64 id = addLocalUser(QStringLiteral("pin@shop.test"), QStringLiteral("secret1"), QStringLiteral("staff"), owner);
        LocalPermissionService::instance().addPermissionsBulk({right(id, QStringLiteral("customers"), true, true, false, false)});
        UserProvider users;
        QVERIFY(runTask(users.loginUser(QStringLiteral("pin@shop.test"), QStringLiteral("secret1"), true)));
        QCOMPARE(users.permissions().size(), 1);
        runTask(users.logout());
        QVERIFY(!users.currentUser().has_value());
        QVERIFY(users.permissions().isEmpty());
        QVERIFY(!prefs().contains(QStringLiteral("current_user_id")));
        QVERIFY(!prefs().contains(QStringLiteral("pin_user_id")));
        QCOMPARE(prefs().value(QStringLiteral("remember_me")).toBool(), false);
        QVERIFY(!runTask(users.restoreLocalSessionForPin()));

        // Writes back what a session that was never signed out leaves behind. With this id present
        // the PIN resume works and loads the permission again, which shows that the refusal before
        // came from the missing id and not from the user.
        prefs().setValue(QStringLiteral("current_user_id"), id);
        QVERIFY(runTask(users.restoreLocalSessionForPin()));
        QCOMPARE(users.currentUser()->id, std::optional<qint64>(id));
        QCOMPARE(users.permissions().size(), 1);

        // The second way to sign out has to close the PIN resume just as logout() does; the
        // session restored above gives it something to end.
        runTask(users.logoutSwitchAccount());
        QVERIFY(!runTask(users.restoreLocalSessionForPin()));
        // What the sign-out of an earlier build left behind opens nothing, and goes with the next one.
        prefs().setValue(QStringLiteral("pin_user_id"), id);
        QVERIFY(!runTask(users.restoreLocalSessionForPin()));
        runTask(users.logout());
        QVERIFY(!prefs().contains(QStringLiteral("pin_user_id")));
    }

    // The owner signs out on a keychain that reports the removal and keeps the token; at the next
    // start a cashier signs in here while the server cannot be reached: no request of its session
    // carries the owner's token.
    void aTokenLeftAtSignOutNeverSpeaksForTheNextAccount() {
        // The account is an owner signing in on an empty database, so its sign-in also binds the
        // shop and writes the first user row, which the cashier is attached to below.
        server.createAccount(QStringLiteral("keeper@shop.test"), QStringLiteral("secret1"));
        {
            UserProvider first;
            QVERIFY(runTask(first.loginUser(QStringLiteral("keeper@shop.test"), QStringLiteral("secret1"), false)));
            QVERIFY(runTask(TokenStore::getToken()).has_value());
            // From here on the store claims to have removed an entry and keeps it. The check after
            // the logout makes sure the token really is still there; otherwise the rest of the
            // case would prove nothing.
            env.secureStore().setKeepingRemoved(true);
            runTask(first.logout());
            QVERIFY(env.secureStore().contains(QStringLiteral("auth_token")));
        }
        // The keeper's row is the sole one at this point, so the first entry is the owner.
        const qint64 ownerId = LocalUserService::instance().getAllUsers().constFirst().id.value_or(0);
        addLocalUser(QStringLiteral("till@shop.test"), QStringLiteral("secret1"), QStringLiteral("staff"), ownerId);

        // The next start, without the server.
        TokenStore::resetForTesting();
        AppConfig::instance().setServerUrl(closedOrigin());
        {
            UserProvider next;
            runTask(next.init());
            QVERIFY(!next.currentUser().has_value());
            QVERIFY(runTask(next.loginUser(QStringLiteral("till@shop.test"), QStringLiteral("secret1"), false)));
            QCOMPARE(next.currentUser()->email, QStringLiteral("till@shop.test"));
            // Checked right after the local match and once more when the background sign-in has
            // ended, because either moment could bring the left token back into use.
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
            // Nor once its background sign-in has found no server.
            QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
        }
        AppConfig::instance().setServerUrl(server.origin());
        env.secureStore().setKeepingRemoved(false);
    }

    // The server's answer with a fresh token for the owner comes after the owner signed out and a
    // cashier signed in here: the token is not taken for the cashier's session.
    void aTokenAnsweredAfterItsSessionEndedGoesToNoOtherSession_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("password asked by the session") << "password check";
        QTest::newRow("password changed") << "password change";
    }

    // Fixes an order that is a matter of chance in real use: the request leaves under the owner's
    // session, the owner signs out, the cashier signs in, and the answer arrives last.
    void aTokenAnsweredAfterItsSessionEndedGoesToNoOtherSession() {
        QFETCH(QString, road);
        static int round = 0;
        ++round;
        const QString ownerEmail = QStringLiteral("late%1@shop.test").arg(round);
        const QString tillEmail = QStringLiteral("late-till%1@shop.test").arg(round);
        server.createAccount(ownerEmail, QStringLiteral("secret1"));
        UserProvider users;
        QVERIFY(runTask(users.loginUser(ownerEmail, QStringLiteral("secret1"), false)));
        QVERIFY(runTask(TokenStore::getToken()).has_value());
        // The cashier exists in the local database alone and has no account on the server. Its own
        // background sign-in can therefore bring no token, and any token found at the end would be
        // the owner's.
        addLocalUser(tillEmail, QStringLiteral("secret1"), QStringLiteral("staff"), users.currentUser()->id);

        HeldAnswer late;
        // Set after the owner has signed in, so that the first matching request is the renewal
        // started below. The path has to fit the road, since a password check goes out as a
        // sign-in and a password change has an address of its own.
        server.faults().set(QStringLiteral("POST"),
                            road == QLatin1String("password check") ? QStringLiteral("/auth/login")
                                                                    : QStringLiteral("/auth/change-password"),
                            late.onNext());
        bool renewed = false;
        // The task is started without being awaited, so the case can go on while its request is
        // held. Waiting for its end here would block, because the answer is released further down.
        static_cast<void>(renewToken(&users, road, &renewed));
        // The answer is on its way when the owner signs out.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 1);
        QVERIFY(!renewed);
        runTask(users.logout());
        QVERIFY(runTask(users.loginUser(tillEmail, QStringLiteral("secret1"), false)));
        // Released after the cashier's sign-in has returned, so the late answer meets a live
        // session that belongs to somebody else. The case then waits for the coroutine to finish,
        // so the token check cannot run too early.
        late.release(server);
        QTRY_VERIFY(renewed);
        QCOMPARE(users.currentUser()->email, tillEmail);
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
    }

    void everyResumeRoadRefusesAnInactiveUser_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("start-up with a stored token") << "start-up";
        QTest::newRow("PIN-only entry") << "PIN-only";
        QTest::newRow("re-binding after a restore") << "restore";
    }

    // The same user is made inactive at the moment that matters for each road: before the resume
    // for start-up and PIN entry, but after it for the re-binding, which needs a live session to
    // act on.
    void everyResumeRoadRefusesAnInactiveUser() {
        QFETCH(QString, road);
        const qint64 id = addLocalUser(QStringLiteral("benched@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
        prefs().setValue(QStringLiteral("current_user_id"), id);
        // Start-up resumes nothing without a token, so a token has to be there for the inactive
        // status to be the reason of the refusal.
        runTask(TokenStore::setToken(QStringLiteral("opaque-token")));
        UserProvider users;
        const auto deactivate = [id] {
            SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("UPDATE users SET status = 0 WHERE id = ?"), {id});
        };
        if (road == QLatin1String("start-up")) {
            deactivate();
            runTask(users.init());
            // Start-up does more than decline: it also drops the stored id and the token, so the
            // next start has nothing left to resume.
            QVERIFY(!prefs().contains(QStringLiteral("current_user_id")));
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
        } else if (road == QLatin1String("PIN-only")) {
            deactivate();
            QVERIFY(!runTask(users.restoreLocalSessionForPin()));
        } else {
            QVERIFY(runTask(users.restoreLocalSessionForPin()));
            deactivate();
            runTask(users.rebindSessionAfterRestore());
            // Here a user is signed in, so the shell has to be told why the session ends. The
            // message may arrive after the call has returned, hence the wait.
            QTRY_COMPARE(forcedSignOuts, QStringList{QString::fromUtf8(SessionManager::lockedMessage)});
        }
        QVERIFY(!users.currentUser().has_value());
    }

    // The background sign-in behind a local match: a refusal of the account itself signs the user out
    // with the server's words; a server that cannot be asked, or that does not know the user yet (a
    // sub-user created offline), changes nothing.
    void backgroundSignInRefusal_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message"); // empty: the user stays signed in
        QTest::newRow("password changed on the server") << "password changed" << "Invalid email or password.";
        QTest::newRow("account locked on the server") << "locked" << "This account is locked.";
        QTest::newRow("server unreachable") << "unreachable" << "";
        QTest::newRow("not yet registered there") << "unregistered" << "";
    }

    // The local password is right in every situation, so loginUser() succeeds each time and the
    // server's verdict comes afterwards. The case therefore looks at the state after the
    // background request has ended, not at the result of the sign-in.
    void backgroundSignInRefusal() {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        static int round = 0;
        ++round;
        const QString email = QStringLiteral("clerk%1@shop.test").arg(round);
        const auto owner = server.createAccount(QStringLiteral("shop%1@shop.test").arg(round), QStringLiteral("secret1"));
        bindShop(owner.id);
        const qint64 localId = addLocalUser(email, QStringLiteral("secret1"), QStringLiteral("staff"), owner.id);
        // For "unregistered" the server gets no account and the local row no server id. That link
        // is what sets this row apart from "password changed", where the server knows the account
        // and rejects the password.
        if (situation != QLatin1String("unregistered")) {
            const QString serverPassword =
                situation == QLatin1String("password changed") ? QStringLiteral("changed1") : QStringLiteral("secret1");
            const auto account = server.createAccount(email, serverPassword, QStringLiteral("staff"), owner.id);
            giveServerId(localId, account.id);
            if (situation == QLatin1String("locked")) {
                server.inServer([&](DevAccountServer& dev) { dev.store().setActive(account.id, false); });
            }
        }
        if (situation == QLatin1String("unreachable")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        // A token is already present, so that the refusals have one to clear away.
        runTask(TokenStore::setToken(QStringLiteral("earlier-token")));
        UserProvider users;
        QVERIFY(runTask(users.loginUser(email, QStringLiteral("secret1"), false)));
        // The background request has to finish before the address is put back; otherwise the
        // unreachable situation could end up talking to the running server.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        AppConfig::instance().setServerUrl(server.origin());
        if (message.isEmpty()) {
            QCOMPARE(users.currentUser()->id, std::optional<qint64>(localId));
            QCOMPARE(prefs().value(QStringLiteral("current_user_id")).toLongLong(), localId);
            QVERIFY(forcedSignOuts.isEmpty());
            QVERIFY(isActive(localId));
        } else {
            // The sign-out follows from the answer and may come after the request itself is done,
            // so the list is waited for. Comparing the whole list also rules out a second message.
            QTRY_COMPARE(forcedSignOuts, QStringList{message});
            QVERIFY(!users.currentUser().has_value());
            QVERIFY(!prefs().contains(QStringLiteral("current_user_id")));
            QVERIFY(!runTask(TokenStore::getToken()).has_value());
            // Refused offline too from now on, until the server takes the account again.
            QVERIFY(!isActive(localId));
            QVERIFY(!runTask(LocalUserService::instance().loginUser(email, QStringLiteral("secret1")))
                         .has_value());
        }
    }

    // An account the server refused earlier is inactive here; once the server takes it again, the
    // sign-in makes it active and it signs in offline again.
    void serverSignInMakesARefusedAccountActiveAgain() {
        // The local row has the right password and the right shop, and its inactive status is the
        // one thing against it. The provider must not stop at that local refusal but go on to ask
        // the server, whose acceptance then sets the status on the same row.
        const auto account =
            server.createAccount(QStringLiteral("benched@shop.test"), QStringLiteral("secret1"));
        bindShop(account.id);
        const qint64 localId = addLocalUser(QStringLiteral("benched@shop.test"), QStringLiteral("secret1"),
                                            QStringLiteral("owner"), std::nullopt, false);
        QVERIFY(!runTask(LocalUserService::instance().loginUser(QStringLiteral("benched@shop.test"),
                                                                QStringLiteral("secret1")))
                     .has_value());
        UserProvider users;
        QVERIFY(
            runTask(users.loginUser(QStringLiteral("benched@shop.test"), QStringLiteral("secret1"), false)));
        QCOMPARE(users.currentUser()->id, std::optional<qint64>(localId));
        QVERIFY(isActive(localId));
        // After the sign-out the local service is asked directly, so the success shows that the
        // row itself opens again, not that a session was still open.
        runTask(users.logout());
        QVERIFY(runTask(LocalUserService::instance().loginUser(QStringLiteral("benched@shop.test"),
                                                               QStringLiteral("secret1")))
                    .has_value());
    }

    // The server's answer on the server road: only a refusal of the account itself (403: locked or
    // deactivated) turns the local row inactive; a wrong password or a server in trouble does not.
    void serverRoadRefusalOfTheAccount_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("staysActive");
        QTest::newRow("locked") << "locked" << false;
        QTest::newRow("wrong password") << "wrong password" << true;
        QTest::newRow("server error") << "server error" << true;
        QTest::newRow("server unreachable") << "unreachable" << true;
    }

    // The local password is outdated, so in each situation the sign-in passes over the local road.
    // It fails every time; what is tested is whether that failure also shuts the account out on
    // this computer.
    void serverRoadRefusalOfTheAccount() {
        QFETCH(QString, situation);
        QFETCH(bool, staysActive);
        static int round = 0;
        const QString email = QStringLiteral("road%1@shop.test").arg(++round);
        const auto owner = server.createAccount(QStringLiteral("roadshop%1@shop.test").arg(round),
                                                QStringLiteral("secret1"));
        const auto account =
            server.createAccount(email, QStringLiteral("secret1"), QStringLiteral("staff"), owner.id);
        bindShop(owner.id);
        // This computer knows an older password, so the server decides.
        const qint64 localId =
            addLocalUser(email, QStringLiteral("older1"), QStringLiteral("staff"), owner.id);
        giveServerId(localId, account.id);
        QString typed = QStringLiteral("secret1");
        if (situation == QLatin1String("locked")) {
            server.inServer([&](DevAccountServer& dev) { dev.store().setActive(account.id, false); });
        } else if (situation == QLatin1String("wrong password")) {
            typed = QStringLiteral("guess12");
        } else if (situation == QLatin1String("server error")) {
            DevFault fault;
            // The server is there but cannot serve the request. That says nothing about the
            // account, so it must not be treated like a refusal.
            fault.status = 503;
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/auth/login"), fault);
        } else {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        UserProvider users;
        const bool signedIn = runTask(users.loginUser(email, typed, false));
        AppConfig::instance().setServerUrl(server.origin());
        QVERIFY(!signedIn);
        QCOMPARE(isActive(localId), staysActive);
        // The old password still signs in offline only while the account is active here.
        QCOMPARE(runTask(LocalUserService::instance().loginUser(email, QStringLiteral("older1"))).has_value(),
                 staysActive);
    }

    // The forced sign-out of an account the server locked: shut out here too, PIN resume included.
    void refusedAccountIsSignedOutAndShutOut() {
        // The session is opened through the PIN resume, so the case needs neither a server account
        // nor a token.
        const qint64 owner = addLocalUser(QStringLiteral("head@shop.test"), QStringLiteral("secret1"),
                                          QStringLiteral("owner"));
        const qint64 id = addLocalUser(QStringLiteral("locked@shop.test"), QStringLiteral("secret1"),
                                       QStringLiteral("staff"), owner);
        prefs().setValue(QStringLiteral("current_user_id"), id);
        UserProvider users;
        QVERIFY(runTask(users.restoreLocalSessionForPin()));
        runTask(users.signOutRefusedAccount());
        QVERIFY(!users.currentUser().has_value());
        QVERIFY(!isActive(id));
        // Only the signed-in account is shut out; its owner's row, in the same table, stays
        // active.
        QVERIFY(isActive(owner));
        // The id is put back by hand, so that this time the refusal comes from the inactive row
        // and not from a missing id.
        prefs().setValue(QStringLiteral("current_user_id"), id);
        QVERIFY(!runTask(users.restoreLocalSessionForPin()));
    }

    // A database of an earlier build, whose binding the preferences alone kept, takes it at start; the
    // shop is not locked out by the upgrade, and the binding then outlives the preferences file.
    void bindingOfAnEarlierBuildMovesIntoTheDatabase() {
        // The product is unsent, so taking the data for another shop's would end in a refusal. The
        // sign-in can succeed only if the binding was carried over properly.
        const qint64 owner = addLocalUser(QStringLiteral("upgraded@shop.test"), QStringLiteral("secret1"),
                                          QStringLiteral("owner"));
        addProduct(0);
        prefs().setValue(QStringLiteral("bound_owner_id"), 4242);
        // Confirms the starting point: the binding is in the preferences alone, so the value found
        // after init() must have been copied by it.
        QVERIFY(!bindingInDatabase().has_value());
        UserProvider users;
        runTask(users.init());
        QCOMPARE(bindingInDatabase(), std::optional<qint64>(4242));
        // The preferences are lost after the move. The local sign-in now depends on the binding in
        // the database, without which the rows would count as data without an owner.
        prefs().clear();
        QVERIFY(
            runTask(users.loginUser(QStringLiteral("upgraded@shop.test"), QStringLiteral("secret1"), false)));
        QCOMPARE(users.currentUser()->id, std::optional<qint64>(owner));
        // The preferences follow the database again.
        QCOMPARE(prefs().value(QStringLiteral("bound_owner_id")).toLongLong(), 4242);
    }

    // Rows of a shop with no binding anywhere: nobody may sign in and take them, by any road; an empty
    // database takes the binding of the owner who signs in (serverMatchStoresUserTokenAndBinding).
    void unboundDataRefusesEverySignIn_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("rows"); // what the database holds
        QTest::newRow("local sign-in, a product") << "local"
                                                  << "product";
        QTest::newRow("server sign-in, a product") << "server"
                                                   << "product";
        QTest::newRow("server sign-in, another shop's users only") << "server"
                                                                   << "users";
        QTest::newRow("owner registration, a product") << "registration"
                                                       << "product";
    }

    // The password and the account are valid on each road, so the missing binding is the one
    // reason to refuse. All roads must give the same message and leave no user, no token and no
    // binding behind.
    void unboundDataRefusesEverySignIn() {
        QFETCH(QString, road);
        QFETCH(QString, rows);
        static int round = 0;
        const QString email = QStringLiteral("unbound%1@shop.test").arg(++round);
        // This earlier owner is present in every row and is, for "users", all that the database
        // holds: user rows alone are enough to count as a shop's data.
        addLocalUser(QStringLiteral("earlier%1@shop.test").arg(round), QStringLiteral("secret1"),
                     QStringLiteral("owner"));
        if (rows == QLatin1String("product")) {
            addProduct(0);
        }
        // Each road gets what it needs to succeed otherwise: a matching local row or a server
        // account. A registration needs neither, as it is about to create the account.
        if (road == QLatin1String("local")) {
            addLocalUser(email, QStringLiteral("secret1"), QStringLiteral("owner"));
        } else if (road == QLatin1String("server")) {
            server.createAccount(email, QStringLiteral("secret1"));
        }
        // Drops requests recorded before the attempt, so that the empty list at the end speaks for
        // this sign-in alone and shows that the refusal comes before the server is asked.
        server.clearRequests();
        UserProvider users;
        const bool accepted =
            road == QLatin1String("registration")
                ? runTask(users.ownerRegister(email, QStringLiteral("New"), QStringLiteral("secret1"),
                                              QStringLiteral("new%1").arg(round)))
                : runTask(users.loginUser(email, QStringLiteral("secret1"), false));
        QVERIFY(!accepted);
        QCOMPARE(users.errorMessage().value_or(QString()),
                 QString::fromUtf8(UserProvider::unboundDataMessage));
        QVERIFY(!users.currentUser().has_value());
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
        QVERIFY(!bindingInDatabase().has_value());
        QVERIFY(!prefs().contains(QStringLiteral("bound_owner_id")));
        QCOMPARE(productCount(), rows == QLatin1String("product") ? 1 : 0);
        // Nothing was asked of the server either.
        QVERIFY(server.requests().isEmpty());
    }

    // "No owner" would send a shop that has one to the registration of a new owner.
    void ownerTestRaisesWhenTheTableCannotBeRead() {
        // Makes the query behind ownerExists() fail for certain. An exception, not false, must
        // come out; the database is set up again by init() before the next case.
        SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("DROP TABLE users"));
        UserProvider users;
        QVERIFY_THROWS_EXCEPTION(AppError, users.ownerExists());
    }

    // A session resumes at start-up only if a token and a stored id that leads to a user are both
    // there. The three providers are three starts of the program on the same stored state, each
    // changed in one point from the one before.
    void startUpResumesOnlyAValidSession() {
        const qint64 id = addLocalUser(QStringLiteral("resume@shop.test"), QStringLiteral("secret1"), QStringLiteral("owner"));
        prefs().setValue(QStringLiteral("current_user_id"), id);
        {
            // The id is not written again before the next provider, so this start must also leave
            // it in place: a missing token ends in no session but does not erase the id.
            UserProvider withoutToken;
            runTask(withoutToken.init());
            QVERIFY(!withoutToken.currentUser().has_value());
        }
        runTask(TokenStore::setToken(QStringLiteral("opaque-token")));
        {
            UserProvider resumed;
            runTask(resumed.init());
            QCOMPARE(resumed.currentUser()->id, std::optional<qint64>(id));
        }
        // No user has this id. The token stored for the start before is still there, so the
        // missing row is the reason for the refusal, and both the id and the token are cleared
        // with it.
        prefs().setValue(QStringLiteral("current_user_id"), id + 50);
        UserProvider stale;
        runTask(stale.init());
        QVERIFY(!stale.currentUser().has_value());
        QVERIFY(!prefs().contains(QStringLiteral("current_user_id")));
        QVERIFY(!runTask(TokenStore::getToken()).has_value());
    }

    // Owners are allowed anything, even an action nobody has heard of. For admin and staff alike
    // the row decides: no row means no right, and an action that is none of the four flags is
    // refused.
    void permissions_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("allowed");
        // The row grants view and edit on "customers", nothing else.
        QTest::newRow("owner, no rows, delete") << "owner" << false << "delete" << true;
        QTest::newRow("owner, odd action") << "owner" << false << "print" << true;
        QTest::newRow("admin, row, view") << "admin" << true << "view" << true;
        QTest::newRow("admin, row, add") << "admin" << true << "add" << false;
        QTest::newRow("admin, no row, view") << "admin" << false << "view" << false;
        QTest::newRow("staff, row, edit") << "staff" << true << "edit" << true;
        QTest::newRow("staff, row, delete") << "staff" << true << "delete" << false;
        QTest::newRow("staff, row, odd action") << "staff" << true << "print" << false;
        QTest::newRow("staff, no row, view") << "staff" << false << "view" << false;
    }

    // The accounts are local and unknown to the server, so the background sign-in changes nothing
    // and the rights come from the local table.
    void permissions() {
        QFETCH(QString, role);
        QFETCH(bool, withRow);
        QFETCH(QString, action);
        QFETCH(bool, allowed);
        const std::optional<qint64> parent = role == QLatin1String("owner") ? std::nullopt : std::optional<qint64>(1);
        const QString email = role + QStringLiteral("@perm.test");
        bindShop(1);
        const qint64 id = addLocalUser(email, QStringLiteral("secret1"), role, parent);
        if (withRow) {
            LocalPermissionService::instance().addPermissionsBulk({right(id, QStringLiteral("customers"), true, false, true, false)});
        }
        UserProvider users;
        QVERIFY(!users.hasPermission(QStringLiteral("customers"), action)); // nobody signed in yet
        QVERIFY(runTask(users.loginUser(email, QStringLiteral("secret1"), false)));
        QCOMPARE(users.hasPermission(QStringLiteral("customers"), action), allowed);
        // The owner has no row and yet is allowed everything above, so for an owner the missing
        // row must not be read as missing rights.
        QCOMPARE(users.getPermissionForModule(QStringLiteral("customers")).has_value(), withRow && role != QLatin1String("owner"));
    }

private:
    // The id the server gives the next account it creates.
    qint64 nextServerAccountId() {
        // SQLite keeps the highest id given so far to an AUTOINCREMENT table in sqlite_sequence.
        // With 7 there the result is 8; before the first account there is no row, MAX gives NULL,
        // and the result is 0 + 1 = 1. It holds until the next account is created.
        qint64 next = 1;
        server.inServer([&](DevAccountServer& dev) {
            next = SqlRows::scalar(
                dev.store().db(),
                QStringLiteral(
                    "SELECT COALESCE(MAX(seq), 0) + 1 FROM sqlite_sequence WHERE name = 'accounts'"));
        });
        return next;
    }

    // Declared before the server, so it is set up first and, as members are destroyed in reverse
    // order, outlives it.
    TestEnvironment env;
    DevServerFixture server;
    // The same object is installed as the process-wide monitor in initTestCase(). It is kept here
    // as well so that cases can take the connection away and init() can bring it back.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

// Runs the cases with an event loop but without a window system. The loop is needed, since the
// answers of the server and the waiting QTRY checks depend on it.
QTEST_GUILESS_MAIN(UserProviderTest)
#include "user_provider_test.moc"
