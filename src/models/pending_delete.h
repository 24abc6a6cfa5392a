#pragma once

#include <QString>
#include <QVariantMap>

// A deletion made on this computer that the account server has not yet received: the entity word
// ("product", "category", "customer", "employee", "supplier", "purchase", "barcode") and the row's
// server id (a row of the pending_deletes table).
struct PendingDelete {
    qint64 id = 0;
    QString entity;
    qint64 serverId = 0;
    // Local time of queueing, ISO-8601 text.
    QString createdOn;

    // Reads a row; raises AppError when the entity or the server id is missing or of the wrong kind.
    static PendingDelete fromMap(const QVariantMap& map);
    // The four columns.
    QVariantMap toMap() const;
};
