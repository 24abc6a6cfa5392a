#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace SQLite {
class Database;
}

// The changes on this computer that can never reach the server as they are. First each create the
// server refused for its content, with nothing sent since (a product whose SKU the server already
// has). Then each unsent row that waits for one of them to get its server id, however many steps
// away: an order selling a refused product, a bill buying it, the stock movement of that bill, a
// payment of that bill, a return of it and the credit note of that return, a label printed for it, a
// SIM's package, a digital account's transfer. A row that waits for a row merely unsent is not among
// them (that row may still go), nor one waiting for a row the server already has.
//
// Each row is named as the program shows it ("Product Green tea", "Order #ORD-12", in the window's
// language), with the server's reason after a refused create ("Product Green tea: The SKU has already
// been taken (422)") and the row it waits for after the others ("Order #ORD-12 (waits for Product
// Green tea)"). A name is cut to 80 characters and a reason to 160 (RowNames::shortened), so that a
// name of thousands of characters makes no huge list or tooltip.
class RefusedRows {
public:
    struct Row {
        QString table;
        qint64 localId = 0;
        // "Product Green tea".
        QString label;
        // The label with the server's reason, or with the row it waits for.
        QString name;
    };

    // The refused creates first (table by table, oldest first), then the rows waiting for them, each
    // once, in the order found. Raises the database's errors.
    static QList<Row> on(SQLite::Database& db);

    // Deletes these rows (local ids per table) with the lines that belong to them (a bill's, a
    // return's) and their request keys and reasons. The stock stays as it is, as when a bill is
    // deleted: what came in or went out stays counted, only the records go. Raises the database's
    // errors.
    static void drop(SQLite::Database& db, const QMap<QString, QList<qint64>>& rows);
};
