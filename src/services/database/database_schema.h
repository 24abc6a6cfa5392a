#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

// The layout of the database file. It is a file format: a file written by one build opens in the
// next, so tables, columns, types, constraints and defaults only ever grow by additive statements.
class DatabaseSchema {
public:
    static constexpr int version = 1;

    // Tables made when a new file is created, in creation order (the order lines of the reports are
    // made after them, with their triggers: OrderLinesTable).
    static const QStringList& createdTables();
    // Tables that every open adds to a file that lacks them, in creation order.
    static const QStringList& additiveTables();
    // Every table of the shop's data, in the order the wipe empties them (not "app_meta", the file's
    // own facts, which the wipe's caller rewrites).
    static const QStringList& allTables();

    // "CREATE TABLE <name> (...)" and "CREATE TABLE IF NOT EXISTS <name> (...)".
    static QString createStatement(const QString& table);
    static QString createIfNotExistsStatement(const QString& table);

    // The create hook: every table of a new file. Runs inside the transaction that sets the version.
    static void createTables(SQLite::Database& db);
    // The open hook, run on every open: the additive tables, the late columns and the indexes.
    static void createAdditiveTables(SQLite::Database& db);
    // Recreates the stock journal if a file lacks it (the product store's own safety net).
    static void ensureStockMovementsTable(SQLite::Database& db);
    // Recreates the four supplier ledger tables if a file lacks them.
    static void ensureSupplierLedgerTables(SQLite::Database& db);

private:
    // Adds a nullable or defaulted column to a table of an older file; a table without it stays as is.
    static void addColumnIfMissing(SQLite::Database& db, const QString& table, const QString& column,
                                   const QString& definition);
    static QString columnsOf(const QString& table);
};
