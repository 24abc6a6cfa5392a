#include "providers/customer_filter.h"

namespace {
// Never typed into a search box; a search text that holds it is compared field by field.
constexpr QChar customerKeySeparator = QChar(0x0000);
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

bool CustomerFilter::_statusPasses(const Customer& customer) const {
    switch (_status) {
    case StatusRule::everyone:
        return true;
    case StatusRule::active:
        return customer.status;
    case StatusRule::inactive:
        return !customer.status;
    case StatusRule::nobody:
        return false;
    }
    return false;
}

bool CustomerFilter::passes(const Customer& customer) const {
    if (!_statusPasses(customer)) {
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

bool CustomerFilter::passes(const Customer& customer, const QString& searchKey) const {
    if (_foldedQuery.contains(customerKeySeparator)) {
        return passes(customer);
    }
    if (!_statusPasses(customer)) {
        return false;
    }
    if (_query.isEmpty()) {
        return true;
    }
    return searchKey.contains(_foldedQuery, Qt::CaseSensitive) || customer.phone.contains(_query, Qt::CaseSensitive);
}

QString CustomerFilter::searchKeyOf(const Customer& customer) {
    const QString* email = customer.email ? &*customer.email : nullptr;
    QString key;
    key.reserve(customer.firstName.size() + customer.lastName.size() + (email ? email->size() : 0) + 3);
    key += customerKeySeparator;
    key += customer.firstName;
    key += customerKeySeparator;
    key += customer.lastName;
    key += customerKeySeparator;
    if (email) {
        key += *email;
    }
    return key.toCaseFolded();
}

bool CustomerFilter::narrows(const CustomerFilter& other) const {
    // A text that holds the other's exactly is found only where the other is found too, both in the
    // names and in the phone.
    return _status == other._status && _query.contains(other._query, Qt::CaseSensitive);
}
