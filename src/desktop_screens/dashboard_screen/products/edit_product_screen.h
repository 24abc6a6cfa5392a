#pragma once

#include "models/product.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class CategoryProvider;
struct FrameHolders;
class BarcodeProvider;
class BusyButton;
class ProductFormParts;
class ProductProvider;
class QPushButton;

// "Edit Product": one stored product's fields, its barcode (its newest label's value, else its SKU)
// and picture, and its stock history. The products screen pushes it with the product; it has no
// route of its own. A changed barcode value adds a label row after a successful save.
class EditProductScreen : public QWidget {
    Q_OBJECT
public:
    EditProductScreen(const FrameHolders& frame, ProductProvider& products, BarcodeProvider& barcodes,
                      CategoryProvider& categories, const Product& product, QWidget* parent = nullptr);

    const Product& product() const { return _product; }
    ProductFormParts* form() const { return _form; }
    BusyButton* saveButton() const { return _save; }
    QPushButton* historyButton() const { return _history; }
    // The barcode value the page started from (to tell a changed one), once loaded.
    const QString& loadedBarcode() const { return _loadedBarcode; }

    // The product as the fields say, over the opened one (Save Changes builds it).
    Product editedProduct() const;
    QCoro::Task<void> updateProduct();
    QCoro::Task<void> showRestockHistory();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _loadExistingBarcode();
    void _refreshSaveButton();
    void _backToProducts();

    Product _product;
    QPointer<ProductProvider> _products;
    QPointer<BarcodeProvider> _barcodes;
    ProductFormParts* _form = nullptr;
    BusyButton* _save = nullptr;
    QPushButton* _history = nullptr;
    QString _loadedBarcode;
    bool _saving = false;
    bool _started = false;
};
