/*
 * Keeps one list of the local tables, grouped in families, and answers from it which tables are
 * sent, which hold the shop's business and in what order a backup's tables come. Each entry
 * carries a read function that turns one JSON row into the map of a local row; the helpers before
 * the list make those functions. The list is built on the first call of all(), and the other
 * queries walk it, so a table added there reaches them too. Names come out in the list's order,
 * while backupTables() sorts by position.
 */
#include "services/database/family_tables.h"

#include "models/cash_transaction.h"
#include "models/category.h"
#include "models/customer.h"
#include "models/digital_account.h"
#include "models/digital_transaction.h"
#include "models/employee.h"
#include "models/generated_barcode.h"
#include "models/order.h"
#include "models/product.h"
#include "models/purchase.h"
#include "models/purchase_item.h"
#include "models/settings.h"
#include "models/shift_model.h"
#include "models/sim.h"
#include "models/sim_package.h"
#include "models/supplier.h"
#include "models/supplier_credit_note.h"
#include "models/supplier_payment.h"
#include "models/supplier_return.h"
#include "models/supplier_return_item.h"
#include "models/user_permission.h"
#include "services/local_product_service.h"
#include "services/pulled_rows.h"
#include "services/server_side_services/remote_user_service.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A table read as the synchronised lists read the server's rows; a row of the backup is one the
// server holds, so it counts as sent.
template <typename Row> FamilyTables::RestoreRead asListRow() {
    // The element is taken by value, so the mark goes on a copy, and insert replaces an isSynced
    // that the row already carries.
    return [](QJsonObject element) {
        element.insert(QStringLiteral("isSynced"), 1);
        return PulledRows::read<Row>(element).toMap();
    };
}

// A table whose pull reads the server's row by Row::fromServerJson.
template <typename Row> FamilyTables::RestoreRead asServerJson() {
    // Unlike asListRow, nothing is marked here: whether the row counts as sent is left to what
    // fromServerJson makes of it.
    return [](const QJsonObject& element) {
        return Row::fromServerJson(element).toMap();
    };
}

// The backup names the granting account "userId"; the row keeps it as its owner.
RowMap permissionRow(QJsonObject element) {
    // take() on a missing key gives an undefined value, and inserting that would remove an ownerId
    // already there; hence the test. When a row has both keys, the value of userId wins.
    if (element.contains(QStringLiteral("userId"))) {
        element.insert(QStringLiteral("ownerId"), element.take(QStringLiteral("userId")));
    }
    return PulledRows::read<UserPermission>(element).toMap();
}

// A transfer of the backup was sold by no user this computer knows: it counts in every shift it falls
// in, as one from before the seller was kept.
RowMap transferRow(QJsonObject element) {
    element.remove(QStringLiteral("userId"));
    element.insert(QStringLiteral("isSynced"), 1);
    return PulledRows::read<DigitalTransaction>(element).toMap();
}

// A movement of the backup names its product, where the product's pull of its journal knows it.
RowMap stockMovementRow(const QJsonObject& element) {
    RowMap row = LocalProductService::pulledStockMovement(element);
    // Set after the journal's reader has run, so the backup's value replaces a productId the
    // reader may have put in the row. An element without the key leaves an invalid QVariant under
    // it.
    row.insert(QStringLiteral("productId"), element.value(QStringLiteral("productId")).toVariant());
    return row;
}

RowMap settingsRow(const QJsonObject& element) {
    return Settings::fromMap(element.toVariantMap()).toMap();
}

RowMap shiftRow(const QJsonObject& element) {
    return ShiftModel::fromJson(element).toMap();
}

// Each local password of the accounts is kept by the restore itself; the backup's are never stored.
RowMap userRow(const QJsonObject& element) {
    return RemoteUserService::userFromServer(element).toMap();
}

FamilyTables::Table sentTable(const char* name, int backupPosition, FamilyTables::RestoreRead read) {
    // The values go by position: name, sent, backupPosition, read. The business flag is not among
    // them and keeps its default until businessTable sets it.
    return FamilyTables::Table{QString::fromLatin1(name), true, backupPosition, std::move(read)};
}

// A sent table whose rows are the shop's business.
FamilyTables::Table businessTable(const char* name, int backupPosition, FamilyTables::RestoreRead read) {
    FamilyTables::Table table = sentTable(name, backupPosition, std::move(read));
    table.business = true;
    return table;
}

// A table whose rows travel inside another's, or come from the server only.
FamilyTables::Table carriedTable(const char* name, int backupPosition, FamilyTables::RestoreRead read) {
    // With sent false the table stays out of sentTables(), yet tablesOf() and backupTables() still
    // give it.
    return FamilyTables::Table{QString::fromLatin1(name), false, backupPosition, std::move(read)};
}

} // namespace

