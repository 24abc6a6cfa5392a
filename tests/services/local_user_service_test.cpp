/*
 * Checks the local user store: how accounts are registered, signed in without the server, merged
 * with pulled records, cleaned of a former initial password and deleted, with a few cases for the
 * permission rows. Accounts enter either through the service, which hashes the password and may
 * hold the typed one in the secure store, or as raw rows written past it. runTask() waits for the
 * asynchronous calls and hands back their result or their error. The cases then compare the row,
 * the secure store and the log, which must agree on where a password may be found. After each case
 * cleanup() looks through all rows for a password left in plain text.
 */
#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/security/memory_secure_store.h"
#include "core/security/password_hasher.h"
#include "core/security/secure_store.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_permission_service.h"
#include "services/local_user_service.h"
#include "support/held_workers.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

LocalUserService& users() {
    return LocalUserService::instance();
}

// A row written as it stands, password included: the fixture for rows of earlier builds, restored
// rows and hashes made elsewhere.
qint64 storeRow(const QString& email, const QVariant& username, const QString& password, int status = 1,
                const QVariant& serverId = {}, const QString& role = QStringLiteral("staff")) {
    return SqlRows::insert(DatabaseService::db(), QStringLiteral("users"),
                           RowMap{{QStringLiteral("name"), email.section(QLatin1Char('@'), 0, 0)},
                                  {QStringLiteral("email"), email},
                                  {QStringLiteral("username"), username},
                                  {QStringLiteral("password"), password},
                                  {QStringLiteral("role"), role},
                                  {QStringLiteral("status"), status},
                                  {QStringLiteral("serverId"), serverId},
                                  {QStringLiteral("createdOn"), QStringLiteral("2026-01-01T09:00:00.000")}});
}

QString storedPassword(qint64 id) {
    // Reads the column past the service, to see what is really stored. The id must name an
    // existing row, since the result is dereferenced without a check.
    return SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT password FROM users WHERE id = ?"), {id})
        ->value(QStringLiteral("password"))
        .toString();
}

// A record as a form would give it, with the password in plain text. Leaving out the server id
// matters: registering such a sub-user puts its typed password into the secure store, while one
// with a server id holds nothing.
User typedUser(const QString& email, const QString& password, std::optional<qint64> serverId = std::nullopt) {
    User user;
    user.name = email.section(QLatin1Char('@'), 0, 0);
    user.email = email;
    user.password = password;
    user.serverId = serverId;
    return user;
}

// A record as the server sends it: a server id, but neither a local id nor a password. The role is
// admin, so a case whose local row is staff can see the server's role take over.
User pulledUser(const QString& email, qint64 serverId, std::optional<QString> username = std::nullopt) {
    User user;
    user.serverId = serverId;
    user.parentId = 1;
    user.name = QStringLiteral("Pulled ") + email;
    user.email = email;
    user.username = username;
    user.role = QStringLiteral("admin");
    user.isSynced = 1;
    return user;
}

QString heldKey(const QString& email) {
    return LocalUserService::pendingPasswordKey(email);
}

// A sub-user known by its username alone, as the add screen makes it: the empty e-mail.
User usernameOnly(const QString& username, const QString& password, std::optional<qint64> serverId = std::nullopt) {
    User user = typedUser(QString(), password, serverId);
    // Set by hand because typedUser() derives the name from the e-mail, which is empty here.
    user.name = username;
    user.username = username;
    return user;
}

QString heldKeyOfUsername(const QString& username) {
    // The key is derived from the record without regard to its password, so an empty one finds
    // what was held for the same username with a real one.
    return LocalUserService::pendingPasswordKeyOf(usernameOnly(username, QString()));
}

// Leaves the marker of a finished clean-up without running it, so that a case can store a row
// afterwards that still has the former password. The clean-up case below looks the marker up by
// its name alone, and the value here is arbitrary.
void recordCleanUpDone() {
    SqlRows::execute(DatabaseService::db(), QStringLiteral("INSERT OR REPLACE INTO app_meta (name, value) VALUES (?, 'x')"),
                     {QString::fromLatin1(LocalUserService::formerInitialPasswordsCleared)});
}
} // namespace

