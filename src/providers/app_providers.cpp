#include "providers/app_providers.h"

#include "core/localization/app_language.h"
#include "core/network/server_reachability.h"
#include "core/shell/app_error.h"
#include "providers/attendance_provider.h"
#include "providers/barcode_provider.h"
#include "providers/cash_transaction_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/held_sales_provider.h"
#include "providers/locale_provider.h"
#include "providers/low_stock_provider.h"
#include "providers/network_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/reports_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/supplier_provider.h"
#include "providers/sync/family_pushes.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/sync/sync_status.h"
#include "providers/till_rights.h"
#include "providers/user_administration_provider.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace {

// Who the attendance holder serves: nobody (empty), or one user of this computer.
QString attendanceUserKey(const std::optional<User>& user) {
    if (!user) {
        return {};
    }
    return QString::number(user->id.value_or(-1)) + QLatin1Char('|') + user->email;
}

// The signed-in account's permission test, as the till's holders ask it (nobody signed in: no right).
TillRights::PermissionTest permissionTestOf(UserProvider& users) {
    QPointer<UserProvider> held(&users);
    return [held](const QString& module, const QString& action) {
        return held && held->hasPermission(module, action);
    };
}

// The local id of the signed-in user, asked anew each time.
std::function<std::optional<qint64>()> signedInUserIdOf(UserProvider& users) {
    QPointer<UserProvider> held(&users);
    return [held]() -> std::optional<qint64> {
        if (!held || !held->currentUser()) {
            return std::nullopt;
        }
        return held->currentUser()->id;
    };
}

// The pushes of the products and of the stock movements a purchase or a supplier return changed,
// through the product holder of the set (made when first needed).
StockChangePushes stockPushesOf(AppProviders& set) {
    AppProviders* providers = &set;
    return {[providers] { return providers->product().syncUnsyncedProducts(); },
            [providers] { return providers->product().syncUnsyncedStockMovements(); }};
}

} // namespace

