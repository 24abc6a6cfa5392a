#pragma once

#include "dev_response.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class DevAccountServer;
struct DevAccount;
struct DevRequest;

// Who may do what in a shop: the owner everything; an admin or staff account what its rights rows
// (the "permissions" collection written by POST /permissions) grant for the module. Every route that
// needs a token has one rule here, by its method and pattern.
class ShopAccess {
public:
    // action: "view", "add", "edit" or "delete".
    static bool allows(DevAccountServer& server, const DevAccount& account, const QString& module,
                       const QString& action);

    struct Right {
        QString module;
        QString action;
    };
    struct Rule {
        enum class Kind {
            // One of the rights below (the first is the one a refusal names).
            ModuleRight,
            // Any account of the shop: its own records (password, check-in) and the settings that the
            // till and the PIN lock read.
            AnyAccount,
            // The shop's owner alone (the full backup).
            OwnerOnly,
        };
        Kind kind = Kind::ModuleRight;
        QList<Right> anyOf;
    };
    // The rule of a route that needs a token; nothing for a route that has none (the server then
    // refuses the request rather than let it through unchecked).
    static std::optional<Rule> ruleFor(const QString& method, const QString& pattern);

    // The answer that refuses the account this route, or nothing when it may go ahead. A product's
    // update also goes ahead with the right to sell, and the route then takes only a lowered stock.
    static std::optional<DevResponse> refusal(DevAccountServer& server, const DevAccount& account,
                                              const QString& method, const QString& pattern);

    // Why the caller may not give the target these rights rows (each with "module" and the four "can…"
    // flags as 0 or 1), which replace the target's rows as a whole: a right that would change from what
    // the target holds must be one the caller holds itself, and only the owner changes an admin's
    // rights at all. Nothing when the upload may go ahead.
    static std::optional<DevResponse> grantRefusal(DevAccountServer& server, const DevAccount& caller,
                                                   const DevAccount& target,
                                                   const QList<QJsonObject>& wanted);

    // The active account behind the request's bearer token on a route that does not require one;
    // nothing without a usable token.
    static std::optional<DevAccount> bearerAccount(DevAccountServer& server, const DevRequest& request);
};
