#include "providers/sync/backup_families.h"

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
#include "providers/sync/pulled_rows.h"
#include "services/local_product_service.h"
#include "services/server_side_services/remote_user_service.h"

namespace {

// A family read as the synchronised lists read the server's rows; a row of the backup is one the
// server holds, so it counts as sent.
template <typename Row> BackupFamily listFamily(const char* table) {
    return BackupFamily{QString::fromLatin1(table), [](QJsonObject element) {
                            element.insert(QStringLiteral("isSynced"), 1);
                            return PulledRows::read<Row>(element).toMap();
                        }};
}

// A family whose pull reads the server's row by Row::fromServerJson.
template <typename Row> BackupFamily serverJsonFamily(const char* table) {
    return BackupFamily{QString::fromLatin1(table), [](const QJsonObject& element) {
                            return Row::fromServerJson(element).toMap();
                        }};
}

// The backup names the granting account "userId"; the row keeps it as its owner.
RowMap permissionRow(QJsonObject element) {
    if (element.contains(QStringLiteral("userId"))) {
        element.insert(QStringLiteral("ownerId"), element.take(QStringLiteral("userId")));
    }
    return PulledRows::read<UserPermission>(element).toMap();
}

// A movement of the backup names its product, where the product's pull of its journal knows it.
RowMap stockMovementRow(const QJsonObject& element) {
    RowMap row = LocalProductService::pulledStockMovement(element);
    row.insert(QStringLiteral("productId"), element.value(QStringLiteral("productId")).toVariant());
    return row;
}

} // namespace

const QList<BackupFamily>& BackupFamilies::all() {
    static const QList<BackupFamily> families{
        serverJsonFamily<Category>("categories"),
        serverJsonFamily<Product>("products"),
        serverJsonFamily<Customer>("customers"),
        serverJsonFamily<Supplier>("suppliers"),
        listFamily<Employee>("employees"),
        serverJsonFamily<Purchase>("purchases"),
        listFamily<PurchaseItem>("purchase_items"),
        serverJsonFamily<Order>("orders"),
        {QStringLiteral("settings"),
         [](const QJsonObject& element) {
             return Settings::fromMap(element.toVariantMap()).toMap();
         }},
        {QStringLiteral("shifts"),
         [](const QJsonObject& element) {
             return ShiftModel::fromJson(element).toMap();
         }},
        {QStringLiteral("permissions"), permissionRow},
        listFamily<GeneratedBarcode>("generated_barcodes"),
        listFamily<Sim>("sims"),
        listFamily<SimPackage>("sim_packages"),
        listFamily<DigitalAccount>("digital_accounts"),
        listFamily<DigitalTransaction>("digital_transactions"),
        serverJsonFamily<CashTransaction>("cash_transactions"),
        listFamily<SupplierPayment>("supplier_payments"),
        listFamily<SupplierCreditNote>("supplier_credit_notes"),
        listFamily<SupplierReturn>("supplier_returns"),
        listFamily<SupplierReturnItem>("supplier_return_items"),
        {QStringLiteral("stock_movements"), stockMovementRow},
    };
    return families;
}

const BackupFamily& BackupFamilies::users() {
    static const BackupFamily family{QStringLiteral("users"), [](const QJsonObject& element) {
                                         return RemoteUserService::userFromServer(element).toMap();
                                     }};
    return family;
}
