#pragma once

#include "core/widgets/overlay_dialog.h"
#include "models/customer.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>

class CustomerPickerModel;
class CustomerProvider;
class ListStack;
#include "desktop_screens/pos/pos_customer_dialog.h"
class QLabel;
class QListView;
class QPushButton;
class SearchField;

// The till's choice of a customer: a search over the register, its customers as a list, and the
// quick add. A picked row is handed to the selection action and closes the dialog; a quick-added
// customer is handed over too, and the dialog stays open with it in its list. Every opening reads the register afresh and starts with an empty search over every status.
// It opens inside its parent's window with the search taking the keyboard: a name typed right after F2
// reaches the search, and the keys typed right after a pick reach the till. A click beside it closes
// it without a choice.
class CustomerSelectionDialog : public OverlayDialog {
    Q_OBJECT
public:
    using SelectionAction = std::function<void(const Customer&)>;

    CustomerSelectionDialog(CustomerProvider* customers, SelectionAction onSelected, QWidget* parent = nullptr);

    // 500 by 600 (scaled): the size it opens with, inside the window as on its own.
    QSize sizeHint() const override;

    SearchField* searchField() const { return _search; }
    QListView* listView() const { return _list; }
    QPushButton* addButton() const { return _add; }
    QPushButton* closeButton() const { return _close; }
    QLabel* emptyText() const { return _emptyText; }
    // The list, the spinner or the empty text, whichever is shown.
    QWidget* shownArea() const;
    POSCustomerDialog* quickAddDialog() const { return _quickAdd.data(); }

    void showAddCustomerDialog();
    // Hands the customer of this row to the selection action and closes.
    void pickRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    void refresh();

    CustomerProvider* _customers;
    SelectionAction _onSelected;
    CustomerPickerModel* _model;
    SearchField* _search;
    QPushButton* _add;
    QPushButton* _close;
    ListStack* _area;
    QLabel* _emptyText = nullptr;
    QListView* _list;
    QPointer<POSCustomerDialog> _quickAdd;
    bool _started = false;
};
