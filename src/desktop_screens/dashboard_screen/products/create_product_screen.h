#pragma once

#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class CategoryProvider;
class BarcodeProvider;
class BusyButton;
class ProductFormParts;
class ProductProvider;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QToolButton;
class UserProvider;

// "Create Product" ("/createProductScreen"): one new product with a proposed SKU that follows the
// name until the user types a SKU, a 12-digit barcode value derived from the SKU (or typed by hand),
// the margin while prices are typed, category suggestions, units, a picture, and the CSV import.
// A user without the "products" / "add" permission sees "Access Denied" and no form.
class CreateProductScreen : public QWidget {
    Q_OBJECT
public:
    CreateProductScreen(const FrameHolders& frame, ProductProvider& products, BarcodeProvider& barcodes,
                        CategoryProvider& categories, QWidget* parent = nullptr);

    bool showsAccessDenied() const;
    ProductFormParts* form() const { return _form; }
    QToolButton* regenerateSkuButton() const { return _regenerate; }
    QLabel* skuModeLine() const { return _skuMode; }
    QCheckBox* barcodeModeSwitch() const { return _barcodeMode; }
    BusyButton* saveButton() const { return _save; }
    bool customSku() const { return _customSku; }
    bool autoBarcode() const { return _autoBarcode; }

    // The save of the form: the product, a label row of its barcode value, then back to the list.
    QCoro::Task<void> saveProduct();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _showAllowedContent();
    // Readies the stores and proposes the first SKU, once the form is shown.
    void _start();
    void _buildForm();
    void _generateSku(const QString& productName = QString());
    void _onNameChanged();
    void _setBarcodeMode(bool automatic);
    void _showSkuMode();
    void _refreshSaveButton();
    QCoro::Task<void> _importCsvProducts();
    void _backToProducts();

    FrameHolders _frame;
    CategoryProvider& _categories;
    QPointer<ProductProvider> _products;
    QPointer<BarcodeProvider> _barcodes;
    QPointer<UserProvider> _users;
    QStackedWidget* _stack = nullptr;
    QWidget* _denied = nullptr;
    QWidget* _formPage = nullptr;
    ProductFormParts* _form = nullptr;
    QToolButton* _regenerate = nullptr;
    QLabel* _skuMode = nullptr;
    QCheckBox* _barcodeMode = nullptr;
    BusyButton* _save = nullptr;
    bool _customSku = false;
    bool _autoBarcode = true;
    bool _saving = false;
    bool _started = false;
};
