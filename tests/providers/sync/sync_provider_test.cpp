#include "core/network/api_client.h"
#include "core/security/private_files.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "models/category.h"
#include "models/order.h"
#include "providers/app_providers.h"
#include "providers/category_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"
#include "services/backup_file.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_category_service.h"
#include "services/local_pending_delete_service.h"
#include "services/order_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/file_mode.h"
#include "support/forced_failure.h"
#include "support/held_answer.h"
#include "support/held_step.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
qint64 localCount(const QString& table) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
}
} // namespace

// The restore from the server's full backup.
class SyncProviderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        // The server's account ids then never match this computer's first local id.
        server.createAccount(QStringLiteral("first@shop.test"), QStringLiteral("secret1"));
    }

    void init() {
        env.resetDatabase();
        monitor->setConnected(true);
        server.faults().clear();
        owner = server.createAccount(ownerEmail(++accounts), QStringLiteral("secret1"));
        // The owner signed in on this computer, as a restore needs.
        users = std::make_unique<UserProvider>();
        QVERIFY(runTask(users->loginUser(ownerEmail(accounts), QStringLiteral("secret1"), false)));
        SyncManager::prepareStores();
    }

    void cleanup() {
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        users.reset();
    }

    // A backup of 10 categories and 40 SIMs for a shop of two accounts: 52 rows, each under the
    // server's id, marked sent.
    void aBackupReplacesTheTables() {
        seedCategories(10);
        seedSims(40);
        const auto staff = server.createAccount(QStringLiteral("staff%1@shop.test").arg(accounts),
                                                QStringLiteral("secret1"), QStringLiteral("staff"), owner.id);
        Q_UNUSED(staff);
        LocalCategoryService::instance().init();
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                           "VALUES ('Old', 1, '2026-01-01T00:00:00.000', 1, 999)"));
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.restoreFromCloud()));
        QCOMPARE(restore.lastTotalRows(), 52);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories")), 10);
        QCOMPARE(restore.lastCounts().value(QStringLiteral("users")), 2);
        QCOMPARE(restore.progress(), QStringLiteral("Restore complete"));
        QVERIFY(!restore.isRestoring());
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Old'")), 0);
        QCOMPARE(localCount(QStringLiteral("categories WHERE id = serverId AND isSynced = 1")), 10);
    }

    void renamedKeysLandInTheirColumns() {
        server.inServer([this](DevAccountServer& dev) {
            dev.store().insert(owner.id, QStringLiteral("stock_movements"),
                               QJsonObject{{"productId", 3},
                                           {"change", -2},
                                           {"reason", "sale"},
                                           {"movedAt", "2026-02-03T10:00:00.000"},
                                           {"newerField", "x"}});
            dev.store().insert(
                owner.id, QStringLiteral("permissions"),
                QJsonObject{{"userId", 2}, {"subUserId", 7}, {"module", "sales"}, {"canView", true}});
        });
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.restoreFromCloud()));
        const auto movement =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM stock_movements"));
        QVERIFY(movement);
        QCOMPARE(movement->value(QStringLiteral("createdAt")).toString(),
                 QStringLiteral("2026-02-03T10:00:00.000"));
        QCOMPARE(movement->value(QStringLiteral("id")), movement->value(QStringLiteral("serverId")));
        const auto right =
            SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM permissions"));
        QVERIFY(right);
        QCOMPARE(right->value(QStringLiteral("ownerId")).toLongLong(), 2);
        QCOMPARE(right->value(QStringLiteral("canView")).toInt(), 1);
        QCOMPARE(right->value(QStringLiteral("isSynced")).toInt(), 1);
    }

    // A user keeps this computer's password of the same e-mail in any letter case; a new one gets
    // none, and the backup's own is never stored.
    void passwordsStayThoseOfThisComputer() {
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO users (name, email, password, role, createdOn, isSynced) VALUES "
                           "('Owner', ?, 'local-hash', 'owner', '2026-01-01T00:00:00.000', 1)"),
            {QStringLiteral("RESTORE%1@SHOP.TEST").arg(accounts)});
        server.createAccount(QStringLiteral("new%1@shop.test").arg(accounts), QStringLiteral("secret1"),
                             QStringLiteral("staff"), owner.id);
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.restoreFromCloud()));
        const QList<RowMap> users = SqlRows::query(
            DatabaseService::db(), QStringLiteral("SELECT email, password FROM users ORDER BY id"));
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.at(0).value(QStringLiteral("password")).toString(), QStringLiteral("local-hash"));
        QCOMPARE(users.at(1).value(QStringLiteral("password")).toString(), QString());
    }

    void refusals_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("error");
        QTest::newRow("offline") << "offline"
                                 << "No internet connection.";
        QTest::newRow("signed out") << "signed out"
                                    << "Session expired. Please sign in again.";
        QTest::newRow("staff account (403)") << "403"
                                             << "SubUser not allowed to perform full sync";
        QTest::newRow("changes not yet sent")
            << "pending"
            << "2 change(s) on this device have not reached the server yet (pending_deletes 2). Back up first, "
               "then restore.";
        QTest::newRow("an answer too large to read")
            << "too large"
            << "The server's answer was too large (over 2048 MB), so it was not read. Nothing was restored: "
               "the data on this device is as it was.";
        QTest::newRow("the database fails midway") << "database failure"
                                                   << "no such table";
        QTest::newRow("a table that cannot be cleared")
            << "clear fails"
            << "Restore: the table categories could not be cleared";
        QTest::newRow("data is not an object") << "data array"
                                               << "The server did not return a backup.";
        QTest::newRow("the signed-in account is not among the users")
            << "other shop"
            << "The backup does not hold the signed-in account. Nothing was changed.";
        QTest::newRow("the signed-in account's entry cannot be read")
            << "unreadable account"
            << "The backup does not hold the signed-in account. Nothing was changed.";
        QTest::newRow("the signed-in account's status is an object")
            << "account status object"
            << "The backup does not hold the signed-in account. Nothing was changed.";
        QTest::newRow("an answer cut short after some rows") << "cut"
                                                             << "The backup could not be read (";
        QTest::newRow("an answer that is not JSON") << "not json"
                                                    << "The backup could not be read (Invalid value. at byte 0)";
        QTest::newRow("no success") << "no success"
                                    << "The server did not return a backup.";
    }

    // Each refusal leaves the local tables exactly as they were.
    void refusals() {
        QFETCH(QString, situation);
        QFETCH(QString, error);
        seedCategories(6);
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                           "VALUES ('Kept', 1, '2026-01-01T00:00:00.000', 1, 999)"));
        if (situation == QLatin1String("offline")) {
            monitor->setConnected(false);
        } else if (situation == QLatin1String("signed out")) {
            runTask(TokenStore::clear());
        } else if (situation == QLatin1String("403")) {
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault(403));
        } else if (situation == QLatin1String("too large")) {
            DevFault tooLarge;
            tooLarge.oversizedBody = ApiRequest::historyAnswerLimit + 1;
            tooLarge.announceOnly = true;
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), tooLarge);
        } else if (situation == QLatin1String("pending")) {
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 1);
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 2);
        } else if (situation == QLatin1String("database failure")) {
            // Every insert into the table fails as the database itself would, not as one row. The
            // trigger is the file's, so that the rebuild's own connection meets it too.
            DatabaseService::db().exec("CREATE TRIGGER broken_categories BEFORE INSERT ON categories "
                                       "BEGIN INSERT INTO no_such_table VALUES (1); END");
        } else if (situation == QLatin1String("clear fails")) {
            failDeletesFrom(DatabaseService::db(), QStringLiteral("categories"), TriggerScope::everyConnection);
        } else if (situation == QLatin1String("data array")) {
            serveBackup(QJsonValue(QJsonArray{}), QJsonArray{ownerAccount()});
        } else if (situation == QLatin1String("other shop")) {
            QJsonObject stranger = ownerAccount();
            stranger.insert(QStringLiteral("id"), 9999);
            stranger.insert(QStringLiteral("email"), QStringLiteral("someone@else.test"));
            serveBackup(QJsonObject{{"categories", QJsonArray{}}}, QJsonArray{stranger});
        } else if (situation == QLatin1String("unreadable account")) {
            QJsonObject unreadable = ownerAccount();
            unreadable.remove(QStringLiteral("createdOn"));
            serveBackup(QJsonObject{{"categories", QJsonArray{}}}, QJsonArray{unreadable});
        } else if (situation == QLatin1String("cut") || situation == QLatin1String("no success")) {
            // The rows that came before the cut were written already: they are undone with the rest.
            QByteArray body = backupText(QJsonObject{{"categories", categoryRows(3)}}, QJsonArray{ownerAccount()});
            if (situation == QLatin1String("cut")) {
                body.chop(body.size() - body.lastIndexOf("{\"createdOn\""));
            } else {
                body.replace("\"success\":true", "\"success\":false");
            }
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault(200, body));
        } else if (situation == QLatin1String("not json")) {
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"),
                                fault(200, QByteArrayLiteral("<html>Service Unavailable</html>")));
        } else if (situation == QLatin1String("account status object")) {
            QJsonObject unreadable = ownerAccount();
            unreadable.insert(QStringLiteral("status"), QJsonObject{{"active", true}});
            serveBackup(QJsonObject{{"categories", QJsonArray{}}}, QJsonArray{unreadable});
        }
        SyncProvider restore(nullptr, users.get());
        QVERIFY(!runTask(restore.restoreFromCloud()));
        QVERIFY(restore.errorText().value_or(QString()).startsWith(error));
        QVERIFY(!restore.isRestoring());
        QCOMPARE(restore.lastTotalRows(), 0);
        QCOMPARE(localCount(QStringLiteral("categories")), 1);
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Kept'")), 1);
        if (situation == QLatin1String("database failure")) {
            DatabaseService::db().exec("DROP TRIGGER broken_categories");
        } else if (situation == QLatin1String("clear fails")) {
            DatabaseService::db().exec("DROP TRIGGER forced_delete_failure_categories");
        }
    }

    // Rows that cannot be taken are skipped and counted per table; the rest goes in. The server's
    // shifts come in snake case, as the shift history reads them.
    void rowsThatCannotBeTakenAreSkippedAndCounted() {
        const QJsonObject data{
            {"categories", QJsonArray{QJsonObject{{"id", 11},
                                                  {"name", "Tea"},
                                                  {"status", 1},
                                                  {"createdOn", "2026-01-02T09:00:00.000"}},
                                      QStringLiteral("not a row")}},
            {"shifts", QJsonArray{QJsonObject{{"id", 21},
                                              {"user_id", owner.id},
                                              {"user_name", "Owner"},
                                              {"cash_in_hand", 500},
                                              {"total_sales", 0},
                                              {"total_orders", 0},
                                              {"start_time", "2026-02-03T09:00:00.000"},
                                              {"end_time", QJsonValue::Null},
                                              {"status", "active"},
                                              {"created_at", "2026-02-03T09:00:00.000"}},
                                  QJsonObject{{"id", 22}, {"user_id", owner.id}, {"status", "active"}}}},
            {"sims",
             QJsonArray{
                 QJsonObject{{"name", "No id"}, {"balance", 10}, {"createdOn", "2026-01-02T09:00:00.000"}},
                 QJsonObject{{"id", 32},
                             {"name", "Text"},
                             {"balance", "12.50"},
                             {"createdOn", "2026-01-02T09:00:00.000"}},
                 QJsonObject{{"id", 31},
                             {"name", "Jazz"},
                             {"balance", 10},
                             {"createdOn", "2026-01-02T09:00:00.000"}}}},
            {"cash_transactions", QJsonArray{QJsonObject{{"id", 41},
                                                         {"type", "in"},
                                                         {"amount", "250"},
                                                         {"createdOn", "2026-01-02T09:00:00.000"}},
                                             QJsonObject{{"id", 42},
                                                         {"type", "in"},
                                                         {"amount", 250.5},
                                                         {"createdOn", "2026-01-02T09:00:00.000"}}}},
        };
        serveBackup(data, QJsonArray{ownerAccount()});
        SyncProvider restore(nullptr, users.get());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        const QMap<QString, int> skipped{
            {"categories", 1}, {"shifts", 1}, {"sims", 2}, {"cash_transactions", 1}};
        QCOMPARE(restore.lastSkipped(), skipped);
        QCOMPARE(restore.skippedSummary(),
                 QStringLiteral("cash_transactions 1, categories 1, shifts 1, sims 2"));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("shifts")), 1);
        const auto shift = SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM shifts"));
        QVERIFY(shift);
        QCOMPARE(shift->value(QStringLiteral("id")).toLongLong(), 21);
        QCOMPARE(shift->value(QStringLiteral("userId")).toLongLong(), owner.id);
        QCOMPARE(shift->value(QStringLiteral("cashInHand")).toDouble(), 500.0);
        QCOMPARE(localCount(QStringLiteral("categories WHERE id = 11 AND name = 'Tea'")), 1);
        QCOMPARE(localCount(QStringLiteral("categories")), 1);
        QCOMPARE(localCount(QStringLiteral("sims WHERE id = 31")), 1);
        QCOMPARE(localCount(QStringLiteral("cash_transactions WHERE id = 42 AND amount = 250.5")), 1);
        QCOMPARE(localCount(QStringLiteral("cash_transactions")), 1);
    }

    // An object or a list where a column holds a number or a text refuses its row, as a price of
    // "abc" or a whole number given as a word does, under whatever key the backup gives the column; a
    // key that fills no column may hold anything.
    void valuesOfTheWrongKindRefuseTheirRow_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QVariant>(
            "stored"); // the column's value where the row is taken (none: not looked at)
        const QJsonValue object(QJsonObject{{"code", 1}});
        const QJsonValue list(QJsonArray{1});
        QTest::newRow("a customer's status as an object") << "customers"
                                                          << "status" << object << false << QVariant();
        QTest::newRow("a customer's status as a list") << "customers"
                                                       << "status" << list << false << QVariant();
        QTest::newRow("a customer's picture (\"image\") as an object")
            << "customers"
            << "image" << object << false << QVariant();
        QTest::newRow("a customer's name as a list") << "customers"
                                                     << "firstName" << list << false << QVariant();
        QTest::newRow("a shift's cash in hand (\"cash_in_hand\") as an object")
            << "shifts"
            << "cash_in_hand" << object << false << QVariant();
        QTest::newRow("a movement's time (\"movedAt\") as an object")
            << "stock_movements"
            << "movedAt" << object << false << QVariant();
        QTest::newRow("a movement's note as an object") << "stock_movements"
                                                        << "note" << object << false << QVariant();
        QTest::newRow("a price as text") << "sims"
                                         << "balance" << QJsonValue("abc") << false << QVariant();
        QTest::newRow("a product's quantity as a word")
            << "products"
            << "quantity" << QJsonValue("lots") << false << QVariant();
        QTest::newRow("a customer's status as digits")
            << "customers"
            << "status" << QJsonValue(" 1 ") << true << QVariant(1);
        QTest::newRow("a customer's status as a truth word")
            << "customers"
            << "status" << QJsonValue("true") << true << QVariant(1);
        QTest::newRow("a key of no column") << "customers"
                                            << "loyalty" << object << true << QVariant();
        QTest::newRow("a customer's status as true") << "customers"
                                                     << "status" << QJsonValue(true) << true << QVariant(1);
        QTest::newRow("a customer's status as false") << "customers"
                                                      << "status" << QJsonValue(false) << true << QVariant(0);
        QTest::newRow("a customer's status as the word true")
            << "customers"
            << "status" << QJsonValue("True") << true << QVariant(1);
        QTest::newRow("a movement's change as digits")
            << "stock_movements"
            << "change" << QJsonValue(" -7 ") << true << QVariant(-7);
        QTest::newRow("a product's quantity as a fraction")
            << "products"
            << "quantity" << QJsonValue(2.5) << false << QVariant();
        QTest::newRow("a product's quantity as a fraction in text")
            << "products"
            << "quantity" << QJsonValue("2.5") << false << QVariant();
        QTest::newRow("a product's quantity past the 64-bit range")
            << "products"
            << "quantity" << QJsonValue(1e300) << false << QVariant();
        QTest::newRow("a movement's change below the 64-bit range")
            << "stock_movements"
            << "change" << QJsonValue(-1e300) << false << QVariant();
    }

    void valuesOfTheWrongKindRefuseTheirRow() {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, taken);
        QFETCH(QVariant, stored);
        const QHash<QString, QJsonObject> rows{
            {"customers", QJsonObject{{"firstName", "Amna"}, {"status", 1}, {"createdOn", "2026-01-02T09:00:00.000"}}},
            {"shifts", QJsonObject{{"user_id", owner.id},
                                   {"user_name", "Owner"},
                                   {"cash_in_hand", 500},
                                   {"start_time", "2026-02-03T09:00:00.000"},
                                   {"status", "active"},
                                   {"created_at", "2026-02-03T09:00:00.000"}}},
            {"stock_movements", QJsonObject{{"productId", 3},
                                            {"change", -2},
                                            {"reason", "sale"},
                                            {"note", "shelf"},
                                            {"movedAt", "2026-02-03T10:00:00.000"}}},
            {"sims", QJsonObject{{"name", "Jazz"}, {"balance", 10}, {"createdOn", "2026-01-02T09:00:00.000"}}},
            {"products", QJsonObject{{"name", "Tea"},
                                     {"sku", "TEA-1"},
                                     {"purchasePrice", 80},
                                     {"salePrice", 100},
                                     {"quantity", 12},
                                     {"status", 1},
                                     {"createdOn", "2026-01-02T09:00:00.000"}}},
        };
        QJsonObject wrong = rows.value(table);
        wrong.insert(QStringLiteral("id"), 51);
        wrong.insert(key, value);
        QJsonObject right = rows.value(table);
        right.insert(QStringLiteral("id"), 52);
        serveBackup(QJsonObject{{table, QJsonArray{wrong, right}}}, QJsonArray{ownerAccount()});
        SyncProvider restore(nullptr, users.get());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        QCOMPARE(localCount(table + QStringLiteral(" WHERE id = 52")), 1);
        QCOMPARE(localCount(table + QStringLiteral(" WHERE id = 51")), taken ? 1 : 0);
        QCOMPARE(restore.lastSkipped().value(table), taken ? 0 : 1);
        QCOMPARE(restore.lastCounts().value(table), taken ? 2 : 1);
        if (stored.isValid()) {
            const auto row =
                SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT * FROM ") + table +
                                                             QStringLiteral(" WHERE id = 51"));
            QVERIFY(row);
            QCOMPARE(row->value(key).toLongLong(), stored.toLongLong());
        }
    }

    // Only the tables the backup carries are replaced; the mobile load's service records never reach
    // the server and stay.
    void tablesTheBackupDoesNotCarryStay() {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("INSERT INTO sims (name, balance, createdOn, isSynced, serverId) "
                                        "VALUES ('Kept SIM', 5, '2026-01-01T00:00:00.000', 1, 77)"));
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO service_transactions (simId, type, category, amount, "
                           "createdOn) VALUES (1, 'load', 'sim', 100, '2026-01-01T00:00:00.000')"));
        serveBackup(QJsonObject{{"categories", QJsonArray{}}, {"service_transactions", QJsonArray{}}},
                    QJsonArray{ownerAccount()});
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.restoreFromCloud()));
        QCOMPARE(localCount(QStringLiteral("sims WHERE name = 'Kept SIM'")), 1);
        QCOMPARE(localCount(QStringLiteral("service_transactions")), 1);
        QVERIFY(!restore.lastCounts().contains(QStringLiteral("sims")));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories"), -1), 0);
    }

    void aSaleDuringTheDownloadIsKept_data() {
        QTest::addColumn<bool>("sentAtOnce");
        QTest::addColumn<QString>("error");
        QTest::newRow("still waiting to be sent")
            << false
            << "1 change(s) on this device have not reached the server yet (orders 1). Back up first, then "
               "restore.";
        QTest::newRow("sent at once, after the backup was taken")
            << true << QString::fromUtf8(BackupRebuild::writtenMeanwhileMessage);
    }

    // A sale rung up while the backup downloads makes the rebuild refuse: nothing is replaced.
    void aSaleDuringTheDownloadIsKept() {
        QFETCH(bool, sentAtOnce);
        QFETCH(QString, error);
        seedCategories(2);
        HeldAnswer backup;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), backup.on());
        SyncProvider restore(nullptr, users.get());
        bool restored = true;
        auto restoring = [](SyncProvider* holder, bool* done) -> QCoro::Task<void> {
            *done = co_await holder->restoreFromCloud();
        };
        QCoro::Task<void> running = restoring(&restore, &restored);
        QTRY_COMPARE(restore.progress(), QStringLiteral("Downloading backup…"));
        Order sale;
        sale.orderNumber = QStringLiteral("DURING-1");
        sale.totalAmount = Money::fromWhole(120);
        sale.subtotal = Money::fromWhole(120);
        sale.paymentMethod = QStringLiteral("cash");
        sale.status = QStringLiteral("completed");
        sale.createdOn = QDateTime::currentDateTime();
        OrderService::instance().init();
        const qint64 id = OrderService::instance().addOrder(sale);
        if (sentAtOnce) {
            OrderService::instance().markSynced(id, 500);
        }
        backup.release(server);
        runTask(std::move(running));
        QVERIFY(!restored);
        QCOMPARE(restore.errorText().value_or(QString()), error);
        QCOMPARE(localCount(QStringLiteral("orders WHERE orderNumber = 'DURING-1'")), 1);
        QCOMPARE(localCount(QStringLiteral("categories")), 0);
    }

    // A change the server will not take blocks the restore: the refusal names the tables whose
    // changes wait and the server's reason where it refused one (a create of an earlier version whose
    // key the server took with another request waits for good).
    void theRefusalNamesWhatWaitsAndWhy_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("error");
        const QString lead = QStringLiteral(
            "2 change(s) on this device have not reached the server yet (categories 1, pending_deletes 1).");
        const QString tail = QStringLiteral(" Back up first, then restore.");
        QTest::newRow("its key taken by another request")
            << 422 << "Idempotency-Key reused with another request"
            << lead +
                   " The server refused a change of categories: Idempotency-Key reused with another request (422)." +
                   tail;
        QTest::newRow("refused for its content") << 422 << "The name has already been taken."
                                                 << lead +
                                                        " The server refused a change of categories: The name has "
                                                        "already been taken (422)." +
                                                        tail;
        QTest::newRow("the server failed, nothing refused") << 503 << "Try again later" << lead + tail;
    }

    void theRefusalNamesWhatWaitsAndWhy() {
        QFETCH(int, status);
        QFETCH(QString, serverMessage);
        QFETCH(QString, error);
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(addRefusedCategory(providers, status, serverMessage));
        LocalPendingDeleteService::instance().add(QStringLiteral("product"), 7);
        server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/products/{id}"), fault(500));
        SyncManager* manager = &providers.syncManager();
        const auto preflight = [manager]() -> QCoro::Task<void> {
            return flushOnce(manager);
        };
        QVERIFY(!runTask(providers.sync().restoreFromCloud(preflight)));
        QCOMPARE(providers.sync().errorText().value_or(QString()), error);
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Tea' AND isSynced = 0")), 1);
    }

    // When only creates the server refused wait, the caller's question may let them go: they are lost
    // with the replaced tables (also from a table the backup does not carry), and so are their keys
    // and the server's reasons. Without a question, on "no", or while anything else waits, the restore
    // is refused and everything stays.
    void onlyRefusedChangesMayBeGivenUp_data() {
        QTest::addColumn<QString>("answer");  // "none": no question is given (the sign-in page's restore)
        QTest::addColumn<bool>("alsoUnsent"); // a deletion that could still be sent waits too
        QTest::addColumn<bool>("backupCarriesTheTable");
        QTest::addColumn<bool>("restored");
        QTest::newRow("no question") << "none" << false << true << false;
        QTest::newRow("answered no") << "no" << false << true << false;
        QTest::newRow("answered yes") << "yes" << false << true << true;
        QTest::newRow("answered yes, the backup does not carry the table") << "yes" << false << false << true;
        QTest::newRow("something that can still be sent waits too") << "yes" << true << true << false;
    }

    void onlyRefusedChangesMayBeGivenUp() {
        QFETCH(QString, answer);
        QFETCH(bool, alsoUnsent);
        QFETCH(bool, backupCarriesTheTable);
        QFETCH(bool, restored);
        SettingsProvider settings;
        AppProviders providers(&settings);
        QVERIFY(addRefusedCategory(providers, 422, QStringLiteral("The name has already been taken.")));
        if (alsoUnsent) {
            LocalPendingDeleteService::instance().add(QStringLiteral("product"), 7);
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/products/{id}"), fault(500));
        }
        if (backupCarriesTheTable) {
            seedCategories(2);
        } else {
            serveBackup(QJsonObject{{"sims", QJsonArray{}}}, QJsonArray{ownerAccount()});
        }
        SyncManager* manager = &providers.syncManager();
        const auto preflight = [manager]() -> QCoro::Task<void> {
            return flushOnce(manager);
        };
        QStringList asked;
        SyncProvider::LossQuestion question;
        if (answer != QLatin1String("none")) {
            const bool yes = answer == QLatin1String("yes");
            question = [&asked, yes](QStringList named) -> QCoro::Task<bool> {
                return answerWith(&asked, std::move(named), yes);
            };
        }
        SyncProvider restore(manager, users.get());
        QCOMPARE(runTask(restore.restoreFromCloud(preflight, question)), restored);
        QCOMPARE(asked,
                 answer == QLatin1String("none") || alsoUnsent
                     ? QStringList()
                     : QStringList{QStringLiteral("Category Tea: The name has already been taken (422)")});
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Tea'")), restored ? 0 : 1);
        QCOMPARE(localCount(QStringLiteral("request_keys")), restored ? 0 : 1);
        QCOMPARE(restore.wasDeclined(), answer == QLatin1String("no"));
        if (restored) {
            QCOMPARE(localCount(QStringLiteral("categories")), backupCarriesTheTable ? 2 : 0);
            QCOMPARE(DatabaseService::instance().pendingSyncCount(), 0);
        } else if (answer == QLatin1String("no")) {
            QCOMPARE(restore.errorText().value_or(QString()),
                     QString::fromUtf8(SyncProvider::keptRefusedMessage));
        } else {
            QVERIFY(restore.errorText().value_or(QString()).contains(QStringLiteral(
                "The server refused a change of categories: The name has already been taken (422).")));
        }
    }

    // The holder binds the session to the restored account itself: no screen needs to be there.
    void theSessionFollowsTheRestoredAccount() {
        const qint64 before = *users->currentUser()->id;
        QVERIFY(before != owner.id); // the server's id differs from this computer's
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.restoreFromCloud()));
        QCOMPARE(users->currentUser()->id, std::optional<qint64>(owner.id));
        QCOMPARE(users->currentUser()->email, ownerEmail(accounts));
    }

    // The preflight push sends what waits; the restore goes on only when nothing is left.
    void thePreflightPushRunsFirst() {
        seedCategories(2);
        SyncManager manager;
        SyncProvider restore(&manager, users.get());
        LocalPendingDeleteService::instance().add(QStringLiteral("widget"), 5); // dropped by the run
        const auto preflight = [&manager]() -> QCoro::Task<void> {
            return flushOnce(&manager);
        };
        QVERIFY(runTask(restore.restoreFromCloud(preflight)));
        QCOMPARE(restore.lastCounts().value(QStringLiteral("categories")), 2);
    }

    // A run in progress ends before the restore downloads; no run starts while it rebuilds.
    void aRestoreWaitsForARunningPush() {
        seedCategories(1);
        SyncManager manager;
        HeldStep push;
        manager.addPushStep(QStringLiteral("products"), [&push] { return push.run(); });
        SyncProvider restore(&manager, users.get());
        QCoro::Task<bool> running = manager.flush();
        QTRY_COMPARE(push.entered(), 1);
        QVERIFY(manager.isSyncing());
        bool restored = false;
        auto restoring = [](SyncProvider* holder, bool* done) -> QCoro::Task<void> {
            *done = co_await holder->restoreFromCloud();
        };
        QCoro::Task<void> both = restoring(&restore, &restored);
        // The restore waits for the push: nothing of it is held or done before the push ends.
        QTest::qWait(20);
        QVERIFY(!manager.isHeld());
        QVERIFY(!restored);
        QVERIFY(manager.isSyncing());
        push.open();
        QTRY_VERIFY(manager.isHeld() || restored);
        if (manager.isHeld()) {
            QVERIFY(!manager.isSyncing());
            QVERIFY(!runTask(manager.flush())); // held: no run during the rebuild
        }
        runTask(std::move(both));
        QVERIFY(restored);
        QVERIFY(!manager.isHeld());
        runTask(std::move(running));
    }

    // The program keeps one restore holder: each restore downloads and rebuilds again, and the holder
    // is the same after each (its progress told through a download did not spoil it).
    void aRestoreRunsAgainOnTheSameHolder() {
        seedCategories(1);
        SyncProvider restore(nullptr, users.get());
        for (int round = 0; round < 3; ++round) {
            QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
            QCOMPARE(restore.progress(), QStringLiteral("Restore complete"));
            QVERIFY(!restore.isRestoring());
        }
        QCOMPARE(localCount(QStringLiteral("categories")), 1);
    }

    void aSecondRestoreWhileOneRunsIsRefused() {
        seedCategories(1);
        SyncProvider restore(nullptr, users.get());
        auto first = [](SyncProvider* holder) -> QCoro::Task<bool> {
            co_return co_await holder->restoreFromCloud();
        };
        QCoro::Task<bool> running = first(&restore);
        QVERIFY(restore.isRestoring());
        QVERIFY(!runTask(restore.restoreFromCloud()));
        QVERIFY(!restore.errorText());
        QVERIFY(runTask(std::move(running)));
    }

    // The backup the offer looked at is the one restored, when nothing was written here since its
    // download began; it waits in a file of the user's alone and goes when the restore ends or the
    // offer is declined.
    void anOfferedRestoreUsesTheBackupItLookedAt_data() {
        QTest::addColumn<QString>("after"); // what happens between the look and the restore
        QTest::addColumn<bool>("restored");
        QTest::newRow("nothing: restored from the kept file") << "nothing" << true;
        QTest::newRow("a sale saved meanwhile: received again") << "sale" << false;
        QTest::newRow("the offer declined") << "declined" << false;
    }

    void anOfferedRestoreUsesTheBackupItLookedAt() {
        QFETCH(QString, after);
        QFETCH(bool, restored);
        serveBackup(QJsonObject{{"categories", categoryRows(3)}}, QJsonArray{ownerAccount()});
        SyncProvider restore(nullptr, users.get());
        QVERIFY(runTask(restore.backupHoldsBusinessRows()));
        const QStringList kept = backupFiles();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileMode(BackupFile::folder()), 0700);
        QCOMPARE(fileMode(kept.first()), 0600);
        // A second download would fail.
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault(500));
        if (after == QLatin1String("sale")) {
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                                            "VALUES ('Sold meanwhile', 1, '2026-01-01T00:00:00.000', 1, 998)"));
        } else if (after == QLatin1String("declined")) {
            restore.forgetReceivedBackup();
            QCOMPARE(backupFiles(), QStringList());
        }
        QCOMPARE(runTask(restore.restoreFromCloud()), restored);
        if (restored) {
            QCOMPARE(localCount(QStringLiteral("categories WHERE name LIKE 'Backed up %'")), 3);
        } else {
            QCOMPARE(restore.errorText().value_or(QString()), QStringLiteral("Full sync failed"));
        }
        QCOMPARE(backupFiles(), QStringList());
    }

    // A download whose connection closed before the length it announced is not read, neither by the
    // offer's look nor by a restore, even when what came reads as a whole backup; its file goes.
    void aDownloadCutShortIsNotRead_data() {
        QTest::addColumn<bool>("restoring"); // false: the offer's look
        QTest::addColumn<bool>("readable"); // what came reads as a whole backup
        QTest::newRow("restore, cut after the backup's last brace") << true << true;
        QTest::newRow("restore, cut among the rows") << true << false;
        QTest::newRow("the offer's look, cut after the backup's last brace") << false << true;
    }

    void aDownloadCutShortIsNotRead() {
        QFETCH(bool, restoring);
        QFETCH(bool, readable);
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced, serverId) "
                           "VALUES ('Kept', 1, '2026-01-01T00:00:00.000', 1, 999)"));
        const QByteArray backup = backupText(QJsonObject{{"categories", categoryRows(3)}}, QJsonArray{ownerAccount()});
        DevFault cut = fault(200, backup + QByteArray(256, ' '));
        cut.cutShortAfter = readable ? backup.size() : backup.lastIndexOf("{\"createdOn\"");
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), cut);
        SyncProvider restore(nullptr, users.get());
        if (restoring) {
            QVERIFY(!runTask(restore.restoreFromCloud()));
            QCOMPARE(restore.errorText().value_or(QString()), QString::fromUtf8(SyncProvider::cutShortMessage));
            QCOMPARE(restore.lastTotalRows(), 0);
        } else {
            QVERIFY(!runTask(restore.backupHoldsBusinessRows()));
            QCOMPARE(restore.lookError().value_or(QString()), QStringLiteral("The download was cut short."));
        }
        QCOMPARE(localCount(QStringLiteral("categories")), 1);
        QCOMPARE(localCount(QStringLiteral("categories WHERE name = 'Kept'")), 1);
        QCOMPARE(backupFiles(), QStringList());
    }

    // A backup left behind by a run that ended before its restore goes when the program starts.
    void aBackupLeftBehindGoesAtStart() {
        QVERIFY(!PrivateFiles::keepFolderPrivate(BackupFile::folder()));
        QFile left(QDir(BackupFile::folder()).filePath(QStringLiteral("backup-left.json")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("{\"success\":true,\"data\":{\"categories\":[");
        left.close();
        QCOMPARE(backupFiles().size(), 1);
        SyncProvider restore(nullptr, users.get());
        QCOMPARE(backupFiles(), QStringList());
    }

    // An account keeps this computer's sign-in password by its e-mail, else by its username (a
    // cashier made with a username only); the backup's own is never stored.
    void passwordsAreKeptByEmailOrUsername_data() {
        QTest::addColumn<QString>("localEmail");
        QTest::addColumn<QString>("localUsername");
        QTest::addColumn<QString>("backupEmail");
        QTest::addColumn<QString>("backupUsername");
        QTest::addColumn<QString>("password");
        QTest::newRow("a username only") << "" << "cashier1" << "" << "cashier1" << "cashier-hash";
        QTest::newRow("the same username, an e-mail added on the server")
            << "" << "cashier1" << "till@shop.test" << "cashier1" << "cashier-hash";
        QTest::newRow("the same e-mail in capitals") << "TILL@SHOP.TEST" << "" << "till@shop.test" << ""
                                                     << "cashier-hash";
        QTest::newRow("another username") << "" << "cashier1" << "" << "cashier2" << "";
        // The username moved on the server to another account: this one's password stays with its
        // e-mail.
        QTest::newRow("the username of an account here with an e-mail")
            << "till@shop.test" << "cashier1" << "" << "cashier1" << "";
        QTest::newRow("the username of an account here with another e-mail")
            << "till@shop.test" << "cashier1" << "other@shop.test" << "cashier1" << "";
        QTest::newRow("a username in other letters") << "" << "cashier1" << "" << "Cashier1" << "";
    }

    void passwordsAreKeptByEmailOrUsername() {
        QFETCH(QString, localEmail);
        QFETCH(QString, localUsername);
        QFETCH(QString, backupEmail);
        QFETCH(QString, backupUsername);
        QFETCH(QString, password);
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral("INSERT INTO users (name, email, username, password, role, createdOn, isSynced) VALUES "
                           "('Cashier', ?, ?, 'cashier-hash', 'staff', '2026-01-01T00:00:00.000', 1)"),
            {localEmail, localUsername.isEmpty() ? QVariant() : QVariant(localUsername)});
        QJsonObject cashier{{"id", owner.id + 1000},   {"name", "Cashier"},  {"email", backupEmail},
                            {"role", "staff"},          {"status", true},     {"createdOn", "2026-01-01T08:00:00.000"},
                            {"password", "server-hash"}};
        if (!backupUsername.isEmpty()) {
            cashier.insert(QStringLiteral("username"), backupUsername);
        }
        serveBackup(QJsonObject{{"categories", QJsonArray{}}}, QJsonArray{ownerAccount(), cashier});
        SyncProvider restore(nullptr, users.get());
        QVERIFY2(runTask(restore.restoreFromCloud()), qPrintable(restore.errorText().value_or(QString())));
        const auto stored = SqlRows::queryOne(DatabaseService::db(), QStringLiteral("SELECT password FROM users WHERE id = ?"),
                                              {SqlRows::id(owner.id + 1000)});
        QVERIFY(stored);
        QCOMPARE(stored->value(QStringLiteral("password")).toString(), password);
    }

    void theOfferNeedsBusinessRowsInTheBackup() {
        SyncProvider restore(nullptr, users.get());
        QVERIFY(!runTask(restore.backupHoldsBusinessRows())); // a new account: its owner alone
        seedCategories(1);
        QVERIFY(runTask(restore.backupHoldsBusinessRows()));
    }

private:
    static QStringList backupFiles() {
        QStringList files;
        for (const QString& name : QDir(BackupFile::folder()).entryList(QDir::Files)) {
            files.append(QDir(BackupFile::folder()).filePath(name));
        }
        return files;
    }

    static QCoro::Task<void> flushOnce(SyncManager* manager) { co_await manager->flush(); }
    // The category "Tea", added here while the server answers its create with this status and message.
    bool addRefusedCategory(AppProviders& providers, int status, const QString& serverMessage) {
        const QJsonObject refused{{"success", false}, {"message", serverMessage}};
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/categories"),
                            fault(status, QJsonDocument(refused).toJson(QJsonDocument::Compact)));
        Category tea;
        tea.name = QStringLiteral("Tea");
        tea.status = true;
        return runTask(providers.category().addCategory(tea));
    }
    static QCoro::Task<bool> answerWith(QStringList* asked, QStringList named, bool yes) {
        *asked = std::move(named);
        co_return yes;
    }

    void seedCategories(int count) {
        server.inServer([this, count](DevAccountServer& dev) {
            for (int i = 0; i < count; ++i) {
                dev.store().insert(owner.id, QStringLiteral("categories"),
                                   QJsonObject{{"name", QStringLiteral("C%1").arg(i)},
                                               {"status", 1},
                                               {"createdOn", "2026-01-02T09:00:00.000"}});
            }
        });
    }

    void seedSims(int count) {
        server.inServer([this, count](DevAccountServer& dev) {
            for (int i = 0; i < count; ++i) {
                dev.store().insert(owner.id, QStringLiteral("sims"),
                                   QJsonObject{{"name", QStringLiteral("SIM %1").arg(i)},
                                               {"balance", 100.5},
                                               {"createdOn", "2026-01-02T09:00:00.000"}});
            }
        });
    }

    QJsonObject ownerAccount() const {
        return QJsonObject{{"id", owner.id},  {"name", "Owner"}, {"email", ownerEmail(accounts)},
                           {"role", "owner"}, {"status", true},  {"createdOn", "2026-01-01T08:00:00.000"}};
    }

    // The full backup of these, as the server writes it: the accounts first, then the data.
    static QByteArray backupText(const QJsonValue& data, const QJsonArray& accounts) {
        const QJsonObject body{{"success", true}, {"users", accounts}, {"data", data}};
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

    // Makes the server answer the full backup with these.
    void serveBackup(const QJsonValue& data, const QJsonArray& accounts) {
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/sync/full"), fault(200, backupText(data, accounts)));
    }

    static QJsonArray categoryRows(int count) {
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            rows.append(QJsonObject{{"id", 500 + i},
                                    {"name", QStringLiteral("Backed up %1").arg(i)},
                                    {"status", 1},
                                    {"createdOn", "2026-01-02T09:00:00.000"}});
        }
        return rows;
    }

    static QString ownerEmail(int number) { return QStringLiteral("restore%1@shop.test").arg(number); }

    TestEnvironment env;
    DevServerFixture server;
    std::unique_ptr<UserProvider> users;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    DevServerFixture::SignedIn owner;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(SyncProviderTest)
#include "sync_provider_test.moc"
