#include "providers/purchase_provider.h"

PurchaseProvider::PurchaseProvider(QObject* parent)
    : SearchableListState(parent) {}
