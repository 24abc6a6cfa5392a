#include "providers/reports/report_search.h"

namespace {

bool isAsciiText(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

char16_t lowerCodeUnit(char16_t c) {
    return c < 0x80 ? asciiLower(c) : static_cast<char16_t>(QChar::toLower(c));
}

} // namespace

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
    const qsizetype size = text.size();
    const qsizetype wanted = _lowered.size();
    const char16_t* needle = reinterpret_cast<const char16_t*>(_lowered.constData());
    const char16_t* haystack = reinterpret_cast<const char16_t*>(text.data());
    for (qsizetype start = 0; start + wanted <= size; ++start) {
        qsizetype i = 0;
        while (i < wanted && asciiLower(haystack[start + i]) == needle[i]) {
            ++i;
        }
        if (i == wanted) {
            return true;
        }
    }
    return false;
}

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
