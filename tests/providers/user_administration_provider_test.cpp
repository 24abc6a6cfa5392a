/*
 * Runs the user administration and the session holder against a development server and the local
 * database, and checks the outcome at both ends: the rows stored here, and the requests and rights
 * the server has. A typical case signs the owner in with signInOwnerHere(), makes sub-users
 * through the provider, may hand the session to an admin with signInAdmin(), and then compares
 * answers, error texts and request counts. The monitor's connected flag decides whether a step
 * reaches the server or leaves a row waiting with isSynced 0 for syncUnsyncedUsers(). The
 * administration works on the session it was built with, so both holders are always rebuilt
 * together. The server's accounts outlive a case, which is why names go through unique().
 */
#include "core/network/api_client.h"
#include "core/security/memory_secure_store.h"
#include "core/security/password_hasher.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "core/shell/permission_modules.h"
#include "core/shell/preferences.h"
#include "providers/rights_grant.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_permission_service.h"
#include "services/local_shop_binding.h"
#include "services/local_user_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/holder_server_case.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/server_calls.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <memory>
#include <tuple>

namespace {
// Shared by the rows of localUser() and the accounts made with server.createAccount(), so an
// account has the same password at both ends.
const QString ownerPassword = QStringLiteral("secret1");
// The two leading blanks belong to the password: creatingASubUser compares the held value with the
// whole text, so a trim on the way to the secure store would fail there.
const QString typedPassword = QStringLiteral("  sana-pass1");

// Builds a row for store(), not for the add screen's path. Without a parent it stands for an
// owner; without a server id it is an account the server does not know.
User localUser(const QString& email, const QString& role, std::optional<qint64> parentId = std::nullopt,
               std::optional<qint64> serverId = std::nullopt,
               std::optional<QString> username = std::nullopt) {
    User user;
    user.name = email.isEmpty() ? username.value_or(QString()) : email.section(QLatin1Char('@'), 0, 0);
    user.email = email;
    user.username = username;
    user.password = ownerPassword;
    user.role = role;
    user.parentId = parentId;
    user.serverId = serverId;
    // Given as already synced, so the row is not one that waits for the push. Tests that need a
    // waiting row create it offline or clear the mark themselves.
    user.isSynced = 1;
    return user;
}

// Goes straight to LocalUserService, past the administration, so no right is asked and no rule on
// roles applies. That is how owner rows get in, which createSubUserWithPermissions refuses. The
// answer is the local id, which serves as parentId of the next rows.
qint64 store(const User& user) {
    return runTask(LocalUserService::instance().registerUser(user));
}

// A new sub-user as the add screen hands it on.
User newSubUser(const QString& email, const QString& role = QStringLiteral("staff"),
                const QString& password = typedPassword, std::optional<QString> username = std::nullopt) {
    // No parent is set here: creatingASubUser expects the provider to fill in the signed-in
    // owner's local id.
    User user;
    user.name = QStringLiteral("Sana Khan");
    user.email = email;
    user.username = username;
    user.password = password;
    user.role = role;
    user.createdOn = QDateTime::currentDateTime();
    return user;
}

// The fourteen modules with the named rights ("products:view") granted.
PermissionMatrix matrixWith(const QStringList& granted) {
    // Each of the matrix's switches is set by whether its word is in the list. A word with an
    // unknown module or action matches nothing and is dropped silently, so a typing error in a
    // test gives fewer rights, not a failure.
    PermissionMatrix matrix = PermissionModules::emptyMatrix();
    for (ModuleAccess& access : matrix) {
        for (const QString& action : PermissionModules::actions()) {
            access.set(action, granted.contains(access.module + QLatin1Char(':') + action));
        }
    }
    return matrix;
}

// The granted rights of rows, as "module:action" words.
QStringList grantedOf(const QList<UserPermission>& rows) {
    // The words come out in the order of the rows and, within a row, of
    // PermissionModules::actions(). Expected lists must be written in that order, for example
    // "products:view" before "sales:delete".
    QStringList granted;
    for (const UserPermission& row : rows) {
        // The values are matched by position, so they must stay in the order module, view, add,
        // edit, delete.
        const ModuleAccess access{row.module, row.canView, row.canAdd, row.canEdit, row.canDelete};
        for (const QString& action : PermissionModules::actions()) {
            if (access.allows(action)) {
                granted << row.module + QLatin1Char(':') + action;
            }
        }
    }
    return granted;
}

// Answers the first match. An empty text would match the first account without an e-mail, so
// accounts known by username alone are looked up with userWithLogin().
std::optional<User> userWithEmail(const QString& email) {
    for (const User& user : LocalUserService::instance().getAllUsers()) {
        if (user.email == email) {
            return user;
        }
    }
    return std::nullopt;
}

// The row of an e-mail or of a username.
std::optional<User> userWithLogin(const QString& login) {
    for (const User& user : LocalUserService::instance().getAllUsers()) {
        // The e-mail is compared only when the row has one, and a row without a username cannot
        // equal a login, so an account that lacks one of the two is found by the other.
        if ((!user.email.isEmpty() && user.email == login) || user.username == std::optional<QString>(login)) {
            return user;
        }
    }
    return std::nullopt;
}

// Counts the owner's row too: an owner with two sub-users gives 3.
qint64 userCount() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM users"));
}

// Rights are stored as one row for each module, granted or not, so a creation adds as many rows as
// there are modules and a refused call must leave this number as it was.
qint64 rightsCount() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM permissions"));
}

// Writes past the providers, so the change itself starts no push; the row waits until a test calls
// syncUnsyncedUsers().
void markUnsynced(qint64 id) {
    SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET isSynced = 0 WHERE id = ?"),
                     {id});
}

// Keeps the list's order, so a comparison checks the order of the users as well as who is shown.
QStringList names(const QList<User>& users) {
    QStringList shown;
    for (const User& user : users) {
        shown << user.name;
    }
    return shown;
}
} // namespace

// The user administration against the development server: the list, the new sub-users with their
// rights, their changes and deletion, and the users' push.
class UserAdministrationTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    UserAdministrationTest()
        : HolderServerCase(QStringLiteral("users-owner")) {}

