#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class AttendanceProvider;
class BarcodeProvider;
class CashTransactionProvider;
class CategoryProvider;
class CustomerProvider;
class DashboardProvider;
class DigitalBankingProvider;
class EmployeeProvider;
class HeldSalesProvider;
class LocaleProvider;
class LowStockProvider;
class NetworkProvider;
class PosProvider;
class ProductProvider;
class PurchaseProvider;
class ReportsProvider;
class SalesDashboardProvider;
class ServiceModuleProvider;
class SettingsProvider;
class ShiftProvider;
class SupplierLedgerProvider;
class SupplierProvider;
class SyncManager;
class SyncProvider;
class SyncStatus;
class UserAdministrationProvider;
class UserProvider;

// The program's state holders, one per domain, as the root provides them to every screen. Each is
// created the first time something reads it, exactly once, and lives as long as this object; the
// settings holder is the one start-up made and is only lent. A holder may read the ones before it in
// the list when it is created (the product holder makes sure the barcode holder exists first).
// The barcode holder hears of every change of the settings, and the product holder is linked to the
// settings again whenever the settings or the barcode holder notify.
class AppProviders : public QObject {
    Q_OBJECT
public:
    explicit AppProviders(SettingsProvider* settings, QObject* parent = nullptr);
    ~AppProviders() override;

    LocaleProvider& locale();
    SettingsProvider& settings();
    CategoryProvider& category();
    BarcodeProvider& barcode();
    ProductProvider& product();
    UserProvider& user();
    UserAdministrationProvider& userAdministration();
    PurchaseProvider& purchase();
    CustomerProvider& customer();
    EmployeeProvider& employee();
    SupplierProvider& supplier();
    SupplierLedgerProvider& supplierLedger();
    PosProvider& pos();
    HeldSalesProvider& heldSales();
    ShiftProvider& shift();
    CashTransactionProvider& cashTransaction();
    DashboardProvider& dashboard();
    ReportsProvider& reports();
    SalesDashboardProvider& salesDashboard();
    LowStockProvider& lowStock();
    DigitalBankingProvider& digitalBanking();
    ServiceModuleProvider& serviceModule();
    NetworkProvider& network();
    AttendanceProvider& attendance();
    SyncManager& syncManager();
    SyncProvider& sync();
    // When automatic pushes start and what the sync button shows.
    SyncStatus& syncStatus();

    // The class names of the holders created so far, in the order they were created.
    const QStringList& createdHolders() const { return _created; }

private:
    template <typename T, typename Make> T& lazy(T*& slot, const char* name, Make make);

    QPointer<SettingsProvider> _settings;
    QStringList _created;
    LocaleProvider* _locale = nullptr;
    CategoryProvider* _category = nullptr;
    BarcodeProvider* _barcode = nullptr;
    ProductProvider* _product = nullptr;
    UserProvider* _user = nullptr;
    UserAdministrationProvider* _userAdministration = nullptr;
    PurchaseProvider* _purchase = nullptr;
    CustomerProvider* _customer = nullptr;
    EmployeeProvider* _employee = nullptr;
    SupplierProvider* _supplier = nullptr;
    SupplierLedgerProvider* _supplierLedger = nullptr;
    PosProvider* _pos = nullptr;
    HeldSalesProvider* _heldSales = nullptr;
    ShiftProvider* _shift = nullptr;
    CashTransactionProvider* _cashTransaction = nullptr;
    DashboardProvider* _dashboard = nullptr;
    ReportsProvider* _reports = nullptr;
    SalesDashboardProvider* _salesDashboard = nullptr;
    LowStockProvider* _lowStock = nullptr;
    DigitalBankingProvider* _digitalBanking = nullptr;
    ServiceModuleProvider* _serviceModule = nullptr;
    NetworkProvider* _network = nullptr;
    AttendanceProvider* _attendance = nullptr;
    SyncManager* _syncManager = nullptr;
    SyncProvider* _sync = nullptr;
    SyncStatus* _syncStatus = nullptr;
};
