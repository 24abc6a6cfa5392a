#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>

class UserProvider;
struct FrameHolders;
class ListFooter;
class ListPage;
class QComboBox;
class QTableView;
class SearchField;
class SupplierProvider;
class SupplierTableModel;
struct Supplier;

// The supplier register's page: the suppliers of the supplier state holder with a search field
// (applied a moment after the last keystroke) and a status filter, each row with its details,
// ledger, edit and delete actions as the user's rights allow; buttons to add a supplier, import
// suppliers from a CSV file and send what is not yet on the server. The search and the filter
// belong to the holder and outlive the page; the field shows the search kept.
class SuppliersScreen : public QWidget {
    Q_OBJECT
public:
    // Opens a supplier's ledger from the page (the ledger's own page sets it).
    using LedgerOpener = std::function<void(QWidget* page, const Supplier& supplier)>;
    static void setLedgerOpener(LedgerOpener opener);

    SuppliersScreen(const FrameHolders& frame, SupplierProvider& suppliers, QWidget* parent = nullptr);

    // The page's flows, as its buttons and icons run them.
    void showAddSupplierDialog();
    void showEditSupplierDialog(const Supplier& supplier);
    void showSupplierDetails(const Supplier& supplier);
    void openLedger(const Supplier& supplier);
    void deleteSupplier(qint64 id);
    QCoro::Task<void> syncNow();
    QCoro::Task<void> importSuppliersCsv();

    QTableView* table() const { return _table; }

signals:
    // The opening's loads and push are done.
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> openRegister();
    QCoro::Task<void> deleteConfirmed(qint64 id);
    void refresh();
    bool may(const QString& action) const;

    QPointer<UserProvider> _users;
    QPointer<SupplierProvider> _suppliers;
    ListPage* _page = nullptr;
    SearchField* _search = nullptr;
    QComboBox* _filter = nullptr;
    ListFooter* _footer = nullptr;
    QTableView* _table = nullptr;
    SupplierTableModel* _model = nullptr;
    bool _opened = false;
};
