/*
 * Checks CSV text in both directions: bytes to rows through readUtf8(), and text to cells through
 * field() and row(). Writing has two layers, an apostrophe put before text that a spreadsheet
 * might run as a formula, and quotes around text that would break the row. Reading undoes them in
 * the opposite order: parse() removes the quotes, and a separate call to unguarded() removes the
 * apostrophe. The round-trip tests hold the two sides together, so a change to the rule in field()
 * needs its match in unguarded().
 */
#include "core/shell/app_error.h"
#include "core/values/csv_text.h"

#include <QtTest>

using Rows = QList<QStringList>;

// The one CSV reader and writer: cells keep their text, and the field rule writes what a
// spreadsheet reads back as the same text without running it.
class CsvTextTest : public QObject {
    Q_OBJECT

private slots:
    void readsCells_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("plain") << QByteArray("name,sku\nTea,T-1\n") << Rows{{"name", "sku"}, {"Tea", "T-1"}};
        QTest::newRow("no line feed at the end") << QByteArray("name\nTea") << Rows{{"name"}, {"Tea"}};
        QTest::newRow("comma inside quotes") << QByteArray("name,brand\n\"Tea, green\",Sun\n")
                                             << Rows{{"name", "brand"}, {"Tea, green", "Sun"}};
        // A row is not the same as a line: the line feed between the quotes belongs to the cell,
        // so splitting the input at line feeds first would cut this row in two.
        QTest::newRow("line feed inside quotes") << QByteArray("name,note\nTea,\"line one\nline two\"\n")
                                                 << Rows{{"name", "note"}, {"Tea", "line one\nline two"}};
        // Inside quotes two quote characters stand for one, and a single one ends the quoted part.
        QTest::newRow("doubled quotes")
            << QByteArray("name\n\"The \"\"best\"\" tea\"\n") << Rows{{"name"}, {"The \"best\" tea"}};
        // The three leading bytes are dropped. If they stayed, the first heading would not equal
        // "name".
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBFname,sku\nTea,1\n") << Rows{{"name", "sku"}, {"Tea", "1"}};
        // Outside quotes the carriage return goes with the line feed and does not end up in "T-1".
        // The last row has one cell under two headings, so short rows are not filled up.
        QTest::newRow("carriage return and line feed") << QByteArray("name,sku\r\nTea,T-1\r\n\"Milk\"\r\n")
                                                       << Rows{{"name", "sku"}, {"Tea", "T-1"}, {"Milk"}};
        QTest::newRow("carriage return inside quotes stays")
            << QByteArray("note\n\"a\r\nb\"\n") << Rows{{"note"}, {"a\r\nb"}};
        // Read as numbers, these would turn into 3001234567, 7 and 12.5.
        QTest::newRow("phone and leading zeros keep their text")
            << QByteArray("phone,sku,price\n03001234567,007,12.50\n")
            << Rows{{"phone", "sku", "price"}, {"03001234567", "007", "12.50"}};
        QTest::newRow("numbers in quotes keep their text")
            << QByteArray("sku\n\"007\"\n") << Rows{{"sku"}, {"007"}};
        // The empty line is kept as a row, so the rows after it keep their positions.
        QTest::newRow("empty line is one empty cell")
            << QByteArray("name\n\nTea\n") << Rows{{"name"}, {""}, {"Tea"}};
        // Two commas separate three cells, the last of them empty too.
        QTest::newRow("empty cells") << QByteArray("a,b,c\n,,\n") << Rows{{"a", "b", "c"}, {"", "", ""}};
        QTest::newRow("blanks around cells stay for the reader to trim")
            << QByteArray(" name ,x\n") << Rows{{" name ", "x"}};
        // A quote opens a quoted cell only as its first character; here it follows the 5 and is
        // kept.
        QTest::newRow("quote in the middle of a cell is a character")
            << QByteArray("size\n5\" pipe\n") << Rows{{"size"}, {"5\" pipe"}};
        QTest::newRow("Urdu text") << QByteArray("name\n\xd8\xa7\xd9\x86\xda\x88\xdb\x92\n")
                                   << Rows{{"name"}, {QString::fromUtf8("\xd8\xa7\xd9\x86\xda\x88\xdb\x92")}};
        // No bytes give no rows at all, unlike an empty line, which gives a row with one empty
        // cell.
        QTest::newRow("empty file") << QByteArray() << Rows{};
    }

    void readsCells() {
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, rows);
        QCOMPARE(CsvText::readUtf8(bytes), rows);
    }

    // Bytes that are not UTF-8 must throw rather than come back as replacement characters, which
    // would change the text unnoticed.
    void invalidUtf8IsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        // E9 opens a three-byte sequence in UTF-8, but a line feed follows it.
        QTest::newRow("Latin-1 byte") << QByteArray("name\nCaf\xE9\n");
        // D8 opens a two-byte sequence, and the input ends before the second byte.
        QTest::newRow("cut sequence at the end") << QByteArray("name\nTea\xD8");
        // C0 AF spells a slash in two bytes, where UTF-8 allows only the one-byte form.
        QTest::newRow("overlong form") << QByteArray("name\n\xC0\xAF\n");
    }

    void invalidUtf8IsRefused() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(AppError, CsvText::readUtf8(bytes));
    }

    // A comma, quote, line feed or carriage return puts the cell in quotes. A leading equals,
    // plus, minus, at sign, tab or carriage return puts an apostrophe first, except before numbers
    // and some lone signs. The two rules are independent, so a cell may get either, both or
    // neither.
    void writesFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Green Tea"
                               << "Green Tea";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks do not quote") << "  Tea "
                                             << "  Tea ";
        QTest::newRow("comma") << "Tea, green"
                               << "\"Tea, green\"";
        QTest::newRow("quote") << "The \"best\""
                               << "\"The \"\"best\"\"\"";
        QTest::newRow("line feed") << "one\ntwo"
                                   << "\"one\ntwo\"";
        // A spreadsheet may start a new row at a bare carriage return, and run what follows it.
        QTest::newRow("carriage return inside") << "one\rtwo"
                                                << "\"one\rtwo\"";
        QTest::newRow("carriage return before a formula") << "a\r=1+1"
                                                          << "\"a\r=1+1\"";
        QTest::newRow("carriage return at the end") << "Tea\r"
                                                    << "\"Tea\r\"";
        QTest::newRow("carriage return and line feed") << "one\r\ntwo"
                                                       << "\"one\r\ntwo\"";
        QTest::newRow("formula") << "=1+1"
                                 << "'=1+1";
        // The apostrophe goes on first and the quotes around it, so that it is the first character
        // of the cell once the quotes are read away.
        QTest::newRow("formula with a comma") << "=SUM(A1,A2)"
                                              << "\"'=SUM(A1,A2)\"";
        QTest::newRow("plus") << "+cmd|' /C calc'!A0"
                              << "'+cmd|' /C calc'!A0";
        QTest::newRow("minus expression") << "-2+3"
                                          << "'-2+3";
        QTest::newRow("at") << "@SUM(1)"
                            << "'@SUM(1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        // Both rules apply: the carriage return is a guarded first character and also needs
        // quotes.
        QTest::newRow("carriage return first") << "\r=1"
                                               << "\"'\r=1\"";
        // A minus before a plain number starts no formula, so the number stays one for the
        // spreadsheet.
        QTest::newRow("negative number") << "-12.5"
                                         << "-12.5";
        // A plus followed by digits alone counts as a signed number, so phone numbers are written
        // unchanged.
        QTest::newRow("signed phone") << "+923001234567"
                                      << "+923001234567";
        QTest::newRow("exponent") << "-1e5"
                                  << "-1e5";
        QTest::newRow("negative percentage") << "-12.5%"
                                             << "-12.5%";
        // Commas between groups of three digits still make a number, so there is no apostrophe,
        // but the commas need quotes.
        QTest::newRow("negative amount in groups") << "-1,234,567.50"
                                                   << "\"-1,234,567.50\"";
        // The last group has two digits, so this is not taken as a number and gets both the
        // apostrophe and the quotes.
        QTest::newRow("groups of the wrong size") << "-12,34"
                                                  << "\"'-12,34\"";
        // A percent sign is accepted only after digits.
        QTest::newRow("percent sign alone after a sign") << "-%"
                                                         << "'-%";
        QTest::newRow("formula ending in a percent sign") << "=1+1%"
                                                          << "'=1+1%";
        QTest::newRow("hyperlink formula") << "=HYPERLINK(\"x\")"
                                           << "\"'=HYPERLINK(\"\"x\"\")\"";
        // "No value" in a cell: a spreadsheet shows a lone sign as text.
        QTest::newRow("lone minus") << "-"
                                    << "-";
        QTest::newRow("lone plus") << "+"
                                   << "+";
        QTest::newRow("lone at") << "@"
                                 << "@";
        // The equals sign is guarded even alone, unlike the minus, plus and at sign.
        QTest::newRow("lone equals") << "="
                                     << "'=";
        QTest::newRow("two minus signs") << "--"
                                         << "'--";
        // A second apostrophe is needed because unguarded() takes one off: written unchanged, this
        // text would read back as a bare minus.
        QTest::newRow("apostrophe before a lone sign") << "'-"
                                                       << "''-";
        QTest::newRow("dash text") << "- none -"
                                   << "'- none -";
        QTest::newRow("equals in the middle") << "a=b"
                                              << "a=b";
        QTest::newRow("apostrophe before a formula") << "'=1+1"
                                                     << "''=1+1";
        // What follows the apostrophe needs no guard, so unguarded() leaves it alone and no second
        // one is added.
        QTest::newRow("apostrophe before text") << "'tis"
                                                << "'tis";
    }

    void writesFields() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(CsvText::field(text), written);
    }

    // None of these fields starts with a character that is guarded, so parse() alone must give
    // them back, without unguarded().
    void writtenRowsReadBack() {
        const QStringList fields{"Tea, green", "The \"best\"", "one\ntwo", "",
                                 "12.5",       "Chai  ",       "a\r=1+1",  "Tea\r"};
        const QString line = CsvText::row(fields);
        QVERIFY(line.endsWith(QLatin1Char('\n')));
        QCOMPARE(CsvText::parse(line), Rows{fields});
    }

    void guardedCellsReadBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("formula") << "=1+1";
        QTest::newRow("dash text") << "- none -";
        QTest::newRow("tab first") << "\t=1";
        QTest::newRow("carriage return first") << "\r=1";
        QTest::newRow("apostrophe before a formula") << "'=1+1";
        QTest::newRow("two apostrophes before a formula") << "''@x";
        QTest::newRow("apostrophe before text") << "'tis";
        QTest::newRow("lone apostrophe") << "'";
        QTest::newRow("negative number") << "-12.5";
        QTest::newRow("plain") << "Green Tea";
        QTest::newRow("lone minus") << "-";
        QTest::newRow("lone at") << "@";
        QTest::newRow("apostrophe before a lone sign") << "'-";
        QTest::newRow("two apostrophes before a lone sign") << "''+";
    }

    // What field() writes reads back, once unguarded, as the text itself.
    void guardedCellsReadBack() {
        QFETCH(QString, text);
        // The second cell shows that the first one ended where it should and took in nothing after
        // it.
        const Rows rows = CsvText::parse(CsvText::row({text, QStringLiteral("end")}));
        // A carriage return in the text must not split the row.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().size(), 2);
        QCOMPARE(CsvText::unguarded(rows.first().first()), text);
    }

    // Files written by earlier builds put a "'" before a lone sign; it reads back as the sign.
    void earlierGuardOfALoneSign_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("minus") << "'-"
                               << "-";
        QTest::newRow("plus") << "'+"
                              << "+";
        QTest::newRow("at") << "'@"
                            << "@";
        // Only one apostrophe comes off, so text that had its own keeps it.
        QTest::newRow("apostrophe and minus") << "''-"
                                              << "'-";
        QTest::newRow("apostrophe before text") << "'tis"
                                                << "'tis";
    }

    // field() writes a lone minus, plus or at sign bare, so the round trip above never produces
    // the first three cells; they are given to unguarded() directly.
    void earlierGuardOfALoneSign() {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QCOMPARE(CsvText::unguarded(cell), text);
    }
};

QTEST_GUILESS_MAIN(CsvTextTest)
#include "csv_text_test.moc"
