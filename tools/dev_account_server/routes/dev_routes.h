/*
 * Declares one registration function per family of endpoints, plus one that calls for them all.
 * Each takes the server by reference and adds its routes to it, so the server must exist before
 * any of them is called.
 */
#pragma once

// A forward declaration is enough for references and spares includers the server's own header.
class DevAccountServer;

// Each family of endpoints registers its routes in a file of its own.
void registerAuthRoutes(DevAccountServer& server);
void registerSyncRoutes(DevAccountServer& server);
void registerSettingsRoutes(DevAccountServer& server);
void registerFinanceRoutes(DevAccountServer& server);
void registerSupplierRoutes(DevAccountServer& server);
void registerPurchaseRoutes(DevAccountServer& server);
void registerCustomerRoutes(DevAccountServer& server);
void registerEmployeeRoutes(DevAccountServer& server);
void registerAttendanceRoutes(DevAccountServer& server);
void registerProductRoutes(DevAccountServer& server);
void registerStockMovementRoutes(DevAccountServer& server);
void registerCategoryRoutes(DevAccountServer& server);
void registerBarcodeRoutes(DevAccountServer& server);
void registerOrderRoutes(DevAccountServer& server);
void registerShiftRoutes(DevAccountServer& server);
void registerCashRoutes(DevAccountServer& server);
void registerUpdateRoutes(DevAccountServer& server);

// All of the above, in order.
void registerAllRoutes(DevAccountServer& server);
