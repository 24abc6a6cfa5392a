#pragma once

#include "models/contact.h"

#include <QJsonObject>
#include <QVariantMap>

class ValueSource;

// A customer of the shop (one row of "customers").
struct Customer : Contact {
    using Contact::Contact;

    // A database row, or the customer kept with a held sale. Its "createdOn" must be present.
    static Customer fromMap(const QVariantMap& map);
    // The same, from the current row of a query (or any source).
    static Customer fromSource(const ValueSource& source);
    // One object of the server's list: its "id" is the server id, and the customer counts as synced.
    static Customer fromServerJson(const QJsonObject& object);
};

// Lists of customers grow by moving their bytes, as Qt's own value types do.
Q_DECLARE_TYPEINFO(Customer, Q_RELOCATABLE_TYPE);
