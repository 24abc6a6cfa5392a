/*
 * Builds one fixed table that pairs a family name with two callables: one starts the family's push
 * on a given AppProviders, the other readies its local store. Nothing is sent or opened while the
 * table is built, as the work happens when a caller invokes an entry. The position in the table is
 * the sending order, and the list of names is derived from the same table, so the two cannot drift
 * apart. A caller should run an entry's prepareStore before its push, so that the push finds its
 * tables.
 */
#include "providers/sync/family_pushes.h"

#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/cash_transaction_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/supplier_provider.h"
#include "providers/user_provider.h"
#include "services/local_barcode_service.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_category_service.h"
#include "services/local_customer_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_employee_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_service_module_service.h"
#include "services/local_settings_service.h"
#include "services/local_shift_service.h"
#include "services/local_supplier_ledger_service.h"
#include "services/local_supplier_service.h"
#include "services/local_user_service.h"
#include "services/order_service.h"

namespace {

// A push that reports what it sent, as a step that needs no report.
template <typename Report> QCoro::Task<void> withoutReport(QCoro::Task<Report> push) {
    // The task is taken by value so that it lives in this coroutine's frame until it finishes; a
    // reference would dangle once the calling lambda returned at the first suspension. The report
    // is dropped, but an exception from the push still reaches whoever awaits this task.
    co_await std::move(push);
}

// Store is named by type only, so instance() is first touched when the returned function runs, not
// when the table is built. Some stores serve two families (LocalProductService stands under both
// "products" and "stock movements"), so readying the whole table calls init() on them twice, and
// init() has to bear that.
template <typename Store> std::function<void()> storeOf() {
    return [] {
        Store::instance().init();
    };
}

} // namespace

// The lambdas capture nothing and take the set as an argument, so one table serves whichever
// AppProviders a caller hands in. Suppliers and purchases go through withoutReport because their
// pushes return a report, while the push field holds a function returning Task<void>.
const QList<FamilyPush>& FamilyPushes::all() {
    // Built once, on the first call. Moving an entry changes what is sent first: as it stands,
    // suppliers go before purchases, digital accounts before digital transactions, and stock
    // movements last.
    static const QList<FamilyPush> pushes{
        {QStringLiteral("products"), [](AppProviders& set) { return set.product().syncUnsyncedProducts(); },
         storeOf<LocalProductService>()},
        {QStringLiteral("categories"),
         [](AppProviders& set) { return set.category().syncUnsyncedCategories(); },
         storeOf<LocalCategoryService>()},
        {QStringLiteral("customers"),
         [](AppProviders& set) { return set.customer().syncUnsyncedCustomers(); },
         storeOf<LocalCustomerService>()},
        {QStringLiteral("suppliers"),
         [](AppProviders& set) { return withoutReport(set.supplier().syncUnsyncedSuppliers()); },
         storeOf<LocalSupplierService>()},
        {QStringLiteral("employees"),
         [](AppProviders& set) { return set.employee().syncUnsyncedEmployees(); },
         storeOf<LocalEmployeeService>()},
        {QStringLiteral("purchases"),
         [](AppProviders& set) { return withoutReport(set.purchase().syncUnsyncedPurchases()); },
         storeOf<LocalPurchaseService>()},
        {QStringLiteral("orders"), [](AppProviders& set) { return set.pos().syncUnsyncedOrders(); },
         storeOf<OrderService>()},
        {QStringLiteral("shifts"), [](AppProviders& set) { return set.shift().syncUnsyncedShifts(); },
         storeOf<LocalShiftService>()},
        {QStringLiteral("barcodes"), [](AppProviders& set) { return set.barcode().syncUnsyncedBarcodes(); },
         storeOf<LocalBarcodeService>()},
        {QStringLiteral("cash"), [](AppProviders& set) { return set.cashTransaction().syncUnsynced(); },
         storeOf<LocalCashTransactionService>()},
        {QStringLiteral("digital accounts"),
         [](AppProviders& set) { return set.digitalBanking().syncAccounts(); },
         storeOf<LocalDigitalBankingService>()},
        {QStringLiteral("digital transactions"),
         [](AppProviders& set) { return set.digitalBanking().syncTransactions(); },
         storeOf<LocalDigitalBankingService>()},
        {QStringLiteral("SIMs"), [](AppProviders& set) { return set.serviceModule().syncSims(); },
         storeOf<LocalServiceModuleService>()},
        {QStringLiteral("SIM packages"), [](AppProviders& set) { return set.serviceModule().syncPackages(); },
         storeOf<LocalServiceModuleService>()},
        {QStringLiteral("users"), [](AppProviders& set) { return set.user().syncUnsyncedUsers(); },
         storeOf<LocalUserService>()},
        {QStringLiteral("settings"), [](AppProviders& set) { return set.settings().syncUnsyncedSettings(); },
         storeOf<LocalSettingsService>()},
        {QStringLiteral("supplier ledger"),
         [](AppProviders& set) { return set.supplierLedger().syncAllPending(); },
         storeOf<LocalSupplierLedgerService>()},
        {QStringLiteral("stock movements"),
         [](AppProviders& set) { return set.product().syncUnsyncedStockMovements(); },
         storeOf<LocalProductService>()},
    };
    // The reference stays valid until the program ends, so callers may keep it or pointers to its
    // entries.
    return pushes;
}

// Reads the names off all() and runs neither callable, so asking for the order opens no store and
// starts no push. The result begins "products", "categories" and ends "stock movements".
QStringList FamilyPushes::order() {
    QStringList names;
    for (const FamilyPush& push : all()) {
        names.append(push.family);
    }
    return names;
}
