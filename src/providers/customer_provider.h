#pragma once

#include "providers/searchable_list_state.h"

#include <QString>

// The customers' state holder, as far as the shell needs it: an empty search text and the filter
// "All". The customer register builds the rest of it.
class CustomerProvider : public SearchableListState {
    Q_OBJECT
public:
    explicit CustomerProvider(QObject* parent = nullptr);
};
