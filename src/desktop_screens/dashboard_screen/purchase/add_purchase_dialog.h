#pragma once

#include "models/purchase.h"
#include "models/supplier.h"
#include "providers/product_suggestions.h"
#include "providers/purchase_entry.h"

#include <QDialog>
#include <functional>
#include <optional>

class BusyButton;
class DateField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class PurchaseLinesModel;
class PurchaseLinesView;
class SuggestionField;

// The purchase dialog: records a new purchase, or edits one, with its supplier (picked from the
// suppliers or typed in, then stored on saving), its date, its reference (the next free "PUR-"
// number for a new one), its lines of products picked from the catalogue, the order tax, discount
// and shipping, a status and a description; the subtotal and total follow every change. Saving
// stores it locally in one transaction (the stock follows its lines) and, once the dialog has
// closed, calls onSaved with the purchase's local id. Cancel and the close icon save nothing.
class AddPurchaseDialog : public QDialog {
    Q_OBJECT
public:
    using OnSaved = std::function<void(qint64 purchaseId)>;

    AddPurchaseDialog(OnSaved onSaved, std::optional<Purchase> purchase = std::nullopt, QWidget* parent = nullptr);

    const PurchaseEntry& entry() const { return _entry; }
    const QList<Supplier>& suppliers() const { return _suppliers; }
    const ProductSuggestions& products() const { return _products; }
    // Whether the catalogue was read (the product field offers nothing until then).
    bool productsLoaded() const { return _productsLoaded; }
    std::optional<Product> pickedProduct() const { return _picked; }
    const QString& status() const { return _status; }

    // The dialog's operations, as its controls run them.
    void addProductToList();
    void removeProductFromList(int position);
    // The quantity typed into a line's cell; a text that is not a whole number above 0 changes
    // nothing and says so.
    void setLineQuantity(int position, const QString& typed);
    void submitPurchase();

private:
    void loadSuppliers();
    QCoro::Task<void> loadProducts();
    void generateReference();
    void pickProduct(qsizetype position);
    void refreshLines();
    void refreshAmounts();
    PurchaseEntry::Form form() const;

    OnSaved _onSaved;
    PurchaseEntry _entry;
    QList<Supplier> _suppliers;
    ProductSuggestions _products;
    bool _productsLoaded = false;
    std::optional<Product> _picked;
    QString _status = QStringLiteral("Pending");
    bool _submitting = false;

    SuggestionField* _supplier = nullptr;
    QLabel* _supplierRequired = nullptr;
    DateField* _date = nullptr;
    QLabel* _dateRequired = nullptr;
    QLineEdit* _reference = nullptr;
    SuggestionField* _product = nullptr;
    QLineEdit* _price = nullptr;
    QLineEdit* _quantity = nullptr;
    QLineEdit* _lineTotal = nullptr;
    QStackedWidget* _linesArea = nullptr;
    PurchaseLinesModel* _linesModel = nullptr;
    PurchaseLinesView* _lines = nullptr;
    QLineEdit* _orderTax = nullptr;
    QLineEdit* _discount = nullptr;
    QLineEdit* _shipping = nullptr;
    QComboBox* _statusChoice = nullptr;
    QPlainTextEdit* _description = nullptr;
    QLabel* _subtotalText = nullptr;
    QLabel* _totalText = nullptr;
    BusyButton* _save = nullptr;
};
