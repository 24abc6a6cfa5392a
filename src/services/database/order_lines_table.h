#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

namespace SQLite {
class Database;
}

// The lines of every stored order, one row per item object of its "items" JSON, so that the reports
// add up a period's lines from one range of a table instead of decoding a year of JSON. The orders
// table and its JSON stay the record; this table is derived from them and kept by the database
// itself: triggers on orders write an order's lines in the statement (so the transaction) that
// inserts or changes its items or its time, and delete them with the order, whoever writes (the
// till, a pull, a restore, the wipe). An order replaced on a conflict loses its lines too, as the
// connections of the program run with recursive triggers on.
//
// A row: orderId, createdOn (the order's time as canonical local text: a stored time with a zone
// or in another form is rewritten), lineIndex (the item's place in the array), productId (an
// integer "productId" of the item, the product's server id, else NULL), localProductId (an integer
// "localProductId", the local id of a product sold before it had a server id, else NULL),
// productName (the item's "productName": a text as it
// is, NULL or missing as "", anything else as its text), quantity (a number's whole part, a text of
// digits with an optional sign, else 0), lineTotal and lineDiscount (a number, a text holding a
// JSON number, else 0). The table is clustered on (createdOn, orderId, lineIndex), so a period's
// lines lie together with every summed column (no second lookup per line); an index on orderId
// serves the triggers.
//
// A file made before the table existed lacks it, and one of an earlier build has it without
// localProductId: ensure() makes and fills it once (dropping the earlier one), in one transaction on
// a connection of its own off the interface thread, so a crash during the fill leaves the file as it
// was and the next start fills it again.
class OrderLinesTable {
public:
    static inline const QString name = QStringLiteral("order_lines");

    // The statements that make the table, its index and its triggers, in order.
    static const QStringList& createStatements();
    // Makes them (inside the caller's transaction); the table must not exist.
    static void create(SQLite::Database& db);
    static bool exists(SQLite::Database& db);
    // Whether the table is there with every column of this build.
    static bool isCurrent(SQLite::Database& db);
    // Drops the table and its triggers, when there (inside the caller's transaction).
    static void drop(SQLite::Database& db);

    // Makes the table and writes the lines of every order already stored, reporting the share done
    // (0 to 100) after each slice of orders. Runs inside the caller's transaction.
    static void createAndFill(SQLite::Database& db, const std::function<void(int percent)>& progress);

    // Makes and fills the table of the program's database when it lacks it or has it without every
    // column of this build, and makes the index of the orders' figures when the file lacks it: on a
    // thread and a connection of its own, in one immediate transaction, with progress(percent) called
    // on the calling thread as it goes (the lines' share). Completes at once when the current table
    // and the index are there; a second call while a fill runs waits for the same fill. Raises
    // AppError when the fill fails (nothing of it stays).
    static QCoro::Task<void> ensure(std::function<void(int percent)> progress = {});

    // The canonical local text of a stored time, as the triggers write it (for tests and readers
    // that compare with the table).
    static QString createdOnExpression(const QString& column);
};
