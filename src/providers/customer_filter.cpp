#include "providers/customer_filter.h"

namespace {
// Never typed into a search box; a search text that holds it is compared field by field.
constexpr QChar customerKeySeparator = QChar(0x0000);

// Whether the text holds the needle, letter for letter: the first letter is looked for with the
// library's fast scan, the rest compared where it is found (no set-up per call, which is what
// counts on short texts).
bool holdsExactly(QStringView text, QStringView needle) {
    if (needle.isEmpty()) {
        return true;
    }
    const qsizetype last = text.size() - needle.size();
    const QChar first = needle.front();
    const QStringView rest = needle.mid(1);
    qsizetype from = 0;
    while (from <= last) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last) {
            return false;
        }
        if (text.mid(at + 1, rest.size()) == rest) {
            return true;
        }
        from = at + 1;
    }
    return false;
}
void appendCodePoint(QString& key, char32_t point) {
    if (QChar::requiresSurrogates(point)) {
        key += QChar(QChar::highSurrogate(point));
        key += QChar(QChar::lowSurrogate(point));
    } else {
        key += QChar(char16_t(point));
    }
}

// Appends the separator and the text case-folded letter by letter, as the library's
// case-insensitive comparison folds them.
void appendCaseFolded(QString& key, QStringView text) {
    key += customerKeySeparator;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            key += QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < length && text[i + 1].isLowSurrogate()) {
            appendCodePoint(key, QChar::toCaseFolded(QChar::surrogateToUcs4(unit, text[i + 1].unicode())));
            ++i;
        } else {
            appendCodePoint(key, QChar::toCaseFolded(char32_t(unit)));
        }
    }
}
} // namespace

CustomerFilter::CustomerFilter(const QString& searchQuery, const QString& status)
    : _query(searchQuery)
    , _foldedQuery(searchQuery.toCaseFolded()) {
    if (status == QLatin1String(allStatuses)) {
        _status = StatusRule::everyone;
    } else if (status == QLatin1String(activeStatus)) {
        _status = StatusRule::active;
    } else if (status == QLatin1String(inactiveStatus)) {
        _status = StatusRule::inactive;
    } else {
        _status = StatusRule::nobody;
    }
}

bool CustomerFilter::_statusPasses(bool active) const {
    switch (_status) {
    case StatusRule::everyone:
        return true;
    case StatusRule::active:
        return active;
    case StatusRule::inactive:
        return !active;
    case StatusRule::nobody:
        return false;
    }
    return false;
}

bool CustomerFilter::passes(const Customer& customer) const {
    if (!_statusPasses(customer.status)) {
        return false;
    }
    if (_query.isEmpty()) {
        return true;
    }
    return customer.firstName.contains(_query, Qt::CaseInsensitive) ||
           customer.lastName.contains(_query, Qt::CaseInsensitive) ||
           (customer.email && customer.email->contains(_query, Qt::CaseInsensitive)) ||
           customer.phone.contains(_query, Qt::CaseSensitive);
}

bool CustomerFilter::passes(const Customer& customer, const SearchKey& key) const {
    if (!_statusPasses(key.active)) {
        return false;
    }
    if (_query.isEmpty()) {
        return true;
    }
    if (_foldedQuery.contains(customerKeySeparator)) {
        return passes(customer);
    }
    const QStringView text(key.text);
    return holdsExactly(text.first(key.phoneAt), _foldedQuery) || holdsExactly(text.sliced(key.phoneAt), _query);
}

CustomerFilter::SearchKey CustomerFilter::searchKeyOf(const Customer& customer) {
    const QString* email = customer.email ? &*customer.email : nullptr;
    SearchKey key;
    key.active = customer.status;
    QString& text = key.text;
    // One block per row, filled in one pass: this runs for every customer of every load.
    text.reserve(customer.firstName.size() + customer.lastName.size() + (email ? email->size() : 0) +
                 customer.phone.size() + 4);
    appendCaseFolded(text, customer.firstName);
    appendCaseFolded(text, customer.lastName);
    appendCaseFolded(text, email ? QStringView(*email) : QStringView());
    text += customerKeySeparator;
    key.phoneAt = text.size();
    text += customer.phone;
    return key;
}

bool CustomerFilter::narrows(const CustomerFilter& other) const {
    // A text that holds the other's exactly is found only where the other is found too, both in the
    // names and in the phone.
    return _status == other._status && _query.contains(other._query, Qt::CaseSensitive);
}