AppProviders::AppProviders(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

AppProviders::~AppProviders() = default;

template <typename T, typename Make> T& AppProviders::lazy(T*& slot, const char* name, Make make) {
    if (slot == nullptr) {
        slot = make();
        slot->setParent(this);
        _created.append(QString::fromLatin1(name));
    }
    return *slot;
}

LocaleProvider& AppProviders::locale() {
    return lazy(_locale, "LocaleProvider", [] {
        // English first; the saved choice follows as soon as it has been read.
        auto* holder = new LocaleProvider;
        holder->load();
        return holder;
    });
}

SettingsProvider& AppProviders::settings() {
    if (!_settings) {
        // Start-up always lends one; a set made without it gets its own.
        _settings = new SettingsProvider(this);
    }
    return *_settings;
}

CategoryProvider& AppProviders::category() {
    return lazy(_category, "CategoryProvider", [] { return new CategoryProvider; });
}

BarcodeProvider& AppProviders::barcode() {
    return lazy(_barcode, "BarcodeProvider", [this] {
        SettingsProvider* settingsHolder = &settings();
        auto* holder = new BarcodeProvider(settingsHolder);
        connect(settingsHolder, &SettingsProvider::changed, holder,
                [holder, settingsHolder] { holder->updateSettings(settingsHolder); });
        return holder;
    });
}

ProductProvider& AppProviders::product() {
    return lazy(_product, "ProductProvider", [this] {
        BarcodeProvider* barcodeHolder = &barcode();
        SettingsProvider* settingsHolder = &settings();
        auto* holder = new ProductProvider(settingsHolder);
        const auto relink = [holder, settingsHolder] {
            holder->setSettingsProvider(settingsHolder);
        };
        connect(settingsHolder, &SettingsProvider::changed, holder, relink);
        connect(barcodeHolder, &BarcodeProvider::changed, holder, relink);
        // What the server would refuse the signed-in account waits here. With nobody signed in (a
        // token stored before its sign-in has ended) the server decides, as it always did.
        QPointer<UserProvider> users(&user());
        holder->setPermissionTest([users](const QString& module, const QString& action) {
            return !users || !users->currentUser() || users->hasPermission(module, action);
        });
        // The sync status names the products that wait for an account that may send them.
        connect(holder, &ProductProvider::pushFinished, this, [this] {
            if (_syncStatus != nullptr) {
                _syncStatus->waitingForRightsChanged();
            }
        });
        return holder;
    });
}

UserProvider& AppProviders::user() {
    return lazy(_user, "UserProvider", [] { return new UserProvider; });
}

UserAdministrationProvider& AppProviders::userAdministration() {
    return lazy(_userAdministration, "UserAdministrationProvider",
                [this] { return new UserAdministrationProvider(&user()); });
}

PurchaseProvider& AppProviders::purchase() {
    return lazy(_purchase, "PurchaseProvider", [this] {
        auto* holder = new PurchaseProvider;
        // A purchase waits for its supplier to reach the server; the supplier holder sends it.
        holder->setSupplierPush([this] { return supplier().syncUnsyncedSuppliers(); });
        // The suppliers are taken before the server's bills, so that the bills land under them.
        holder->setSupplierLoad([this] { return supplier().loadSuppliers(); });
        // The stock a saved purchase raised goes with it: its products before it, its movements after.
        holder->setStockPushes(stockPushesOf(*this));
        return holder;
    });
}

CustomerProvider& AppProviders::customer() {
    return lazy(_customer, "CustomerProvider", [] { return new CustomerProvider; });
}

EmployeeProvider& AppProviders::employee() {
    return lazy(_employee, "EmployeeProvider", [] { return new EmployeeProvider; });
}

SupplierProvider& AppProviders::supplier() {
    return lazy(_supplier, "SupplierProvider", [] { return new SupplierProvider; });
}

SupplierLedgerProvider& AppProviders::supplierLedger() {
    return lazy(_supplierLedger, "SupplierLedgerProvider", [this] {
        auto* holder = new SupplierLedgerProvider;
        // The stock a return took goes with it: its products before it, its movements after.
        holder->setStockPushes(stockPushesOf(*this));
        return holder;
    });
}

PosProvider& AppProviders::pos() {
    return lazy(_pos, "PosProvider", [this] {
        auto* holder = new PosProvider;
        // A sale asks the signed-in account's rights first.
        holder->setPermissionTest(permissionTestOf(user()));
        // The stock a sale lowered goes to the server right after its order.
        holder->setSoldStockPush([this] { return product().syncUnsyncedProducts(); });
        // A sale's SIM and account debits show at once in the lists already read; a holder made later
        // reads them anyway. The SIMs it debited and the transfers it recorded go to the server at
        // once, as the order does.
        connect(holder, &PosProvider::serviceBalancesChanged, this,
                [this](const QList<qint64>& simIds, const QList<qint64>& accountIds) {
                    if (_serviceModule != nullptr) {
                        _serviceModule->refreshSims(simIds);
                    }
                    if (_digitalBanking != nullptr) {
                        _digitalBanking->refreshAccounts(accountIds);
                    }
                    if (!simIds.isEmpty()) {
                        serviceModule().sendDebitedSims();
                    }
                    if (!accountIds.isEmpty()) {
                        digitalBanking().sendRecordedTransfers();
                    }
                });
        return holder;
    });
}

HeldSalesProvider& AppProviders::heldSales() {
    return lazy(_heldSales, "HeldSalesProvider", [this] { return new HeldSalesProvider(pos()); });
}

ShiftProvider& AppProviders::shift() {
    return lazy(_shift, "ShiftProvider", [this] {
        auto* holder = new ShiftProvider;
        // The push sends the signed-in user's shifts only; starting and closing ask the account's rights.
        holder->setUserIdSource(signedInUserIdOf(user()));
        holder->setPermissionTest(permissionTestOf(user()));
        return holder;
    });
}

CashTransactionProvider& AppProviders::cashTransaction() {
    return lazy(_cashTransaction, "CashTransactionProvider", [this] {
        auto* holder = new CashTransactionProvider;
        // Cash moves in or out of the drawer only under a signed-in user's open shift.
        QPointer<UserProvider> users = &user();
        QPointer<ShiftProvider> shifts = &shift();
        holder->setEntryGate([users, shifts]() -> std::optional<QString> {
            if (!users || !users->currentUser()) {
                return Lang::translate(QStringLiteral("User not found"));
            }
            if (!shifts || !shifts->activeShift()) {
                return Lang::translate(QStringLiteral("Please start a shift first from Cash Register"));
            }
            return std::nullopt;
        });
        // An entry is the signed-in user's, who needs the right to record it.
        holder->setPermissionTest(permissionTestOf(user()));
        holder->setUserIdSource(signedInUserIdOf(user()));
        return holder;
    });
}

DashboardProvider& AppProviders::dashboard() {
    return lazy(_dashboard, "DashboardProvider", [] { return new DashboardProvider; });
}

ReportsProvider& AppProviders::reports() {
    return lazy(_reports, "ReportsProvider", [] { return new ReportsProvider; });
}

SalesDashboardProvider& AppProviders::salesDashboard() {
    return lazy(_salesDashboard, "SalesDashboardProvider", [] { return new SalesDashboardProvider; });
}

LowStockProvider& AppProviders::lowStock() {
    return lazy(_lowStock, "LowStockProvider", [] { return new LowStockProvider; });
}

DigitalBankingProvider& AppProviders::digitalBanking() {
    return lazy(_digitalBanking, "DigitalBankingProvider", [] { return new DigitalBankingProvider; });
}

ServiceModuleProvider& AppProviders::serviceModule() {
    return lazy(_serviceModule, "ServiceModuleProvider", [] { return new ServiceModuleProvider; });
}

NetworkProvider& AppProviders::network() {
    return lazy(_network, "NetworkProvider", [] { return new NetworkProvider; });
}

AttendanceProvider& AppProviders::attendance() {
    return lazy(_attendance, "AttendanceProvider", [this] {
        // What one user checked in is never shown to the next one.
        UserProvider* users = &user();
        auto* holder = new AttendanceProvider;
        const auto follow = [holder, users] {
            holder->setSignedInUser(attendanceUserKey(users->currentUser()));
        };
        follow();
        connect(users, &UserProvider::changed, holder, follow);
        return holder;
    });
}

SyncManager& AppProviders::syncManager() {
    return lazy(_syncManager, "SyncManager", [this] {
        auto* manager = new SyncManager;
        // Giving up refused changes deletes them: only an account that may delete them all does it.
        manager->setPermissionTest(permissionTestOf(user()));
        // Every family through its holder's own push, so that a run and a screen never send a row
        // twice; each holder is made when first needed.
        for (const FamilyPush& family : FamilyPushes::all()) {
            manager->addPushStep(family.family, [this, push = family.push] { return push(*this); });
        }
        // A sale or a shift given up leaves the open shift's figures (or the shift itself); the screens
        // read again what they show.
        connect(manager, &SyncManager::changesGivenUp, this, [this] {
            if (_shift != nullptr) {
                _shift->readActiveShiftAgain();
            }
        });
        return manager;
    });
}

SyncProvider& AppProviders::sync() {
    return lazy(_sync, "SyncProvider", [this] { return new SyncProvider(&syncManager(), &user()); });
}

SyncStatus& AppProviders::syncStatus() {
    return lazy(_syncStatus, "SyncStatus", [this] {
        SyncManager* manager = &syncManager();
        UserProvider* users = &user();
        NetworkProvider* net = &network();
        auto* status = new SyncStatus(
            *manager, [users] { return users->currentUser().has_value(); },
            [net] { return net->isOnline(); });
        connect(net, &NetworkProvider::changed, status,
                [status, net] { status->networkReported(net->isOnline()); });
        connect(users, &UserProvider::changed, status, &SyncStatus::userReported);
        connect(&ServerReachability::instance(), &ServerReachability::failingChanged, status,
                [status](bool failing) {
                    if (!failing) {
                        status->serverServesAgain();
                    }
                });
        status->setWaitingForRights(
            [this] { return _product != nullptr ? _product->productsWaitingForRights() : QStringList(); });
        return status;
    });
}