// Qt Test runs the private slots as cases. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before and cleanup() after each run.
class LocalUserServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Comes before the service's init(), which sets itself up on the fresh database. Only the
        // tables start anew here: a case that changes the application settings has to look after
        // them itself.
        env.resetDatabase();
        users().init();
    }

    // Whatever happened in a case, no row holds a typed password: a hash or nothing.
    void cleanup() {
        // A failed case is not reported a second time, and one that dropped the users table leaves
        // nothing to look through.
        if (QTest::currentTestFailed() ||
            !SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'users'"))) {
            return;
        }
        for (const RowMap& row : SqlRows::query(DatabaseService::db(), QStringLiteral("SELECT email, password FROM users"))) {
            const QString password = row.value(QStringLiteral("password")).toString();
            // Rows whose e-mail begins with "legacy" hold plain text on purpose. A new case that
            // stores a plain password needs such an address, or it fails here after its own checks
            // have passed.
            if (row.value(QStringLiteral("email")).toString().startsWith(QLatin1String("legacy"))) {
                continue;
            }
            QVERIFY2(password.isEmpty() || PasswordHasher::isHash(password),
                     qPrintable(row.value(QStringLiteral("email")).toString() + " holds a typed password"));
        }
    }

    void registerStoresTheHashNeverTheTypedPassword_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kind");
        // The kind tells the case below how to compare: "hashed" for a new hash, "unchanged" for
        // the same text, "empty" for no password at all.
        QTest::newRow("typed") << QStringLiteral("secret12") << QStringLiteral("hashed");
        QTest::newRow("already a hash")
            << PasswordHasher::hash(QStringLiteral("secret12")) << QStringLiteral("unchanged");
        QTest::newRow("empty") << QString() << QStringLiteral("empty");
    }

    void registerStoresTheHashNeverTheTypedPassword() {
        QFETCH(QString, given);
        QFETCH(QString, kind);
        const qint64 id = runTask(users().registerUser(typedUser(QStringLiteral("a@shop.test"), given)));
        const QString stored = storedPassword(id);
        if (kind == QLatin1String("hashed")) {
            QVERIFY(stored != given);
            // The hash is salted, so no fixed text can be expected; verifying the typed password
            // against it is the way to compare.
            QVERIFY(PasswordHasher::verify(stored, given));
        } else if (kind == QLatin1String("unchanged")) {
            // A second hashing would turn the hash itself into the password, and the typed one
            // would no longer match.
            QCOMPARE(stored, given);
        } else {
            // Empty stays empty and is not hashed: an empty column is how the store recognises an
            // account without a password on this computer.
            QCOMPARE(stored, QString());
        }
    }

    void registerReplacesTheRowWithTheSameEmailOrUsername() {
        User first = typedUser(QStringLiteral("a@shop.test"), QStringLiteral("secret12"));
        first.username = QStringLiteral("ali");
        const qint64 firstId = runTask(users().registerUser(first));
        const qint64 sameEmail =
            runTask(users().registerUser(typedUser(QStringLiteral("a@shop.test"), QStringLiteral("other1"))));
        // Registering again makes a new row instead of changing the old one, so an id kept from
        // before no longer finds the account.
        QVERIFY(sameEmail != firstId);
        User sameUsername = typedUser(QStringLiteral("b@shop.test"), QStringLiteral("secret12"));
        sameUsername.username = QStringLiteral("ali");
        runTask(users().registerUser(sameUsername));
        // The first row went with the e-mail; the username now belongs to b only.
        QCOMPARE(users().getAllUsers().size(), 2);
        QVERIFY(!users().getUserById(firstId));
        QVERIFY(users().usernameExists(QStringLiteral("ali")));
    }

    void offlineSignIn_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("signsIn"); // the e-mail of the user signed in, empty for none
        QTest::newRow("by e-mail") << QStringLiteral("owner@shop.test") << QStringLiteral("secret12")
                                   << QStringLiteral("owner@shop.test");
        QTest::newRow("by username") << QStringLiteral("cashier1") << QStringLiteral("till4321")
                                     << QStringLiteral("cashier@shop.test");
        // Identifiers are compared exactly. The password is right in this row and the next, so
        // only the capital letter can be the reason for the refusal.
        QTest::newRow("e-mail in capitals")
            << QStringLiteral("Owner@shop.test") << QStringLiteral("secret12") << QString();
        QTest::newRow("username in capitals")
            << QStringLiteral("Cashier1") << QStringLiteral("till4321") << QString();
        QTest::newRow("wrong password")
            << QStringLiteral("owner@shop.test") << QStringLiteral("secret13") << QString();
        QTest::newRow("unknown") << QStringLiteral("nobody@shop.test") << QStringLiteral("secret12")
                                 << QString();
        // An account without a password must match nothing, not even an empty input, or everybody
        // could open it by leaving the field blank.
        QTest::newRow("empty stored, empty typed")
            << QStringLiteral("restored@shop.test") << QString() << QString();
        QTest::newRow("empty stored, any typed")
            << QStringLiteral("restored@shop.test") << QStringLiteral("x") << QString();
        QTest::newRow("inactive user")
            << QStringLiteral("gone@shop.test") << QStringLiteral("secret12") << QString();
        QTest::newRow("plain password of an earlier build")
            << QStringLiteral("legacy@shop.test") << QStringLiteral("old-pass")
            << QStringLiteral("legacy@shop.test");
        // One letter short of the stored text, which shows that a matching beginning is not
        // enough.
        QTest::newRow("wrong plain password")
            << QStringLiteral("legacy@shop.test") << QStringLiteral("old-pas") << QString();
    }

    void offlineSignIn() {
        QFETCH(QString, identifier);
        QFETCH(QString, password);
        QFETCH(QString, signsIn);
        // All five accounts are stored for every data row, so a sign-in that picks the wrong one
        // is noticed as well as one that fails.
        storeRow(QStringLiteral("owner@shop.test"), QVariant(),
                 PasswordHasher::hash(QStringLiteral("secret12")), 1, {}, QStringLiteral("owner"));
        storeRow(QStringLiteral("cashier@shop.test"), QStringLiteral("cashier1"),
                 PasswordHasher::hash(QStringLiteral("till4321")));
        storeRow(QStringLiteral("restored@shop.test"), QVariant(), QString(), 1, 12);
        storeRow(QStringLiteral("gone@shop.test"), QVariant(),
                 PasswordHasher::hash(QStringLiteral("secret12")), 0);
        const qint64 legacy =
            storeRow(QStringLiteral("legacy@shop.test"), QVariant(), QStringLiteral("old-pass"), 1, 5);

        // Starts after the fixtures are stored, so that it listens to the sign-in alone.
        LogCapture log;
        const std::optional<User> user = runTask(users().loginUser(identifier, password));
        // An empty password is left out because an empty text can be found in any log line.
        QVERIFY(password.isEmpty() || !log.mentions(password));
        // Nor the identifier of a miss: it may be a password typed into the wrong field.
        QVERIFY(user.has_value() || !log.mentions(identifier));
        // Comparing the e-mail, empty for nobody, shows which account was opened and not merely
        // that one was.
        QCOMPARE(user ? user->email : QString(), signsIn);
        if (user) {
            // Holds for the plain-text account too: the record handed back already carries the new
            // hash, not the text that matched.
            QVERIFY(PasswordHasher::isHash(user->password));
        }
        // A plain password gives way to its hash as soon as it has matched, and only then.
        QCOMPARE(PasswordHasher::isHash(storedPassword(legacy)),
                 signsIn == QLatin1String("legacy@shop.test"));
        if (signsIn == QLatin1String("legacy@shop.test")) {
            QVERIFY(PasswordHasher::verify(storedPassword(legacy), QStringLiteral("old-pass")));
            // The second sign-in is checked against the hash that the first one wrote, so the
            // change of form must not shut the user out.
            QVERIFY(runTask(users().loginUser(identifier, password)).has_value());
        }
    }

    // The check runs on a worker thread: the window keeps drawing during a sign-in. (The stored hash
    // was made at the program's cost, whatever the tests use for their own.)
    void signInKeepsTheEventLoopTurning() {
        storeRow(QStringLiteral("cashier@shop.test"), QVariant(),
                 QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$7QALi87jwMaMKUYG2wFqLQ$"
                                "PHLo4FAdtMp59Kx7l4YvkBdhDQothObtW6vXHCwnGos"));
        // The check waits until the event loop has turned once, so it cannot end before it is awaited.
        HeldWorkers workers;
        int ticks = 0;
        QTimer ticker;
        // A timer with interval 0 fires each time the event loop comes round, so its ticks count
        // the turns of the loop.
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&ticks, &workers] {
            ++ticks;
            // Each later tick releases the workers again; the call has to bear being repeated.
            workers.release();
        });
        // Must run before the sign-in starts: the first tick is what lets the held check go on,
        // and without it the wait would not end.
        ticker.start();
        const std::optional<User> user =
            runTask(users().loginUser(QStringLiteral("cashier@shop.test"), QStringLiteral("till-4321")));
        ticker.stop();
        workers.release();
        QVERIFY(user.has_value());
        // A check made on this thread would keep the loop from turning, and the count would stay
        // 0.
        QVERIFY2(ticks > 0, "the event loop stood still while the password was checked");
    }

    void emailThatIsAnotherUsersUsernameSignsInTheFirstMatch() {
        // The same text is the username of one account and the e-mail of another. Sign-in has to
        // try both rows and let the password decide, instead of giving up when the first match
        // refuses it.
        const QString shared = QStringLiteral("sam@shop.test");
        storeRow(QStringLiteral("first@shop.test"), shared,
                 PasswordHasher::hash(QStringLiteral("first-pass")));
        storeRow(shared, QVariant(), PasswordHasher::hash(QStringLiteral("second-pass")));
        QCOMPARE(runTask(users().loginUser(shared, QStringLiteral("second-pass")))->email, shared);
        QCOMPARE(runTask(users().loginUser(shared, QStringLiteral("first-pass")))->email,
                 QStringLiteral("first@shop.test"));
        // Here the password fits both accounts, so it cannot decide, and the account stored first
        // is the one signed in.
        storeRow(QStringLiteral("third@shop.test"), QStringLiteral("twin"),
                 PasswordHasher::hash(QStringLiteral("same")));
        storeRow(QStringLiteral("twin"), QVariant(), PasswordHasher::hash(QStringLiteral("same")));
        QCOMPARE(runTask(users().loginUser(QStringLiteral("twin"), QStringLiteral("same")))->email,
                 QStringLiteral("third@shop.test"));
    }

    void legacyUpgradeKeepsThePasswordOfAnUnregisteredUser() {
        // Without a server id the account still has to be registered there, and that needs the
        // typed password. Once the hash has replaced the plain text, the password can no longer be
        // had from the row, so the sign-in that upgrades it must also put the typed one into the
        // secure store.
        storeRow(QStringLiteral("legacy-offline@shop.test"), QVariant(), QStringLiteral("typed-long-ago"));
        QVERIFY(runTask(
            users().loginUser(QStringLiteral("legacy-offline@shop.test"), QStringLiteral("typed-long-ago"))));
        // The unsynced list gives back the typed password in place of the stored hash, since the
        // registration on the server needs the former.
        const QList<User> unsynced = runTask(users().getUnsyncedUsers());
        QCOMPARE(unsynced.size(), 1);
        QCOMPARE(unsynced.first().password, QStringLiteral("typed-long-ago"));
    }

    // The typed password of a sub-user made offline waits in the secure store until the row gets
    // a server id or goes.
    void heldPasswordLifecycle() {
        const QString email = QStringLiteral("New.Staff@shop.test");
        User staff = typedUser(email, QStringLiteral("staff-pass"));
        runTask(users().registerUser(staff));
        QVERIFY(env.secureStore().contains(heldKey(email)));
        QCOMPARE(heldKey(email), QStringLiteral("pending_password_new.staff@shop.test"));

        QList<User> unsynced = runTask(users().getUnsyncedUsers());
        QCOMPARE(unsynced.size(), 1);
        QCOMPARE(unsynced.first().password, QStringLiteral("staff-pass"));

        // The sync writes the row back with its new server id: the held password goes.
        User registered = unsynced.first().copyWith({.isSynced = 1, .serverId = 77});
        // The record still carries the typed password that the unsynced list put into it, so the
        // update has to hash it before it reaches the row. The sign-in three lines on shows that
        // the result matches.
        runTask(users().updateUserById(registered));
        QVERIFY(!env.secureStore().contains(heldKey(email)));
        // With the synced mark and a server id the account has left the list, so it is not
        // registered twice.
        QVERIFY(runTask(users().getUnsyncedUsers()).isEmpty());
        QVERIFY(runTask(users().loginUser(email, QStringLiteral("staff-pass"))));

        // Deleting a row that still waits drops its password too.
        runTask(
            users().registerUser(typedUser(QStringLiteral("temp@shop.test"), QStringLiteral("temp-pass"))));
        QVERIFY(env.secureStore().contains(heldKey(QStringLiteral("temp@shop.test"))));
        // Signing in serves here only to learn the local id needed for the deletion.
        const std::optional<User> temp =
            runTask(users().loginUser(QStringLiteral("temp@shop.test"), QStringLiteral("temp-pass")));
        QCOMPARE(runTask(users().deleteUser(*temp->id)), 1);
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("temp@shop.test"))));

        // The owner's row, written after its registration on the server, holds nothing either.
        User owner = typedUser(QStringLiteral("owner@shop.test"), QStringLiteral("owner-pass"));
        // Like a waiting sub-user this record has no server id, yet its password must not be held,
        // for the owner is not registered through the list of unsynced sub-users.
        owner.id = 1;
        owner.role = QStringLiteral("owner");
        runTask(users().registerUser(owner));
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("owner@shop.test"))));
        runTask(users().updatePasswordLocal(QStringLiteral("owner-pass-2"), 1));
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("owner@shop.test"))));

        // A user that the server already knows holds nothing.
        runTask(users().registerUser(
            typedUser(QStringLiteral("known@shop.test"), QStringLiteral("known-pass"), 9)));
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("known@shop.test"))));
    }

    void registerFailsWhenThePasswordCannotBeHeld() {
        // From here the secure store refuses its work, so the typed password cannot be kept for
        // the later registration. A row without it could not be registered, which is why the whole
        // call has to fail.
        env.secureStore().setFailing(true);
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(users().registerUser(typedUser(
                                               QStringLiteral("a@shop.test"), QStringLiteral("secret12")))));
        // Switched back before the row is looked for, as the environment is shared with the cases
        // that follow.
        env.secureStore().setFailing(false);
        // Nothing half-done: no row without its password.
        QVERIFY(!users().emailExists(QStringLiteral("a@shop.test")));
    }

    void updateFindsTheRowByEmail() {
        const qint64 id = runTask(
            users().registerUser(typedUser(QStringLiteral("a@shop.test"), QStringLiteral("secret12"), 5)));
        User changed = *users().getUserById(id);
        // Without its local id the record can be matched by its e-mail only.
        changed.id.reset();
        changed.name = QStringLiteral("Renamed");
        changed.role = QStringLiteral("admin");
        // Given in plain text, as after a change on the form; the update must hash it on the way
        // to the row.
        changed.password = QStringLiteral("new-pass");
        runTask(users().updateUserById(changed));
        const User stored = *users().getUserById(id);
        QCOMPARE(stored.name, QStringLiteral("Renamed"));
        QCOMPARE(stored.role, QStringLiteral("admin"));
        QVERIFY(PasswordHasher::verify(stored.password, QStringLiteral("new-pass")));

        // An e-mail that is not stored changes nothing, raises nothing and holds nothing.
        User stranger = typedUser(QStringLiteral("stranger@shop.test"), QStringLiteral("x-pass"));
        // The id belongs to the existing account while the e-mail belongs to nobody. The e-mail
        // decides when there is one: falling back on the id would overwrite a stranger's row.
        stranger.id = id;
        runTask(users().updateUserById(stranger));
        // An update adds no row either when it finds none.
        QCOMPARE(users().getAllUsers().size(), 1);
        QCOMPARE(users().getUserById(id)->name, QStringLiteral("Renamed"));
        // This record has no server id, so its password would be one to hold; without a row it
        // would stay in the store with nothing to clear it.
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("stranger@shop.test"))));
    }

    void updatePasswordLocalHashesAndMarksUnsynced() {
        const qint64 id = storeRow(QStringLiteral("a@shop.test"), QVariant(),
                                   PasswordHasher::hash(QStringLiteral("old-pass")), 1, 3);
        // Sets the mark to 1 first, so that the 0 expected after the password change can only come
        // from the change.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET isSynced = 1"));
        runTask(users().updatePasswordLocal(QStringLiteral("new-pass"), id));
        const User user = *users().getUserById(id);
        QCOMPARE(user.isSynced, 0);
        QVERIFY(PasswordHasher::verify(user.password, QStringLiteral("new-pass")));
        // The new hash takes the place of the old one; there must be no time in which both
        // passwords open the account.
        QVERIFY(!runTask(users().loginUser(QStringLiteral("a@shop.test"), QStringLiteral("old-pass"))));

        // A sub-user still waiting for its registration gets the new password held instead.
        const qint64 waiting = storeRow(QStringLiteral("waiting@shop.test"), QVariant(), QString());
        runTask(users().updatePasswordLocal(QStringLiteral("fresh-pass"), waiting));
        // Takes the last entry because the first account became unsynced with its own password
        // change and may stand before it.
        QCOMPARE(runTask(users().getUnsyncedUsers()).last().password, QStringLiteral("fresh-pass"));
    }

    void existenceTests() {
        storeRow(QStringLiteral("a@shop.test"), QStringLiteral("ali"), QString());
        QVERIFY(users().emailExists(QStringLiteral("a@shop.test")));
        // Existence is asked with exact case, as in sign-in, so the same letters in another case
        // count as another e-mail.
        QVERIFY(!users().emailExists(QStringLiteral("A@shop.test")));
        QVERIFY(users().usernameExists(QStringLiteral("ali")));
        QVERIFY(!users().usernameExists(QStringLiteral("Ali")));
        QVERIFY(!users().ownerExists());
        storeRow(QStringLiteral("staff@shop.test"), QVariant(), QString());
        QVERIFY(!users().ownerExists());
        // An admin account is enough for the answer to turn true, although nobody has the role of
        // owner; the staff accounts stored before it are not.
        storeRow(QStringLiteral("admin@shop.test"), QVariant(), QString(), 1, {}, QStringLiteral("admin"));
        QVERIFY(users().ownerExists());
    }

    // A pulled account has no password here, so its first sign-in goes to the server; an initial
    // password set in the configuration is given to admin and staff accounts, never to the owner's.
    void pulledUsersAreStoredAsSynced_data() {
        QTest::addColumn<QString>("initial");
        // Applied to the first pulled account only; the second stays an admin, which the
        // comparison of the two hashes at the end relies on.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("getsInitial");
        QTest::newRow("no initial password, admin") << ""
                                                    << "admin" << false;
        QTest::newRow("no initial password, owner") << ""
                                                    << "owner" << false;
        QTest::newRow("initial password set, admin") << "first-day-7"
                                                     << "admin" << true;
        QTest::newRow("initial password set, staff") << "first-day-7"
                                                     << "staff" << true;
        QTest::newRow("initial password set, owner") << "first-day-7"
                                                     << "owner" << false;
        // The one earlier builds wrote into every configuration file counts as unset.
        QTest::newRow("initial password of earlier builds, admin") << "123456"
                                                                   << "admin" << false;
    }

    void pulledUsersAreStoredAsSynced() {
        QFETCH(QString, initial);
        QFETCH(QString, role);
        QFETCH(bool, getsInitial);
        // Set before the pull, since the pull is what reads it. The configuration is one object
        // for the whole program, so the setting would otherwise reach the cases that follow.
        AppConfig::instance().setInitialPasswordForPulledAccounts(initial);
        // The guard also runs when a failed check leaves the case early. It needs a name: an
        // unnamed one would be destroyed, and would reset the setting, before the pull.
        const auto reset =
            qScopeGuard([] { AppConfig::instance().setInitialPasswordForPulledAccounts(QString()); });
        User first = pulledUser(QStringLiteral("p1@shop.test"), 31, QStringLiteral("p1"));
        first.role = role;
        runTask(users().insertFullUsers({first, pulledUser(QStringLiteral("p2@shop.test"), 32)}));
        const QList<User> all = users().getAllUsers();
        QCOMPARE(all.size(), 2);
        for (const User& user : all) {
            QCOMPARE(user.isSynced, 1);
            QVERIFY(user.status);
            QVERIFY(user.serverId.has_value());
        }
        // Relies on the list giving the accounts in the order in which they were pulled.
        const User& pulled = all.at(0);
        QCOMPARE(pulled.role, role);
        // When no password was given the column is empty, and verifying any text against it, even
        // an empty one, has to be false.
        QCOMPARE(PasswordHasher::verify(pulled.password, initial), getsInitial);
        QCOMPARE(pulled.password.isEmpty(), !getsInitial);
        // Tries the configured password and the former built-in one. Only the configured one may
        // open the account, and only where the pull gave it; in the last data row both are the
        // same text and both are refused.
        for (const QString& tried : {initial, QString::fromLatin1(LocalUserService::formerInitialPassword)}) {
            QCOMPARE(runTask(users().offlineSignIn(QStringLiteral("p1"), tried)).has_value(),
                     getsInitial && tried == initial);
        }
        if (getsInitial) {
            // Both accounts got the same initial password, yet the texts differ because each hash
            // has its own salt. Equal ones would tell a reader of the table who shares a password.
            QVERIFY(all.at(0).password != all.at(1).password);
        }
    }

    // An installation of an earlier build keeps the configuration file that build wrote, with its
    // "initial_password=123456": accounts pulled now get no password from it.
    void theConfigurationFileOfAnEarlierBuildGivesPulledAccountsNoPassword() {
        const QString path = AppConfig::configFilePath();
        // Kept because load() replaces it with the address in the file written below.
        const QString serverUrl = AppConfig::instance().serverUrl();
        // The folder of the configuration file need not exist yet, and opening the file for
        // writing does not create it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            // Lives in a block of its own so that it is closed, and its text written out, before
            // load() reads the file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[server]\nurl=https://api.vazurir.com\n[accounts]\ninitial_password=123456\n"
                       "protected_admin_email=admin@vazurir.com\n");
        }
        const auto restore = qScopeGuard([&] {
            // Without this a later load() would find the file again. The two settings it changed
            // are put back by hand, because removing the file does not undo what was loaded.
            QFile::remove(path);
            AppConfig::instance().setServerUrl(serverUrl);
            AppConfig::instance().setInitialPasswordForPulledAccounts(QString());
        });
        AppConfig::instance().load();
        runTask(users().insertFullUsers({pulledUser(QStringLiteral("p1@shop.test"), 31, QStringLiteral("p1"))}));
        // The file does name an initial password, but it is the built-in one that counts as unset,
        // so the account is stored without any.
        QCOMPARE(users().getAllUsers().first().password, QString());
        const QString former = QString::fromLatin1(LocalUserService::formerInitialPassword);
        QVERIFY(!runTask(users().offlineSignIn(QStringLiteral("p1@shop.test"), former)));
        QVERIFY(!runTask(users().offlineSignIn(QStringLiteral("p1"), former)));
        // The consequence for the user: without a password here, the account is sent to the server
        // for its first sign-in.
        QVERIFY(users().awaitsFirstServerSignIn(QStringLiteral("p1")));
    }

    // The owner's row pulled by an earlier build holds the hash of its initial password: the offline
    // road does not open the owner's account with it, while another password of the owner's and the
    // initial password of an admin still match (and the row itself is left as it is, for the check
    // that follows a server sign-in).
    void theOwnerNeverSignsInOfflineWithAnInitialPassword_data() {
        // An empty text means that no initial password is configured.
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("cleanedUp"); // the clean-up of the former initial password has run
        QTest::newRow("owner, former built-in password") << ""
                                                         << "123456"
                                                         << "owner" << false << false;
        QTest::newRow("owner, configured password") << "Welcome-2027"
                                                    << "Welcome-2027"
                                                    << "owner" << false << false;
        QTest::newRow("owner, former one still refused when another is set") << "Welcome-2027"
                                                                             << "123456"
                                                                             << "owner" << false << true;
        QTest::newRow("owner, own password") << ""
                                             << "Owner-pass-9"
                                             << "owner" << true << false;
        QTest::newRow("admin, configured password") << "Welcome-2027"
                                                    << "Welcome-2027"
                                                    << "admin" << true << false;
        // A pulled admin's row that holds the former built-in password, before the clean-up clears it
        // and after it has run (an earlier build started again on the same data writes it anew).
        QTest::newRow("admin, former built-in password, before the clean-up") << ""
                                                                              << "123456"
                                                                              << "admin" << false << false;
        QTest::newRow("admin, former built-in password written after the clean-up") << ""
                                                                                    << "123456"
                                                                                    << "admin" << false << true;
        QTest::newRow("staff, former built-in password written after the clean-up") << ""
                                                                                    << "123456"
                                                                                    << "staff" << false << true;
    }

    void theOwnerNeverSignsInOfflineWithAnInitialPassword() {
        QFETCH(QString, configured);
        QFETCH(QString, stored);
        QFETCH(QString, role);
        QFETCH(bool, opens);
        QFETCH(bool, cleanedUp);
        if (cleanedUp) {
            // Done before the row is stored, so that the row counts as written after the clean-up
            // and is not one it could have cleared.
            recordCleanUpDone();
        }
        AppConfig::instance().setInitialPasswordForPulledAccounts(configured);
        const auto reset =
            qScopeGuard([] { AppConfig::instance().setInitialPasswordForPulledAccounts(QString()); });
        // The server id marks the account as pulled, and that matters: one made here, without a
        // server id, may use the same former password offline, as the clean-up case below shows.
        storeRow(QStringLiteral("boss@shop.test"), QVariant(), PasswordHasher::hash(stored), 1, 1, role);
        QCOMPARE(runTask(users().offlineSignIn(QStringLiteral("boss@shop.test"), stored)).has_value(), opens);
        // The plain check takes the password in every data row. This proves that the stored hash
        // is right, and that the refusal above is a rule of offlineSignIn() alone.
        QVERIFY(runTask(users().loginUser(QStringLiteral("boss@shop.test"), stored)).has_value());
    }

    // The signed-in owner (and sub-users whose rights rows point at their local ids) come back from
    // the server in the pull: they keep their local id and password, and take the server's fields.
    void pullKeepsTheLocalIdAndPasswordOfKnownUsers() {
        User owner = typedUser(QStringLiteral("owner@shop.test"), QStringLiteral("owner-pass"));
        owner.role = QStringLiteral("owner");
        // The server's record for the owner has no username. The pull takes the server's fields as
        // they are, an absent one included, so this name is gone afterwards.
        owner.username = QStringLiteral("boss");
        const qint64 ownerId = runTask(users().registerUser(owner));
        const qint64 staffId = runTask(
            users().registerUser(typedUser(QStringLiteral("staff@shop.test"), QStringLiteral("staff-pass"))));
        // Not part of the pull. It has to stay, because a pull adds and updates but does not
        // remove accounts the server left out.
        const qint64 unrelated = storeRow(QStringLiteral("other@shop.test"), QVariant(), QString());

        User ownerFromServer = pulledUser(QStringLiteral("owner@shop.test"), 1);
        ownerFromServer.role = QStringLiteral("owner");
        ownerFromServer.parentId.reset();
        runTask(users().insertFullUsers({ownerFromServer, pulledUser(QStringLiteral("staff@shop.test"), 3),
                                         pulledUser(QStringLiteral("fresh@shop.test"), 4)}));

        // Looked up by the id from before the pull: a row replaced by a new one would not be
        // found, and rights rows pointing at the old id would be orphaned.
        const User ownerRow = *users().getUserById(ownerId);
        QCOMPARE(ownerRow.serverId, std::optional<qint64>(1));
        QCOMPARE(ownerRow.isSynced, 1);
        QCOMPARE(ownerRow.username, std::optional<QString>());
        // The pulled record has no password, so the local hash must be left alone rather than
        // overwritten with nothing.
        QVERIFY(runTask(users().loginUser(QStringLiteral("owner@shop.test"), QStringLiteral("owner-pass"))));
        QVERIFY(!runTask(users().loginUser(QStringLiteral("owner@shop.test"),
                                           QString::fromLatin1(LocalUserService::formerInitialPassword))));
        const User staffRow = *users().getUserById(staffId);
        QCOMPARE(staffRow.serverId, std::optional<qint64>(3));
        QCOMPARE(staffRow.role, QStringLiteral("admin"));
        // The staff member registered on the server now: its held password goes.
        QVERIFY(!env.secureStore().contains(heldKey(QStringLiteral("staff@shop.test"))));
        QVERIFY(users().getUserById(unrelated).has_value());
        // The owner, the staff member, the unrelated account and the new one make four; the two
        // known accounts got no second row.
        QCOMPARE(users().getAllUsers().size(), 4);
    }

    void pullMatchesByUsernameToo() {
        User local = typedUser(QStringLiteral("old-address@shop.test"), QStringLiteral("keep-me"), 8);
        // The local row and the pulled record share the username and the server id but not the
        // e-mail. The match must not depend on the e-mail alone, or the account would be stored
        // twice.
        local.username = QStringLiteral("kashif");
        const qint64 id = runTask(users().registerUser(local));
        runTask(users().insertFullUsers(
            {pulledUser(QStringLiteral("new-address@shop.test"), 8, QStringLiteral("kashif"))}));
        QCOMPARE(users().getAllUsers().size(), 1);
        const User row = *users().getUserById(id);
        // The row is changed in place: it takes the new address and keeps its id and its password.
        QCOMPARE(row.email, QStringLiteral("new-address@shop.test"));
        QVERIFY(PasswordHasher::verify(row.password, QStringLiteral("keep-me")));
    }

    // Accounts known by their username alone all have an empty e-mail: it matches none of them, and
    // each pulled one keeps or gets a row of its own.
    void pulledAccountsWithoutEmailKeepTheirOwnRows_data() {
        QTest::addColumn<bool>("keptFirst");
        QTest::newRow("the kept account first") << true;
        QTest::newRow("the kept account last") << false;
    }

    void pulledAccountsWithoutEmailKeepTheirOwnRows() {
        QFETCH(bool, keptFirst);
        User signedIn = typedUser(QString(), QStringLiteral("keep-me"), 8);
        signedIn.username = QStringLiteral("till_one");
        const qint64 id = runTask(users().registerUser(signedIn));
        QList<User> pulled{pulledUser(QString(), 9, QStringLiteral("till_two")),
                           pulledUser(QStringLiteral("owner@shop.test"), 1)};
        // Position 0 or 2 puts the known account before or after the other two. The order counts:
        // if empty e-mails were taken as equal, whichever of the two came first could claim the
        // known row.
        pulled.insert(keptFirst ? 0 : 2, pulledUser(QString(), 8, QStringLiteral("till_one")));
        runTask(users().insertFullUsers(pulled));
        // The known account keeps its row, and the second username and the owner add one each.
        QCOMPARE(users().getAllUsers().size(), 3);
        const User row = *users().getUserById(id);
        QCOMPARE(row.username, std::optional<QString>(QStringLiteral("till_one")));
        QCOMPARE(row.serverId, std::optional<qint64>(8));
        QVERIFY(PasswordHasher::verify(row.password, QStringLiteral("keep-me")));
        std::optional<User> second;
        // Searched by username because the order of the rows depends on the data row.
        for (const User& user : users().getAllUsers()) {
            if (user.username == std::optional<QString>(QStringLiteral("till_two"))) {
                second = user;
            }
        }
        QVERIFY(second.has_value());
        QCOMPARE(second->serverId, std::optional<qint64>(9));
        QCOMPARE(second->email, QString());
        // The neighbour's password must not slip over to it by way of the shared empty e-mail.
        QCOMPARE(second->password, QString());
        // Pulled again: each takes its own row's place.
        runTask(users().insertFullUsers(pulled));
        QCOMPARE(users().getAllUsers().size(), 3);
        // The same local id after the second pull shows that the row was updated in place, this
        // time found without an e-mail.
        QCOMPARE(users().getUserById(*second->id)->serverId, std::optional<qint64>(9));
    }

    // Two accounts known by their username alone: stored side by side, each signing in, held,
    // updated and deleted as itself. The empty e-mail names neither.
    void accountsWithoutEmailAreEachTheirOwn() {
        const qint64 one = runTask(users().registerUser(usernameOnly(QStringLiteral("till_one"), QStringLiteral("one-pass"))));
        const qint64 two = runTask(users().registerUser(usernameOnly(QStringLiteral("till_two"), QStringLiteral("two-pass"))));
        // Registering replaces a row with the same e-mail; if the empty one counted, the second
        // account would have removed the first.
        QVERIFY(one != two);
        QCOMPARE(users().getAllUsers().size(), 2);
        // Two rows have an empty e-mail, yet it is not reported as taken, so a further account
        // without one can be added.
        QVERIFY(!users().emailExists(QString()));

        // Each typed password is held under its own account's key, none under the empty e-mail's.
        QCOMPARE(heldKeyOfUsername(QStringLiteral("till_one")), QStringLiteral("pending_username_password_till_one"));
        QCOMPARE(runTask(SecureStore::instance().read(heldKeyOfUsername(QStringLiteral("till_one")))),
                 std::optional<QString>(QStringLiteral("one-pass")));
        QCOMPARE(runTask(SecureStore::instance().read(heldKeyOfUsername(QStringLiteral("till_two")))),
                 std::optional<QString>(QStringLiteral("two-pass")));
        // With one shared key the second password would have overwritten the first.
        QVERIFY(!env.secureStore().contains(heldKey(QString())));
        const QList<User> unsynced = runTask(users().getUnsyncedUsers());
        QCOMPARE(unsynced.size(), 2);
        QCOMPARE(unsynced.at(0).password, QStringLiteral("one-pass"));
        QCOMPARE(unsynced.at(1).password, QStringLiteral("two-pass"));

        // Each signs in by its username; the empty identifier signs in nobody.
        QCOMPARE(runTask(users().loginUser(QStringLiteral("till_one"), QStringLiteral("one-pass")))->id,
                 std::optional<qint64>(one));
        QCOMPARE(runTask(users().loginUser(QStringLiteral("till_two"), QStringLiteral("two-pass")))->id,
                 std::optional<qint64>(two));
        // The right password of the neighbour is refused, so the username alone decides which row
        // is checked.
        QVERIFY(!runTask(users().loginUser(QStringLiteral("till_one"), QStringLiteral("two-pass"))));
        QVERIFY(!runTask(users().loginUser(QString(), QStringLiteral("one-pass"))));
        QVERIFY(!runTask(users().offlineSignIn(QString(), QStringLiteral("two-pass"))));

        // The registration of the second writes its row alone, found by its local id, and forgets its
        // held password alone.
        User registered = *users().getUserById(two);
        registered.name = QStringLiteral("Till Two");
        // The server id ends the wait for registration, which is why the held password goes with
        // this update.
        registered.serverId = 42;
        registered.isSynced = 1;
        runTask(users().updateUserById(registered));
        QCOMPARE(users().getUserById(two)->name, QStringLiteral("Till Two"));
        QCOMPARE(users().getUserById(two)->serverId, std::optional<qint64>(42));
        QCOMPARE(users().getUserById(one)->name, QStringLiteral("till_one"));
        QVERIFY(!users().getUserById(one)->serverId);
        QVERIFY(PasswordHasher::verify(users().getUserById(one)->password, QStringLiteral("one-pass")));
        QVERIFY(!env.secureStore().contains(heldKeyOfUsername(QStringLiteral("till_two"))));
        QVERIFY(env.secureStore().contains(heldKeyOfUsername(QStringLiteral("till_one"))));

        // A record without an e-mail never writes to an account that has one, nor without a local id.
        const qint64 mailed = runTask(users().registerUser(typedUser(QStringLiteral("a@shop.test"), QStringLiteral("secret12"), 5)));
        // Carries a server id that no row has, so nothing but the local id set next could lead it
        // to an account.
        User stray = usernameOnly(QStringLiteral("till_three"), QStringLiteral("x-pass-1"), 7);
        stray.id = mailed;
        runTask(users().updateUserById(stray));
        // Now neither an e-mail nor a local id is left to find a row by, and the update has to do
        // nothing.
        stray.id.reset();
        runTask(users().updateUserById(stray));
        QCOMPARE(users().getUserById(mailed)->email, QStringLiteral("a@shop.test"));
        // Both accounts without an e-mail and the one with it: the two stray updates have not
        // added a row.
        QCOMPARE(users().getAllUsers().size(), 3);

        // Refusing the empty identifier would refuse every account without an e-mail: it refuses none.
        users().markRefusedByLogin(QString());
        QVERIFY(users().getUserById(one)->status && users().getUserById(two)->status);

        // Deleting the first forgets its held password only.
        QCOMPARE(runTask(users().deleteUser(one)), 1);
        QVERIFY(!env.secureStore().contains(heldKeyOfUsername(QStringLiteral("till_one"))));
        QVERIFY(users().getUserById(two).has_value());
    }

    // Earlier builds held the typed password of their one account without an e-mail under the empty
    // e-mail's key: that account still finds it, under its own key from then on.
    void aPasswordHeldByAnEarlierBuildIsFoundAgain() {
        storeRow(QString(), QStringLiteral("till_old"), PasswordHasher::hash(QStringLiteral("old-pass1")));
        // Puts the password where it used to be held, under the key of the empty e-mail, which
        // does not say whose it is.
        runTask(SecureStore::instance().write(heldKey(QString()), QStringLiteral("old-pass1")));
        // This call also changes the store: it finds the password under the old key, writes it
        // under the key of the username and removes the old entry.
        const QList<User> unsynced = runTask(users().getUnsyncedUsers());
        QCOMPARE(unsynced.size(), 1);
        QCOMPARE(unsynced.first().password, QStringLiteral("old-pass1"));
        QVERIFY(!env.secureStore().contains(heldKey(QString())));
        QCOMPARE(runTask(SecureStore::instance().read(heldKeyOfUsername(QStringLiteral("till_old")))),
                 std::optional<QString>(QStringLiteral("old-pass1")));
    }

    // An account pulled here has no password on this computer: it must sign in on the server first.
    void awaitingTheFirstServerSignIn() {
        // Of the three rows only this one meets all conditions: it is active and has no password.
        // The next has a password, and the third is inactive.
        storeRow(QStringLiteral("pulled@shop.test"), QStringLiteral("pulled_one"), QString(), 1, 12);
        storeRow(QStringLiteral("known@shop.test"), QVariant(), PasswordHasher::hash(QStringLiteral("secret12")), 1, 13);
        storeRow(QStringLiteral("gone@shop.test"), QVariant(), QString(), 0, 14);
        QVERIFY(users().awaitsFirstServerSignIn(QStringLiteral("pulled@shop.test")));
        // The answer is the same for either identifier, since the user may type the one or the
        // other.
        QVERIFY(users().awaitsFirstServerSignIn(QStringLiteral("pulled_one")));
        QVERIFY(!users().awaitsFirstServerSignIn(QStringLiteral("known@shop.test")));
        QVERIFY(!users().awaitsFirstServerSignIn(QStringLiteral("gone@shop.test")));
        QVERIFY(!users().awaitsFirstServerSignIn(QStringLiteral("nobody@shop.test")));
        // An empty identifier names no account, so it must not be answered with advice to sign in
        // on the server.
        QVERIFY(!users().awaitsFirstServerSignIn(QString()));
    }

    // Earlier builds gave every pulled account the password "123456": once for the database, every
    // pulled admin or staff row still holding it (as a hash or as the plain text of older builds)
    // loses it, and nothing else changes.
    void theFormerInitialPasswordIsClearedOnce() {
        const QString former = QString::fromLatin1(LocalUserService::formerInitialPassword);
        const qint64 owner = storeRow(QStringLiteral("owner@shop.test"), QVariant(), PasswordHasher::hash(former), 1, 1,
                                      QStringLiteral("owner"));
        // This row, the next and the one known by its username are to be cleared. The others each
        // miss one condition: the role (owner), the password (own), the server id (here), or they
        // have nothing to clear (new).
        const qint64 admin = storeRow(QStringLiteral("admin@shop.test"), QVariant(), PasswordHasher::hash(former), 1, 2,
                                      QStringLiteral("admin"));
        // Holds the former password as plain text, so comparing hashes alone would not find it.
        // Its address begins with "legacy", which excuses it from cleanup() should the case end
        // early.
        const qint64 staff = storeRow(QStringLiteral("legacy-staff@shop.test"), QVariant(), former, 1, 3);
        const qint64 byUsername = storeRow(QString(), QStringLiteral("till_one"), PasswordHasher::hash(former), 1, 4);
        const qint64 ownPassword =
            storeRow(QStringLiteral("own@shop.test"), QVariant(), PasswordHasher::hash(QStringLiteral("Own-pass-1")), 1, 5);
        const qint64 madeHere = storeRow(QStringLiteral("here@shop.test"), QVariant(), PasswordHasher::hash(former));
        const qint64 neverSignedIn = storeRow(QStringLiteral("new@shop.test"), QVariant(), QString(), 1, 6);
        // Kept as text to compare exactly: hashing the same password again gives another text, so
        // equality proves that the column was not written at all.
        const QString ownerHash = storedPassword(owner);
        const QString ownHash = storedPassword(ownPassword);
        const QString hereHash = storedPassword(madeHere);

        // Until the clean-up has run, the offline road does not take that password from a pulled account.
        QVERIFY(runTask(users().loginUser(QStringLiteral("admin@shop.test"), former)).has_value());
        // The plain check just above accepts the same password, so the refusal does not hang on
        // the clean-up having run.
        QVERIFY(!runTask(users().offlineSignIn(QStringLiteral("admin@shop.test"), former)).has_value());
        // An account made here chose its password itself, even if it is the same text, and goes on
        // using it.
        QVERIFY(runTask(users().offlineSignIn(QStringLiteral("here@shop.test"), former)).has_value());

        LogCapture log;
        // The result counts the rows cleared: admin, staff and the one known by its username.
        QCOMPARE(runTask(users().clearFormerInitialPasswords()), 3);
        QVERIFY(!log.mentions(former));
        QCOMPARE(storedPassword(admin), QString());
        QCOMPARE(storedPassword(staff), QString());
        QCOMPARE(storedPassword(byUsername), QString());
        QCOMPARE(storedPassword(owner), ownerHash);
        QCOMPARE(storedPassword(ownPassword), ownHash);
        QCOMPARE(storedPassword(madeHere), hereHash);
        QCOMPARE(storedPassword(neverSignedIn), QString());
        // A cleared account is in the same state as one pulled without a password and is sent to
        // the server for its next sign-in.
        QVERIFY(users().awaitsFirstServerSignIn(QStringLiteral("admin@shop.test")));
        QVERIFY(!runTask(users().offlineSignIn(QStringLiteral("admin@shop.test"), former)).has_value());
        QVERIFY(runTask(users().offlineSignIn(QStringLiteral("own@shop.test"), QStringLiteral("Own-pass-1"))));
        // The marker in app_meta is what makes the clean-up run once per database; the second call
        // below finds it and returns 0.
        QVERIFY(SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT 1 FROM app_meta WHERE name = ?"),
                                  {QString::fromLatin1(LocalUserService::formerInitialPasswordsCleared)})
                    .has_value());

        // Once: a row that holds the password afterwards (written anew by an earlier build started again
        // on this data) keeps it, and still does not sign in with it offline.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET password = ? WHERE id = ?"),
                         {PasswordHasher::hash(former), admin});
        QCOMPARE(runTask(users().clearFormerInitialPasswords()), 0);
        QVERIFY(!storedPassword(admin).isEmpty());
        QVERIFY(!runTask(users().offlineSignIn(QStringLiteral("admin@shop.test"), former)).has_value());
    }

    // The clean-up checks many hashes: it runs on a worker thread while the window keeps drawing,
    // and a row whose password changed meanwhile keeps the new one.
    void theCleanUpKeepsTheEventLoopTurning() {
        const QString former = QString::fromLatin1(LocalUserService::formerInitialPassword);
        QList<qint64> pulled;
        for (int index = 0; index < 4; ++index) {
            // The server ids run from 10 to 13, so all four count as pulled staff and would all be
            // cleared if nothing happened in between.
            pulled.append(storeRow(QStringLiteral("pulled%1@shop.test").arg(index), QVariant(),
                                   PasswordHasher::hash(former), 1, 10 + index));
        }
        // The checks wait until the event loop has turned once, so none ends before it is awaited.
        HeldWorkers workers;
        int ticks = 0;
        QString changedMeanwhile;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Acts on the first tick only, and the order inside counts: the last row gets its new
            // password while the checks are still held, and only then are the workers released.
            // The other way round, the clean-up might end before the change.
            if (++ticks == 1) {
                changedMeanwhile = PasswordHasher::hash(QStringLiteral("Real-pass-3"));
                SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET password = ? WHERE id = ?"),
                                 {changedMeanwhile, pulled.last()});
                workers.release();
            }
        });
        ticker.start();
        // The hashes are checked away from this thread, so the rows may have changed by the time
        // the results arrive.
        const int cleared = runTask(users().clearFormerInitialPasswords());
        ticker.stop();
        workers.release();
        QVERIFY2(ticks > 0, "the event loop stood still while the hashes were checked");
        // Four rows matched when they were read, but the last one holds another hash by now.
        // Clearing has to depend on the row still holding the checked hash, or the user's new
        // password would be lost.
        QCOMPARE(cleared, 3);
        QCOMPARE(storedPassword(pulled.last()), changedMeanwhile);
    }

    // A pulled user takes the server's status, but never lets a user made inactive here back in.
    void pullTakesTheServersStatusButNeverReactivates_data() {
        // The account ends up active only if the server says so and no local row is inactive: 1
        // with false gives false, and so does 0 with true.
        QTest::addColumn<int>("localStatus"); // -1: no local row
        QTest::addColumn<bool>("serverActive");
        QTest::addColumn<bool>("active");
        QTest::newRow("new, active") << -1 << true << true;
        QTest::newRow("new, inactive") << -1 << false << false;
        QTest::newRow("known, deactivated on the server") << 1 << false << false;
        QTest::newRow("known, deactivated here") << 0 << true << false;
        QTest::newRow("known, active on both") << 1 << true << true;
    }

    void pullTakesTheServersStatusButNeverReactivates() {
        QFETCH(int, localStatus);
        QFETCH(bool, serverActive);
        QFETCH(bool, active);
        // For -1 no row is stored, and the pulled record makes a new one that simply takes the
        // server's status.
        if (localStatus >= 0) {
            storeRow(QStringLiteral("till@shop.test"), QVariant(), PasswordHasher::hash(QStringLiteral("secret12")),
                     localStatus, 5);
        }
        User pulled = pulledUser(QStringLiteral("till@shop.test"), 5);
        pulled.status = serverActive;
        runTask(users().insertFullUsers({pulled}));
        const QList<User> all = users().getAllUsers();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().status, active);
        QCOMPARE(all.first().serverId, std::optional<qint64>(5));
    }

    void failedPullChangesNothingAndIsRaised() {
        const qint64 id = runTask(
            users().registerUser(typedUser(QStringLiteral("a@shop.test"), QStringLiteral("secret12"), 1)));
        // Makes the database itself refuse one record. That record stands last in the pull, so the
        // two before it have already been written when the error comes, and only a rollback can
        // remove them.
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON users WHEN NEW.email = 'bad@shop.test' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY_THROWS_EXCEPTION(
            AppError, runTask(users().insertFullUsers({pulledUser(QStringLiteral("a@shop.test"), 1),
                                                       pulledUser(QStringLiteral("b@shop.test"), 2),
                                                       pulledUser(QStringLiteral("bad@shop.test"), 3)})));
        const QList<User> all = users().getAllUsers();
        // The second pulled account is gone again, although its own insert had succeeded.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, std::optional<qint64>(id));
        // The pull would have set the mark to 1 on this known account, so the 0 shows that its
        // update was undone too.
        QCOMPARE(all.first().isSynced, 0);
        QVERIFY(PasswordHasher::verify(all.first().password, QStringLiteral("secret12")));
    }

    void deletion_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("refused");
        QTest::newRow("sub-user") << QStringLiteral("staff@shop.test") << false;
        QTest::newRow("protected administrator") << QStringLiteral("admin@vazurir.com") << true;
        // The protected address is compared without regard to case, unlike the e-mails in sign-in,
        // so another spelling does not get round the protection.
        QTest::newRow("protected administrator, other case") << QStringLiteral("Admin@Vazurir.com") << true;
        QTest::newRow("configured address") << QStringLiteral("root@shop.test") << true;
    }

    void deletion() {
        QFETCH(QString, email);
        QFETCH(bool, refused);
        if (email == QLatin1String("root@shop.test")) {
            // Has to be set before the deletion, which compares against it. The other data rows
            // rely on the address in force without this call.
            AppConfig::instance().setProtectedAdminEmail(QStringLiteral("root@shop.test"));
        }
        // The row has the default role of staff, so it is the address and not the role that
        // protects the account.
        const qint64 id = storeRow(email, QVariant(), QString());
        if (refused) {
            try {
                runTask(users().deleteUser(id));
                QFAIL("the protected account was deleted");
            } catch (const AppError& error) {
                QCOMPARE(error.message(),
                         QStringLiteral("Delete user failed: Cannot delete default admin account"));
            }
            QVERIFY(users().getUserById(id).has_value());
        } else {
            QCOMPARE(runTask(users().deleteUser(id)), 1);
            QVERIFY(!users().getUserById(id).has_value());
        }
        // An id that does not exist is no error: no row is deleted and the result is 0. This holds
        // after a refused deletion as well.
        QCOMPARE(runTask(users().deleteUser(id + 100)), 0);
    }

    void failuresCarryTheOperationsWords() {
        // With the tables gone every statement fails with a genuine SQLite error, so the cases see
        // the words the service puts before it. cleanup() allows for the missing users table, and
        // the next init() builds a fresh database.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DROP TABLE users"));
        SqlRows::execute(DatabaseService::db(), QStringLiteral("DROP TABLE permissions"));
        // Runs a piece of work and returns the text of its AppError. Work that raises nothing
        // gives "(no error)", which has none of the expected beginnings and so fails the check.
        const auto message = [](const auto& work) {
            try {
                work();
            } catch (const AppError& error) {
                return error.message();
            }
            return QStringLiteral("(no error)");
        };
        QVERIFY(message([] {
                    users().emailExists(QStringLiteral("a"));
                }).startsWith(QLatin1String("Email check failed: ")));
        QVERIFY(message([] {
                    users().usernameExists(QStringLiteral("a"));
                }).startsWith(QLatin1String("Username check failed: ")));
        QVERIFY(message([] { users().getUserById(1); }).startsWith(QLatin1String("Get user failed: ")));
        QVERIFY(message([] { users().getAllUsers(); }).startsWith(QLatin1String("Get all users failed: ")));
        QVERIFY(message([] {
                    // The deletion is asynchronous, so its error is raised from runTask(), inside
                    // the helper's try block.
                    runTask(users().deleteUser(1));
                }).startsWith(QLatin1String("Delete user failed: ")));
        QVERIFY(message([] {
                    LocalPermissionService::instance().getPermissionsBySubUser(1);
                }).startsWith(QLatin1String("Get permissions failed: ")));
        // An unreadable table is no proof that the shop has no owner.
        QVERIFY(message([] { users().ownerExists(); }).startsWith(QLatin1String("Owner check failed: ")));
        // The pull logs its failure and raises it.
        QCOMPARE(
            message([] { runTask(users().insertFullUsers({pulledUser(QStringLiteral("a@shop.test"), 1)})); }),
            QStringLiteral("no such table: users"));
    }

    void permissionsInOneBatch() {
        LocalPermissionService& permissions = LocalPermissionService::instance();
        // The permission service is set up here because init() of this class prepares only the
        // user service.
        permissions.init();
        QList<UserPermission> rows;
        for (const QString& module :
             {QStringLiteral("products"), QStringLiteral("customers"), QStringLiteral("users")}) {
            UserPermission permission;
            permission.ownerId = 1;
            permission.subUserId = 2;
            permission.module = module;
            permission.canView = true;
            // True for one module only, so that a mix-up of rows or columns is noticed when they
            // are read back.
            permission.canDelete = module == QLatin1String("products");
            permission.isSynced = 1;
            rows.append(permission);
        }
        permissions.addPermissionsBulk(rows);
        const QList<UserPermission> stored = permissions.getPermissionsBySubUser(2);
        QCOMPARE(stored.size(), 3);
        // The rows come back in the order in which they were added.
        QCOMPARE(stored.at(0).module, QStringLiteral("products"));
        QCOMPARE(stored.at(2).module, QStringLiteral("users"));
        QVERIFY(stored.at(0).canDelete && !stored.at(1).canDelete);
        for (const UserPermission& permission : stored) {
            // The records were handed in as synced but are stored as 0: rights added here still
            // have to be sent to the server, whatever the caller had set.
            QCOMPARE(permission.isSynced, 0);
        }
        QVERIFY(permissions.getPermissionsBySubUser(3).isEmpty());

        // A record whose id exists already fails the whole batch.
        UserPermission fresh = rows.first();
        // Goes first in the batch and belongs to a sub-user without any rows. If the batch were
        // not one transaction, this record would stay behind when the second one fails.
        fresh.subUserId = 3;
        UserPermission clash = rows.first();
        // An id already in the table breaks the primary key, which is what makes the insert fail.
        clash.id = stored.first().id;
        QVERIFY_THROWS_EXCEPTION(std::exception, permissions.addPermissionsBulk({fresh, clash}));
        QVERIFY(permissions.getPermissionsBySubUser(3).isEmpty());

        permissions.deletePermissionsBySubUser(2);
        // All rows of the sub-user go in one call, whatever their module.
        QVERIFY(permissions.getPermissionsBySubUser(2).isEmpty());
    }

private:
    // One environment serves the whole class, so the secure store outlives the single case.
    TestEnvironment env;
};

// Runs without a display, yet with a QCoreApplication, whose event loop the timers and the
// asynchronous calls above need.
QTEST_GUILESS_MAIN(LocalUserServiceTest)
#include "local_user_service_test.moc"
