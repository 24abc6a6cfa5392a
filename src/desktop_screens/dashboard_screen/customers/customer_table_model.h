#pragma once

#include "core/widgets/list_table_model.h"
#include "models/customer.h"

#include <QStringList>

class CustomerProvider;

// The rows of the customers table, read straight from the register's filtered customers (no copy,
// so a register of 100,000 customers costs no more than its own list): check box, code, avatar and
// name, e-mail, phone, country, status pill, sync pill and the row's actions. A new filter resets
// the rows; one customer rewritten in place changes its row only.
class CustomerTableModel : public ListTableModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn,
        CodeColumn,
        NameColumn,
        EmailColumn,
        PhoneColumn,
        CountryColumn,
        StatusColumn,
        SyncColumn,
        ActionColumn,
        ColumnCount
    };

    static constexpr const char* activeColour = "#00C853";
    static constexpr const char* inactiveColour = "#EF4444";

    explicit CustomerTableModel(CustomerProvider* customers, QObject* parent = nullptr);

    // What every row offers ("eye", "edit", "delete"), by the user's rights.
    void setActions(const QStringList& actions);
    const Customer& customerAt(int row) const;
    // "CU" and the local id: the code a customer keeps after it reached the server.
    static QString codeOf(const Customer& customer);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    CustomerProvider* _customers;
    QStringList _actions;
    QStringList _tips;
};
