#pragma once

#include "providers/searchable_list_state.h"

#include <QString>

// The low-stock lists' state holder, as far as the shell needs it: an empty search text and the filter
// "All"; it loads nothing until asked. The catalogue builds the rest of it.
class LowStockProvider : public SearchableListState {
    Q_OBJECT
public:
    explicit LowStockProvider(QObject* parent = nullptr);
};
