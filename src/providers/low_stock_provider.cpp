#include "providers/low_stock_provider.h"

LowStockProvider::LowStockProvider(QObject* parent)
    : SearchableListState(parent) {}
