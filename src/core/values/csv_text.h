#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The program's one CSV reader and writer: cells separated by ",", rows ended by a line feed, a cell
// in double quotes may hold commas, line feeds and doubled quotes. Cells keep their text: nothing is
// turned into a number here (a phone number or a code "007" stays as written); the readers of each
// column convert what is numeric.
class CsvText {
public:
    // The rows of a file's bytes: UTF-8, a leading byte-order mark dropped. Raises AppError when the
    // bytes are not valid UTF-8.
    static QList<QStringList> readUtf8(const QByteArray& bytes);

    // The rows of a text. A line feed outside quotes ends a row (a carriage return just before it
    // goes with it); an empty line is a row of one empty cell; a text that ends without a line feed
    // still gives its last row, and one that ends with a line feed gives no empty row after it.
    static QList<QStringList> parse(QStringView text);

    // One field as a CSV file writes it. A text that a spreadsheet would run as a formula (it starts
    // with "=", "+", "-", "@", a tab or a carriage return and is not a number: plain, with a percent
    // sign after it or in groups of thousands, "-12.00", "-12.5%" and "-1,234.50" are values; nor a
    // lone "-", "+" or "@", which a spreadsheet shows as text) gets a leading "'", and so does such a
    // text, or a lone sign, that already begins with "'" (so that unguarded() gives back the text
    // itself); then a field holding a comma, a line feed, a carriage return or a double quote is put
    // in double quotes with its quotes doubled (a spreadsheet may end a row at a bare carriage
    // return). Anything else, numbers included, is written as it is.
    static QString field(const QString& text);
    // The same, appended to a line being written.
    static void appendField(QString& line, QStringView text);
    // The fields, each by field(), joined by "," and ended by a line feed.
    static QString row(const QStringList& fields);

    // A cell's text without the "'" that field() put before it: field(t) read back and unguarded is t.
    // A "'" before a lone sign, as earlier builds wrote it, is taken off too.
    static QString unguarded(const QString& cell);

    // Whether the text is a plain decimal number ("-12", "+5", "3.50", "-1e5"), which a spreadsheet
    // reads as a value.
    static bool isPlainNumber(QStringView text);
};
