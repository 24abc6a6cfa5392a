#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rights of one management module as the user administration writes them: one permissions row,
// and one entry of the rights sent to the account server.
struct ModuleAccess {
    QString module;
    bool canView = false;
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;

    // action: "view", "add", "edit" or "delete"; any other word is no right.
    bool allows(const QString& action) const;
    void set(const QString& action, bool on);
    bool allGranted() const { return canView && canAdd && canEdit && canDelete; }

    bool operator==(const ModuleAccess& other) const = default;
};

// A sub-user's rights over the modules, in the order they are written and sent.
using PermissionMatrix = QList<ModuleAccess>;

// The fourteen modules that carry per-module rights, as the permission test is asked with them.
namespace PermissionModules {

// "dashboard", "products", "purchases", "low_stocks", "category", "barcode", "sales", "customers",
// "suppliers", "employees", "cash_register", "users", "settings", "reports", in this order.
const QStringList& keys();
// "view", "add", "edit", "delete".
const QStringList& actions();
// Every module of keys(), in order, with no right.
PermissionMatrix emptyMatrix();

// A module as the permission matrix names it in English: the key split at "_" into words that each
// begin in upper case ("Cash Register", "Low Stocks").
QString titleOf(const QString& module);
// A module as the permission matrix shows it in the window's language: titleOf, translated where the
// translation table has it ("کیش رجسٹر" in Urdu).
QString shownName(const QString& module);
// An action as the permission matrix's header shows it in the window's language ("Delete").
QString shownAction(const QString& action);

} // namespace PermissionModules
