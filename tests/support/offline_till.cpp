/*
 * Splits the setup by lifetime: the offline monitor is put in once, while the database and the
 * service singletons are prepared again for each case.
 */
#include "support/offline_till.h"

#include "core/network/connectivity_monitor.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_service_module_service.h"
#include "services/order_service.h"

void OfflineTill::install() {
    ConnectivityMonitor::setInstance(_monitor);
    _monitor->setConnected(false);
}

void OfflineTill::startCase() {
    // The reset comes first, so that the services initialise against the fresh database.
    _env.resetDatabase();
    LocalProductService::instance().init();
    OrderService::instance().init();
    LocalCashTransactionService::instance().init();
    LocalDigitalBankingService::instance().init();
    LocalServiceModuleService::instance().init();
}
