#include "services/row_names.h"

#include "core/localization/app_language.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <optional>

namespace {

// How a row of a table is named: the text (a key of the translation table) and what fills its place,
// an expression over the row's columns.
struct RowNaming {
    const char* table;
    const char* text;
    const char* label;
};

const RowNaming rowNamings[] = {
    {"categories", "Category %1", "name"},
    {"products", "Product %1", "name"},
    {"customers", "Customer %1", "trim(coalesce(firstName, '') || ' ' || coalesce(lastName, ''))"},
    {"suppliers", "Supplier %1", "trim(coalesce(firstName, '') || ' ' || coalesce(lastName, ''))"},
    {"employees", "Employee %1", "trim(coalesce(firstName, '') || ' ' || coalesce(lastName, ''))"},
    {"purchases", "Purchase %1", "reference"},
    {"orders", "Order #%1", "orderNumber"},
    {"shifts", "Shift %1", "userName || ' ' || startTime"},
    {"generated_barcodes", "Barcode %1", "barcodeValue"},
    {"cash_transactions", "Cash entry %1", "createdOn"},
    {"digital_accounts", "Digital account %1", "accountTitle"},
    {"digital_transactions", "Digital transaction %1", "createdOn"},
    {"sims", "SIM %1", "name"},
    {"sim_packages", "SIM package %1", "name"},
    {"users", "User %1", "name"},
    {"settings", "Shop settings %1", "''"},
    {"supplier_payments", "Supplier payment %1", "reference"},
    {"supplier_credit_notes", "Credit note %1", "reference"},
    {"supplier_returns", "Supplier return %1", "reference"},
    {"stock_movements", "Stock change of %1",
     "(SELECT name FROM products WHERE products.id = stock_movements.productId) || ' (' || "
     "printf('%+d', change) || ')'"},
};

const RowNaming* namingOf(const QString& table) {
    for (const RowNaming& naming : rowNamings) {
        if (table == QLatin1String(naming.table)) {
            return &naming;
        }
    }
    return nullptr;
}

// The naming's text filled with the label, or with the number where the label is empty.
QString namedWith(const RowNaming& naming, const QString& label, const QString& number) {
    const QString filler = label.trimmed().isEmpty() ? number : label.trimmed();
    return Lang::translate(QString::fromUtf8(naming.text)).arg(filler).trimmed();
}

QString rowNumberText(const QString& number) {
    return number.isEmpty() ? QString() : QLatin1Char('#') + number;
}

} // namespace

QString RowNames::ofStored(SQLite::Database& db, const QString& table, qint64 localId) {
    const QString number = rowNumberText(QString::number(localId));
    const RowNaming* naming = namingOf(table);
    if (naming == nullptr) {
        return table + QLatin1Char(' ') + number;
    }
    const std::optional<RowMap> row =
        SqlRows::queryOne(db,
                          QStringLiteral("SELECT %1 AS label FROM %2 WHERE id = ?")
                              .arg(QLatin1String(naming->label), SqlRows::identifier(table)),
                          {SqlRows::id(localId)});
    return namedWith(*naming, row ? row->value(QStringLiteral("label")).toString() : QString(), number);
}

QString RowNames::ofValues(SQLite::Database& db, const QString& table, const RowMap& values,
                           const QString& number) {
    const QString shownNumber = rowNumberText(number);
    const RowNaming* naming = namingOf(table);
    if (naming == nullptr) {
        return (table + QLatin1Char(' ') + shownNumber).trimmed();
    }
    // The naming reads the row's columns: a one-row table of the same name and columns, holding the
    // values, stands in for the stored row (a column it lacks holds none).
    QStringList columns;
    QStringList places;
    QVariantList arguments;
    SQLite::Statement info(db, ("PRAGMA table_info(" + SqlRows::identifier(table) + ")").toStdString());
    while (info.executeStep()) {
        const QString column = QString::fromStdString(info.getColumn(1).getString());
        columns.append(SqlRows::identifier(column));
        places.append(QStringLiteral("?"));
        arguments.append(values.value(column));
    }
    QString label;
    if (!columns.isEmpty()) {
        const std::optional<RowMap> row =
            SqlRows::queryOne(db,
                              QStringLiteral("WITH %1(%2) AS (VALUES (%3)) SELECT %4 AS label FROM %1")
                                  .arg(SqlRows::identifier(table), columns.join(QLatin1Char(',')),
                                       places.join(QLatin1Char(',')), QLatin1String(naming->label)),
                              arguments);
        label = row ? row->value(QStringLiteral("label")).toString() : QString();
    }
    return namedWith(*naming, label, shownNumber);
}

QString RowNames::shortened(const QString& text, qsizetype longest) {
    if (longest < 1) {
        return QString();
    }
    if (text.size() <= longest) {
        return text.simplified();
    }
    // Only the part shown is looked at: a value of megabytes is not copied whole. Whether a character
    // ends at the cut depends only on what comes before it and the code point just after it (two
    // units at most).
    const QString head = text.left(longest + 1);
    const qsizetype room = longest - 1;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    characters.setPosition(room);
    qsizetype cut = characters.isAtBoundary() ? room : characters.toPreviousBoundary();
    if (cut <= 0) {
        // One character longer than the room: cut between its code points.
        const bool insidePair =
            room > 0 && head.at(room).isLowSurrogate() && head.at(room - 1).isHighSurrogate();
        cut = insidePair ? room - 1 : room;
    }
    return head.left(cut).simplified() + QChar(0x2026);
}
