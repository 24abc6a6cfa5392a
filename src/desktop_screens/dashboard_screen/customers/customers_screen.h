#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

struct FrameHolders;
class CustomerDetailsDialog;
class CustomerFormDialog;
class CustomerProvider;
class CustomerTableModel;
class ListFooter;
class ListPage;
class ListTableView;
class QComboBox;
class QPushButton;
class SearchField;
class UserProvider;

// The shop's customers: search, status filter, the table with each row's view, edit and delete, the
// count of every customer, and the Add Customer and Sync buttons. Opening it readies the register,
// loads it, pushes the unsent customers and loads again. The screen only shows the register and hands
// it the user's actions; each action tests the user's right for "customers" when it is used.
class CustomersScreen : public QWidget {
    Q_OBJECT
public:
    CustomersScreen(const FrameHolders& frame, CustomerProvider& customers, QWidget* parent = nullptr);

    ListTableView* table() const { return _table; }
    CustomerTableModel* model() const { return _model; }
    SearchField* searchField() const { return _search; }
    QComboBox* statusBox() const { return _statusBox; }
    QPushButton* addButton() const { return _add; }
    QPushButton* syncButton() const { return _sync; }
    ListFooter* footer() const { return _footer; }
    // Loading, "No customers found" or the table.
    QWidget* shownArea() const;
    // The add or edit dialog, or the details dialog, while open.
    CustomerFormDialog* formDialog() const;
    CustomerDetailsDialog* detailsDialog() const;

    // The row's actions, as a click on its icons does.
    void viewRow(int row);
    void editRow(int row);
    void deleteRow(int row);
    void showAddCustomerDialog();

signals:
    // The opening's loads and push are done.
    void opened();
    // A Sync press ended (its push and reload).
    void synced();

private:
    void refresh();
    QCoro::Task<void> start();
    QCoro::Task<void> syncNow();
    // Pushes what waits and reads the register again; false when the screen or the register is gone.
    QCoro::Task<bool> pushAndReload();
    QCoro::Task<void> deleteCustomer(qint64 id);
    bool may(const QString& action) const;

    CustomerProvider* _customers = nullptr;
    UserProvider* _users = nullptr;
    ListPage* _page;
    CustomerTableModel* _model;
    ListTableView* _table;
    SearchField* _search;
    QComboBox* _statusBox;
    QPushButton* _add;
    QPushButton* _sync;
    ListFooter* _footer;
    QPointer<CustomerFormDialog> _form;
    QPointer<CustomerDetailsDialog> _details;
};
