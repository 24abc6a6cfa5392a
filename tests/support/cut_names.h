#pragma once

#include <QString>
#include <QtTest>

namespace test_support {

// Names longer than the room a list gives them, each with what is shown: a text of `longest` UTF-16
// units at most, `prefix` (what the program puts before the name, "Customer ") included, cut before
// the first character that would not fit whole, then "…". Columns "name" (as typed) and "shown".
inline void addCutNameRows(const QString& prefix, qsizetype longest) {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    const QString more(QChar(0x2026));
    const auto letters = [](qsizetype count) {
        return QString(count, QLatin1Char('a'));
    };
    // The units the name may take whole; cut, it keeps one fewer, for the ellipsis.
    const qsizetype room = longest - prefix.size();
    QTest::newRow("ASCII under the room") << letters(room - 1) << prefix + letters(room - 1);
    QTest::newRow("ASCII filling the room") << letters(room) << prefix + letters(room);
    QTest::newRow("ASCII one past the room") << letters(room + 1) << prefix + letters(room - 1) + more;
    QTest::newRow("5,000 letters") << letters(5000) << prefix + letters(room - 1) + more;
    // An emoji is two units: here its second would be the first unit past the cut.
    const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("an emoji across the cut")
        << letters(room - 2) + grin + QStringLiteral("abcd") << prefix + letters(room - 2) + more;
    QTest::newRow("an emoji just within the cut")
        << letters(room - 3) + grin + QStringLiteral("abcd") << prefix + letters(room - 3) + grin + more;
    // "é" typed as an e and a combining acute accent: the accent would be past the cut.
    QTest::newRow("a combining accent at the cut")
        << letters(room - 2) + QStringLiteral("e\u0301xyz") << prefix + letters(room - 2) + more;
    // A flag is two regional indicators of two units each: the cut would fall between them.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xB5\xF0\x9F\x87\xB0");
    QTest::newRow("a flag across the cut")
        << letters(room - 3) + flag + QStringLiteral("x") << prefix + letters(room - 3) + more;
    // Man, woman and girl joined into one family (8 units): the cut would fall before the second joiner.
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    QTest::newRow("a family emoji across the cut")
        << letters(room - 5) + family + QStringLiteral("x") << prefix + letters(room - 5) + more;
    // Urdu letters, then a meem with its damma (پیش) where the mark would be past the cut.
    const QString urdu = QStringLiteral("چائے").repeated(room).left(room - 2);
    QTest::newRow("Urdu with a mark at the cut") << urdu + QStringLiteral("مُرغ") << prefix + urdu + more;
}

} // namespace test_support

using test_support::addCutNameRows;
