#include "services/idempotency_key.h"

#include "core/values/iso_date_time.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"

#include <QDebug>
#include <QUuid>

namespace {
const QString installationName = QStringLiteral("installation_id");
}

QString IdempotencyKey::installationId() {
    SQLite::Database& db = DatabaseService::db();
    SqlRows::execute(db, QStringLiteral("INSERT OR IGNORE INTO app_meta (name, value) VALUES (?, ?)"),
                     {installationName, QUuid::createUuid().toString(QUuid::WithoutBraces)});
    const auto row = SqlRows::queryOne(db, QStringLiteral("SELECT value FROM app_meta WHERE name = ?"),
                                       {installationName});
    return row ? row->value(QStringLiteral("value")).toString() : QString();
}

QString IdempotencyKey::forRow(const QString& table, std::optional<qint64> localId,
                               const QString& createdOn) {
    if (!localId || *localId <= 0) {
        return {};
    }
    QString installation;
    try {
        installation = installationId();
    } catch (const std::exception& error) {
        qWarning().noquote() << "⚠️ No installation id for the request key: " +
                                    QString::fromUtf8(error.what());
        return {};
    }
    if (installation.isEmpty()) {
        return {};
    }
    return installation + QLatin1Char(':') + table + QLatin1Char(':') + QString::number(*localId) +
           QLatin1Char(':') + IsoDateTime::normalize(createdOn);
}

QString IdempotencyKey::forRow(const QString& table, std::optional<qint64> localId,
                               const QDateTime& createdOn) {
    return forRow(table, localId, createdOn.isValid() ? IsoDateTime::format(createdOn) : QString());
}
