#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The columns a header row names: each cell trimmed (a byte-order mark too) and lower-cased; the
// first cell of a name counts.
class CsvImportColumns {
public:
    explicit CsvImportColumns(const QStringList& header);

    // Another header text for the column: the first of the column's cells counts, whichever name it
    // is written with.
    void addAlias(const QString& name, const QString& alias);

    bool has(const QString& name) const { return _positions.contains(name); }
    qsizetype position(const QString& name) const { return _positions.value(name, -1); }

    // The trimmed cell of the column in the row, without the "'" a CSV writer puts before a text a
    // spreadsheet would run; the default when the file has no such column, the row is too short or
    // the cell is empty.
    QString value(const QStringList& row, const QString& name, const QString& fallback = QString()) const {
        return valueAt(row, position(name), fallback);
    }
    // The same for the column at a position found before (-1 for none), for a reader of many rows.
    static QString valueAt(const QStringList& row, qsizetype at, const QString& fallback = QString());

    // The cell as it is, empty included, when the file has the column; the default when it has not.
    QString textOr(const QStringList& row, const QString& name, const QString& withoutColumn) const {
        return textAt(row, position(name), withoutColumn);
    }
    static QString textAt(const QStringList& row, qsizetype at, const QString& withoutColumn) {
        return at >= 0 ? valueAt(row, at) : withoutColumn;
    }

private:
    QHash<QString, qsizetype> _positions;
};
