#pragma once

class AppProviders;
class CashTransactionProvider;
class CustomerProvider;
class DigitalBankingProvider;
class HeldSalesProvider;
class NetworkProvider;
class PosProvider;
class ServiceModuleProvider;
class SettingsProvider;
class ShiftProvider;
class SyncManager;
class SyncStatus;
class UserProvider;

// The holders the till reads: the sale and its held sales, the cashier's shift and drawer, the
// customers, the SIMs and digital accounts sold through, the settings, and what the header shows
// (the online flag, the sign-in again button). The code that builds the screens hands them over.
struct TillHolders {
    // The till's share of the program's holders.
    static TillHolders of(AppProviders& providers);

    PosProvider& pos;
    HeldSalesProvider& heldSales;
    ShiftProvider& shift;
    CashTransactionProvider& cashTransaction;
    UserProvider& user;
    SettingsProvider& settings;
    CustomerProvider& customer;
    ServiceModuleProvider& serviceModule;
    DigitalBankingProvider& digitalBanking;
    NetworkProvider& network;
    SyncStatus& syncStatus;
    SyncManager& syncManager;
};
