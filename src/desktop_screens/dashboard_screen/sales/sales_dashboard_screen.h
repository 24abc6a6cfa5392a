#pragma once

#include "desktop_screens/dashboard_screen/widgets/dashboard_cards.h"
#include "models/order.h"

#include <QPointer>
#include <QWidget>

struct FrameHolders;
class CashTransactionProvider;
class QFrame;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class RecentOrdersModel;
class ReceiptDialog;
class SalesDashboardProvider;
class SettingsProvider;

// The sales dashboard: today's takings, the numbers of orders and products, the five newest orders
// (each one's receipt printed again from its row) and the cash drawer's overview. It loads after its
// first frame, and its figures again when refused changes are given up while it is shown.
class SalesDashboardScreen : public QWidget {
    Q_OBJECT
public:
    SalesDashboardScreen(const FrameHolders& frame, SalesDashboardProvider* sales,
                         CashTransactionProvider* cash, SettingsProvider* settings,
                         QWidget* parent = nullptr);

    // Shows the receipt preview of a stored order, its lines as they were sold.
    ReceiptDialog* openReceipt(const Order& order);

private:
    void open();
    void showFigures();
    void showCash();
    QWidget* buildBody(QWidget* parent);

    QPointer<SalesDashboardProvider> _sales;
    QPointer<CashTransactionProvider> _cash;
    QPointer<SettingsProvider> _settings;
    QStackedWidget* _pages = nullptr;
    QLabel* _earning = nullptr;
    QLabel* _totalSales = nullptr;
    QLabel* _products = nullptr;
    RecentOrdersModel* _orders = nullptr;
    DashboardCards::Transactions _transactions;
    QVBoxLayout* _cashSlot = nullptr;
    QFrame* _cashCard = nullptr;
};
