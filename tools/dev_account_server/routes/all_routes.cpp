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
}
