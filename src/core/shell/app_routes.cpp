/*
 * Holds a fixed table of named routes and answers questions about it by name. Two helpers build
 * the entries: one for screens behind sign-in, one for screens that open without it. Both the
 * module lookup and the sign-in test go through find, so an unknown name ends in a null entry
 * there and each caller turns that into its own answer.
 */
#include "core/shell/app_routes.h"

namespace {

// A null module or action becomes an empty optional, which means no such right is asked for. The
// action comes after the module because it is a right within that module: addEmployee carries
// "employees" and "add", while pos carries neither.
AppRoute route(const QString& name, const char* screen, const char* module = nullptr,
               const char* action = nullptr) {
    return AppRoute{name, QString::fromLatin1(screen),
                    module ? std::optional<QString>(QString::fromLatin1(module)) : std::nullopt,
                    action ? std::optional<QString>(QString::fromLatin1(action)) : std::nullopt, false};
}

// Sets beforeSignIn to true, the flag that makes needsSignIn answer false for the entry.
AppRoute wayIn(const QString& name, const char* screen) {
    return AppRoute{name, QString::fromLatin1(screen), std::nullopt, std::nullopt, true};
}

} // namespace

// Built once, on the first call, and shared by reference afterwards, so the entry pointers that
// find returns stay good between calls.
const QList<AppRoute>& AppRoutes::table() {
    // The module of a route is the one the side menu tests for the same screen; the screens that the
    // menu does not list (employees, users' form, report builder and reports) take their family's.
    static const QList<AppRoute> routes{
        wayIn(login, "LoginScreen"),
        wayIn(remoteRegister, "RemoteRegisterScreen"),
        wayIn(forgotPassword, "ForgotPasswordScreen"),
        wayIn(verifyCode, "OTPVerificationScreen"),
        wayIn(resetPassword, "ResetPasswordScreen"),
        route(dashboard, "DashboardScreen", "dashboard"),
        route(pos, "PosScreen"),
        route(posCategory, "CategoryScreen", "category"),
        route(products, "ProductsScreen", "products"),
        route(createProduct, "CreateProductScreen", "products"),
        route(category, "CategoryScreen", "category"),
        route(lowStocks, "LowStocksScreen", "low_stocks"),
        route(printBarcode, "PrintBarcodeScreen", "barcode"),
        route(customers, "CustomersScreen", "customers"),
        route(employees, "EmployeesScreen", "employees"),
        route(addEmployee, "AddEmployeeScreen", "employees", "add"),
        route(suppliers, "SuppliersScreen", "suppliers"),
        route(purchaseList, "PurchaseListScreen", "purchases"),
        route(users, "UserScreen", "users"),
        route(addUser, "AddUserScreen", "users", "add"),
        route(cashRegister, "CashRegisterScreen", "cash_register"),
        route(salesDashboard, "SalesDashboardScreen", "sales"),
        route(orderHistory, "OrderHistoryScreen", "sales"),
        route(settings, "SettingsScreen", "settings"),
        route(attendance, "AttendanceScreen"),
        route(mobileLoad, "MobileLoadScreen"),
        route(reportsHub, "ReportsHubScreen", "reports"),
        route(reportBuilder, "ReportBuilderScreen", "reports"),
        route(salesReport, "SalesReportScreen", "reports"),
        route(inventoryReport, "InventoryReportScreen", "reports"),
        route(purchaseReport, "PurchaseReportScreen", "reports"),
        route(invoiceReport, "InvoiceReportScreen", "reports"),
        route(supplierReport, "SupplierReportScreen", "reports"),
        route(profitLossReport, "ProfitLossReportScreen", "reports"),
        route(customersReport, "CustomersReportScreen", "reports"),
        route(dailySalesReport, "DailySalesReportScreen", "reports"),
    };
    return routes;
}

const AppRoute* AppRoutes::find(const QString& name) {
    // Compares the whole name, case included, and the first match wins, so names have to stay
    // unique. Screens need not be: posCategory and category both lead to CategoryScreen.
    for (const AppRoute& entry : table()) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::optional<QString> AppRoutes::moduleOf(const QString& name) {
    const AppRoute* entry = find(name);
    // An empty result has two meanings, an unknown name or a route without a module; a caller that
    // must tell them apart needs find.
    return entry ? entry->module : std::nullopt;
}

bool AppRoutes::needsSignIn(const QString& name) {
    const AppRoute* entry = find(name);
    return entry != nullptr && !entry->beforeSignIn;
}
