#include "providers/service_module_provider.h"

ServiceModuleProvider::ServiceModuleProvider(QObject* parent)
    : QObject(parent) {}
