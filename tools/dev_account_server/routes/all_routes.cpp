#include "routes/dev_routes.h"

void registerAllRoutes(DevAccountServer& server) {
    registerAuthRoutes(server);
    registerSyncRoutes(server);
    registerSettingsRoutes(server);
}
