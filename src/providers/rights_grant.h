#pragma once

#include "core/shell/permission_modules.h"
#include "models/user_permission.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Which rights a signed-in user may hand out to another account of the shop, as the account server
// checks them as well: a right that would change from what the account holds must be one the user
// holds itself, and only the shop's owner changes an admin's rights at all (leaving them as they are
// is no change).
class RightsGrant {
public:
    // Whether the signed-in user holds the right ("view", "add", "edit", "delete") in the module.
    using Holds = std::function<bool(const QString& module, const QString& action)>;

    // Why the rights of the account (stored: its rows now; wanted: what replaces them as a whole) may
    // not be set so; nothing when they may. accountIsAdmin: the account is an admin, or is to become one.
    static std::optional<QString> refusal(bool grantorIsOwner, const Holds& holds,
                                          const PermissionMatrix& wanted, const QList<UserPermission>& stored,
                                          bool accountIsAdmin);

    // The rights of a module as stored, or none granted.
    static ModuleAccess storedAccess(const QList<UserPermission>& stored, const QString& module);

    static constexpr const char* beyondOwnRights = "You can only give or take away rights you have yourself.";
    static constexpr const char* adminRightsRefusal = "Only the shop's owner can change an admin's rights.";
};
