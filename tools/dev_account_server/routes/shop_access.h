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

    struct Right {
        QString module;
        QString action;
    };
    // The right that a write to one of the shop's module collections needs, by the route's method and
    // pattern: POST on the collection adds, PUT on one of its rows edits, DELETE removes. Nothing for
    // every other route (reads, and the till's, ledger's and attendance's own records, which any
    // signed-in account of the shop writes).
    static std::optional<Right> writeRight(const QString& method, const QString& pattern);

    // The active account behind the request's bearer token on a route that does not require one;
    // nothing without a usable token.
    static std::optional<DevAccount> bearerAccount(DevAccountServer& server, const DevRequest& request);
};
