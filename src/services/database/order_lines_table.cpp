/*
 * Derives one row per order item from the JSON in orders, through SQL expressions built as text.
 * The same select (linesSelect) serves the triggers, with the row NEW, and the bulk fill, with the
 * orders table as its source, so both read an item alike. ensure() checks the file on the
 * program's connection, starts fillOrderLines on a pool thread or joins the one running, and
 * awaits it. The fill drops an outdated table, creates it anew and fills it slice by slice inside
 * one transaction; its outcome comes back as a text, empty on success.
 */
#include "services/database/order_lines_table.h"

#include "core/shell/app_error.h"
#include "services/database/commit_watch.h"
#include "services/database/database_service.h"
#include "services/database/order_figures_index.h"
#include "services/database/sql_rows.h"
#include "services/database/table_slices.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace {

// Orders per statement of the fill: a slice takes a few milliseconds.
constexpr int ordersPerFillSlice = 2000;

// A number of the item (a JSON number, or a text holding one), else 0.0.
QString itemAmount(const QString& key) {
    // The key is pasted into the SQL as a quoted literal, so it must be a plain fixed name: total
    // gives '$.total'.
    const QString path = QStringLiteral("'$.") + key + QLatin1Char('\'');
    return QStringLiteral("CASE json_type(j.value, %1) "
                          "WHEN 'integer' THEN CAST(json_extract(j.value, %1) AS REAL) "
                          "WHEN 'real' THEN json_extract(j.value, %1) "
                          "WHEN 'text' THEN (SELECT CASE WHEN json_valid(t) AND json_type(t) IN ('integer', 'real') "
                          "THEN CAST(t AS REAL) ELSE 0.0 END FROM (SELECT trim(json_extract(j.value, %1), "
                          "' ' || char(9, 10, 13)) AS t)) "
                          "ELSE 0.0 END")
        .arg(path);
}

// The item's quantity: a number's whole part (cut towards zero), a text of digits with an optional
// sign, else 0.
QString itemQuantity() {
    // Reals are cut by the CAST: 2.9 gives 2 and -2.9 gives -2. Of the texts, " +3 " gives 3,
    // while "2.5", "-" and "" give 0. The length limits keep at most 18 digits, which always fit a
    // 64-bit integer.
    return QStringLiteral(
        "CASE json_type(j.value, '$.quantity') "
        "WHEN 'integer' THEN json_extract(j.value, '$.quantity') "
        "WHEN 'real' THEN CAST(json_extract(j.value, '$.quantity') AS INTEGER) "
        "WHEN 'text' THEN (SELECT CASE "
        "WHEN t GLOB '[0-9]*' AND NOT t GLOB '*[^0-9]*' AND length(t) <= 18 THEN CAST(t AS INTEGER) "
        "WHEN t GLOB '[-+][0-9]*' AND NOT substr(t, 2) GLOB '*[^0-9]*' AND length(t) <= 19 THEN CAST(t AS INTEGER) "
        "ELSE 0 END FROM (SELECT trim(json_extract(j.value, '$.quantity'), ' ' || char(9, 10, 13)) AS t)) "
        "ELSE 0 END");
}

// The item's name: a text as it is, none or null as "", anything else as its text.
QString itemName() {
    // true and false are spelled out because json_extract would give them as 1 and 0. A missing
    // key makes json_type NULL, which falls to the ELSE, where COALESCE supplies the '' that the
    // NOT NULL column needs.
    return QStringLiteral("CASE json_type(j.value, '$.productName') "
                          "WHEN 'text' THEN json_extract(j.value, '$.productName') "
                          "WHEN 'null' THEN '' "
                          "WHEN 'true' THEN 'true' "
                          "WHEN 'false' THEN 'false' "
                          "ELSE COALESCE(CAST(json_extract(j.value, '$.productName') AS TEXT), '') END");
}

// An integer of the item under the key, else NULL.
QString itemId(const QString& key) {
    // Without an ELSE the CASE gives NULL, so an id stored as the text "17" or as 17.0 is not
    // taken.
    return QStringLiteral(
               "CASE json_type(j.value, '$.%1') WHEN 'integer' THEN json_extract(j.value, '$.%1') END")
        .arg(key);
}

