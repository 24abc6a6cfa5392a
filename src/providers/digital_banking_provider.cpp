#include "providers/digital_banking_provider.h"

DigitalBankingProvider::DigitalBankingProvider(QObject* parent)
    : QObject(parent) {}
