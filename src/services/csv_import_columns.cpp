/*
 * Maps cleaned header names to column positions once, so that cells of later rows are found by
 * name or by a position looked up before.
 */
#include "services/csv_import_columns.h"

#include "core/values/csv_text.h"

CsvImportColumns::CsvImportColumns(const QStringList& header) {
    for (qsizetype i = 0; i < header.size(); ++i) {
        QString name = header.at(i);
        // Trimming can uncover a mark and removing a mark can uncover blanks, so passes repeat
        // until one changes nothing.
        while (true) {
            const QString trimmed = name.trimmed();
            QString stripped = trimmed;
            if (stripped.startsWith(QChar(0xFEFF))) {
                stripped.remove(0, 1);
            }
            if (stripped.endsWith(QChar(0xFEFF))) {
                stripped.chop(1);
            }
            if (stripped == name) {
                break;
            }
            name = stripped;
        }
        name = name.toLower();
        if (!_positions.contains(name)) {
            _positions.insert(name, i);
        }
    }
}

void CsvImportColumns::addAlias(const QString& name, const QString& alias) {
    const qsizetype at = position(alias);
    // The alias must come lower-cased, as the stored names are; it wins only when further left.
    if (at >= 0 && (!has(name) || at < position(name))) {
        _positions.insert(name, at);
    }
}

QString CsvImportColumns::valueAt(const QStringList& row, qsizetype at, const QString& fallback) {
    if (at < 0 || at >= row.size()) {
        return fallback;
    }
    const QString cell = CsvText::unguarded(row.at(at).trimmed());
    return cell.isEmpty() ? fallback : cell;
}
