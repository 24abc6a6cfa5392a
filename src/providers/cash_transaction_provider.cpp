#include "providers/cash_transaction_provider.h"

CashTransactionProvider::CashTransactionProvider(QObject* parent)
    : QObject(parent) {}
