#pragma once

#include "providers/searchable_list_state.h"

#include <QString>

// The suppliers' state holder, as far as the shell needs it: an empty search text and the filter
// "All". Purchasing builds the rest of it.
class SupplierProvider : public SearchableListState {
    Q_OBJECT
public:
    explicit SupplierProvider(QObject* parent = nullptr);
};
