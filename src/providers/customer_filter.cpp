#include "providers/customer_filter.h"

CustomerFilter::CustomerFilter(const QString& searchQuery, const QString& status)
    : _query(searchQuery) {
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

bool CustomerFilter::passes(const Customer& customer) const {
    switch (_status) {
    case StatusRule::everyone:
        break;
    case StatusRule::active:
        if (!customer.status) {
            return false;
        }
        break;
    case StatusRule::inactive:
        if (customer.status) {
            return false;
        }
        break;
    case StatusRule::nobody:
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

bool CustomerFilter::narrows(const CustomerFilter& other) const {
    // A text that holds the other's exactly is found only where the other is found too, both in the
    // names and in the phone.
    return _status == other._status && _query.contains(other._query, Qt::CaseSensitive);
}