const QList<FamilyTables::Family>& FamilyTables::all() {
    // Built once and kept until the program ends, so references into it stay valid. The number is
    // the table's place in the backup order, not in this list: products is listed first but has 2,
    // after categories with 1. The places run from 1 to 22 without repeats, and purchases (6) and
    // supplier_returns (20) come just before their items (7 and 21). The accounts have 0, which
    // keeps them out of that order.
    static const QList<Family> families{
        {QStringLiteral("products"), {businessTable("products", 2, asServerJson<Product>())}},
        {QStringLiteral("categories"), {businessTable("categories", 1, asServerJson<Category>())}},
        {QStringLiteral("customers"), {businessTable("customers", 3, asServerJson<Customer>())}},
        {QStringLiteral("suppliers"), {businessTable("suppliers", 4, asServerJson<Supplier>())}},
        {QStringLiteral("employees"), {businessTable("employees", 5, asListRow<Employee>())}},
        {QStringLiteral("purchases"),
         {businessTable("purchases", 6, asServerJson<Purchase>()),
          carriedTable("purchase_items", 7, asListRow<PurchaseItem>())}},
        {QStringLiteral("orders"), {businessTable("orders", 8, asServerJson<Order>())}},
        {QStringLiteral("shifts"), {sentTable("shifts", 10, shiftRow)}},
        {QStringLiteral("barcodes"), {sentTable("generated_barcodes", 12, asListRow<GeneratedBarcode>())}},
        {QStringLiteral("cash"), {sentTable("cash_transactions", 17, asServerJson<CashTransaction>())}},
        {QStringLiteral("digital accounts"),
         {sentTable("digital_accounts", 15, asListRow<DigitalAccount>())}},
        {QStringLiteral("digital transactions"), {sentTable("digital_transactions", 16, transferRow)}},
        {QStringLiteral("SIMs"), {sentTable("sims", 13, asListRow<Sim>())}},
        {QStringLiteral("SIM packages"), {sentTable("sim_packages", 14, asListRow<SimPackage>())}},
        {QStringLiteral("users"),
         {sentTable("users", 0, userRow), carriedTable("permissions", 11, permissionRow)}},
        {QStringLiteral("settings"), {sentTable("settings", 9, settingsRow)}},
        {QStringLiteral("supplier ledger"),
         {sentTable("supplier_payments", 18, asListRow<SupplierPayment>()),
          sentTable("supplier_credit_notes", 19, asListRow<SupplierCreditNote>()),
          sentTable("supplier_returns", 20, asListRow<SupplierReturn>()),
          carriedTable("supplier_return_items", 21, asListRow<SupplierReturnItem>())}},
        {QStringLiteral("stock movements"), {sentTable("stock_movements", 22, stockMovementRow)}},
    };
    return families;
}

QStringList FamilyTables::familyNames() {
    QStringList names;
    for (const Family& family : all()) {
        names.append(family.name);
    }
    return names;
}

// The flag is a pointer to a bool member of Table, so one walk serves both questions: &Table::sent
// leaves out purchase_items, permissions and supplier_return_items, while &Table::business gives
// the seven tables made by businessTable.
QStringList FamilyTables::tablesWhere(bool Table::*flag) {
    QStringList tables;
    for (const Family& family : all()) {
        for (const Table& table : family.tables) {
            if (table.*flag) {
                tables.append(table.name);
            }
        }
    }
    return tables;
}

QStringList FamilyTables::sentTables() {
    return tablesWhere(&Table::sent);
}

// Takes the family's name, which can differ from its table's: "barcodes" gives generated_barcodes,
// and "users" gives users and permissions. An unknown name gives an empty list.
QStringList FamilyTables::tablesOf(const QString& family) {
    QStringList tables;
    for (const Family& listed : all()) {
        if (listed.name == family) {
            for (const Table& table : listed.tables) {
                tables.append(table.name);
            }
        }
    }
    return tables;
}

QStringList FamilyTables::businessTables() {
    return tablesWhere(&Table::business);
}

QList<FamilyTables::Table> FamilyTables::backupTables() {
    QList<Table> tables;
    for (const Family& family : all()) {
        for (const Table& table : family.tables) {
            // Leaves out users, whose place is 0; its entry, with its read function, is had from
            // users() instead.
            if (table.backupPosition > 0) {
                tables.append(table);
            }
        }
    }
    // std::sort does not keep the order of equal elements, so two tables sharing a place would
    // come out in no fixed order; each new table needs a number of its own.
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.backupPosition < b.backupPosition; });
    return tables;
}

const FamilyTables::Table& FamilyTables::users() {
    for (const Family& family : all()) {
        for (const Table& table : family.tables) {
            if (table.name == QLatin1String("users")) {
                return table;
            }
        }
    }
    // Reached only when no entry of all() is named exactly "users", so renaming that entry means
    // changing the comparison too.
    throw std::logic_error("the accounts' table is not listed");
}
