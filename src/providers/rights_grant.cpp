/*
 * Compares the rights an account would end up with against those it has, module by module and
 * action by action, and answers with the text of the first refusal met. A right that stays as it
 * is needs no permission, so only differences reach the checks.
 */
#include "providers/rights_grant.h"

#include <QDebug>

ModuleAccess RightsGrant::storedAccess(const QList<UserPermission>& stored, const QString& module) {
    for (const UserPermission& row : stored) {
        if (row.module == module) {
            return row.access();
        }
    }
    return ModuleAccess{module};
}

std::optional<QString> RightsGrant::refusal(bool grantorIsOwner, const Holds& holds,
                                            const PermissionMatrix& wanted,
                                            const QList<UserPermission>& stored, bool accountIsAdmin) {
    if (grantorIsOwner) {
        return std::nullopt;
    }
    // The wanted rights replace the stored ones as a whole: a stored module left out loses its rights.
    PermissionMatrix after = wanted;
    // Adding the left-out modules with no rights makes their loss count as a change: a stored
    // "view" in such a module compares false with true below, so the grantor must hold that right
    // to take it away.
    for (const UserPermission& row : stored) {
        const bool named = std::any_of(after.cbegin(), after.cend(), [&row](const ModuleAccess& access) {
            return access.module == row.module;
        });
        if (!named) {
            after.append(ModuleAccess{row.module});
        }
    }
    for (const ModuleAccess& access : after) {
        const ModuleAccess held = storedAccess(stored, access.module);
        for (const QString& action : PermissionModules::actions()) {
            if (access.allows(action) == held.allows(action)) {
                continue;
            }
            // Tested after unchanged rights are skipped, so an admin saved with the same rights
            // passes.
            if (accountIsAdmin) {
                qWarning().noquote() << "Refused to change an admin's rights: only the owner may";
                return QString::fromLatin1(adminRightsRefusal);
            }
            if (!holds(access.module, action)) {
                qWarning().noquote() << "Refused to change the right \"" + action + "\" in \"" +
                                            access.module + "\", which the signed-in user lacks";
                return QString::fromLatin1(beyondOwnRights);
            }
        }
    }
    return std::nullopt;
}
