#include "providers/sales_dashboard_provider.h"

SalesDashboardProvider::SalesDashboardProvider(QObject* parent)
    : QObject(parent) {}
