/*
 * Decides whether an account may give up a set of refused rows, and words the answer when it may
 * not. The table of a row is mapped to a permission module, the caller's test is asked for the
 * delete right of that module, and the modules that fail are gathered once each into a translated
 * message.
 */
#include "providers/sync/give_up_rights.h"

#include "core/localization/app_language.h"
#include "core/shell/permission_modules.h"

#include <QStringList>

namespace {

const QString rightToDelete = QStringLiteral("delete");

// Table → the module whose delete right its rows ask.
struct TableModule {
    const char* table;
    const char* module;
};

// Several tables share a module, so rows of "orders" and "sims" together ask for one right, that
// of "sales".
const TableModule tableModules[] = {
    {"products", "products"},
    {"stock_movements", "products"},
    {"categories", "category"},
    {"generated_barcodes", "barcode"},
    {"customers", "customers"},
    {"suppliers", "suppliers"},
    {"supplier_payments", "suppliers"},
    {"supplier_credit_notes", "suppliers"},
    {"supplier_returns", "suppliers"},
    {"employees", "employees"},
    {"purchases", "purchases"},
    {"orders", "sales"},
    {"sims", "sales"},
    {"sim_packages", "sales"},
    {"digital_accounts", "sales"},
    {"digital_transactions", "sales"},
    {"shifts", "cash_register"},
    {"cash_transactions", "cash_register"},
    {"users", "users"},
    {"settings", "settings"},
};

} // namespace

QString GiveUpRights::moduleOf(const QString& table) {
    for (const TableModule& entry : tableModules) {
        if (table == QLatin1String(entry.table)) {
            return QString::fromLatin1(entry.module);
        }
    }
    // Falling back to the table's own name keeps an unlisted table asking for a right instead of
    // passing unchecked.
    return table;
}

std::optional<QString> GiveUpRights::refusal(const PermissionTest& test,
                                             const QList<RefusedRows::Row>& rows) {
    QStringList missing;
    for (const RefusedRows::Row& row : rows) {
        const QString module = moduleOf(row.table);
        // An empty test counts as a refusal and is not called, since calling an empty
        // std::function throws. Rows of purchases, orders and sims with no right held leave two
        // entries, "purchases" and "sales", in the order first met.
        if (!missing.contains(module) && !(test && test(module, rightToDelete))) {
            missing.append(module);
        }
    }
    // An empty list of rows also ends here, with or without a test.
    if (missing.isEmpty()) {
        return std::nullopt;
    }
    const QString said =
        Lang::translate(QStringLiteral("You don't have permission to give up these changes."));
    // Named as the users screen's permission matrix shows them: "Purchases (Delete)".
    const QString action = PermissionModules::shownAction(rightToDelete);
    if (missing.size() == 1) {
        return said + QLatin1Char(' ') +
               Lang::translate(QStringLiteral("Missing right: %1 (%2)."))
                   .arg(PermissionModules::shownName(missing.first()), action);
    }
    QStringList rights;
    for (const QString& module : missing) {
        // Both values go into one arg() call, so a "%2" inside a shown name would not be replaced
        // in turn.
        rights.append(QStringLiteral("%1 (%2)").arg(PermissionModules::shownName(module), action));
    }
    return said + QLatin1Char(' ') +
           Lang::translate(QStringLiteral("Missing rights: %1.")).arg(rights.join(QStringLiteral(", ")));
}
