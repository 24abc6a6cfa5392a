#include "core/values/csv_text.h"

#include "core/shell/app_error.h"

#include <QStringDecoder>

QList<QStringList> CsvText::readUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw AppError(QStringLiteral("The file is not UTF-8 text"));
    }
    // The decoder keeps a byte-order mark as U+FEFF; it is not part of the first cell.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return parse(text);
}

QList<QStringList> CsvText::parse(QStringView text) {
    QList<QStringList> rows;
    QStringList cells;
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool rowOpen = false; // something of the current row was read
    while (i < size) {
        rowOpen = true;
        QString cell;
        if (text.at(i) == QLatin1Char('"')) {
            // A quoted part: commas and line feeds belong to it, two quotes stand for one.
            ++i;
            while (i < size) {
                const qsizetype quote = text.indexOf(QLatin1Char('"'), i);
                if (quote < 0) {
                    cell.append(text.mid(i));
                    i = size;
                    break;
                }
                cell.append(text.mid(i, quote - i));
                i = quote + 1;
                if (i < size && text.at(i) == QLatin1Char('"')) {
                    cell.append(QLatin1Char('"'));
                    ++i;
                } else {
                    break;
                }
            }
        }
        // The unquoted rest of the cell (all of it for an unquoted cell), up to "," or the line end.
        qsizetype end = i;
        while (end < size && text.at(end) != QLatin1Char(',') && text.at(end) != QLatin1Char('\n')) {
            ++end;
        }
        qsizetype stop = end;
        if (end < size && text.at(end) == QLatin1Char('\n') && stop > i &&
            text.at(stop - 1) == QLatin1Char('\r')) {
            --stop; // a carriage return before the line feed goes with it
        }
        cell.append(text.mid(i, stop - i));
        cells.append(cell);
        i = end;
        if (i < size && text.at(i) == QLatin1Char(',')) {
            ++i;
            if (i == size) {
                cells.append(QString()); // a row that ends in "," has an empty last cell
            }
            continue;
        }
        // A line feed or the end of the text ends the row.
        rows.append(cells);
        cells.clear();
        rowOpen = false;
        if (i < size) {
            ++i;
        }
    }
    if (rowOpen) {
        rows.append(cells);
    }
    return rows;
}

bool CsvText::isPlainNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    auto isDigit = [&text](qsizetype at) {
        return text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    qsizetype digits = 0;
    while (i < size && isDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < size && isDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < size && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
            ++i;
        }
        qsizetype exponentDigits = 0;
        while (i < size && isDigit(i)) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == size;
}

QString CsvText::field(const QString& text) {
    QString written;
    appendField(written, text);
    return written;
}

namespace {
// A number written with groups of thousands, as the reports write amounts: an optional sign, one to
// three digits, groups of "," and three digits, and decimals ("-1,234.50").
bool csvGroupedNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype size = text.size();
    const auto digit = [&text](qsizetype at) { return text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9'); };
    if (i < size && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    qsizetype lead = 0;
    while (i < size && digit(i) && lead < 4) {
        ++i;
        ++lead;
    }
    if (lead == 0 || lead > 3) {
        return false;
    }
    bool grouped = false;
    while (i < size && text.at(i) == QLatin1Char(',')) {
        if (i + 3 >= size || !digit(i + 1) || !digit(i + 2) || !digit(i + 3)) {
            return false;
        }
        i += 4;
        grouped = true;
    }
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        qsizetype decimals = 0;
        while (i < size && digit(i)) {
            ++i;
            ++decimals;
        }
        if (decimals == 0) {
            return false;
        }
    }
    return grouped && i == size;
}

// A lone "-", "+" or "@" (a "none" in a cell): a spreadsheet shows it as text. Files of earlier
// builds wrote it behind a "'".
bool csvLoneSign(QStringView text) {
    return text.size() == 1 && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+') ||
                                text.front() == QLatin1Char('@'));
}

// A text a spreadsheet would run as a formula.
bool csvFormulaLike(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    if (csvLoneSign(text)) {
        return false;
    }
    const QChar first = text.front();
    if (!(first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
          first == QLatin1Char('@') || first == QLatin1Char('\t') || first == QLatin1Char('\r'))) {
        return false;
    }
    // A number, a number with a percent sign ("-12.5%") or in groups of thousands ("-1,234.50") is
    // read as a value, never run.
    return !CsvText::isPlainNumber(text) &&
           !(text.endsWith(QLatin1Char('%')) && CsvText::isPlainNumber(text.chopped(1))) && !csvGroupedNumber(text);
}

// Whether field() puts a "'" before the text: a formula, or a formula or a lone sign behind "'"s of
// its own (so that the "'" an earlier build put before a lone sign is told from one that is text).
bool csvNeedsGuard(QStringView text) {
    qsizetype apostrophes = 0;
    while (apostrophes < text.size() && text.at(apostrophes) == QLatin1Char('\'')) {
        ++apostrophes;
    }
    const QStringView rest = text.mid(apostrophes);
    return csvFormulaLike(rest) || (apostrophes > 0 && csvLoneSign(rest));
}
} // namespace

QString CsvText::unguarded(const QString& cell) {
    const QStringView rest = QStringView(cell).mid(1);
    if (cell.startsWith(QLatin1Char('\'')) && (csvNeedsGuard(rest) || csvLoneSign(rest))) {
        return cell.mid(1);
    }
    return cell;
}

void CsvText::appendField(QString& line, QStringView text) {
    const bool formula = csvNeedsGuard(text);
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
            c == QLatin1Char('"')) {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        if (formula) {
            line.append(QLatin1Char('\''));
        }
        line.append(text);
        return;
    }
    line.append(QLatin1Char('"'));
    if (formula) {
        line.append(QLatin1Char('\''));
    }
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            line.append(QLatin1Char('"'));
        }
        line.append(c);
    }
    line.append(QLatin1Char('"'));
}

QString CsvText::row(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.append(QLatin1Char(','));
        }
        appendField(line, fields.at(i));
    }
    line.append(QLatin1Char('\n'));
    return line;
}
