#pragma once

#include "core/values/money.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_dialog.h"
#include "models/purchase.h"
#include "models/supplier.h"
#include "models/supplier_return.h"
#include "providers/product_suggestions.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

class DateField;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class SuggestionField;

// Records goods sent back to a supplier: the lines (picked products, or the lines of one of the
// supplier's bills), how the supplier settles them, a reference and a note. Each picked line is
// checked against the product's stock as loaded when the dialog opened; saving asks the ledger's
// stock rule for every line and, when the stock cannot cover one, keeps the dialog open with "Only N
// in stock" on that line. It writes nothing: saving closes it with the return as result().
class SupplierReturnDialog : public FinanceDialog {
    Q_OBJECT
public:
    // bills: every bill of the supplier that the ledger holds, newest first, with their lines.
    SupplierReturnDialog(const Supplier& supplier, const QList<Purchase>& bills, QWidget* parent = nullptr);

    const std::optional<SupplierReturn>& result() const { return _result; }
    const QList<SupplierReturnItem>& lines() const { return _lines; }
    // The sum of the lines' totals.
    Money total() const;
    bool productsLoaded() const { return _productsLoaded; }
    const ProductSuggestions& products() const { return _products; }

    QComboBox* billChoice() const { return _bill; }
    DateField* dateField() const { return _dateField; }
    QLineEdit* referenceField() const { return _reference; }
    SuggestionField* productField() const { return _product; }
    QLineEdit* quantityField() const { return _quantity; }
    QLineEdit* unitCostField() const { return _unitCost; }
    QToolButton* addLineButton() const { return _add; }
    QTableWidget* linesTable() const { return _table; }
    QLabel* totalLabel() const { return _totalLabel; }
    QLabel* settlementExplanation() const { return _explanation; }
    QPlainTextEdit* noteField() const { return _note; }
    // The chip of a settlement.
    QAbstractButton* settlementChip(ReturnSettlement settlement) const;

    // The actions of the dialog, as their controls trigger them.
    void chooseBill(int index);
    void addLine();
    void removeLine(int row);
    void submit();

private:
    QCoro::Task<void> loadProducts();
    void pickProduct(qsizetype position);
    void chooseSettlement(ReturnSettlement settlement);
    void showLines();

    qint64 _supplierId = 0;
    QList<Purchase> _bills;
    std::optional<qint64> _chosenBill;
    QDateTime _date = QDateTime::currentDateTime();
    ReturnSettlement _settlement = ReturnSettlement::creditNote;
    QList<SupplierReturnItem> _lines;
    // The stock of each product whose lines it could not cover at the last save, by product id.
    QHash<qint64, qint64> _shortfalls;
    ProductSuggestions _products;
    bool _productsLoaded = false;
    std::optional<qsizetype> _chosenProduct;

    QComboBox* _bill;
    DateField* _dateField;
    QLineEdit* _reference;
    QButtonGroup* _chips;
    QLabel* _explanation;
    SuggestionField* _product;
    QLineEdit* _quantity;
    QLineEdit* _unitCost;
    QToolButton* _add;
    QStackedWidget* _linesArea;
    QTableWidget* _table;
    QPlainTextEdit* _note;
    QLabel* _totalLabel;
    std::optional<SupplierReturn> _result;
};
