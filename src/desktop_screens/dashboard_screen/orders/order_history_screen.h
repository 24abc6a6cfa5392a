#pragma once

#include <QCoroTask>
#include <QRectF>
#include <QWidget>
#include <optional>

struct FrameHolders;
class ListStack;
class OrderHistoryModel;
class OrderHistoryProvider;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class SettingsProvider;

// "Sales History": every order stored on this computer, newest first, read a page at a time, with a
// search by order number or customer (after a short pause in typing), the count and sum of what the
// search keeps, and each order's receipt printed or saved again, all held by its own history holder.
// It reads the local database only. Sales given up (refused changes) leave it while it is shown.
class OrderHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 300;

    OrderHistoryScreen(const FrameHolders& frame, QWidget* parent = nullptr);

    // Reads the orders for the current search; a failure shows "Failed to load orders" with Retry.
    void load();
    // Prints (or saves) the receipt of the order in the row.
    QCoro::Task<void> reprint(int row, bool download);

    OrderHistoryProvider* history() const { return _history; }
    OrderHistoryModel* model() const { return _model; }
    QListView* list() const { return _list; }
    QLineEdit* searchField() const { return _search; }
    QLabel* ordersCard() const { return _ordersValue; }
    QLabel* totalCard() const { return _totalValue; }
    QLabel* emptyText() const { return _empty; }
    QStackedWidget* area() const;
    std::optional<qint64> busyOrder() const { return _busyOrder; }

    // The pages of area(): those of every list, and the error with Retry after them.
    enum Page { loadingPage, emptyPage, listPage, errorPage };

    // Where an order's card stands in its list row, and where its print (or download) button
    // stands on the card.
    static QRectF cardArea(const QRect& row);
    static QRectF actionArea(const QRectF& card, bool download);

private:
    void showOrders();
    void showSummary();

    SettingsProvider* _settings = nullptr;
    OrderHistoryProvider* _history;
    OrderHistoryModel* _model;
    ListStack* _area = nullptr;
    QListView* _list;
    QLineEdit* _search;
    QTimer* _searchDelay;
    QLabel* _ordersValue;
    QLabel* _totalValue;
    QLabel* _empty;
    std::optional<qint64> _busyOrder;
};
