#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

// The reports' search test: a row matches when the search text is blank (after trimming) or when
// any of its searched texts, lower-cased, holds the search text, lower-cased and not trimmed, as a
// plain substring ("tea" with a leading blank finds "green tea", not "tea bags").
class ReportSearch {
public:
    explicit ReportSearch(const QString& query = QString());

    bool matchesEverything() const { return _everything; }
    // Whether the text, lower-cased, holds the search text.
    bool in(QStringView text) const;
    // The same for a text held as UTF-8 (an ASCII one is searched where it is, without a copy).
    bool inUtf8(std::string_view text) const;
    const QString& query() const { return _query; }

private:
    // Whether the ASCII text holds the (ASCII) search text, letter case aside.
    template <typename Unit> bool holdsAscii(const Unit* haystack, qsizetype size) const;

    QString _query;
    QString _lowered;
    bool _everything = true;
    bool _asciiQuery = true;
};

// The reports' order of two texts: lower-cased, by character codes. Negative, 0 or positive.
int compareReportTexts(QStringView a, QStringView b);
// The same order for texts held as UTF-8.
int compareReportUtf8(std::string_view a, std::string_view b);
