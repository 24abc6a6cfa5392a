#include "providers/supplier_ledger_provider.h"

SupplierLedgerProvider::SupplierLedgerProvider(QObject* parent)
    : QObject(parent) {}
