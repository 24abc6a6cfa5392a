/*
 * Turns the route table into a map from route name to a factory that builds that route's screen.
 * getRoutes() builds no page itself: each factory keeps a pointer to the providers and fetches its
 * holders from them when it is called with a parent. The screen() helper wraps the constructor
 * calls so that a page carries the object name its table row gives. The supplier ledger stands
 * apart from the map: it needs a Supplier value, so it is opened through a callback set on
 * SuppliersScreen.
 */
#include "desktop_screens/app_screens.h"

#include "core/shell/app_routes.h"
#include "desktop_screens/auth_screens/forgot_password_screen.h"
#include "desktop_screens/auth_screens/login_screen.h"
#include "desktop_screens/auth_screens/otp_verification_screen.h"
#include "desktop_screens/auth_screens/remote_register_screen.h"
#include "desktop_screens/auth_screens/reset_password_screen.h"
#include "desktop_screens/auth_screens/sign_in_holders.h"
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
#include "desktop_screens/dashboard_screen/reports/customers_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/daily_sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/invoice_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/profit_loss_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/purchase_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/report_builder_screen.h"
#include "desktop_screens/dashboard_screen/reports/reports_hub_screen.h"
#include "desktop_screens/dashboard_screen/reports/sales_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/supplier_report_screen.h"
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"
#include "desktop_screens/dashboard_screen/settings/settings_screen.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_screen.h"
#include "desktop_screens/dashboard_screen/suppliers/suppliers_screen.h"
#include "desktop_screens/dashboard_screen/users/add_user_screen.h"
#include "desktop_screens/dashboard_screen/users/user_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/till_holders.h"
#include "providers/app_providers.h"

#include <QPointer>

namespace {

// A route's factory: the screen make() builds inside the parent given, named after the route's screen.
template <typename Make> ScreenFactory screen(const QString& screenName, Make make) {
    // Both captures are copies. The name passed in is a reference to a string in the route table,
    // and the factory is called long after the loop pass that made it, so it has to own its name
    // and its make function.
    return [screenName, make](QWidget* parent) {
        QWidget* page = make(parent);
        // Set after the constructor has run, so the table's name replaces an object name the
        // screen gave itself, as ForgotPasswordScreen does. Renaming a screen therefore means
        // changing its row in the table, not its constructor.
        page->setObjectName(screenName);
        return page;
    };
}

} // namespace

