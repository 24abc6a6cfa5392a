#include "providers/dashboard_provider.h"

DashboardProvider::DashboardProvider(QObject* parent)
    : QObject(parent) {}
