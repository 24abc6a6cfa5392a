#pragma once

class DevAccountServer;

// Each family of endpoints registers its routes in a file of its own.
void registerAuthRoutes(DevAccountServer& server);
void registerSyncRoutes(DevAccountServer& server);
void registerSettingsRoutes(DevAccountServer& server);

// All of the above, in order.
void registerAllRoutes(DevAccountServer& server);
