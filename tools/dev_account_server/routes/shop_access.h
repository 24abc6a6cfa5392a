#pragma once

#include <QString>
#include <optional>

class DevAccountServer;
struct DevAccount;
struct DevRequest;

// Who may do what in a shop: the owner everything; an admin or staff account what its rights rows
// (the "permissions" collection written by POST /permissions) grant for the module.
class ShopAccess {
public:
    // action: "view", "add", "edit" or "delete".
    static bool allows(DevAccountServer& server, const DevAccount& account, const QString& module,
                       const QString& action);

    // The active account behind the request's bearer token on a route that does not require one;
    // nothing without a usable token.
    static std::optional<DevAccount> bearerAccount(DevAccountServer& server, const DevRequest& request);
};
