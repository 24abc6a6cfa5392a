#pragma once

#include <QString>
#include <optional>

namespace SQLite {
class Database;
}

// The reference a new purchase gets when it is given none: "PUR-" and the number after the highest
// one a stored reference of that form carries ("PUR-00000001" when none does); references of any
// other form are not counted. The purchase form offers it, and a CSV import gives it to each purchase
// of its file that has none. A series reads the table once and counts on from there, past the
// references it is told were taken meanwhile (those the file brings), so that an import of many
// purchases does not read the table for each one.
class PurchaseReferences {
public:
    // The series after the references stored on the connection. Raises the database's errors.
    explicit PurchaseReferences(SQLite::Database& db);

    // The next reference of the series (not stored by this).
    QString next();
    // Goes on past the references stored on the connection since the series began (a push gives a
    // bill its reference between two batches of an import). Raises the database's errors.
    void storedSince(SQLite::Database& db);
    // A reference stored, or about to be, beside the series: it goes on past it when it is of the
    // form.
    void taken(const QString& reference);

    // The number a reference of the form carries ("PUR-" and 1 to 18 digits); nothing for any other.
    static std::optional<qint64> numberOf(const QString& reference);

private:
    qint64 _last = 0;
};
