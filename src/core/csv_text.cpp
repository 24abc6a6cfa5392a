/*
 * Reads and writes comma-separated text. Reading goes from bytes through a strict UTF-8 decode to
 * parse, which walks the characters once and collects rows of cells. Writing goes through row,
 * which passes each value to field for escaping; field in turn asks isPlainNumber whether a
 * leading sign belongs to a number. The quoting written by field is what parse undoes.
 */
#include "core/csv_text.h"

#include "core/app_error.h"

#include <QStringDecoder>

QList<QStringList> CsvText::readUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError can only be asked afterwards.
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

// The text a,"b ""x"", c" becomes two cells: a, and b "x", c. Rows may differ in length, and an
// empty line gives a row with one empty cell.
QList<QStringList> CsvText::parse(QStringView text) {
    QList<QStringList> rows;
    QStringList cells;
    QString cell;
    bool quoted = false;  // inside a quoted part of the cell
    bool rowOpen = false; // something of the current row was read
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one quote character, and the second is skipped so
                // that it does not close the cell.
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    cell.append(QLatin1Char('"'));
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
            continue;
        }
        rowOpen = true;
        // A quote opens a quoted part only while the cell is empty; in ab"c it is kept as an
        // ordinary character.
        if (c == QLatin1Char('"') && cell.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells.append(cell);
            cell.clear();
        } else if (c == QLatin1Char('\n') ||
                   (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))) {
            // A carriage return gets here only as half of a line ending; on its own it is cell
            // text.
            if (c == QLatin1Char('\r')) {
                ++i;
            }
            cells.append(cell);
            cell.clear();
            rows.append(cells);
            cells.clear();
            rowOpen = false;
        } else {
            cell.append(c);
        }
    }
    // Stores a last row that has no line ending. Text that ends with a newline gains no extra row,
    // and an unclosed quote simply ends with the text.
    if (rowOpen || quoted) {
        cells.append(cell);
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
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "-" and
    // "." do not.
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
    // The whole text must be used up: "-1+2" stops at the second sign and is no number.
    return i == size;
}

QString CsvText::field(const QString& text) {
    QString written = text;
    if (!written.isEmpty()) {
        const QChar first = written.front();
        const bool formulaStart = first == QLatin1Char('=') || first == QLatin1Char('+') ||
                                  first == QLatin1Char('-') || first == QLatin1Char('@') ||
                                  first == QLatin1Char('\t') || first == QLatin1Char('\r');
        // Spreadsheets take these first characters as the start of a formula; the apostrophe makes
        // the value text. "-5" stays as it is, "=A1" becomes "'=A1". This comes before the
        // quoting, so the apostrophe lands inside the quotes.
        if (formulaStart && !isPlainNumber(written)) {
            written.prepend(QLatin1Char('\''));
        }
    }
    if (written.contains(QLatin1Char(',')) || written.contains(QLatin1Char('\n')) ||
        written.contains(QLatin1Char('"'))) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too.
        written.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + written + QLatin1Char('"');
    }
    return written;
}

// An empty list gives just the newline, which parse reads back as one empty cell.
QString CsvText::row(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line.append(QLatin1Char(','));
        }
        line.append(field(fields.at(i)));
    }
    line.append(QLatin1Char('\n'));
    return line;
}
