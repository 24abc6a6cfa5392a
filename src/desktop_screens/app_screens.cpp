#include "desktop_screens/app_screens.h"

#include "core/app_routes.h"
#include "desktop_screens/auth_screens/forgot_password_screen.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/otp_verification_screen.h"
#include "desktop_screens/auth_screens/remote_register_screen.h"
#include "desktop_screens/auth_screens/reset_password_screen.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_screen.h"
#include "desktop_screens/dashboard_screen/cash_register/cash_register_screen.h"
#include "desktop_screens/dashboard_screen/customers/customers_screen.h"
#include "desktop_screens/dashboard_screen/employees/add_employee_screen.h"
#include "desktop_screens/dashboard_screen/employees/employees_screen.h"
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"
#include "desktop_screens/dashboard_screen/mobile_load/mobile_load_screen.h"
#include "desktop_screens/dashboard_screen/orders/order_history_screen.h"
#include "desktop_screens/dashboard_screen/products/category_screen.h"
#include "desktop_screens/dashboard_screen/products/create_product_screen.h"
#include "desktop_screens/dashboard_screen/products/low_stocks_screen.h"
#include "desktop_screens/dashboard_screen/products/print_barcode_screen.h"
#include "desktop_screens/dashboard_screen/products/products_screen.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_list_screen.h"
#include "desktop_screens/dashboard_screen/reports/report_builder_screen.h"
#include "desktop_screens/dashboard_screen/reports/reports_hub_screen.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/purchase_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/invoice_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/supplier_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/profit_loss_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/customers_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/daily_sales_report_screen.h"
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"
#include "desktop_screens/dashboard_screen/settings/settings_screen.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_screen.h"
#include "desktop_screens/dashboard_screen/suppliers/suppliers_screen.h"
#include "desktop_screens/dashboard_screen/users/add_user_screen.h"
#include "desktop_screens/dashboard_screen/users/user_screen.h"
#include "desktop_screens/pos/pos_screen.h"

namespace {

template <typename Screen> ScreenFactory screen(const QString& screenName) {
    return [screenName] {
        auto* page = new Screen;
        page->setObjectName(screenName);
        return page;
    };
}

} // namespace

QHash<QString, ScreenFactory> AppScreens::getRoutes() {
    QHash<QString, ScreenFactory> routes;
    // A supplier's ledger is a page of its own over the suppliers screen.
    SuppliersScreen::setLedgerOpener([](QWidget* page, const Supplier& supplier) {
        if (AppNavigator* navigator = AppNavigator::of(page)) {
            navigator->push(new SupplierLedgerScreen(supplier));
        }
    });
    for (const AppRoute& route : AppRoutes::table()) {
        const QString& name = route.screen;
        ScreenFactory factory;
        if (route.name == AppRoutes::login) {
            factory = screen<LoginScreen>(name);
        } else if (route.name == AppRoutes::remoteRegister) {
            factory = screen<RemoteRegisterScreen>(name);
        } else if (route.name == AppRoutes::forgotPassword) {
            factory = screen<ForgotPasswordScreen>(name);
        } else if (route.name == AppRoutes::verifyCode) {
            factory = screen<OTPVerificationScreen>(name);
        } else if (route.name == AppRoutes::resetPassword) {
            factory = screen<ResetPasswordScreen>(name);
        } else if (route.name == AppRoutes::dashboard) {
            factory = screen<DashboardScreen>(name);
        } else if (route.name == AppRoutes::pos) {
            factory = screen<PosScreen>(name);
        } else if (route.name == AppRoutes::posCategory || route.name == AppRoutes::category) {
            factory = screen<CategoryScreen>(name);
        } else if (route.name == AppRoutes::products) {
            factory = screen<ProductsScreen>(name);
        } else if (route.name == AppRoutes::createProduct) {
            factory = screen<CreateProductScreen>(name);
        } else if (route.name == AppRoutes::lowStocks) {
            factory = screen<LowStocksScreen>(name);
        } else if (route.name == AppRoutes::printBarcode) {
            factory = screen<PrintBarcodeScreen>(name);
        } else if (route.name == AppRoutes::customers) {
            factory = screen<CustomersScreen>(name);
        } else if (route.name == AppRoutes::employees) {
            factory = screen<EmployeesScreen>(name);
        } else if (route.name == AppRoutes::addEmployee) {
            factory = screen<AddEmployeeScreen>(name);
        } else if (route.name == AppRoutes::suppliers) {
            factory = screen<SuppliersScreen>(name);
        } else if (route.name == AppRoutes::purchaseList) {
            factory = screen<PurchaseListScreen>(name);
        } else if (route.name == AppRoutes::users) {
            factory = screen<UserScreen>(name);
        } else if (route.name == AppRoutes::addUser) {
            factory = screen<AddUserScreen>(name);
        } else if (route.name == AppRoutes::cashRegister) {
            factory = screen<CashRegisterScreen>(name);
        } else if (route.name == AppRoutes::salesDashboard) {
            factory = screen<SalesDashboardScreen>(name);
        } else if (route.name == AppRoutes::orderHistory) {
            factory = screen<OrderHistoryScreen>(name);
        } else if (route.name == AppRoutes::settings) {
            factory = screen<SettingsScreen>(name);
        } else if (route.name == AppRoutes::attendance) {
            factory = screen<AttendanceScreen>(name);
        } else if (route.name == AppRoutes::mobileLoad) {
            factory = screen<MobileLoadScreen>(name);
        } else if (route.name == AppRoutes::reportsHub) {
            factory = screen<ReportsHubScreen>(name);
        } else if (route.name == AppRoutes::reportBuilder) {
            factory = screen<ReportBuilderScreen>(name);
        } else if (route.name == AppRoutes::salesReport) {
            factory = screen<SalesReportScreen>(name);
        } else if (route.name == AppRoutes::inventoryReport) {
            factory = screen<InventoryReportScreen>(name);
        } else if (route.name == AppRoutes::purchaseReport) {
            factory = screen<PurchaseReportScreen>(name);
        } else if (route.name == AppRoutes::invoiceReport) {
            factory = screen<InvoiceReportScreen>(name);
        } else if (route.name == AppRoutes::supplierReport) {
            factory = screen<SupplierReportScreen>(name);
        } else if (route.name == AppRoutes::profitLossReport) {
            factory = screen<ProfitLossReportScreen>(name);
        } else if (route.name == AppRoutes::customersReport) {
            factory = screen<CustomersReportScreen>(name);
        } else if (route.name == AppRoutes::dailySalesReport) {
            factory = screen<DailySalesReportScreen>(name);
        }
        routes.insert(route.name, factory);
    }
    return routes;
}
