#pragma once

#include "models/digital_account.h"
#include "models/sim.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

struct FrameHolders;
class AccountTableModel;
class DigitalBankingProvider;
class FinanceTableDelegate;
class ListPage;
class ListStack;
class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeView;
class ServiceModuleProvider;
class SettingsProvider;
class SimTableModel;

// The finance module's page, in two tabs: "SIM Services", the SIMs with their load amounts, margins,
// sale prices, balances and sync state (a SIM row unfolds to the packages offered on it), and
// "Digital Accounts", the wallet and bank accounts with their balances. It adds SIMs, packages and
// accounts and edits and deletes SIMs and accounts through their dialogs; it only shows what the two
// holders hold. Its texts read the same in every language.
class MobileLoadScreen : public QWidget {
    Q_OBJECT
public:
    enum Tab { simServices = 0, digitalAccounts = 1 };

    MobileLoadScreen(const FrameHolders& frame, ServiceModuleProvider& sims, DigitalBankingProvider& accounts,
                     QWidget* parent = nullptr);

    int selectedTab() const { return _tab; }
    // Whether the loads that follow the opening have all ended.
    bool hasLoaded() const { return _loaded; }
    void selectTab(int tab);

    QAbstractButton* tabButton(int tab) const;
    QPushButton* addSimButton() const { return _addSim; }
    QPushButton* addPackageButton() const { return _addPackage; }
    QPushButton* addAccountButton() const { return _addAccount; }
    QTreeView* simTable() const { return _simTable; }
    QTableView* accountTable() const { return _accountTable; }
    SimTableModel* simModel() const { return _simModel; }
    AccountTableModel* accountModel() const { return _accountModel; }
    // 0 the loading ring, 1 the empty state, 2 the table.
    QStackedWidget* simContent() const;
    QStackedWidget* accountContent() const;
    // Unfolds or folds a SIM row, as a click on it does.
    void toggleSim(int row);

private:
    QCoro::Task<void> loadAll();
    void showSims();
    void showAccounts();
    void restoreUnfolded();
    void onSimAction(int row, bool edit);
    void onAccountAction(int row, bool edit);
    void openAddSim();
    void openAddPackage();
    void openEditSim(const Sim& sim);
    void openAccountDialog(const std::optional<DigitalAccount>& account);
    void confirmDeleteSim(const Sim& sim);
    void confirmDeleteAccount(const DigitalAccount& account);
    QCoro::Task<void> reloadAccounts();
    QCoro::Task<void> deleteSim(QPointer<QWidget> confirmation, qint64 id);
    QCoro::Task<void> deleteAccount(QPointer<QWidget> confirmation, qint64 id);

    QPointer<ServiceModuleProvider> _sims;
    QPointer<DigitalBankingProvider> _accounts;
    QPointer<SettingsProvider> _settings;
    ListPage* _page;
    QLabel* _heading = nullptr;
    QLabel* _trail = nullptr;
    int _tab = simServices;
    QList<QAbstractButton*> _tabButtons;
    QPushButton* _addPackage;
    QPushButton* _addSim;
    QPushButton* _addAccount;
    QStackedWidget* _tabContent;
    ListStack* _simContent;
    ListStack* _accountContent;
    QTreeView* _simTable;
    QTableView* _accountTable;
    SimTableModel* _simModel;
    AccountTableModel* _accountModel;
    FinanceTableDelegate* _simDelegate;
    FinanceTableDelegate* _accountDelegate;
    QSet<qint64> _unfolded;
    bool _loaded = false;
};
