#include "providers/supplier_provider.h"

SupplierProvider::SupplierProvider(QObject* parent)
    : SearchableListState(parent) {}
