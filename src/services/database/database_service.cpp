#include "services/database/database_service.h"

#include "core/app_error.h"
#include "services/database/database_schema.h"
#include "services/database/sql_rows.h"
#include "services/database/statement_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace {
const QStringList businessTables{QStringLiteral("products"),  QStringLiteral("customers"),
                                 QStringLiteral("suppliers"), QStringLiteral("orders"),
                                 QStringLiteral("purchases"), QStringLiteral("employees"),
                                 QStringLiteral("categories")};

const QStringList syncedTables{
    QStringLiteral("products"),           QStringLiteral("customers"),         QStringLiteral("suppliers"),
    QStringLiteral("employees"),          QStringLiteral("categories"),        QStringLiteral("orders"),
    QStringLiteral("purchases"),          QStringLiteral("shifts"),            QStringLiteral("settings"),
    QStringLiteral("generated_barcodes"), QStringLiteral("sims"),              QStringLiteral("sim_packages"),
    QStringLiteral("digital_accounts"),   QStringLiteral("digital_transactions"),
    QStringLiteral("cash_transactions"),  QStringLiteral("users"),             QStringLiteral("supplier_payments"),
    QStringLiteral("supplier_credit_notes"), QStringLiteral("supplier_returns"), QStringLiteral("stock_movements")};
} // namespace

DatabaseService::DatabaseService() = default;

DatabaseService::~DatabaseService() {
    closeDatabase();
}

DatabaseService& DatabaseService::instance() {
    static DatabaseService service;
    return service;
}

QString DatabaseService::defaultDatabasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("vazurir.db"));
}

QString DatabaseService::databasePath() const {
    return _pathOverride.isEmpty() ? defaultDatabasePath() : _pathOverride;
}

void DatabaseService::setDatabasePath(const QString& path) {
    closeDatabase();
    _pathOverride = path;
}

SQLite::Database& DatabaseService::database() {
    if (!_db) {
        _db = open(databasePath());
        _statements = std::make_unique<StatementCache>(*_db);
    }
    return *_db;
}

void DatabaseService::closeDatabase() {
    _statements.reset();
    _db.reset();
}

std::unique_ptr<SQLite::Database> DatabaseService::open(const QString& path) const {
    try {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            throw AppError(QStringLiteral("cannot create the folder ") + folder);
        }
        auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Configure, on every open.
        db->exec("PRAGMA foreign_keys = ON");
        db->exec("PRAGMA journal_mode = DELETE");
        db->exec("PRAGMA busy_timeout = 5000");

        // A new file gets the full schema; a file of a later version is only stamped back.
        const int fileVersion = db->execAndGet("PRAGMA user_version").getInt();
        if (fileVersion != DatabaseSchema::version) {
            SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::EXCLUSIVE);
            if (fileVersion == 0) {
                DatabaseSchema::createTables(*db);
            }
            db->exec("PRAGMA user_version = " + std::to_string(DatabaseSchema::version));
            transaction.commit();
        }
        DatabaseSchema::createAdditiveTables(*db);
        return db;
    } catch (const std::exception& error) {
        throw AppError(QStringLiteral("Cannot open the database %1: %2").arg(path, AppError::messageOf(error)));
    }
}

void DatabaseService::clearAllData() {
    SQLite::Database& db = database();
    SQLite::Transaction transaction(db);
    for (const QString& table : DatabaseSchema::allTables()) {
        try {
            db.exec(("DELETE FROM " + table).toStdString());
        } catch (const std::exception&) {
            // A table that does not exist in this file has nothing to delete.
        }
    }
    transaction.commit();
}

bool DatabaseService::isEmptyOfBusinessData() {
    SQLite::Database& db = database();
    for (const QString& table : businessTables) {
        try {
            if (SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM ") + table) > 0) {
                return false;
            }
        } catch (const std::exception&) {
            // A table that cannot be counted counts as empty.
        }
    }
    return true;
}

int DatabaseService::pendingSyncCount() {
    SQLite::Database& db = database();
    qint64 total = 0;
    for (const QString& table : syncedTables) {
        try {
            total += SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM ") + table +
                                             QStringLiteral(" WHERE isSynced = 0"));
        } catch (const std::exception&) {
        }
    }
    try {
        total += SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) AS c FROM pending_deletes"));
    } catch (const std::exception&) {
    }
    return static_cast<int>(total);
}
