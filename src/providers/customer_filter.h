#pragma once

#include "models/customer.h"

#include <QString>

// Which customers a search text and a status choice let through. The search finds the text in the
// first name, the last name or the e-mail whatever the letter case, or in the phone exactly as
// typed; an empty text finds everyone. The status is "All", "Active" or "Inactive"; any other word
// lets nobody through.
class CustomerFilter {
public:
    static constexpr const char* allStatuses = "All";
    static constexpr const char* activeStatus = "Active";
    static constexpr const char* inactiveStatus = "Inactive";

    CustomerFilter(const QString& searchQuery, const QString& status);

    bool passes(const Customer& customer) const;

    // What the filter reads of a customer, made once per row by a list, so that a keystroke over a
    // long list compares plain text in one piece of memory: the names and the e-mail case-folded
    // (each after a separator that keeps a search text within one field), then the phone as stored;
    // and the status.
    struct SearchKey {
        QString text;
        qsizetype phoneAt = 0;
        bool active = true;
    };
    static SearchKey searchKeyOf(const Customer& customer);
    // The same answer as passes(customer), from the customer's key.
    bool passes(const Customer& customer, const SearchKey& key) const;
    // Whether everyone this filter lets through is also let through by the other one, so that this
    // one needs to look only at the other's result (a search text typed further, the same status).
    bool narrows(const CustomerFilter& other) const;

private:
    enum class StatusRule { everyone, active, inactive, nobody };

    bool _statusPasses(bool active) const;

    QString _query;
    QString _foldedQuery;
    StatusRule _status;
};

Q_DECLARE_TYPEINFO(CustomerFilter::SearchKey, Q_RELOCATABLE_TYPE);