private slots:
    // The one monitor serves all cases. init() sets it back to connected, because the case before
    // may have ended offline.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // Runs for each data row, not just for each test function, so two rows of one table never
        // share an account name on the server.
        ++caseNumber;
        startCase();
        // This also drops the current-user key that resume() writes, so a case does not start with
        // the user of the case before.
        Preferences::instance().clear();
        monitor->setConnected(true);
        // deletingAndGranting names a protected address; it is emptied here so that it does not
        // reach the next case.
        AppConfig::instance().setProtectedAdminEmail(QString());
        LocalUserService::instance().init();
        openHolders();
    }

    void cleanup() {
        // The administration goes first because it was built on a plain pointer to the session,
        // and both go before endCase().
        users.reset();
        session.reset();
        endCase();
    }

    void searchAndRoleFilter_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing asked") << ""
                                       << "All" << QStringList{"owner", "Sana", "Bilal", "Kashif"};
        QTest::newRow("capitals in the search") << "SANA"
                                                << "All" << QStringList{"Sana"};
        QTest::newRow("part of an e-mail") << "bilal@"
                                           << "All" << QStringList{"Bilal"};
        // Kashif has no e-mail and his username is "kashif_1", so only a search through usernames
        // could find him with this text; the expected list is empty.
        QTest::newRow("a username is not searched") << "kashif_1"
                                                    << "All" << QStringList();
        // Sana is stored as "admin" and Bilal as "Admin": the role filter must not depend on
        // capitals.
        QTest::newRow("admin finds Admin") << ""
                                           << "admin" << QStringList{"Sana", "Bilal"};
        QTest::newRow("owner") << ""
                               << "owner" << QStringList{"owner"};
        // Both conditions must hold. The letter "a" alone fits Sana, Bilal and Kashif, and of
        // these only Kashif is staff.
        QTest::newRow("search and role") << "a"
                                         << "staff" << QStringList{"Kashif"};
    }

    void searchAndRoleFilter() {
        QFETCH(QString, search);
        QFETCH(QString, role);
        QFETCH(QStringList, shown);
        const qint64 ownerId = store(localUser(QStringLiteral("owner@shop.test"), QStringLiteral("owner")));
        User sana = localUser(QStringLiteral("sana@shop.test"), QStringLiteral("admin"), ownerId);
        sana.name = QStringLiteral("Sana");
        User bilal = localUser(QStringLiteral("bilal@shop.test"), QStringLiteral("Admin"), ownerId);
        bilal.name = QStringLiteral("Bilal");
        User kashif =
            localUser(QString(), QStringLiteral("staff"), ownerId, std::nullopt, QStringLiteral("kashif_1"));
        kashif.name = QStringLiteral("Kashif");
        store(sana);
        store(bilal);
        store(kashif);
        runTask(users->loadUsers());
        users->setSearchQuery(search);
        users->setStatusFilter(role);
        // The holder keeps the query in lower case, "SANA" as "sana", and gives it back that way.
        QCOMPARE(users->searchQuery(), search.toLower());
        QCOMPARE(names(users->filteredUsers()), shown);
    }

    void loadingTheList_data() {
        QTest::addColumn<int>("localRows");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("serverListEmpty");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("requests");
        // With one local row and a connection the list is asked for once; with two rows the local
        // list stands and nothing is requested. Offline, nothing is requested either.
        QTest::newRow("no row, offline") << 0 << false << false << 0 << 0;
        QTest::newRow("one row, offline") << 1 << false << false << 1 << 0;
        // The server's list holds the owner again and its two sub-users.
        QTest::newRow("one row, online") << 1 << true << false << 3 << 1;
        // An empty answer must not wipe what is stored here: the owner's row is still listed.
        QTest::newRow("one row, online, empty server list") << 1 << true << true << 1 << 1;
        QTest::newRow("two rows, online") << 2 << true << false << 2 << 0;
    }

    void loadingTheList() {
        QFETCH(int, localRows);
        QFETCH(bool, online);
        QFETCH(bool, serverListEmpty);
        QFETCH(int, listed);
        QFETCH(int, requests);
        signIn();
        // Both accounts are made for every row of the table, so a case that expects no pulled
        // users proves that they were not asked for or not handed on.
        server.createAccount(unique(QStringLiteral("pulled1@shop.test")), ownerPassword,
                             QStringLiteral("staff"), owner.id);
        server.createAccount(unique(QStringLiteral("pulled2@shop.test")), ownerPassword,
                             QStringLiteral("admin"), owner.id);
        // Only with a local row can a session be resumed; the case without a row loads the list
        // with no user signed in.
        if (localRows > 0) {
            resume(store(localUser(ownerEmailOnServer(), QStringLiteral("owner"), std::nullopt, owner.id)));
        }
        if (localRows > 1) {
            store(localUser(QStringLiteral("local@shop.test"), QStringLiteral("staff"), 1));
        }
        if (serverListEmpty) {
            // The fault answers for the path in place of the server's own list: a proper success,
            // but with no user in it, although two sub-users exist there.
            DevFault empty;
            empty.status = 200;
            empty.body = R"({"success": true, "users": []})";
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/auth/users"), empty);
        }
        monitor->setConnected(online);
        // Made just before the load, so that notices caused by the sign-in or the change of
        // connection are not counted.
        QSignalSpy notified(users.get(), &UserAdministrationProvider::changed);
        runTask(users->loadUsers());
        QCOMPARE(users->users().size(), listed);
        QCOMPARE(requestsTo(QStringLiteral("GET"), QStringLiteral("/auth/users")), requests);
        QVERIFY(!users->isLoading());
        QVERIFY(notified.size() >= 2);
        if (listed == 3) {
            // The signed-in owner keeps its row and its local id.
            QCOMPARE(userWithEmail(ownerEmailOnServer())->id, session->currentUser()->id);
            // A row pulled from the server is marked as synced, so it does not wait to be sent
            // back.
            QVERIFY(users->users().at(1).isSynced == 1);
        }
    }

    void creatingASubUser_data() {
        // The body reads "setup" as follows: a text with "@" is an e-mail already stored here,
        // "sana_k" and "kashif_1" are usernames already stored here, and the other words choose a
        // database failure, the signed-in account or the role asked for. An empty "error" means
        // that the creation must succeed.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        QTest::newRow("online") << "" << true << "sana@shop.test"
                                << "" << typedPassword << "";
        QTest::newRow("online, username only") << "" << true << ""
                                               << "sana_k" << typedPassword << "";
        QTest::newRow("offline") << "" << false << "sana@shop.test"
                                 << "" << typedPassword << "";
        QTest::newRow("e-mail exists") << "sana@shop.test" << true << "sana@shop.test"
                                       << "" << typedPassword << "Email already exists";
        QTest::newRow("username taken") << "sana_k" << true << "new@shop.test"
                                        << "sana_k" << typedPassword << "Username already taken";
        // The empty e-mail of an account known by its username alone is no other account's.
        QTest::newRow("second username-only") << "kashif_1" << true << ""
                                              << "sana_k" << typedPassword << "";
        QTest::newRow("second username-only, offline") << "kashif_1" << false << ""
                                                       << "sana_k" << typedPassword << "";
        // Only the beginning of the message is given, and the body compares with startsWith(), so
        // the text after the colon is left open.
        QTest::newRow("rights refused by the database")
            << "rights fail" << true << "sana@shop.test"
            << "" << typedPassword << "Failed to create sub user: ";
        QTest::newRow("five characters") << "" << true << "sana@shop.test"
                                         << ""
                                         << "12345"
                                         << "Password must be at least 6 characters";
        // Nine characters as typed but five without the blanks, and the refusal shows that the
        // length is judged without them. A password that passes is still held with its blanks, as
        // typedPassword shows.
        QTest::newRow("six characters with blanks around") << "" << true << "sana@shop.test"
                                                           << ""
                                                           << "  12345  "
                                                           << "Password must be at least 6 characters";
        QTest::newRow("no add right") << "admin without add" << true << "sana@shop.test"
                                      << "" << typedPassword << "You don't have permission to add users.";
        QTest::newRow("owner role") << "owner role" << true << "sana@shop.test"
                                    << "" << typedPassword << "A user's role must be admin or staff.";
    }

    void creatingASubUser() {
        QFETCH(QString, setup);
        QFETCH(bool, online);
        QFETCH(QString, email);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // Names the server has not seen in an earlier case.
        email = unique(email);
        username = unique(username);
        const qint64 ownerId = signInOwnerHere();
        // The account in the way is stored on this computer only. Each name goes through unique()
        // just as the new user's does, otherwise the two would not clash.
        if (setup.contains(QLatin1Char('@'))) {
            store(localUser(unique(setup), QStringLiteral("staff"), ownerId));
        } else if (setup == QLatin1String("sana_k")) {
            store(localUser(QStringLiteral("other@shop.test"), QStringLiteral("staff"), ownerId, std::nullopt,
                            unique(setup)));
        } else if (setup == QLatin1String("kashif_1")) {
            store(localUser(QString(), QStringLiteral("staff"), ownerId, std::nullopt, unique(setup)));
        } else if (setup == QLatin1String("rights fail")) {
            // The row of the "users" module is refused, which is not the first module of the list.
            // The unchanged counts below then show that the user and the rights are stored
            // together or not at all.
            failInsertsInto(DatabaseService::db(), QStringLiteral("permissions"),
                            QStringLiteral("NEW.module = 'users'"));
        } else if (setup == QLatin1String("admin without add")) {
            // This replaces the owner's session with an admin's who may see and edit users but not
            // add them. The rights come from the signed-in account, so the owner's own are of no
            // help here.
            signInAdmin({QStringLiteral("users:view"), QStringLiteral("users:edit")});
        }
        monitor->setConnected(online);
        // Both counts are taken after the setup, so that the rows it stored are not mistaken for
        // rows of the call under test.
        const qint64 usersBefore = userCount();
        const qint64 rightsBefore = rightsCount();
        // An empty username in the table means none at all, so it is passed as no value and not as
        // an empty name.
        User user = newSubUser(
            email, setup == QLatin1String("owner role") ? QStringLiteral("owner") : QStringLiteral("staff"),
            password, username.isEmpty() ? std::nullopt : std::optional<QString>(username));
        const PermissionMatrix rights =
            matrixWith({QStringLiteral("products:view"), QStringLiteral("sales:delete")});
        const bool created = runTask(users->createSubUserWithPermissions(rights, user));
        QVERIFY(!users->isLoading());
        // The row stores the password as a hash, from which no registration could be sent later.
        // Until the server has the account, the typed password is therefore held in the secure
        // store under this key, which works for accounts with and without an e-mail.
        const QString heldKey = LocalUserService::pendingPasswordKeyOf(user);
        if (!error.isEmpty()) {
            QVERIFY(!created);
            QVERIFY2(users->errorMessage().value_or(QString()).startsWith(error),
                     qPrintable(users->errorMessage().value_or(QString())));
            QCOMPARE(userCount(), usersBefore);
            QCOMPARE(rightsCount(), rightsBefore);
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), 0);
            // A refused creation must not leave the typed password behind. The comparison is by
            // value, so it does not demand that the key is empty.
            QVERIFY(runTask(SecureStore::instance().read(heldKey)) != std::optional<QString>(typedPassword));
            return;
        }
        QVERIFY2(created, qPrintable(users->errorMessage().value_or(QString())));
        QVERIFY(!users->errorMessage());
        QCOMPARE(userCount(), usersBefore + 1);
        const std::optional<User> stored = userWithLogin(email.isEmpty() ? username : email);
        QVERIFY(stored);
        // The parent is the owner's local id, not the server's id for the owner.
        QCOMPARE(stored->parentId, std::optional<qint64>(ownerId));
        QVERIFY(PasswordHasher::isHash(stored->password));
        // One rights row a module, in the modules' order.
        const QList<UserPermission> rows =
            LocalPermissionService::instance().getPermissionsBySubUser(*stored->id);
        QCOMPARE(rows.size(), PermissionModules::keys().size());
        QCOMPARE(rows.first().module, QStringLiteral("dashboard"));
        QCOMPARE(rows.first().ownerId, ownerId);
        QCOMPARE(grantedOf(rows), (QStringList{"products:view", "sales:delete"}));
        if (!online) {
            QVERIFY(!stored->serverId);
            QCOMPARE(stored->isSynced, 0);
            // The held value is the password exactly as typed, blanks included, because the later
            // registration has to use what the user will type at sign-in.
            QCOMPARE(runTask(SecureStore::instance().read(heldKey)), std::optional<QString>(typedPassword));
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), 0);
            return;
        }
        QVERIFY(stored->serverId);
        QCOMPARE(stored->isSynced, 1);
        // Once the server has registered the account, the readable password has no further use and
        // must be gone.
        QVERIFY(!env.secureStore().contains(heldKey));
        QCOMPARE(grantedOf(serverRightsOf(*stored->serverId)),
                 (QStringList{"products:view", "sales:delete"}));
        // The server has the typed password: the new account signs in there with it.
        QCOMPARE(test_support::postJson(QStringLiteral("/auth/login"),
                                        {{QStringLiteral("email"), email.isEmpty() ? username : email},
                                         {QStringLiteral("password"), typedPassword}})
                     .status,
                 200);
        expectNoHashSent();
    }

    // The name and role are stored here only (the server takes no change of them): a change of them
    // alone sends nothing and leaves the row's sync state as it was; a change of rights is sent.
    void updatingASubUser_data() {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("failMidWrite");
        QTest::addColumn<bool>("rightsChange");
        QTest::newRow("online") << true << true << false << true;
        QTest::newRow("offline") << true << false << false << true;
        QTest::newRow("never registered, online") << false << true << false << true;
        QTest::newRow("forced failure mid-write") << true << true << true << true;
        QTest::newRow("name and role only, online") << true << true << false << false;
        QTest::newRow("name and role only, offline") << true << false << false << false;
    }

    void updatingASubUser() {
        QFETCH(bool, registered);
        QFETCH(bool, online);
        QFETCH(bool, failMidWrite);
        QFETCH(bool, rightsChange);
        const QString email = unique(QStringLiteral("sana@shop.test"));
        signInOwnerHere();
        // Unregistered: created while the server could not be asked, and without a password held for
        // it since.
        monitor->setConnected(registered);
        QVERIFY(runTask(users->createSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}),
                                                            newSubUser(email))));
        // Without the held password no later push can register the account either, so it stays
        // unknown to the server although the update below runs online.
        if (!registered) {
            runTask(SecureStore::instance().remove(LocalUserService::pendingPasswordKey(email)));
        }
        User stored = *userWithEmail(email);
        QCOMPARE(stored.serverId.has_value(), registered);
        monitor->setConnected(online);
        if (failMidWrite) {
            // Fails the write of the rights part-way. The checks below want the old name, the old
            // rights and the synced mark back, so name, role, rights and mark must be written as
            // one unit.
            failInsertsInto(DatabaseService::db(), QStringLiteral("permissions"),
                            QStringLiteral("NEW.module = 'reports'"));
        }
        // Forgets the requests of the creation above, which itself sent a registration and rights;
        // otherwise they would be counted as the update's.
        server.clearRequests();
        User changed = stored;
        changed.name = QStringLiteral("Sana Ahmed");
        changed.role = QStringLiteral("admin");
        // Without a change of rights the list is the same as at creation, so the provider has to
        // find out by comparing that there is nothing to send.
        const QStringList wanted = rightsChange ? QStringList{"customers:view", "customers:add"}
                                                : QStringList{"products:view"};
        const bool updated = runTask(users->updateSubUserWithPermissions(matrixWith(wanted), changed));
        const User after = *userWithEmail(email);
        const QStringList localRights =
            grantedOf(LocalPermissionService::instance().getPermissionsBySubUser(*stored.id));
        if (failMidWrite) {
            QVERIFY(!updated);
            QVERIFY(users->errorMessage().value_or(QString()).startsWith(
                QStringLiteral("Failed to update user: ")));
            QCOMPARE(localRights, QStringList{"products:view"});
            QCOMPARE(after.name, QStringLiteral("Sana Khan"));
            // The mark must not be left at 0 by the failed write, or the next push would send
            // rights that never changed.
            QCOMPARE(after.isSynced, 1);
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/permissions")), 0);
            return;
        }
        QVERIFY(updated);
        QCOMPARE(localRights, wanted);
        QCOMPARE(after.name, QStringLiteral("Sana Ahmed"));
        QCOMPARE(after.role, QStringLiteral("admin"));
        // The changed user carries the stored hash in its password field. An update must keep it
        // as it is; hashed a second time, it would no longer fit the password.
        QCOMPARE(after.password, stored.password);
        if (registered) {
            // Offline the server goes on with the rights it had at creation, while this computer
            // already has the new ones.
            const QStringList expected = online ? wanted : QStringList{"products:view"};
            QCOMPARE(grantedOf(serverRightsOf(*stored.serverId)), expected);
            // The server keeps the name and role it has.
            QString nameThere;
            QString roleThere;
            server.inServer([&](DevAccountServer& dev) {
                const auto account = dev.store().accountById(*stored.serverId);
                nameThere = account->name;
                roleThere = account->role;
            });
            QCOMPARE(nameThere, QStringLiteral("Sana Khan"));
            QCOMPARE(roleThere, QStringLiteral("staff"));
        }
        // Nothing waits to be sent that the server cannot take, and nothing is sent for it.
        QCOMPARE(after.isSynced, registered && (online || !rightsChange) ? 1 : 0);
        // Three things must come together for a request. In the "offline" row the account is
        // registered and its rights change, so nothing is sent now and the mark is 0; in "name and
        // role only, offline" nothing is sent either, but the mark stays 1.
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/permissions")),
                 registered && online && rightsChange ? 1 : 0);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), 0);
        expectNoHashSent();
    }

    void deletingAndGranting_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("error");
        QTest::newRow("own account") << "self" << true << false << "You cannot delete your own account.";
        QTest::newRow("owner row") << "owner" << true << false << "Owner account cannot be deleted.";
        QTest::newRow("protected admin") << "protected" << true << false << "Delete failed";
        // An account the server never had is deleted offline as well, since there is no right to
        // take away there.
        QTest::newRow("never registered") << "unregistered" << false << true << "";
        QTest::newRow("known to the server, online") << "registered" << true << true << "";
        // An account the server knows is deleted here only after the server has confirmed that its
        // rights are off. In this row and the two after it the confirmation is missing, so the
        // account must stay.
        QTest::newRow("known to the server, offline")
            << "registered" << false << false << "Connect to the internet to remove this user's access.";
        QTest::newRow("known to the server, server refuses")
            << "refused" << true << false << "Connect to the internet to remove this user's access.";
        QTest::newRow("known to the server, its answer lost")
            << "late" << true << false << "Connect to the internet to remove this user's access.";
        // For an id without a row the answer is true: there is nothing left to delete.
        QTest::newRow("an unknown id") << "unknown" << true << true << "";
    }

    // The admin signed in holds "users" add, edit and delete and "products" view.
    void deletingAndGranting() {
        QFETCH(QString, target);
        QFETCH(bool, online);
        QFETCH(bool, deleted);
        QFETCH(QString, error);
        const QString email = unique(QStringLiteral("sana@shop.test"));
        const qint64 ownerId = signInOwnerHere();
        AppConfig::instance().setProtectedAdminEmail(QStringLiteral("protected@shop.test"));
        // This is the connection for the creation only: created offline, the account gets no
        // server id. The table's "online" applies later, to the deletion.
        monitor->setConnected(target != QLatin1String("unregistered"));
        QVERIFY(runTask(users->createSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}),
                                                            newSubUser(email))));
        // From here on the admin asks, no longer the owner. Sana was created by the owner, so the
        // admin's rights played no part in it.
        const qint64 adminId = signInAdmin({QStringLiteral("users:view"), QStringLiteral("users:add"),
                                            QStringLiteral("users:edit"), QStringLiteral("users:delete"),
                                            QStringLiteral("products:view")});
        // The admin gives only what it has: "products" view, not "products" add.
        User sana = *userWithEmail(email);
        // The request would also take "products:view" away, which the admin may do; it is the
        // "products:add" it lacks that makes the whole call fail.
        QVERIFY(!runTask(
            users->updateSubUserWithPermissions(matrixWith({QStringLiteral("products:add")}), sana)));
        QCOMPARE(users->errorMessage(), std::optional<QString>(QStringLiteral(
                                            "You can only give or take away rights you have yourself.")));
        QVERIFY(!runTask(users->createSubUserWithPermissions(matrixWith({QStringLiteral("settings:view")}),
                                                             newSubUser(QStringLiteral("new@shop.test")))));
        QCOMPARE(users->errorMessage(), std::optional<QString>(QStringLiteral(
                                            "You can only give or take away rights you have yourself.")));
        // Both rights are the admin's own, so this passes. It also sets the two rights that the
        // checks after a failed deletion expect to find.
        QVERIFY(runTask(users->updateSubUserWithPermissions(
            matrixWith({QStringLiteral("products:view"), QStringLiteral("users:view")}), sana)));

        qint64 id = *sana.id;
        // Lives to the end of the function because the answer is released only after the deletion
        // has already failed.
        HeldAnswer late;
        if (target == QLatin1String("self")) {
            id = adminId;
        } else if (target == QLatin1String("owner")) {
            id = ownerId;
        } else if (target == QLatin1String("protected")) {
            id = store(localUser(QStringLiteral("protected@shop.test"), QStringLiteral("admin"), ownerId));
        } else if (target == QLatin1String("unknown")) {
            // Far above the few local ids a case hands out, so no row has it.
            id = 9999;
        } else if (target == QLatin1String("refused")) {
            DevFault refusal;
            refusal.status = 500;
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/permissions"), refusal);
        } else if (target == QLatin1String("late")) {
            // The server takes the rights away; its answer comes after this computer gave up waiting.
            ApiClient::setTimeLimit(std::chrono::milliseconds(150));
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/permissions"), late.on());
        }
        // Sana was read before the deletion, so the server id is still at hand when the local row
        // is gone.
        const bool known = sana.serverId.has_value();
        monitor->setConnected(online);
        server.clearRequests();
        const qint64 rightsBefore = rightsCount();
        const bool answered = runTask(users->deleteUser(id));
        // The time limit is shared by all requests. It goes back to its default before the first
        // comparison, since a failing one leaves the function and would leave 150 ms for the cases
        // after it.
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        QCOMPARE(answered, deleted);
        if (!deleted) {
            QCOMPARE(users->errorMessage(), std::optional<QString>(error));
            QVERIFY(LocalUserService::instance().getUserById(id).has_value());
            QCOMPARE(rightsCount(), rightsBefore);
            if (target == QLatin1String("late")) {
                // The account keeps its rights here; the next push gives them back to it there.
                server.faults().clear();
                // Waits until the server has seen the deletion's request, then lets its answer go.
                // The faults are cleared before that so that the push below gets ordinary answers.
                QTRY_VERIFY(!server.requests().isEmpty());
                late.release(server);
                // The rights really are gone on the server although the deletion was answered as
                // failed. The two ends now differ, and the row must be marked with 0 or the next
                // push would pass it by.
                QCOMPARE(grantedOf(serverRightsOf(*sana.serverId)), QStringList());
                QCOMPARE(LocalUserService::instance().getUserById(id)->isSynced, 0);
                runTask(users->syncUnsyncedUsers());
                QCOMPARE(LocalUserService::instance().getUserById(id)->isSynced, 1);
            }
            // Whoever was to be deleted, Sana's rights on the server are the two given above. For
            // "late" this holds only because the push has just sent them again.
            if (known && target != QLatin1String("refused")) {
                QCOMPARE(grantedOf(serverRightsOf(*sana.serverId)),
                         (QStringList{"products:view", "users:view"}));
            }
            return;
        }
        QVERIFY(!LocalUserService::instance().getUserById(id).has_value());
        if (target == QLatin1String("unknown")) {
            return;
        }
        QCOMPARE(LocalPermissionService::instance().getPermissionsBySubUser(id).size(), 0);
        // Matters most for the account created offline: its typed password was still held for a
        // registration that will not come any more.
        QVERIFY(!env.secureStore().contains(LocalUserService::pendingPasswordKey(email)));
        if (known) {
            // The account keeps no right on the server: every module's rights are sent as off.
            const QList<UserPermission> left = serverRightsOf(*sana.serverId);
            // The rights are switched off, not removed: the server still has one row for each
            // module, with nothing granted in it.
            QCOMPARE(left.size(), PermissionModules::keys().size());
            QCOMPARE(grantedOf(left), QStringList());
        } else {
            QCOMPARE(server.requests().size(), 0);
        }
    }

    // The admin holds the edit and delete rights on users, so the refusals here come from who the
    // target is and not from a missing right.
    void nobodyChangesTheOwnerOrThemselves() {
        const qint64 ownerId = signInOwnerHere();
        const qint64 adminId = signInAdmin({QStringLiteral("users:edit"), QStringLiteral("users:delete")});
        User self = *LocalUserService::instance().getUserById(adminId);
        User shopOwner = *LocalUserService::instance().getUserById(ownerId);
        QVERIFY(!users->mayChangeUser(self, QStringLiteral("edit")));
        QVERIFY(!users->mayChangeUser(shopOwner, QStringLiteral("delete")));
        QVERIFY(!runTask(users->updateSubUserWithPermissions(PermissionModules::emptyMatrix(), self)));
        QCOMPARE(users->errorMessage(),
                 std::optional<QString>(QStringLiteral("You cannot change your own account.")));
        // The copy handed in claims to be staff. The refusal must therefore rest on the role in
        // the stored row, not on the one in the argument, or an owner could be edited by
        // relabelling it first.
        shopOwner.role = QStringLiteral("staff");
        QVERIFY(!runTask(users->updateSubUserWithPermissions(PermissionModules::emptyMatrix(), shopOwner)));
        QCOMPARE(users->errorMessage(),
                 std::optional<QString>(QStringLiteral("Owner account cannot be edited.")));
        QCOMPARE(LocalUserService::instance().getUserById(ownerId)->role, QStringLiteral("owner"));
    }

    // The users' push: what it sends for each kind of waiting row, and that no request ever carries a
    // stored password hash.
    // Only the owner changes an admin's rights (the server refuses anyone else, so this computer does
    // first): an admin may rename another admin or add one without rights, but give, take or remove with
    // the account none of an admin's rights; the owner may.
    void onlyTheOwnerChangesAnAdminsRights() {
        signInOwnerHere();
        const QString email = unique(QStringLiteral("helper@shop.test"));
        QVERIFY(runTask(users->createSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}),
                                                            newSubUser(email, QStringLiteral("admin")))));
        // The account must be known to the server, as its rights there are compared after the
        // refusals below.
        QVERIFY(userWithEmail(email)->serverId.has_value());
        signInAdmin({QStringLiteral("users:view"), QStringLiteral("users:add"), QStringLiteral("users:edit"),
                     QStringLiteral("users:delete"), QStringLiteral("products:view")});
        const QString refusal = QString::fromLatin1(RightsGrant::adminRightsRefusal);
        User helper = *userWithEmail(email);

        // The admin holds "users:view" itself, so the rule on giving only one's own rights would
        // let this pass. The refusal comes from the helper's being an admin.
        QVERIFY(!runTask(users->updateSubUserWithPermissions(
            matrixWith({QStringLiteral("products:view"), QStringLiteral("users:view")}), helper)));
        QCOMPARE(users->errorMessage(), std::optional<QString>(refusal));
        QVERIFY(!runTask(users->updateSubUserWithPermissions(matrixWith({}), helper)));
        QCOMPARE(users->errorMessage(), std::optional<QString>(refusal));
        // Deleting the account would switch its rights off, so it counts as a change of an admin's
        // rights.
        QVERIFY(!runTask(users->deleteUser(*helper.id)));
        QCOMPARE(users->errorMessage(), std::optional<QString>(refusal));
        // After three refused calls the helper has the same single right on this computer and on
        // the server.
        QCOMPARE(grantedOf(LocalPermissionService::instance().getPermissionsBySubUser(*helper.id)),
                 QStringList{"products:view"});
        QCOMPARE(grantedOf(serverRightsOf(*helper.serverId)), QStringList{"products:view"});

        // A staff account made an admin is an admin's rights too.
        const QString staffEmail = unique(QStringLiteral("clerk@shop.test"));
        QVERIFY(runTask(users->createSubUserWithPermissions(matrixWith({}), newSubUser(staffEmail))));
        User clerk = *userWithEmail(staffEmail);
        // The stored role is still staff; only the wanted one is admin. Role and rights change in
        // one call, so the check must look at the new role as well.
        clerk.role = QStringLiteral("admin");
        QVERIFY(
            !runTask(users->updateSubUserWithPermissions(matrixWith({QStringLiteral("users:view")}), clerk)));
        QCOMPARE(users->errorMessage(), std::optional<QString>(refusal));

        // The same rights with another name: nothing of the admin's rights changes, so the rename
        // passes.
        helper.name = QStringLiteral("Helper");
        QVERIFY(runTask(
            users->updateSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}), helper)));
        QVERIFY(!runTask(users->createSubUserWithPermissions(
            matrixWith({QStringLiteral("products:view")}),
            newSubUser(unique(QStringLiteral("second@shop.test")), QStringLiteral("admin")))));
        QCOMPARE(users->errorMessage(), std::optional<QString>(refusal));
        // An admin without any right can be added by another admin, and online it is registered
        // with the server at once.
        const QString bare = unique(QStringLiteral("bare@shop.test"));
        QVERIFY(runTask(
            users->createSubUserWithPermissions(matrixWith({}), newSubUser(bare, QStringLiteral("admin")))));
        QVERIFY(userWithEmail(bare)->serverId.has_value());
    }

    void usersPush_data() {
        // The two numbers count the requests of a single push. "synced" and "hasServerId" describe
        // the row after it, and "logged" is a text the log must mention, with an empty one asking
        // for nothing.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("registrations");
        QTest::addColumn<int>("rightsSent");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("hasServerId");
        QTest::addColumn<QString>("logged");
        QTest::newRow("created offline") << "offline" << 1 << 1 << true << true << "";
        QTest::newRow("no password held") << "no password" << 0 << 0 << false << false << "no password held";
        QTest::newRow("signed in without a server id")
            << "no parent id" << 0 << 0 << false << false << "waits for its owner's server id";
        QTest::newRow("server refuses the registration")
            << "taken" << 1 << 0 << false << false << "not registered";
        // The registration succeeds and the rights fail, so the row has a server id but still
        // waits. Keeping that id is what stops the next push from registering the account again.
        QTest::newRow("server refuses the rights")
            << "rights refused" << 1 << 1 << false << true << "User sync failed";
        QTest::newRow("known, rights changed") << "known" << 0 << 1 << true << true << "";
    }

    void usersPush() {
        QFETCH(QString, setup);
        QFETCH(int, registrations);
        QFETCH(int, rightsSent);
        QFETCH(bool, synced);
        QFETCH(bool, hasServerId);
        QFETCH(QString, logged);
        const QString email = unique(QStringLiteral("sana.khan@shop.test"));
        signInOwnerHere();
        // Apart from "known", the sub-user is created offline, which leaves a row without a server
        // id and with its password held.
        monitor->setConnected(setup == QLatin1String("known"));
        QVERIFY(runTask(users->createSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}),
                                                            newSubUser(email))));
        const qint64 id = *userWithEmail(email)->id;
        if (setup == QLatin1String("known")) {
            // Changed later by another way than the holder: its rights wait.
            markUnsynced(id);
        } else if (setup == QLatin1String("no password")) {
            runTask(SecureStore::instance().remove(LocalUserService::pendingPasswordKey(email)));
        } else if (setup == QLatin1String("no parent id")) {
            // The sub-user is registered under its owner's id on the server, so without that id
            // the push has to leave it waiting and send nothing.
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE users SET serverId = NULL WHERE role = 'owner'"));
            // The session is read again from the changed row. Without this it would be the
            // situation of ownerRowsAreMarkedWithoutARequest, where the push gives the owner's row
            // its server id back.
            resume(*session->currentUser()->id);
        } else if (setup == QLatin1String("taken")) {
            // The address was free when the sub-user was made offline and is taken on the server
            // by the time of the push, so the registration is sent and refused.
            server.createAccount(email, ownerPassword, QStringLiteral("staff"), owner.id);
        } else if (setup == QLatin1String("rights refused")) {
            DevFault refusal;
            refusal.status = 500;
            // The fault answers one request and is then used up, so the second push at the end of
            // this test gets through.
            refusal.times = 1;
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/permissions"), refusal);
        }
        monitor->setConnected(true);
        // Only the push's own requests are to be counted, and the log below is likewise opened
        // just before it.
        server.clearRequests();
        LogCapture log;
        runTask(users->syncUnsyncedUsers());
        const User after = *userWithEmail(email);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), registrations);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/permissions")), rightsSent);
        QCOMPARE(after.isSynced, synced ? 1 : 0);
        QCOMPARE(after.serverId.has_value(), hasServerId);
        if (!logged.isEmpty()) {
            QVERIFY2(log.mentions(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
        }
        // The list shows the push's outcome.
        QCOMPARE(users->users().size(), 2);
        expectNoHashSent();
        // Searched without its leading blanks, so the password is found in the log whether it was
        // written whole or trimmed.
        QVERIFY(!log.mentions(typedPassword.trimmed()));
        if (setup == QLatin1String("offline")) {
            // Registered under the e-mail's first part, with the password typed for it.
            QCOMPARE(after.username, std::optional<QString>(email.section(QLatin1Char('@'), 0, 0)));
            // After the registration the held password must be gone, as it is when a sub-user is
            // created online.
            QVERIFY(!env.secureStore().contains(LocalUserService::pendingPasswordKey(email)));
            QCOMPARE(grantedOf(serverRightsOf(*after.serverId)), QStringList{"products:view"});
        }
        if (setup == QLatin1String("rights refused")) {
            // Registered once: the next push sends only the rights.
            server.clearRequests();
            runTask(users->syncUnsyncedUsers());
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), 0);
            QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/permissions")), 1);
            QCOMPARE(userWithEmail(email)->isSynced, 1);
        }
    }

    // Two accounts known by their username alone, made while the server could not be asked: each is
    // stored, edited, sent and signed in as itself, never taken for the other.
    void twoAccountsWithoutEmail() {
        signInOwnerHere();
        // Both accounts have an empty e-mail, so the username is the only login that tells them
        // apart. Passwords and rights differ too, so that a mix-up shows at whichever step it
        // happens.
        const QString first = unique(QStringLiteral("till_one"));
        const QString second = unique(QStringLiteral("till_two"));
        const QString firstPassword = QStringLiteral("first-pass1");
        const QString secondPassword = QStringLiteral("second-pass2");
        monitor->setConnected(false);
        QVERIFY(runTask(users->createSubUserWithPermissions(
            matrixWith({QStringLiteral("products:view")}),
            newSubUser(QString(), QStringLiteral("staff"), firstPassword, first))));
        // The first account already has an empty e-mail. This creation must not be refused as
        // "Email already exists" because of it.
        QVERIFY2(runTask(users->createSubUserWithPermissions(
                     matrixWith({QStringLiteral("sales:view")}),
                     newSubUser(QString(), QStringLiteral("staff"), secondPassword, second))),
                 qPrintable(users->errorMessage().value_or(QString())));
        User one = *userWithLogin(first);
        User two = *userWithLogin(second);
        QVERIFY(one.id != two.id);
        QCOMPARE(one.email, QString());
        QCOMPARE(two.email, QString());
        // The key must come from the username here. Made from the empty e-mail it would be the
        // same for both, and the second password would replace the first.
        QCOMPARE(runTask(SecureStore::instance().read(LocalUserService::pendingPasswordKeyOf(one))),
                 std::optional<QString>(firstPassword));
        QCOMPARE(runTask(SecureStore::instance().read(LocalUserService::pendingPasswordKeyOf(two))),
                 std::optional<QString>(secondPassword));

        // Edited: the second's name, role and rights change; the first's stay.
        two.name = QStringLiteral("Till Two");
        two.role = QStringLiteral("admin");
        // The row to change must be found by its id: looked up by the empty e-mail, the update
        // could land on the first account. The checks on the first one below guard against that.
        QVERIFY(runTask(users->updateSubUserWithPermissions(
            matrixWith({QStringLiteral("sales:view"), QStringLiteral("customers:view")}), two)));
        QCOMPARE(LocalUserService::instance().getUserById(*two.id)->name, QStringLiteral("Till Two"));
        QCOMPARE(LocalUserService::instance().getUserById(*one.id)->name, one.name);
        QCOMPARE(LocalUserService::instance().getUserById(*one.id)->role, QStringLiteral("staff"));
        QCOMPARE(grantedOf(LocalPermissionService::instance().getPermissionsBySubUser(*one.id)),
                 QStringList{"products:view"});

        // Sent: each registered under its own username with its own password, then its own rights.
        monitor->setConnected(true);
        server.clearRequests();
        runTask(users->syncUnsyncedUsers());
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/register")), 2);
        // Read again by local id, because the copies from before the push have no server id yet.
        one = *LocalUserService::instance().getUserById(*one.id);
        two = *LocalUserService::instance().getUserById(*two.id);
        QVERIFY(one.serverId && two.serverId);
        QVERIFY(*one.serverId != *two.serverId);
        QCOMPARE(one.isSynced, 1);
        QCOMPARE(two.isSynced, 1);
        QCOMPARE(one.username, std::optional<QString>(first));
        QCOMPARE(two.username, std::optional<QString>(second));
        QCOMPARE(grantedOf(serverRightsOf(*one.serverId)), QStringList{"products:view"});
        QCOMPARE(grantedOf(serverRightsOf(*two.serverId)), (QStringList{"sales:view", "customers:view"}));
        QVERIFY(!env.secureStore().contains(LocalUserService::pendingPasswordKeyOf(one)));
        QVERIFY(!env.secureStore().contains(LocalUserService::pendingPasswordKeyOf(two)));
        // Signs in at the server once for each account, with the username sent in the "email"
        // field. A status of 200 alone would not be enough; the id in the answer shows that the
        // login leads to the right account.
        for (const auto& [login, password, serverId] :
             {std::tuple{first, firstPassword, *one.serverId}, std::tuple{second, secondPassword, *two.serverId}}) {
            const ApiResponse answer = test_support::postJson(
                QStringLiteral("/auth/login"),
                {{QStringLiteral("email"), login}, {QStringLiteral("password"), password}});
            QCOMPARE(answer.status, 200);
            QCOMPARE(answer.jsonObject().value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger(),
                     serverId);
        }
        expectNoHashSent();

        // Signed in on this computer, each as itself with its own rights.
        runTask(session->logout());
        // The session must take its rights from the account that signed in: the first one sees
        // products and not sales, though the second one has sales.
        QVERIFY(runTask(session->loginUser(first, firstPassword, false)));
        QCOMPARE(session->currentUser()->id, one.id);
        QVERIFY(session->hasPermission(QStringLiteral("products"), QStringLiteral("view")));
        QVERIFY(!session->hasPermission(QStringLiteral("sales"), QStringLiteral("view")));
        runTask(session->logout());
        QVERIFY(runTask(session->loginUser(second, secondPassword, false)));
        QCOMPARE(session->currentUser()->id, two.id);
        QVERIFY(session->hasPermission(QStringLiteral("customers"), QStringLiteral("view")));
        runTask(session->logout());

        // Signed in on the server (no password here): the answer goes to the second's own row.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE users SET password = '' WHERE id = ?"),
                         {*two.id});
        // The background sign-ins of the local ones are over first.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        // Cleared only when no request is under way any more, so the one login counted below can
        // come from the next sign-in alone.
        server.clearRequests();
        QVERIFY2(runTask(session->loginUser(second, secondPassword, false)),
                 qPrintable(session->errorMessage().value_or(QString())));
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/login")), 1);
        QCOMPARE(session->currentUser()->id, two.id);
        // The owner and the two accounts: the server's answer was written into the second's
        // existing row and did not add one.
        QCOMPARE(userCount(), 3);
        const User firstAfter = *LocalUserService::instance().getUserById(*one.id);
        QCOMPARE(firstAfter.serverId, one.serverId);
        QCOMPARE(firstAfter.username, std::optional<QString>(first));
        QCOMPARE(firstAfter.name, one.name);
        // The first account also has an empty e-mail, so an answer stored by e-mail could have
        // overwritten its password. Its hash must still fit its own.
        QVERIFY(PasswordHasher::verify(firstAfter.password, firstPassword));
        const User secondAfter = *LocalUserService::instance().getUserById(*two.id);
        QCOMPARE(secondAfter.username, std::optional<QString>(second));
        // The password emptied above is stored again as a hash of the one just typed, so the next
        // sign-in can be checked on this computer.
        QVERIFY(PasswordHasher::verify(secondAfter.password, secondPassword));
    }

    // The push has nothing to send for an owner's row and only marks it in the database. A row
    // left at 0 would otherwise wait for ever.
    void ownerRowsAreMarkedWithoutARequest() {
        const qint64 ownerId = signInOwnerHere();
        // This second owner is not the one signed in, so there is no server id to fill in for it.
        // It is marked as synced all the same.
        const qint64 otherOwner =
            store(localUser(QStringLiteral("earlier-owner@shop.test"), QStringLiteral("owner")));
        // The signed-in owner's row lost its server id; another owner's row never had one.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE users SET serverId = NULL, isSynced = 0"));
        server.clearRequests();
        runTask(users->syncUnsyncedUsers());
        QCOMPARE(server.requests().size(), 0);
        const User own = *LocalUserService::instance().getUserById(ownerId);
        const User other = *LocalUserService::instance().getUserById(otherOwner);
        // The signed-in owner's row gets its server id back, which its sub-users need before they
        // can be registered.
        QCOMPARE(own.serverId, std::optional<qint64>(owner.id));
        QCOMPARE(own.isSynced, 1);
        QVERIFY(!other.serverId);
        QCOMPARE(other.isSynced, 1);
    }

    void theStaffUserReachesOnlyItsModules() {
        signInOwnerHere();
        QVERIFY(runTask(
            users->createSubUserWithPermissions(matrixWith({QStringLiteral("products:view")}),
                                                newSubUser(unique(QStringLiteral("clerk@shop.test"))))));
        runTask(session->logout());
        // Within a case unique() gives the same text each time, so this is the e-mail the account
        // was created with.
        QVERIFY(runTask(session->loginUser(unique(QStringLiteral("clerk@shop.test")), typedPassword, false)));
        QVERIFY(session->hasPermission(QStringLiteral("products"), QStringLiteral("view")));
        QVERIFY(!session->hasPermission(QStringLiteral("products"), QStringLiteral("add")));
        // Runs through the full list of modules, so a module added later is covered without a
        // change here.
        for (const QString& module : PermissionModules::keys()) {
            if (module != QLatin1String("products")) {
                QVERIFY2(!session->hasPermission(module, QStringLiteral("view")), qPrintable(module));
            }
        }
        QCOMPARE(grantedOf(serverRightsOf(*session->currentUser()->serverId)), QStringList{"products:view"});
    }