// Goes through the table once, picks a factory for each row by its route name and returns the map
// by value. Besides filling the map it sets the ledger callback on SuppliersScreen, which is
// class-wide state, so a call has an effect even when its result is dropped.
QHash<QString, ScreenFactory> AppScreens::getRoutes(AppProviders& providers) {
    // The factories below capture this plain pointer by value. They don't check it, which relies
    // on the providers outliving the map. Capturing the local variable p by reference instead
    // would leave them with a dangling reference once this function returns.
    AppProviders* p = &providers;
    QHash<QString, ScreenFactory> routes;
    // A supplier's ledger is a page of its own over the suppliers screen.
    QPointer<AppProviders> held(p);
    // The callback is held by SuppliersScreen and not by the returned map, so the lifetime rule of
    // the map doesn't cover it. That is why it captures a QPointer, which turns null when the
    // providers are destroyed, where the factories use the plain pointer.
    SuppliersScreen::setLedgerOpener([held](QWidget* page, const Supplier& supplier) {
        AppNavigator* navigator = AppNavigator::of(page);
        // The navigator is looked up from the page that asks, at the moment it asks. With no
        // navigator around that page, or with the providers gone, the request does nothing.
        if (navigator != nullptr && held) {
            // The ledger is created without a parent, unlike the routed screens, and handed
            // straight to the navigator. It isn't pushed by name because a route's factory
            // receives only a parent and has no place for the supplier.
            navigator->push(
                new SupplierLedgerScreen(held->supplierLedger(), held->user(), held->settings(), supplier));
        }
    });
    // The table decides which names end up in the map, and the branches only say how to build
    // them. A new route therefore needs both a row in the table and a branch here; a branch whose
    // name has no row is never reached.
    for (const AppRoute& route : AppRoutes::table()) {
        const QString& name = route.screen;
        // Starts out default-constructed on every pass, so nothing carries over from the row
        // before. A row that matches no branch is still inserted below, with this value.
        ScreenFactory factory;
        // The branches compare the route's name, while the row's screen name serves only as the
        // object name. Two routes may therefore share a screen name and still be built
        // differently.
        if (route.name == AppRoutes::login) {
            // SignInHolders::of() runs inside the lambda, so the set is put together each time the
            // page is built and not while the map is filled. The same holds for TillHolders and
            // FrameHolders in the branches below.
            factory =
                screen(name, [p](QWidget* parent) { return new LoginScreen(SignInHolders::of(*p), parent); });
        } else if (route.name == AppRoutes::remoteRegister) {
            factory =
                screen(name, [p](QWidget* parent) { return new RemoteRegisterScreen(p->user(), parent); });
        } else if (route.name == AppRoutes::forgotPassword) {
            // The three recovery screens from here on take nothing but a parent, so their lambdas
            // capture nothing and don't depend on the providers.
            factory = screen(name, [](QWidget* parent) { return new ForgotPasswordScreen(parent); });
        } else if (route.name == AppRoutes::verifyCode) {
            factory = screen(name, [](QWidget* parent) { return new OTPVerificationScreen(parent); });
        } else if (route.name == AppRoutes::resetPassword) {
            factory = screen(name, [](QWidget* parent) { return new ResetPasswordScreen(parent); });
        } else if (route.name == AppRoutes::dashboard) {
            // The extra holders are passed by address here, as they are for the sales dashboard
            // and the report builder. The other screens are given the accessor's result itself, so
            // a new branch has to follow the signature of its screen's constructor.
            factory = screen(name, [p](QWidget* parent) {
                return new DashboardScreen(FrameHolders::of(*p), &p->dashboard(), &p->settings(),
                                           &p->syncManager(), &p->lowStock(), parent);
            });
        } else if (route.name == AppRoutes::pos) {
            // The till takes its own set of holders, TillHolders, where most of the screens below
            // start from FrameHolders.
            factory =
                screen(name, [p](QWidget* parent) { return new PosScreen(TillHolders::of(*p), parent); });
        } else if (route.name == AppRoutes::posCategory || route.name == AppRoutes::category) {
            factory = screen(name, [p](QWidget* parent) {
                return new CategoryScreen(FrameHolders::of(*p), p->category(), parent);
            });
        } else if (route.name == AppRoutes::products) {
            factory = screen(name, [p](QWidget* parent) {
                return new ProductsScreen(FrameHolders::of(*p), p->product(), p->barcode(), p->category(),
                                          parent);
            });
        } else if (route.name == AppRoutes::createProduct) {
            factory = screen(name, [p](QWidget* parent) {
                return new CreateProductScreen(FrameHolders::of(*p), p->product(), p->barcode(),
                                               p->category(), parent);
            });
        } else if (route.name == AppRoutes::lowStocks) {
            // The low stock holder comes before the product holder here, whereas the products and
            // create product screens take the product holder first.
            factory = screen(name, [p](QWidget* parent) {
                return new LowStocksScreen(FrameHolders::of(*p), p->lowStock(), p->product(), parent);
            });
        } else if (route.name == AppRoutes::printBarcode) {
            factory = screen(name, [p](QWidget* parent) {
                return new PrintBarcodeScreen(FrameHolders::of(*p), p->barcode(), parent);
            });
        } else if (route.name == AppRoutes::customers) {
            factory = screen(name, [p](QWidget* parent) {
                return new CustomersScreen(FrameHolders::of(*p), p->customer(), parent);
            });
        } else if (route.name == AppRoutes::employees) {
            factory = screen(name, [p](QWidget* parent) {
                return new EmployeesScreen(FrameHolders::of(*p), p->employee(), parent);
            });
        } else if (route.name == AppRoutes::addEmployee) {
            factory = screen(name, [p](QWidget* parent) {
                return new AddEmployeeScreen(FrameHolders::of(*p), p->employee(), parent);
            });
        } else if (route.name == AppRoutes::suppliers) {
            factory = screen(name, [p](QWidget* parent) {
                return new SuppliersScreen(FrameHolders::of(*p), p->supplier(), parent);
            });
        } else if (route.name == AppRoutes::purchaseList) {
            factory = screen(name, [p](QWidget* parent) {
                return new PurchaseListScreen(FrameHolders::of(*p), p->purchase(), parent);
            });
        } else if (route.name == AppRoutes::users) {
            // The user list and the add user screen below are both handed p->userAdministration(),
            // not p->user(), which the remote registration, attendance and ledger screens take.
            factory = screen(name, [p](QWidget* parent) {
                return new UserScreen(FrameHolders::of(*p), p->userAdministration(), parent);
            });
        } else if (route.name == AppRoutes::addUser) {
            factory = screen(name, [p](QWidget* parent) {
                return new AddUserScreen(FrameHolders::of(*p), p->userAdministration(), parent);
            });
        } else if (route.name == AppRoutes::cashRegister) {
            factory = screen(name, [p](QWidget* parent) {
                return new CashRegisterScreen(FrameHolders::of(*p), p->shift(), parent);
            });
        } else if (route.name == AppRoutes::salesDashboard) {
            factory = screen(name, [p](QWidget* parent) {
                return new SalesDashboardScreen(FrameHolders::of(*p), &p->salesDashboard(),
                                                &p->cashTransaction(), &p->settings(), parent);
            });
        } else if (route.name == AppRoutes::orderHistory) {
            factory = screen(
                name, [p](QWidget* parent) { return new OrderHistoryScreen(FrameHolders::of(*p), parent); });
        } else if (route.name == AppRoutes::settings) {
            factory = screen(name, [p](QWidget* parent) {
                return new SettingsScreen(FrameHolders::of(*p), p->locale(), p->sync(), parent);
            });
        } else if (route.name == AppRoutes::attendance) {
            // Attendance is the one dashboard page here that gets no FrameHolders; it is handed
            // its attendance, user and settings holders one by one.
            factory = screen(name, [p](QWidget* parent) {
                return new AttendanceScreen(p->attendance(), p->user(), p->settings(), parent);
            });
        } else if (route.name == AppRoutes::mobileLoad) {
            factory = screen(name, [p](QWidget* parent) {
                return new MobileLoadScreen(FrameHolders::of(*p), p->serviceModule(), p->digitalBanking(),
                                            parent);
            });
        } else if (route.name == AppRoutes::reportsHub) {
            factory = screen(
                name, [p](QWidget* parent) { return new ReportsHubScreen(FrameHolders::of(*p), parent); });
        } else if (route.name == AppRoutes::reportBuilder) {
            // The builder takes the reports holder as a pointer, while the report screens after it
            // take p->reports() directly. Copying one of those branches for the builder, or the
            // other way round, needs the ampersand adjusted.
            factory = screen(name, [p](QWidget* parent) {
                return new ReportBuilderScreen(FrameHolders::of(*p), &p->reports(), parent);
            });
        } else if (route.name == AppRoutes::salesReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new SalesReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::inventoryReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new InventoryReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::purchaseReport) {
            // Purchase, supplier and customer reports read from p->reports() like the other
            // reports, and not from the holders that the purchase, supplier and customer screens
            // use.
            factory = screen(name, [p](QWidget* parent) {
                return new PurchaseReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::invoiceReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new InvoiceReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::supplierReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new SupplierReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::profitLossReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new ProfitLossReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::customersReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new CustomersReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        } else if (route.name == AppRoutes::dailySalesReport) {
            factory = screen(name, [p](QWidget* parent) {
                return new DailySalesReportScreen(FrameHolders::of(*p), p->reports(), parent);
            });
        }
        // The map copies the name and the factory, so it doesn't refer back to the table.
        // QHash::insert replaces an existing entry, so if a name stood twice in the table the
        // later row would win.
        routes.insert(route.name, factory);
    }
    return routes;
}
