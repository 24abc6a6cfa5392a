#include "providers/customer_provider.h"

CustomerProvider::CustomerProvider(QObject* parent)
    : SearchableListState(parent) {}