private:
    // An e-mail or a username of this case: the server keeps the accounts of the cases before.
    QString unique(const QString& text) const {
        // Empty stands for "no e-mail" or "no username" in the tables and must stay empty; with a
        // number added it would turn into a login.
        if (text.isEmpty()) {
            return text;
        }
        if (!text.contains(QLatin1Char('@'))) {
            // In case 12 "till_one" becomes "till_one_12".
            return text + QStringLiteral("_%1").arg(caseNumber);
        }
        return text.section(QLatin1Char('@'), 0, 0) + QStringLiteral("%1@").arg(caseNumber) +
               text.section(QLatin1Char('@'), 1);
    }

    QString ownerEmailOnServer() {
        // Asked from the server by the owner's id, so that the local row carries the very address
        // the server has for this account.
        QString email;
        server.inServer([&](DevAccountServer& dev) { email = dev.store().accountById(owner.id)->email; });
        return email;
    }

    void resume(qint64 id) {
        // With somebody already signed in both holders are built anew, so nothing of the former
        // session is carried into the next one.
        if (session->currentUser()) {
            openHolders();
        }
        // The restore below finds its user through this preference, so it must be written first,
        // and the row with that id must already be stored.
        Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
        QVERIFY(runTask(session->restoreLocalSessionForPin()));
    }

    // The shop's owner on the server and on this computer, signed in; answers its local id.
    qint64 signInOwnerHere() {
        // This comes first: it sets up the owner on the server, whose id the binding and the local
        // row need.
        signIn();
        // This computer's data belongs to the owner's shop.
        LocalShopBinding::instance().bind(owner.id);
        // The local row carries the owner's server id, without which sub-users would only wait and
        // not be registered.
        const qint64 id =
            store(localUser(ownerEmailOnServer(), QStringLiteral("owner"), std::nullopt, owner.id));
        resume(id);
        return id;
    }

    // An admin of the owner's shop with the given rights ("users:add") here and on the server, signed
    // in with its own token; answers its local id.
    qint64 signInAdmin(const QStringList& granted) {
        // The server account is made first because its id goes into both the rights request and
        // the local row.
        const auto admin = server.createAccount(unique(QStringLiteral("admin@shop.test")), ownerPassword,
                                                QStringLiteral("admin"), owner.id);
        QJsonArray rights;
        for (const ModuleAccess& access : matrixWith(granted)) {
            rights.append(QJsonObject{{QStringLiteral("module"), access.module},
                                      {QStringLiteral("canView"), access.canView},
                                      {QStringLiteral("canAdd"), access.canAdd},
                                      {QStringLiteral("canEdit"), access.canEdit},
                                      {QStringLiteral("canDelete"), access.canDelete}});
        }
        const QJsonObject body{{QStringLiteral("userId"), admin.id}, {QStringLiteral("permissions"), rights}};
        // Sent with the owner's token, since the server lets nobody else change an admin's rights.
        // The function returns a value, so QVERIFY with its plain return cannot be used here and a
        // failure ends the run.
        if (test_support::postJson(QStringLiteral("/permissions"), body, owner.token).status != 201) {
            qFatal("the admin's rights could not be stored on the server");
        }
        // Taken from the current session, so signInOwnerHere() must have run before; without a
        // signed-in user there would be no id to read.
        const qint64 ownerId = *session->currentUser()->id;
        const qint64 id = store(
            localUser(unique(QStringLiteral("admin@shop.test")), QStringLiteral("admin"), ownerId, admin.id));
        // The same rights are stored here under local ids. The checks on this computer and those
        // on the server must agree, or a refusal could come from the wrong end.
        QList<UserPermission> rows;
        for (const ModuleAccess& access : matrixWith(granted)) {
            UserPermission row;
            row.ownerId = ownerId;
            row.subUserId = id;
            row.module = access.module;
            row.canView = access.canView;
            row.canAdd = access.canAdd;
            row.canEdit = access.canEdit;
            row.canDelete = access.canDelete;
            rows.append(row);
        }
        LocalPermissionService::instance().addPermissionsBulk(rows);
        // The admin's session first: a token is its own account's.
        resume(id);
        runTask(TokenStore::setToken(admin.token));
        return id;
    }

    // The rights the server holds for a sub-user.
    QList<UserPermission> serverRightsOf(qint64 serverId) {
        QList<UserPermission> rows;
        for (const QJsonValue& value : serverRows(QStringLiteral("permissions"))) {
            const QJsonObject row = value.toObject();
            // The id here is the account's id on the server, not its local one. An account without
            // rows gives an empty list, which grantedOf() shows in the same way as rows with
            // everything off.
            if (row.value(QStringLiteral("subUserId")).toInteger() != serverId) {
                continue;
            }
            UserPermission right;
            right.module = row.value(QStringLiteral("module")).toString();
            // The flags are read as the numbers 1 and 0. A missing value or one that is not a
            // number reads as 0, so as a right not granted.
            right.canView = row.value(QStringLiteral("canView")).toInteger() == 1;
            right.canAdd = row.value(QStringLiteral("canAdd")).toInteger() == 1;
            right.canEdit = row.value(QStringLiteral("canEdit")).toInteger() == 1;
            right.canDelete = row.value(QStringLiteral("canDelete")).toInteger() == 1;
            rows.append(right);
        }
        return rows;
    }

    // No request the server saw carried a stored password hash.
    void expectNoHashSent() {
        // The marker is the beginning of an encoded Argon2id hash. Only requests since the last
        // clearRequests() are seen, so call this before clearing again.
        for (const DevRecordedRequest& request : server.requests()) {
            QVERIFY2(!request.body.contains("$argon2id$"), qPrintable(request.path));
        }
    }

    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // The session holder and the administration beside it, as the program pairs them.
    void openHolders() {
        // Dropped before the session is replaced: assigning the new session destroys the old one,
        // to which the administration still has a plain pointer.
        users.reset();
        session = std::make_unique<UserProvider>();
        users = std::make_unique<UserAdministrationProvider>(session.get());
    }

    // Declared before the administration so that it is destroyed after it, members being destroyed
    // in reverse order.
    std::unique_ptr<UserProvider> session;
    std::unique_ptr<UserAdministrationProvider> users;
    int caseNumber = 0;
};

QTEST_GUILESS_MAIN(UserAdministrationTest)
#include "user_administration_provider_test.moc"
