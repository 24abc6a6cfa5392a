#pragma once

#include "services/database/sql_rows.h"

#include <QList>
#include <QString>
#include <optional>

// Sales parked at the till (held_carts), kept on this computer only. Rows travel as maps with the
// table's columns; the cart's JSON text belongs to the till and is neither read nor checked here.
// Failures carry the database's own message.
class LocalHeldCartService {
public:
    static LocalHeldCartService& instance();

    // Parks a cart, stamped with the current time; answers the new row's id.
    qint64 insert(const QString& cartJson, std::optional<qint64> customerId,
                  const std::optional<QString>& customerName, qint64 itemCount,
                  const std::optional<QString>& label, double total);
    // The cart parked last first.
    QList<RowMap> getAll();
    std::optional<RowMap> getById(qint64 id);
    // Deleting an id with no row is no error.
    void remove(qint64 id);
    qint64 count();

private:
    LocalHeldCartService() = default;
};