// The line rows of one order row (alias row), selected from json_each over its items as j; before
// it in the FROM list, the tables that give the row (none in a trigger).
QString linesSelect(const QString& row, const QString& rowSource = QString()) {
    // Malformed JSON would make json_each raise and, in a trigger, fail the write of the order
    // itself; the CASE hands it '[]' instead, which gives no lines. j.key is the item's place in
    // the array, from 0.
    return QStringLiteral("SELECT %1.id, %2, j.key, %3, %4, %5, %6, %7, %8 "
                          "FROM %9json_each(CASE WHEN json_valid(%1.items) AND json_type(%1.items) = 'array' "
                          "THEN %1.items ELSE '[]' END) AS j")
        .arg(row, OrderLinesTable::createdOnExpression(row + QStringLiteral(".createdOn")),
             itemId(QStringLiteral("productId")), itemId(QStringLiteral("localProductId")), itemName(),
             itemQuantity(), itemAmount(QStringLiteral("total")), itemAmount(QStringLiteral("lineDiscount")),
             rowSource);
}

// The values are matched by position, so this order must stay that of the select list in
// linesSelect.
const QString lineColumns = QStringLiteral("(orderId, createdOn, lineIndex, productId, localProductId, "
                                           "productName, quantity, lineTotal, lineDiscount)");

const QStringList orderLinesTriggers{QStringLiteral("order_lines_insert"),
                                     QStringLiteral("order_lines_update"),
                                     QStringLiteral("order_lines_delete")};

} // namespace

// One text form matters because the column leads the primary key and is compared as text.
// "2024-03-01 10:00:00" becomes "2024-03-01T10:00:00.000"; strftime gives NULL for what it cannot
// read, and COALESCE then falls back to the stored text.
QString OrderLinesTable::createdOnExpression(const QString& column) {
    // The canonical form passes as it is; a time with a zone becomes local time; any other form SQLite
    // reads is written canonically; what it cannot read stays as stored.
    return QStringLiteral(
               "(CASE WHEN %1 GLOB "
               "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]' "
               "THEN %1 "
               "WHEN %1 GLOB '*[Zz]' OR %1 GLOB '*[+-][0-9][0-9]:[0-9][0-9]' "
               "THEN COALESCE(strftime('%Y-%m-%dT%H:%M:%f', %1, 'localtime'), %1) "
               "ELSE COALESCE(strftime('%Y-%m-%dT%H:%M:%f', %1), %1) END)")
        .arg(column);
}

const QStringList& OrderLinesTable::createStatements() {
    static const QStringList statements{
        QStringLiteral("CREATE TABLE order_lines (\n"
                       "  orderId INTEGER NOT NULL,\n"
                       "  createdOn TEXT NOT NULL,\n"
                       "  lineIndex INTEGER NOT NULL,\n"
                       "  productId INTEGER,\n"
                       "  localProductId INTEGER,\n"
                       "  productName TEXT NOT NULL,\n"
                       "  quantity INTEGER NOT NULL,\n"
                       "  lineTotal REAL NOT NULL,\n"
                       "  lineDiscount REAL NOT NULL,\n"
                       "  PRIMARY KEY (createdOn, orderId, lineIndex)\n"
                       ") WITHOUT ROWID"),
        QStringLiteral("CREATE INDEX idx_order_lines_order ON order_lines(orderId)"),
        QStringLiteral("CREATE TRIGGER order_lines_insert AFTER INSERT ON orders BEGIN "
                       "DELETE FROM order_lines WHERE orderId = NEW.id; "
                       "INSERT INTO order_lines %1 %2 WHERE j.type = 'object'; END")
            .arg(lineColumns, linesSelect(QStringLiteral("NEW"))),
        QStringLiteral(
            "CREATE TRIGGER order_lines_update AFTER UPDATE OF id, items, createdOn ON orders BEGIN "
            "DELETE FROM order_lines WHERE orderId = OLD.id; "
            "INSERT INTO order_lines %1 %2 WHERE j.type = 'object'; END")
            .arg(lineColumns, linesSelect(QStringLiteral("NEW"))),
        QStringLiteral("CREATE TRIGGER order_lines_delete AFTER DELETE ON orders BEGIN "
                       "DELETE FROM order_lines WHERE orderId = OLD.id; END"),
    };
    return statements;
}

void OrderLinesTable::create(SQLite::Database& db) {
    for (const QString& statement : createStatements()) {
        db.exec(statement.toStdString());
    }
}

bool OrderLinesTable::exists(SQLite::Database& db) {
    return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                           {name}) > 0;
}

bool OrderLinesTable::isCurrent(SQLite::Database& db) {
    return SqlRows::scalar(
               db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = 'localProductId'"),
               {name}) > 0;
}

void OrderLinesTable::drop(SQLite::Database& db) {
    // The triggers belong to orders, so dropping order_lines would leave them behind, and the next
    // write to orders would fail on the missing table.
    for (const QString& trigger : orderLinesTriggers) {
        db.exec((QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger).toStdString());
    }
    db.exec((QStringLiteral("DROP TABLE IF EXISTS ") + name).toStdString());
}

