#pragma once

#include <QList>
#include <QString>
#include <optional>

// One named route: the name screens push, the screen it builds, for a management screen that
// belongs to a permission module that module's word and the right besides "view" that the screen
// needs to be opened at all (a form that only adds, such as the add-employee screen, needs "add"),
// and whether it is a screen of the way in (sign-in, registration, password recovery), which opens
// without a signed-in user.
struct AppRoute {
    QString name;
    QString screen;
    std::optional<QString> module;
    std::optional<QString> action = std::nullopt;
    bool beforeSignIn = false;
};

// The program's named routes, in table order. The root adds "splash" ahead of them; nothing else
// pushes "splash". Screens that need constructor arguments are opened directly, not by name.
class AppRoutes {
public:
    static inline const QString splash = QStringLiteral("splash");
    static inline const QString login = QStringLiteral("/");
    static inline const QString remoteRegister = QStringLiteral("/remoteRegisterScreen");
    static inline const QString forgotPassword = QStringLiteral("/forgot-password");
    static inline const QString verifyCode = QStringLiteral("/verify-code");
    static inline const QString resetPassword = QStringLiteral("/reset-password");
    static inline const QString dashboard = QStringLiteral("/dashboard-screen");
    static inline const QString pos = QStringLiteral("/pos-screen");
    static inline const QString posCategory = QStringLiteral("/posCategoryScreen");
    static inline const QString products = QStringLiteral("/product-screen");
    static inline const QString createProduct = QStringLiteral("/createProductScreen");
    static inline const QString category = QStringLiteral("/categoryScreen");
    static inline const QString lowStocks = QStringLiteral("/lowStocksScreen");
    static inline const QString printBarcode = QStringLiteral("/printBarcodeScreen");
    static inline const QString customers = QStringLiteral("/customersScreen");
    static inline const QString employees = QStringLiteral("/employeesScreen");
    static inline const QString addEmployee = QStringLiteral("/addEmployeeScreen");
    static inline const QString suppliers = QStringLiteral("/suppliersScreen");
    static inline const QString purchaseList = QStringLiteral("/purchaseListScreen");
    static inline const QString users = QStringLiteral("/userScreen");
    static inline const QString addUser = QStringLiteral("/addUserScreen");
    static inline const QString cashRegister = QStringLiteral("/cashRegisterScreen");
    static inline const QString salesDashboard = QStringLiteral("/salesDashboardScreen");
    static inline const QString orderHistory = QStringLiteral("/orderHistoryScreen");
    static inline const QString settings = QStringLiteral("/settingsScreen");
    static inline const QString attendance = QStringLiteral("/attendanceScreen");
    static inline const QString mobileLoad = QStringLiteral("/mobileLoadScreen");
    static inline const QString reportsHub = QStringLiteral("/reportsHubScreen");
    static inline const QString reportBuilder = QStringLiteral("/reportBuilderScreen");
    static inline const QString salesReport = QStringLiteral("/salesReportScreen");
    static inline const QString inventoryReport = QStringLiteral("/inventoryReportScreen");
    static inline const QString purchaseReport = QStringLiteral("/purchaseReportScreen");
    static inline const QString invoiceReport = QStringLiteral("/invoiceReportScreen");
    static inline const QString supplierReport = QStringLiteral("/supplierReportScreen");
    static inline const QString profitLossReport = QStringLiteral("/profitLossReportScreen");
    static inline const QString customersReport = QStringLiteral("/customersReportScreen");
    static inline const QString dailySalesReport = QStringLiteral("/dailySalesReportScreen");

    // The 36 routes of the table (without "splash"), in order.
    static const QList<AppRoute>& table();
    static const AppRoute* find(const QString& name);
    // The permission module whose view right opens the route, or nothing for a route anyone may open
    // (sign-in screens, the till, attendance, mobile load) and for an unknown name.
    static std::optional<QString> moduleOf(const QString& name);
    // Whether the route shows a signed-in user's screen: every route of the table but the way in.
    // False for "splash" and for an unknown name.
    static bool needsSignIn(const QString& name);
};
