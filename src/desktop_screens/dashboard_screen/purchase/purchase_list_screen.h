#pragma once

#include "providers/sync/synced_list_base.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class UserAdministrationProvider;
class UserProvider;
struct FrameHolders;
class ListFooter;
class ListPage;
class PurchaseProvider;
class PurchaseTableModel;
class QComboBox;
class QTableView;
class SearchField;
struct Purchase;

// The purchases page: the purchases of the purchase state holder with a search field (applied a
// moment after the last keystroke) and a payment-status filter, each row with its details, edit and
// delete actions as the user's rights allow; buttons to add a purchase, import purchases from a CSV
// file and send what is not yet on the server. The search and the filter belong to the holder and
// outlive the page; the field shows the search kept. The holder's purchases are let go when the page
// closes.
class PurchaseListScreen : public QWidget {
    Q_OBJECT
public:
    PurchaseListScreen(const FrameHolders& frame, PurchaseProvider& purchases, QWidget* parent = nullptr);

    // The page's flows, as its buttons and icons run them.
    void addPurchase();
    void editPurchase(const Purchase& purchase);
    void showPurchaseDetails(const Purchase& purchase);
    void deletePurchase(qint64 id);
    QCoro::Task<void> syncNow();
    QCoro::Task<void> importPurchasesCsv();

    QTableView* table() const { return _table; }

signals:
    // The opening's loads and push are done.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openList();
    QCoro::Task<void> deleteConfirmed(qint64 id);
    // The purchase dialog for a new bill (none) or for this one.
    void openPurchaseDialog(const std::optional<Purchase>& purchase);
    void refresh();
    bool may(const QString& action) const;

    QPointer<UserProvider> _users;
    QPointer<PurchaseProvider> _purchases;
    ListPage* _page = nullptr;
    SearchField* _search = nullptr;
    QComboBox* _filter = nullptr;
    ListFooter* _footer = nullptr;
    QTableView* _table = nullptr;
    PurchaseTableModel* _model = nullptr;
    bool _opened = false;
    std::optional<SyncedListBase::InUse> _shown;
};
