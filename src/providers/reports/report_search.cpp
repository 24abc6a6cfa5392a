/*
 * Tests texts against the search and orders texts for the sort, both without regard to letter
 * case. ASCII texts are handled unit by unit where they lie; other UTF-8 texts are decoded to a
 * QString first. A search lowers its query once, when it is built, and the tests compare with that
 * lowered form.
 */
#include "providers/reports/report_search.h"

#include <algorithm>

namespace {

bool isAsciiText(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAsciiBytes(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

QString textOfUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

char16_t lowerCodeUnit(char16_t c) {
    return c < 0x80 ? asciiLower(c) : static_cast<char16_t>(QChar::toLower(c));
}

} // namespace

// The ASCII test looks at the lowered query, as that is what gets compared: the Kelvin sign is not
// ASCII but lowers to a plain "k". _lowered must therefore stay declared before _asciiQuery.
ReportSearch::ReportSearch(const QString& query)
    : _query(query)
    , _lowered(query.toLower())
    , _everything(query.trimmed().isEmpty())
    , _asciiQuery(isAsciiText(_lowered)) {}

bool ReportSearch::in(QStringView text) const {
    if (_everything) {
        return true;
    }
    // An ASCII text lower-cases letter by letter; any other is lower-cased whole (a letter may become
    // two, or an ASCII one).
    if (!_asciiQuery || !isAsciiText(text)) {
        return text.toString().toLower().contains(_lowered);
    }
    return holdsAscii(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

bool ReportSearch::inUtf8(std::string_view text) const {
    if (_everything) {
        return true;
    }
    if (!_asciiQuery || !isAsciiBytes(text)) {
        return in(textOfUtf8(text));
    }
    return holdsAscii(text.data(), static_cast<qsizetype>(text.size()));
}

// Lowers just the haystack, since the needle is lowered already. With 9 units and a query of 3 the
// last start tried is 6; a query longer than the text gets no start and is not found.
template <typename Unit> bool ReportSearch::holdsAscii(const Unit* haystack, qsizetype size) const {
    const qsizetype wanted = _lowered.size();
    const char16_t* needle = reinterpret_cast<const char16_t*>(_lowered.constData());
    for (qsizetype start = 0; start + wanted <= size; ++start) {
        qsizetype i = 0;
        while (i < wanted && asciiLower(static_cast<char16_t>(haystack[start + i])) == needle[i]) {
            ++i;
        }
        if (i == wanted) {
            return true;
        }
    }
    return false;
}

// Lowers one UTF-16 unit at a time, so no letter changes a text's length. When one text begins the
// other, the shorter comes first: "Tea" before "teapot".
int compareReportTexts(QStringView a, QStringView b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = lowerCodeUnit(a.at(i).unicode());
        const char16_t y = lowerCodeUnit(b.at(i).unicode());
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

int compareReportUtf8(std::string_view a, std::string_view b) {
    // One non-ASCII text sends both through the UTF-16 comparison. For two ASCII texts both ways
    // agree, so one sort can mix them.
    if (!isAsciiBytes(a) || !isAsciiBytes(b)) {
        return compareReportTexts(textOfUtf8(a), textOfUtf8(b));
    }
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = asciiLower(static_cast<char16_t>(a[i]));
        const char16_t y = asciiLower(static_cast<char16_t>(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}
