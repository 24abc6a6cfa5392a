#include "providers/customer_provider.h"

CustomerProvider::CustomerProvider(QObject* parent)
    : QObject(parent) {}
