#pragma once

#include "desktop_screens/dashboard_screen/widgets/dashboard_cards.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

struct FrameHolders;
class DashboardProvider;
class Header;
class LowStockProvider;
class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class RecentOrdersModel;
class SettingsProvider;
class SideMenu;
class SyncManager;

// The home dashboard: the figures of DashboardProvider under the header, with the side menu once the
// business setup is complete and, until then, the setup alert that leads to the settings. It loads
// after its first frame, again once each time a synchronisation run ends while it exists, and again
// when refused changes are given up (a sale given up leaves its figures).
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    DashboardScreen(const FrameHolders& frame, DashboardProvider* dashboard, SettingsProvider* settings,
                    SyncManager* sync, LowStockProvider* lowStock, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    SideMenu* sideMenu() const { return _sideMenu; }
    QFrame* setupAlert() const { return _setupAlert; }
    // "5 Mar 2026": the day without a leading zero and the English month abbreviation.
    static QString dateChipText(QDate day);

private:
    void open();
    void showSetupState();
    void showFigures();
    void onSyncChanged();
    // Reads the figures; a read that fails is said.
    QCoro::Task<void> loadFigures();
    void sayUnread(const QString& cause);
    QWidget* buildBody(QWidget* parent);
    // The cards are made in the canvas given.
    QWidget* buildListCard(const QString& objectName, const QString& title, const QString& icon,
                           QVBoxLayout** rows, QWidget* canvas);
    QWidget* buildSummaryCard(const QString& objectName, const QString& label, const QString& trend,
                              const QString& icon, const QColor& colour, QLabel** value, QWidget* canvas);

    QPointer<DashboardProvider> _dashboard;
    QPointer<SettingsProvider> _settings;
    QPointer<SyncManager> _sync;
    QPointer<LowStockProvider> _lowStock;
    bool _wasSyncing = false;

    SideMenu* _sideMenu = nullptr;
    Header* _header = nullptr;
    QFrame* _setupAlert = nullptr;
    QStackedWidget* _pages = nullptr;
    QLabel* _welcomeLine = nullptr;
    QLabel* _dateChip = nullptr;
    QFrame* _lowStockBanner = nullptr;
    QLabel* _lowStockText = nullptr;
    QWidget* _bannerGap = nullptr;
    QLabel* _monthly = nullptr;
    QLabel* _today = nullptr;
    QLabel* _lastHour = nullptr;
    QLabel* _todayOrders = nullptr;
    QLabel* _totalProducts = nullptr;
    QLabel* _totalCustomers = nullptr;
    QLabel* _lowStockValue = nullptr;
    QLabel* _lowStockIcon = nullptr;
    QLabel* _lowStockTrend = nullptr;
    QLabel* _lowStockVersus = nullptr;
    QVBoxLayout* _topRows = nullptr;
    QVBoxLayout* _lowRows = nullptr;
    QVBoxLayout* _customerRows = nullptr;
    RecentOrdersModel* _orders = nullptr;
    DashboardCards::Transactions _transactions;
};