void OrderLinesTable::createAndFill(SQLite::Database& db, const std::function<void(int)>& progress) {
    create(db);
    const qint64 first = SqlRows::scalar(db, QStringLiteral("SELECT MIN(rowid) FROM orders"));
    const qint64 last = SqlRows::scalar(db, QStringLiteral("SELECT MAX(rowid) FROM orders"));
    // Prepared once for all slices, and only after create(), as the statement needs the table to
    // exist.
    SQLite::Statement insert(db, (QStringLiteral("INSERT INTO order_lines ") + lineColumns + QLatin1Char(' ') +
                                  linesSelect(QStringLiteral("o"), QStringLiteral("orders AS o, ")) +
                                  QStringLiteral(" WHERE o.rowid > ? AND o.rowid <= ? AND j.type = 'object'"))
                                     .toStdString());
    TableSlices::forEachSlice(db, QStringLiteral("orders"), ordersPerFillSlice,
                              [&](const QVariant& after, const QVariant& upTo) {
                                  insert.bind(1, static_cast<int64_t>(after.toLongLong()));
                                  insert.bind(2, static_cast<int64_t>(upTo.toLongLong()));
                                  insert.exec();
                                  // SQLite refuses new bindings on a statement that has been
                                  // stepped and not reset.
                                  insert.reset();
                                  if (progress && last > first) {
                                      // The share is measured on the rowid span, not on a count of
                                      // orders: with rowids 1 to 10001, a slice ending at 5001
                                      // reports 5000 * 100 / 10000 = 50. The test above keeps a
                                      // single order from dividing by zero.
                                      const qint64 done = qBound(first, upTo.toLongLong(), last) - first;
                                      progress(static_cast<int>(done * 100 / (last - first)));
                                  }
                              });
    if (progress) {
        progress(100);
    }
}

namespace {

// The fill on a connection of its own; answers the failure, empty when it succeeded.
void fillOrderLines(QPromise<QString>& promise, const QString& path) {
    promise.setProgressRange(0, 100);
    QString failure;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE, DatabaseService::busyTimeoutMs);
        CommitWatch::watch(db.getHandle());
        // Both settings belong to the connection, so this new one needs them set again;
        // foreign_keys has no effect once a transaction is open.
        db.exec("PRAGMA foreign_keys = ON");
        db.exec("PRAGMA recursive_triggers = ON");
        // Taking the write lock before the checks below means that what they find still holds at
        // the commit. An exception before the commit rolls everything back as the transaction
        // leaves its scope.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        if (!OrderLinesTable::isCurrent(db)) {
            // A table of an earlier build lacks a column: it is made again, as it is derived.
            OrderLinesTable::drop(db);
            OrderLinesTable::createAndFill(db, [&promise](int percent) { promise.setProgressValue(percent); });
        }
        if (!OrderFiguresIndex::exists(db)) {
            db.exec(OrderFiguresIndex::createStatement().toStdString());
        }
        transaction.commit();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
        // An empty text means success to ensure(), so a failure without a message must be given
        // one.
        if (failure.isEmpty()) {
            failure = QStringLiteral("unknown failure");
        }
    }
    promise.addResult(failure);
}

// The latest fill, shared by the calls of ensure(). No lock guards it, so those calls must come
// from one thread.
QFuture<QString>& runningFill() {
    static QFuture<QString> fill;
    return fill;
}

} // namespace

// progress is taken by value, so the coroutine keeps its own copy while it is suspended.
QCoro::Task<void> OrderLinesTable::ensure(std::function<void(int)> progress) {
    SQLite::Database& db = DatabaseService::db();
    if (isCurrent(db) && OrderFiguresIndex::exists(db)) {
        co_return;
    }
    QFuture<QString>& running = runningFill();
    // A finished fill is replaced, so a call after a failure tries again.
    if (!running.isValid() || running.isFinished()) {
        qInfo().noquote() << "Writing the order lines of the reports";
        running = QtConcurrent::run(&fillOrderLines, DatabaseService::instance().databasePath());
    }
    // A copy of its own, as another call may put a new fill in the shared one while this one
    // waits.
    const QFuture<QString> fill = running;
    QFutureWatcher<QString> watcher;
    if (progress) {
        // Connected before setFuture, so that no progress signal is missed.
        QObject::connect(&watcher, &QFutureWatcher<QString>::progressValueChanged, &watcher,
                         [progress](int percent) { progress(percent); });
    }
    watcher.setFuture(fill);
    co_await fill;
    const QString failure = fill.result();
    if (!failure.isEmpty()) {
        throw AppError(QStringLiteral("Preparing the reports failed: ") + failure);
    }
    qInfo().noquote() << "Order lines of the reports written";
}
