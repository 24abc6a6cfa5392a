/*
 * Hands the one server to the register function of each route group in turn, so that a single call
 * sets up the whole API; a new group needs its own line here to be reachable.
 */
#include "routes/dev_routes.h"

void registerAllRoutes(DevAccountServer& server) {
    registerAuthRoutes(server);
    registerSyncRoutes(server);
    registerSettingsRoutes(server);
    registerFinanceRoutes(server);
    registerSupplierRoutes(server);
    registerPurchaseRoutes(server);
    registerCustomerRoutes(server);
    registerEmployeeRoutes(server);
    registerAttendanceRoutes(server);
    registerProductRoutes(server);
    registerStockMovementRoutes(server);
    registerCategoryRoutes(server);
    registerBarcodeRoutes(server);
    registerOrderRoutes(server);
    registerShiftRoutes(server);
    registerCashRoutes(server);
    registerUpdateRoutes(server);
}
