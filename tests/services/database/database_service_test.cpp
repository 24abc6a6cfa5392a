/*
 * Runs the database service against real files: what a new file holds, how files of earlier shapes
 * are brought up to date, when an open is refused, what a wipe takes away and what the counts of
 * unsent work add up to. The tests reach the file through db(), which opens it when it is closed,
 * so a test that needs a special file on disk writes it before its first db(). What SQLite reports
 * of tables and indexes is turned into sorted lines of text and compared with lists in the same
 * form. The service is one shared instance, and its open connection and lock file outlast a single
 * call; tests of the open itself therefore close it first.
 */
#include "core/shell/app_error.h"
#include "services/database/busy_wait.h"
#include "services/database/database_schema.h"
#include "services/database/database_service.h"
#include "services/database/order_lines_table.h"
#include "services/database/sql_rows.h"
#include "support/file_mode.h"
#include "support/forced_failure.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <future>
#include <thread>

namespace {

// Waits (on a thread of its own) until a write of this program waits for the file, ten seconds at
// most: what holds the file may then let it go, knowing the write met it.
void untilAWriteWaitsForTheFile() {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that setting the system time during the test neither shortens nor
    // stretches the ten seconds.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // Ends at the first waiting write or at the deadline, without telling the caller which. After
    // a timeout the holder commits anyway, so a write that did not wait shows as a failed check
    // and not as a test that hangs.
    while (!BusyWait::writeWaiting(Clock::now()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}
// Opens the file if it is closed, which makes the bare call db() a step of its own in the tests
// below. A refused open comes out of here as an AppError.
SQLite::Database& db() {
    return DatabaseService::instance().database();
}

// What a file reports of its columns, one line per column in the form of expected_schema.txt.
QStringList reportedSchema(SQLite::Database& database) {
    QStringList lines;
    // SQLite makes sqlite_sequence by itself once a table uses AUTOINCREMENT, so it is left out of
    // the comparison.
    const QList<RowMap> tables = SqlRows::query(
        database, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"));
    for (const RowMap& table : tables) {
        const QString name = table.value(QStringLiteral("name")).toString();
        QSet<QString> unique;
        for (const RowMap& index : SqlRows::query(database, QStringLiteral("PRAGMA index_list(%1)").arg(name))) {
            // Origin "u" is an index that a UNIQUE constraint in the table brought with it. One
            // made by CREATE UNIQUE INDEX has origin "c" and leaves no mark here: idx_users_email
            // does not make the e-mail's line say UNIQUE and is checked through indexes() instead.
            if (index.value(QStringLiteral("origin")).toString() == QLatin1String("u")) {
                const QString indexName = index.value(QStringLiteral("name")).toString();
                // A constraint over several columns would mark each of them UNIQUE, since the line
                // of a column has no room to say that they belong together.
                for (const RowMap& column :
                     SqlRows::query(database, QStringLiteral("PRAGMA index_info('%1')").arg(indexName))) {
                    unique.insert(column.value(QStringLiteral("name")).toString());
                }
            }
        }
        for (const RowMap& column : SqlRows::query(database, QStringLiteral("PRAGMA table_info(%1)").arg(name))) {
            const QString columnName = column.value(QStringLiteral("name")).toString();
            QString line = name + QLatin1Char(' ') + columnName + QLatin1Char(' ') +
                           column.value(QStringLiteral("type")).toString();
            // pk is the column's place in the primary key counted from 1, and 0 outside it, so a
            // key of several columns is noted at its first column alone.
            if (column.value(QStringLiteral("pk")).toInt() == 1) {
                line += table.value(QStringLiteral("sql")).toString().contains(QLatin1String("AUTOINCREMENT"))
                            ? QStringLiteral(" PRIMARY KEY AUTOINCREMENT")
                            : QStringLiteral(" PRIMARY KEY");
            }
            if (unique.contains(columnName)) {
                line += QStringLiteral(" UNIQUE");
            }
            if (column.value(QStringLiteral("notnull")).toInt() == 1) {
                line += QStringLiteral(" NOT NULL");
            }
            // A column without a default has NULL here. A default comes as the SQL text of the
            // declaration, quotes included, so the line ends for example in NOT NULL DEFAULT
            // 'staff'. The parts are appended in a fixed order that the expected file has to
            // follow.
            if (column.value(QStringLiteral("dflt_value")).isValid()) {
                line += QStringLiteral(" DEFAULT ") + column.value(QStringLiteral("dflt_value")).toString();
            }
            lines.append(line);
        }
    }
    // Sorting makes the result independent of the order in which tables were made, which differs
    // between a new file and an upgraded one. It also loses the order of the columns, so a test
    // that cares about that order has to compare it separately.
    lines.sort();
    return lines;
}

// Gives the expected lines sorted in the same way as reportedSchema(), so that the two lists
// compare directly and the file may group its lines as it likes.
QStringList expectedSchema() {
    // The column list kept beside this test; CTest names it in the environment.
    QFile file(qEnvironmentVariable("EXPECTED_SCHEMA_FILE"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Ends the whole run: without the list, the schema tests would fail with differences that
        // say nothing about the database.
        qFatal("cannot read the expected schema named by EXPECTED_SCHEMA_FILE");
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Blank lines and lines beginning with # are for the reader of the file and take no part
        // in the comparison.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            lines.append(line);
        }
    }
    lines.sort();
    return lines;
}

// Lists the indexes made by a CREATE INDEX statement, as "index table". Those SQLite makes for
// UNIQUE and PRIMARY KEY have no SQL text, so the condition on sql drops them; reportedSchema()
// covers them through the columns.
QStringList indexes(SQLite::Database& database) {
    QStringList lines;
    for (const RowMap& row : SqlRows::query(database, QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE "
                                                                     "type = 'index' AND sql IS NOT NULL"))) {
        lines.append(row.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                     row.value(QStringLiteral("tbl_name")).toString());
    }
    lines.sort();
    return lines;
}

// The schema's five indexes and the lookup indexes added for large shops, sorted like indexes().
const QStringList expectedIndexes = [] {
    // The unsynced indexes of orders, products, generated_barcodes and stock_movements are spelled
    // out here and not in the loop below. A table added to both places would appear twice and fail
    // the comparison.
    QStringList all{QStringLiteral("idx_stock_movements_product stock_movements"),
                    QStringLiteral("idx_sup_cn_supplier supplier_credit_notes"),
                    QStringLiteral("idx_sup_pay_supplier supplier_payments"),
                    QStringLiteral("idx_sup_ret_items_return supplier_return_items"),
                    QStringLiteral("idx_sup_ret_supplier supplier_returns"),
                    QStringLiteral("idx_generated_barcodes_value generated_barcodes"),
                    QStringLiteral("idx_generated_barcodes_product generated_barcodes"),
                    QStringLiteral("idx_orders_user_created orders"),
                    QStringLiteral("idx_orders_unsynced orders"),
                    QStringLiteral("idx_products_unsynced products"),
                    QStringLiteral("idx_products_stock products"),
                    QStringLiteral("idx_products_server products"),
                    QStringLiteral("idx_generated_barcodes_unsynced generated_barcodes"),
                    QStringLiteral("idx_orders_created orders"),
                    QStringLiteral("idx_stock_movements_unsynced stock_movements"),
                    QStringLiteral("idx_purchase_items_purchase purchase_items"),
                    QStringLiteral("idx_purchases_supplier purchases"),
                    QStringLiteral("idx_purchases_supplier_server purchases"),
                    QStringLiteral("idx_order_lines_order order_lines"),
                    QStringLiteral("idx_orders_figures orders"),
                    // The e-mail, unique among the accounts that have one.
                    QStringLiteral("idx_users_email users")};
    // The rows still to send, on every table that is sent.
    for (const char* table :
         {"customers", "suppliers", "employees", "categories", "purchases", "shifts", "settings", "sims",
          "sim_packages", "digital_accounts", "digital_transactions", "cash_transactions", "users",
          "supplier_payments", "supplier_credit_notes", "supplier_returns"}) {
        // Both places marked %1 take the same table name: "sims" gives "idx_sims_unsynced sims".
        all.append(QStringLiteral("idx_%1_unsynced %1").arg(QLatin1String(table)));
    }
    all.sort();
    return all;
}();

// Reads the number SQLite keeps in the file header for the application's own use. It is a 32-bit
// value, so the cast to int loses nothing, and it is 0 in a file where nobody has set it.
int userVersion(SQLite::Database& database) {
    return static_cast<int>(SqlRows::scalar(database, QStringLiteral("PRAGMA user_version")));
}

// Asks the file's catalogue instead of the table, so that a missing table gives false and not an
// SQL error.
bool tableExists(SQLite::Database& database, const QString& table) {
    return SqlRows::scalar(database, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
                                                    "name = ?"),
                           {table}) == 1;
}

// A table name cannot be bound as a parameter, so it is joined to the statement and has to be a
// plain name. A missing table makes the statement fail instead of counting as 0.
qint64 rowsOf(const QString& table) {
    return SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

// Finds out by really opening the file, because permissions alone do not decide it for an
// administrator. Append is essential: WriteOnly by itself would empty the database being asked
// about.
bool canWriteTo(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// Gives the message of the refused open, or an empty string after a warning when the file opened.
// The callers look for words in the message, so an open that should have failed fails their
// checks. Exceptions other than AppError pass through to the test.
QString openFailureOf(const QString& what) {
    try {
        db();
    } catch (const AppError& error) {
        return error.message();
    }
    qWarning("%s opened", qPrintable(what));
    return QString();
}

// The products differ in sku and sync flag alone. They count as already sent unless the caller
// passes 0, so that tests of other things do not add to the unsent rows.
void insertProduct(const QString& sku, int isSynced = 1) {
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO products (name, sku, category, brand, purchasePrice, salePrice, unit, "
                                    "quantity, createdBy, quantityAlert, productType, status, createdOn, isSynced) "
                                    "VALUES ('Tea', ?, 'Beverages', 'Sunrise', 10, 12, 'pcs', 5, 'owner', 2, "
                                    "'product', 1, '2026-12-14T10:00:00.000', ?)"),
                     {sku, isSynced});
}

// Leaving out the username stores none, and several such users may stand side by side because
// SQLite's UNIQUE takes NULLs as different from one another. An empty e-mail is a stored empty
// string, for the column refuses NULL.
void insertUser(const QString& email, const QVariant& username = {}, int isSynced = 1) {
    SqlRows::execute(db(),
                     QStringLiteral("INSERT INTO users (name, username, email, password, createdOn, isSynced) "
                                    "VALUES ('Ayla', ?, ?, 'hash', '2026-12-14T10:00:00.000', ?)"),
                     {username, email, isSynced});
}

// A file as an earlier build left it: schema version 1, only the tables made at creation.
void writeVersionOneFileWithoutLaterTables(const QString& path, bool withOldStockJournal) {
    // Has to run before the test's first db(), which would otherwise make a file of the present
    // schema at this path. The connection closes when the function returns, so it holds nothing
    // when the service opens the file.
    SQLite::Database file(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const QString& table : DatabaseSchema::createdTables()) {
        file.exec(DatabaseSchema::createStatement(table).toStdString());
    }
    if (withOldStockJournal) {
        // The journal as it was before it had the columns serverId and isSynced; its one row shows
        // what the upgrade puts into them.
        file.exec("CREATE TABLE stock_movements (id INTEGER PRIMARY KEY AUTOINCREMENT, productId INTEGER NOT NULL, "
                  "change INTEGER NOT NULL, reason TEXT NOT NULL, refId INTEGER, note TEXT, createdAt TEXT NOT NULL)");
        file.exec("INSERT INTO stock_movements (productId, change, reason, createdAt) VALUES (7, -2, 'sale', "
                  "'2026-01-02T09:00:00.000')");
    }
    file.exec("INSERT INTO categories (name, status, createdOn) VALUES ('Snacks', 1, '2026-01-02T09:00:00.000')");
    // A new SQLite file says 0 here. With 1 the file carries the same number as an up-to-date one,
    // so the later tables have to be found missing by looking, not by the version.
    file.exec("PRAGMA user_version = 1");
}
} // namespace

// Qt Test runs the private slots as tests, with init() before each one and before each row of a
// slot that has a _data partner. writeWaitsForAnotherConnection() stands above the slots section
// so that it stays a helper and is not run as a test of its own.
class DatabaseServiceTest : public QObject {
    Q_OBJECT

    // A write meeting another connection's write waits for it rather than failing as busy.
    void writeWaitsForAnotherConnection() {
        // Another connection takes the write lock before the thread starts. From then until the
        // join that thread alone uses it, so the two threads do not touch the connection at the
        // same time.
        SQLite::Database other(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        // The write below blocks this thread, so the lock has to be let go from another one. It is
        // let go once the write is seen waiting; a fixed delay could release it before the write
        // arrived, and the test would then pass without any waiting.
        std::thread releaser([&other] {
            untilAWriteWaitsForTheFile();
            other.exec("COMMIT");
        });
        bool written = false;
        // The exception is held back until after the join: leaving this function with the thread
        // still joinable would end the whole program. For the same reason the check of written
        // comes last.
        try {
            // BEGIN IMMEDIATE asks for the write lock at once. A plain BEGIN takes no lock until
            // its first statement and would pass by the other connection without meeting it.
            db().exec("BEGIN IMMEDIATE");
            db().exec("COMMIT");
            written = true;
        } catch (const std::exception&) {
        }
        releaser.join();
        QVERIFY(written);
    }

private slots:
    // Tests that write their own file rely on this too: their CREATE TABLE statements would fail
    // on a file that already had the tables.
    void init() { env.resetDatabase(); }

    void newFileHasEveryTableColumnAndIndex() {
        // The first db() of the test makes the file. A new file has order_lines and its index from
        // the start, while an upgraded one gets them later, see
        // versionOneFileGainsLaterTablesAndKeepsItsRows().
        QCOMPARE(reportedSchema(db()), expectedSchema());
        QCOMPARE(indexes(db()), expectedIndexes);
        QCOMPARE(userVersion(db()), 1);
        QVERIFY(QFile::exists(env.databasePath()));
    }

    void connectionIsConfiguredOnEveryOpen() {
        // These settings and the waiting for a lock belong to a connection and are not stored in
        // the file, so a new connection starts without them. That is why the checks are made again
        // after the close below.
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("PRAGMA foreign_keys")), 1);
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("PRAGMA recursive_triggers")), 1);
        writeWaitsForAnotherConnection();
        DatabaseService::instance().closeDatabase();
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("PRAGMA foreign_keys")), 1);
        writeWaitsForAnotherConnection();
    }

    void versionOneFileGainsLaterTablesAndKeepsItsRows() {
        // Written before the first db(); the open that upgrades the file happens in the first
        // round of the loop below.
        writeVersionOneFileWithoutLaterTables(env.databasePath(), false);
        for (const QString& table : DatabaseSchema::additiveTables()) {
            QVERIFY2(tableExists(db(), table), qPrintable(table));
        }
        // The order lines of the reports are written by their own fill, off the open.
        QVERIFY(!tableExists(db(), OrderLinesTable::name));
        // Makes order_lines with its index. The whole lists can be compared only after it, as they
        // name that table too.
        runTask(OrderLinesTable::ensure());
        QCOMPARE(indexes(db()), expectedIndexes);
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = 'Snacks'")), 1);
        QCOMPARE(reportedSchema(db()), expectedSchema());
    }

    // A users table of an earlier build made every e-mail unique, the empty one too: it is rebuilt so
    // that any number of accounts known by their username alone fit, with every row and local id
    // kept, and no id of a deleted account given again. A non-empty e-mail stays unique.
    void earlierUsersTableTakesAccountsWithoutEmail() {
        {
            SQLite::Database file(env.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            for (const QString& table : DatabaseSchema::createdTables()) {
                // The other tables are made in their present form, so users is the one table the
                // open has to rebuild.
                if (table != QLatin1String("users")) {
                    file.exec(DatabaseSchema::createStatement(table).toStdString());
                }
            }
            file.exec("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, serverId INTEGER, parentId INTEGER, "
                      "name TEXT NOT NULL, username TEXT UNIQUE, email TEXT UNIQUE NOT NULL, password TEXT NOT NULL, "
                      "role TEXT NOT NULL DEFAULT 'staff', status INTEGER NOT NULL DEFAULT 1, createdOn TEXT NOT NULL, "
                      "isSynced INTEGER NOT NULL DEFAULT 0)");
            // The rows get the ids 1, 2 and 3. They cover an account with an e-mail and no
            // username, one with a username and an empty e-mail, and one that is deleted next.
            file.exec("INSERT INTO users (name, username, email, password, role, createdOn, isSynced) VALUES "
                      "('Owner', NULL, 'owner@shop.test', 'h1', 'owner', 'x', 1), "
                      "('Till', 'till_one', '', 'h2', 'staff', 'x', 0), "
                      "('Gone', NULL, 'gone@shop.test', 'h3', 'staff', 'x', 1)");
            // Leaves the ids 1 and 2 in the table while the AUTOINCREMENT counter stays at 3. A
            // rebuild that merely copied the rows would set the counter back to 2 and give the
            // deleted account's id 3 to the next one.
            file.exec("DELETE FROM users WHERE email = 'gone@shop.test'");
            file.exec("PRAGMA user_version = 1");
        }
        // Keeps the lines of this one table. The full list would differ for another reason, as
        // order_lines is not made by the open of an earlier file. The space in the pattern ends
        // the table name, so a longer name beginning with users would not match.
        const auto usersLines = [](const QStringList& lines) {
            return lines.filter(QRegularExpression(QStringLiteral("^users ")));
        };
        QCOMPARE(usersLines(reportedSchema(db())), usersLines(expectedSchema()));
        QVERIFY(indexes(db()).contains(QStringLiteral("idx_users_email users")));
        QVERIFY(indexes(db()).contains(QStringLiteral("idx_users_unsynced users")));
        const QList<RowMap> kept =
            SqlRows::query(db(), QStringLiteral("SELECT id, email, username, password, isSynced FROM users ORDER BY id"));
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).value(QStringLiteral("id")).toLongLong(), 1);
        QCOMPARE(kept.at(0).value(QStringLiteral("email")).toString(), QStringLiteral("owner@shop.test"));
        QCOMPARE(kept.at(1).value(QStringLiteral("id")).toLongLong(), 2);
        QCOMPARE(kept.at(1).value(QStringLiteral("username")).toString(), QStringLiteral("till_one"));
        QCOMPARE(kept.at(1).value(QStringLiteral("password")).toString(), QStringLiteral("h2"));
        QCOMPARE(kept.at(1).value(QStringLiteral("isSynced")).toInt(), 0);

        // The second account with an empty e-mail, which the old table would have refused. It gets
        // id 4: 3 was used by the deleted account, and the counter came through the rebuild.
        insertUser(QString(), QStringLiteral("till_two"));
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT id FROM users WHERE username = 'till_two'")), 4);
        // The first insert repeats an e-mail and the second a username. The second has an empty
        // e-mail, which is allowed to repeat, so the username alone can be what is refused.
        QVERIFY_THROWS_EXCEPTION(std::exception, insertUser(QStringLiteral("owner@shop.test")));
        QVERIFY_THROWS_EXCEPTION(std::exception, insertUser(QString(), QStringLiteral("till_one")));

        // The next open finds nothing to rebuild.
        DatabaseService::instance().closeDatabase();
        // The two rows kept and till_two make 3. Another account with an empty e-mail then goes
        // in, so the second open has not brought the old constraint back.
        QCOMPARE(rowsOf(QStringLiteral("users")), 3);
        insertUser(QString(), QStringLiteral("till_three"));
        QCOMPARE(rowsOf(QStringLiteral("users")), 4);
    }

    void oldStockJournalGainsItsSyncColumns() {
        writeVersionOneFileWithoutLaterTables(env.databasePath(), true);
        const auto movement = SqlRows::queryOne(db(), QStringLiteral("SELECT * FROM stock_movements"));
        QVERIFY(movement.has_value());
        // Asked first, because the value of a column that is missing from the row would be just as
        // invalid as a NULL one, and the next check would pass without the column.
        QVERIFY(movement->contains(QStringLiteral("serverId")));
        QVERIFY(!movement->value(QStringLiteral("serverId")).isValid());
        // The old movement comes out as not yet sent, with flag 0 and no server id, so the upgrade
        // leaves it among the rows still to send. Its own data, the change of -2, is untouched.
        QCOMPARE(movement->value(QStringLiteral("isSynced")).toInt(), 0);
        QCOMPARE(movement->value(QStringLiteral("change")).toInt(), -2);
    }

    // The stock journal made on its own (as the product store makes it when it is missing) has the
    // columns of a new file's, in their order: a push reads every one of them.
    void stockJournalMadeOnItsOwnHasEveryColumn() {
        // A database in memory, apart from the service's file, so that nothing but the one call
        // below can have made the table.
        SQLite::Database alone(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        DatabaseSchema::ensureStockMovementsTable(alone);
        QStringList journal;
        for (const QString& line : expectedSchema()) {
            if (line.startsWith(QLatin1String("stock_movements "))) {
                journal.append(line);
            }
        }
        // The expected lines were sorted before the filter, and picking some of them keeps their
        // order, so the journal needs no sorting of its own.
        QCOMPARE(reportedSchema(alone), journal);
        const auto columnOrder = [](SQLite::Database& database) {
            QStringList names;
            for (const RowMap& column : SqlRows::query(database, QStringLiteral("PRAGMA table_info(stock_movements)"))) {
                names.append(column.value(QStringLiteral("name")).toString());
            }
            return names;
        };
        QCOMPARE(columnOrder(alone), columnOrder(db()));
    }

    void laterVersionIsStampedBackWithoutCreateStatements() {
        {
            // A file with a version above the present one and a single table that the schema does
            // not know.
            SQLite::Database file(env.databasePath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            file.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
            file.exec("PRAGMA user_version = 3");
        }
        QCOMPARE(userVersion(db()), 1);
        // The missing users table shows that the creation step was passed over for this file,
        // while held_carts below shows that the later tables were still added. The file's own
        // notes table stays.
        QVERIFY(!tableExists(db(), QStringLiteral("users")));
        QVERIFY(tableExists(db(), QStringLiteral("notes")));
        QVERIFY(tableExists(db(), QStringLiteral("held_carts")));
    }

    void reopenRunsTheOpenHookAgain() {
        // Dropped while the file is open and already at version 1. The table can come back only if
        // adding missing tables is part of opening and does not wait for a change of version.
        db().exec("DROP TABLE held_carts");
        DatabaseService::instance().closeDatabase();
        QVERIFY(!DatabaseService::instance().isOpen());
        QVERIFY(tableExists(db(), QStringLiteral("held_carts")));
    }

    void notADatabaseIsRefusedAndLeftUntouched() {
        // 41 bytes 200 times, 8200 in all: longer than SQLite's 100-byte header and without its
        // opening text. An empty file would not do, since SQLite takes that for a new database.
        const QByteArray garbage = QByteArray("This is a shopping list, not a database.\n").repeated(200);
        {
            QFile file(env.databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        // The second round shows that a refused open leaves nothing half open behind: the next
        // db() tries again and fails with the same message instead of handing out a broken
        // connection.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                db();
                QFAIL("opening a file that is not a database must fail");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(env.databasePath()), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QLatin1String("not a database")), qPrintable(error.message()));
            }
            QVERIFY(!DatabaseService::instance().isOpen());
        }
        // Compares the bytes themselves, so that anything written during the two attempts, such as
        // a header or a version number, would show.
        QFile file(env.databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    void wipeEmptiesEveryTableAndKeepsIdCounters() {
        // The three products take the ids 1 to 3, which the end of the test builds on.
        insertProduct(QStringLiteral("A"));
        insertProduct(QStringLiteral("B"));
        insertProduct(QStringLiteral("C"));
        insertUser(QStringLiteral("a@shop.test"));
        SqlRows::execute(db(), QStringLiteral("INSERT INTO pending_deletes (entity, serverId, createdOn) VALUES "
                                              "('product', 41, '2026-12-14T10:00:00.000')"));
        db().exec("DROP TABLE held_carts"); // a missing table does not stop the wipe

        DatabaseService::instance().clearAllData();

        for (const QString& table : DatabaseSchema::allTables()) {
            // Counting the dropped table would raise an error, so it is passed over.
            if (table != QLatin1String("held_carts")) {
                QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM ") + table), 0);
            }
        }
        // The id is 4 and not 1: the wipe removes rows but leaves the AUTOINCREMENT counters, so
        // an id that once named a product does not come to name another one.
        insertProduct(QStringLiteral("D"));
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT id FROM products WHERE sku = 'D'")), 4);
    }

    void wipeIsUndoneWhenATableFails() {
        insertUser(QStringLiteral("a@shop.test"));
        insertProduct(QStringLiteral("A"));
        SqlRows::execute(
            db(),
            QStringLiteral("INSERT INTO customers (firstName, status, createdOn) VALUES ('Sana', 1, 'x')"));
        SqlRows::execute(db(),
                         QStringLiteral("INSERT INTO held_carts (cartJson, createdOn) VALUES ('[]', 'x')"));
        // users and products come before customers in the wipe; held carts after.
        failDeletesFrom(db(), QStringLiteral("customers"));

        // The wipe has already emptied users and products when the failure stops it, and the
        // exception has to reach the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, DatabaseService::instance().clearAllData());

        // One row in each table means that the deletions made before the failure were taken back.
        // For held_carts, which comes later, it means that the wipe did not carry on past the
        // failure.
        for (const QString& table : {QStringLiteral("users"), QStringLiteral("products"),
                                     QStringLiteral("customers"), QStringLiteral("held_carts")}) {
            QVERIFY2(rowsOf(table) == 1, qPrintable(table));
        }
    }

    // Two tests on what a file holds: business data (the restore offer) and any row of a shop at all
    // (a database that cannot say whose its rows are refuses every sign-in); the file's own facts are
    // neither.
    void businessDataAndShopRows_data() {
        // The column empty is the answer expected of isEmptyOfBusinessData() and holds that of
        // holdsShopRows(). Both are true for rows such as a user or a shift, which belong to a
        // shop without being business data. Both false does not occur, as business data are rows
        // of a shop too.
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("holds");
        QTest::newRow("nothing") << QString() << true << false;
        QTest::newRow("one category")
            << QStringLiteral("INSERT INTO categories (name, status, createdOn) VALUES ('Snacks', 1, 'x')")
            << false << true;
        QTest::newRow("one employee")
            << QStringLiteral("INSERT INTO employees (status, createdOn) VALUES (1, 'x')") << false << true;
        QTest::newRow("a user only")
            << QStringLiteral(
                   "INSERT INTO users (name, email, password, createdOn) VALUES ('A', 'a@b.c', 'h', 'x')")
            << true << true;
        QTest::newRow("settings only")
            << QStringLiteral("INSERT INTO settings (companyName) VALUES ('Shop')") << true << true;
        QTest::newRow("a shift only")
            << QStringLiteral(
                   "INSERT INTO shifts (userId, userName, startTime, createdOn) VALUES (1, 'A', 'x', 'x')")
            << true << true;
        QTest::newRow("a cash entry only")
            << QStringLiteral("INSERT INTO cash_transactions (type, amount, createdOn) VALUES ('in', 5, 'x')")
            << true << true;
        QTest::newRow("a held sale only")
            << QStringLiteral("INSERT INTO held_carts (cartJson, createdOn) VALUES ('[]', 'x')") << true
            << true;
        // This row is a fact about the file itself, so it gives the same answers as a file with
        // nothing in it.
        QTest::newRow("the binding only")
            << QStringLiteral("INSERT INTO app_meta (name, value) VALUES ('bound_owner_id', '7')") << true
            << false;
    }

    void businessDataAndShopRows() {
        QFETCH(QString, insert);
        QFETCH(bool, empty);
        QFETCH(bool, holds);
        // The first case has no statement to run and asks about the file as it was made.
        if (!insert.isEmpty()) {
            SqlRows::execute(db(), insert);
        }
        QCOMPARE(DatabaseService::instance().isEmptyOfBusinessData(), empty);
        QCOMPARE(DatabaseService::instance().holdsShopRows(), holds);
    }

    void pendingCountAddsUnsentRowsAndQueuedDeletions() {
        insertProduct(QStringLiteral("A"), 0);
        insertProduct(QStringLiteral("B"), 0);
        insertProduct(QStringLiteral("C"), 0);
        insertProduct(QStringLiteral("D"), 1);
        insertUser(QStringLiteral("a@shop.test"), {}, 0);
        insertUser(QStringLiteral("b@shop.test"), {}, 1);
        for (int serverId : {41, 42}) {
            SqlRows::execute(db(), QStringLiteral("INSERT INTO pending_deletes (entity, serverId, createdOn) VALUES "
                                                  "('product', ?, 'x')"),
                             {serverId});
        }
        // Uncounted: an explicitly empty settings flag, and a table the count does not look at.
        SqlRows::execute(db(), QStringLiteral("INSERT INTO settings (companyName, isSynced) VALUES ('Shop', NULL)"));
        SqlRows::execute(db(), QStringLiteral("INSERT INTO purchase_items (purchaseId, productId, productName, "
                                              "quantity, purchasePrice, discount, taxPercentage, taxAmount, unitCost, "
                                              "totalCost) VALUES (1, 1, 'Tea', 1, 1, 0, 0, 0, 1, 1)"));
        // Three unsent products, one unsent user and two queued deletions make 6. Product D and
        // the second user are marked as sent. The settings row has NULL as its flag, which is not
        // equal to 0; left out of the insert, the flag would have been 0 and the row would count.
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 6);

        // A missing table adds nothing and does not stop the count. A table that is there but
        // cannot be counted is another matter, see anUnreadableTableFailsTheCounts().
        db().exec("DROP TABLE sims");
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 6);
    }

    void pendingCountAddsUnansweredCreatesOfDeletedRows_data() {
        QTest::addColumn<QStringList>("tables"); // each gets the key of a create of its row 99
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("rowHere");
        QTest::addColumn<int>("added");
        // The column added is what the keys raise the count by. It takes three things together for
        // a key to count: content was sent under it, its row is gone, and its table is one whose
        // rows are sent. The last three cases each take one of these away.
        QTest::newRow("a deleted product") << QStringList{QStringLiteral("products")} << true << false << 1;
        QTest::newRow("deleted rows of two families")
            << QStringList{QStringLiteral("products"), QStringLiteral("categories")} << true << false << 2;
        QTest::newRow("nothing went under the key") << QStringList{QStringLiteral("products")} << false << false
                                                    << 0;
        // Row 99 is itself unsent and already among the three rows counted before. Counting its
        // key as well would give 4 for the same piece of work.
        QTest::newRow("the row is still here") << QStringList{QStringLiteral("products")} << true << true << 0;
        QTest::newRow("a table whose rows are not sent")
            << QStringList{QStringLiteral("held_carts")} << true << false << 0;
    }

    // Beside the unsent rows of two families, a create that went without an answer for a row deleted
    // here since counts once, in whichever family it was.
    void pendingCountAddsUnansweredCreatesOfDeletedRows() {
        QFETCH(QStringList, tables);
        QFETCH(bool, sent);
        QFETCH(bool, rowHere);
        QFETCH(int, added);
        // Two products and one category, so the count starts at 3 and not at 0: the keys have to
        // add to the rows of more than one table without multiplying them.
        insertProduct(QStringLiteral("A"), 0);
        insertProduct(QStringLiteral("B"), 0);
        SqlRows::execute(db(), QStringLiteral("INSERT INTO categories (name, status, createdOn, isSynced) VALUES "
                                              "('Tea', 1, 'x', 0)"));
        if (rowHere) {
            // Gives product A the id that the keys name. It stays unsent, so the count below is 3
            // with or without this step.
            SqlRows::execute(db(), QStringLiteral("UPDATE products SET id = 99 WHERE sku = 'A'"));
        }
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 3);
        for (const QString& table : tables) {
            // No row has the id 99 unless the step above made one, so the key belongs to a deleted
            // row. An invalid value as sentContent stands for a create that was never sent.
            SqlRows::execute(db(),
                             QStringLiteral("INSERT INTO request_keys (tableName, localId, createdOn, requestKey, "
                                            "sentContent) VALUES (?, 99, 'x', 'key', ?)"),
                             {table, sent ? QVariant(QStringLiteral("{}")) : QVariant()});
        }
        // With keys in both products and categories this is 3 + 2 = 5.
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 3 + added);
    }

    void anUnreadableTableFailsTheCounts() {
        insertProduct(QStringLiteral("A"), 0);
        // A table that exists but cannot be counted: it lacks the sync flag.
        db().exec("DROP TABLE sims");
        // The table is back under its name but without isSynced, so it is found and its unsent
        // rows cannot be asked for.
        db().exec("CREATE TABLE sims (id INTEGER PRIMARY KEY)");
        // The counts have to raise the error. Passing over the table as if it were missing would
        // answer 1, for the product above, and hide that part of the file was not read.
        QVERIFY_THROWS_EXCEPTION(std::exception, DatabaseService::instance().pendingSyncCount());
        QVERIFY_THROWS_EXCEPTION(std::exception, DatabaseService::instance().localWorkCount());
    }

    void localWorkAddsHeldCartsToTheUnsentRows_data() {
        // pending is expected of pendingSyncCount() and localWork of localWorkCount(). They differ
        // by the number of held carts, which stay on this machine and are not waiting to be sent.
        QTest::addColumn<QStringList>("inserts");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("localWork");
        const QString heldCart =
            QStringLiteral("INSERT INTO held_carts (cartJson, createdOn) VALUES ('[]', 'x')");
        const QString queuedDelete = QStringLiteral(
            "INSERT INTO pending_deletes (entity, serverId, createdOn) VALUES ('product', 4, 'x')");
        const QString unsentCategory = QStringLiteral(
            "INSERT INTO categories (name, status, createdOn, isSynced) VALUES ('Tea', 1, 'x', 0)");
        QTest::newRow("nothing") << QStringList() << 0 << 0;
        QTest::newRow("a held cart") << QStringList{heldCart} << 0 << 1;
        QTest::newRow("a queued deletion") << QStringList{queuedDelete} << 1 << 1;
        // One queued deletion and one unsent category give 2 to send; the two held carts bring the
        // local work to 4.
        QTest::newRow("all three") << QStringList{heldCart, heldCart, queuedDelete, unsentCategory} << 2 << 4;
    }

    void localWorkAddsHeldCartsToTheUnsentRows() {
        QFETCH(QStringList, inserts);
        QFETCH(int, pending);
        QFETCH(int, localWork);
        for (const QString& insert : inserts) {
            SqlRows::execute(db(), insert);
        }
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), pending);
        QCOMPARE(DatabaseService::instance().localWorkCount(), localWork);
        db().exec("DROP TABLE held_carts"); // a file without the table holds no held cart
        // With the carts gone, both counts agree; in the last case the local work falls from 4 to
        // 2.
        QCOMPARE(DatabaseService::instance().localWorkCount(), pending);
    }

    void secondCopyIsRefusedWhileTheFirstRuns() {
        const QString lockPath = env.databasePath() + QStringLiteral(".lock");
        db();
        QLockFile whileOpen(lockPath);
        QVERIFY(!whileOpen.tryLock(0)); // the open connection holds the lock
        DatabaseService::instance().closeDatabase();
        {
            QLockFile otherCopy(lockPath);
            // Succeeds because closing the database let go of its lock. From here to the end of
            // the block this object plays the other running copy, and its destructor releases the
            // lock again.
            QVERIFY(otherCopy.tryLock(0));
            const QString message = openFailureOf(QStringLiteral("a database another copy holds"));
            QVERIFY2(message.contains(env.databasePath()), qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("already running")), qPrintable(message));
            QVERIFY(!DatabaseService::instance().isOpen());
        }
        // The refusal does not last: once the other copy's lock is gone, the same service opens
        // the file.
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("PRAGMA user_version")), 1);
    }

    void lockOfACopyThatEndedIsTakenOver() {
        const QString lockPath = env.databasePath() + QStringLiteral(".lock");
        QByteArray contents;
        {
            QLockFile mine(lockPath);
            // Lets QLockFile write a real lock file, so that everything in it but the process id
            // is as Qt expects for this machine. The contents are read while the lock is held,
            // since releasing it removes the file.
            QVERIFY(mine.tryLock(0));
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            contents = file.readAll();
        }
        QProcess ended;
        // A process that really ran and ended gives an id that was valid on this machine and has
        // nobody behind it now.
        ended.start(QStringLiteral("sleep"), {QStringLiteral("0")});
        QVERIFY(ended.waitForStarted());
        // Read while the process object still counts as running; after waitForFinished() it would
        // be 0.
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        // The lock file a copy that crashed leaves behind: the same contents, under its process id.
        QList<QByteArray> lines = contents.split('\n');
        // QLockFile keeps the process id on the first line. The lines after it stay, the host name
        // among them, because an id can be checked only on the machine it comes from.
        lines[0] = QByteArray::number(pid);
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines.join('\n'));
        file.close();

        // The lock file names a process that no longer runs, so it counts as left behind and the
        // open goes through without anyone deleting it by hand.
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("PRAGMA user_version")), 1);
    }

    // The file, its logs and its lock are the user's alone: a new file, and an earlier build's left
    // readable by everyone; the logs SQLite makes later come out the same.
    void theFileItsLogsAndItsLockAreTheUsersAlone_data() {
        QTest::addColumn<bool>("earlierFiles");
        QTest::newRow("a new file") << false;
        QTest::newRow("an earlier build's files") << true;
    }

    void theFileItsLogsAndItsLockAreTheUsersAlone() {
        QFETCH(bool, earlierFiles);
        const QString path = env.databasePath();
        if (earlierFiles) {
            insertProduct(QStringLiteral("A"));
            DatabaseService::instance().closeDatabase();
            // The lock goes with the copy that held it; the logs may stay behind.
            for (const QString& companion :
                 {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
                // The empty suffix is the database itself. Append makes a log that is missing and
                // leaves the contents of a file that is there, so product A survives and the modes
                // are all that changes.
                QFile file(path + companion);
                QVERIFY(file.open(QIODevice::Append));
                file.close();
                QVERIFY(setFileMode(path + companion, 0644));
            }
        }
        // Opens the file and writes to it, so that the -wal and -shm files exist when their modes
        // are read.
        insertProduct(QStringLiteral("B"));
        QCOMPARE(fileMode(path), 0600);
        QCOMPARE(fileMode(path + QStringLiteral("-wal")), 0600);
        QCOMPARE(fileMode(path + QStringLiteral("-shm")), 0600);
        QCOMPARE(fileMode(path + QStringLiteral(".lock")), 0600);
        // The rollback journal may be absent, which is the -1; if it is there it has to have the
        // same mode. The message prints the number in base 8, the way file modes are written.
        const int journal = fileMode(path + QStringLiteral("-journal"));
        QVERIFY2(journal == -1 || journal == 0600, qPrintable(QString::number(journal, 8)));
        // Two products after an earlier build's files, A and B, show that tightening the modes did
        // not cost the old data.
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM products")),
                 earlierFiles ? 2 : 1);
    }

    void readOnlyFileIsRefused() {
        insertProduct(QStringLiteral("A"));
        // An open connection would keep its access whatever the permissions become, and db() would
        // hand it out again without opening anything.
        DatabaseService::instance().closeDatabase();
        const QString path = env.databasePath();
        const QFile::Permissions writable = QFile::permissions(path);
        // Takes write permission away from everybody, the owner included.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        bool immutable = false;
        if (canWriteTo(path)) {
            // The administrator writes to any file whatever its permissions; this marks it unwritable.
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        }
        // Runs on each way out of the test, a skip or a failed check included, so that the next
        // reset can deal with the file. The immutable mark has to go first, because the
        // permissions of a file cannot be changed while it has it.
        const auto restore = qScopeGuard([&] {
            if (immutable) {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
            }
            QFile::setPermissions(path, writable);
        });
        // Asked again because chattr may be missing, not permitted or without effect on this file
        // system. The file would then open as usual and the check below would fail for the
        // machine's sake.
        if (canWriteTo(path)) {
            QSKIP("this machine cannot make a file read-only for the test");
        }

        const QString message = openFailureOf(QStringLiteral("a read-only file"));
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("cannot be written")), qPrintable(message));
        QVERIFY(!DatabaseService::instance().isOpen());
    }

    void lockByAnotherProgram_data() {
        QTest::addColumn<bool>("releasedSoon");
        QTest::newRow("brief: waited for") << true;
        QTest::newRow("held on: refused") << false;
    }

    void lockByAnotherProgram() {
        QFETCH(bool, releasedSoon);
        insertProduct(QStringLiteral("A"));
        // Closed so that the lock is met by the opening of the file, not by a write on a
        // connection that is already open.
        DatabaseService::instance().closeDatabase();
        const std::string path = env.databasePath().toStdString();
        // The first promise tells this thread that the lock is held, so db() cannot run ahead of
        // it. The second tells the other thread that the open has ended, so the lock outlasts the
        // whole attempt.
        std::promise<void> locked;
        std::promise<void> release;
        std::thread otherProgram(
            [&path, &locked, releaseWhen = release.get_future(), releasedSoon]() mutable {
                // The connection is made, used and closed inside the thread, so no other thread
                // touches it. The path and the first promise are captured by reference and stay
                // alive because the test joins the thread before it ends.
                SQLite::Database other(path, SQLite::OPEN_READWRITE);
                other.exec("BEGIN EXCLUSIVE");
                locked.set_value();
                if (releasedSoon) {
                    untilAWriteWaitsForTheFile();
                } else {
                    // Waits for the open to be over, so the service has to give up by itself. If
                    // it waited without limit, neither thread would go on.
                    releaseWhen.wait();
                }
                other.exec("COMMIT");
            });
        locked.get_future().wait();
        QString message;
        try {
            db();
        } catch (const AppError& error) {
            message = error.message();
        }
        // Has to come before the join, or the held-on case would wait for a thread that waits for
        // this. In the brief case nobody listens and the call changes nothing.
        release.set_value();
        otherProgram.join();

        // An empty message means that db() returned. The row count then shows that the connection
        // works and that the product is still there.
        if (releasedSoon) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(rowsOf(QStringLiteral("products")), 1);
        } else {
            QVERIFY2(message.contains(env.databasePath()), qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("locked")), qPrintable(message));
            QVERIFY(!DatabaseService::instance().isOpen());
        }
    }

    void constraintsHold() {
        insertUser(QStringLiteral("a@shop.test"));
        QVERIFY_THROWS_EXCEPTION(SQLite::Exception, insertUser(QStringLiteral("a@shop.test")));
        insertUser(QStringLiteral("b@shop.test"));
        insertUser(QStringLiteral("c@shop.test")); // two users without a username are fine
        // Gives the columns that insertProduct() fills except category and isSynced, with values
        // that clash with nothing, so the refusal comes from a required column left out.
        QVERIFY_THROWS_EXCEPTION(
            SQLite::Exception,
            SqlRows::execute(db(), QStringLiteral("INSERT INTO products (name, sku, brand, purchasePrice, salePrice, "
                                                  "unit, quantity, createdBy, quantityAlert, productType, status, "
                                                  "createdOn) VALUES ('Tea', 'X', 'B', 1, 1, 'pcs', 1, 'o', 1, 'p', "
                                                  "1, 'x')")));
        // Leaving the flag out gives the default 0, while an explicit NULL is accepted and kept.
        // Rows with such a NULL are what pendingCountAddsUnsentRowsAndQueuedDeletions() leaves
        // uncounted.
        SqlRows::execute(db(), QStringLiteral("INSERT INTO settings (companyName) VALUES ('Default')"));
        SqlRows::execute(db(), QStringLiteral("INSERT INTO settings (companyName, isSynced) VALUES ('Empty', NULL)"));
        QCOMPARE(SqlRows::scalar(db(), QStringLiteral("SELECT isSynced FROM settings WHERE companyName = 'Default'")), 0);
        // Read as a value that may be invalid, because a plain integer could not tell a stored
        // NULL from 0.
        QVERIFY(!SqlRows::queryOne(db(), QStringLiteral("SELECT isSynced FROM settings WHERE companyName = 'Empty'"))
                     ->value(QStringLiteral("isSynced"))
                     .isValid());
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(DatabaseServiceTest)
#include "database_service_test.moc"
