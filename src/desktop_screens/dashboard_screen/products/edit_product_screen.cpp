/*
 * Shows one stored product in an editable form and writes the changes back through the providers.
 * The constructor fills the fields from a copy of the product, and the barcode follows once the
 * page is first shown. Saving builds a new product from the fields over that copy, stores it, adds
 * a barcode label if the value changed, and then returns to the product list. The save and the
 * stock history are coroutines that can outlive the page, so they hold guarded pointers and test
 * them after waiting. The save button's busy state combines the page's own save flag with the
 * provider's loading state.
 */
#include "desktop_screens/dashboard_screen/products/edit_product_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/values/decimal_text.h"
#include "core/values/product_form_rules.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview.h"
#include "desktop_screens/dashboard_screen/products/category_field.h"
#include "desktop_screens/dashboard_screen/products/product_field_grid.h"
#include "desktop_screens/dashboard_screen/products/product_form_parts.h"
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/stock_history_dialog.h"
#include "desktop_screens/dashboard_screen/products/unit_box.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/barcode_provider.h"
#include "providers/product_provider.h"

#include <QCoroTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString editText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// A text field's value: as typed when not empty (not trimmed), else the stored one.
QString typedOr(const QLineEdit* field, const QString& stored) {
    // Clearing a field keeps the old value: stored "Tea" with an empty field gives "Tea", while a
    // single space counts as typed and is returned as it stands.
    return field->text().isEmpty() ? stored : field->text();
}

} // namespace

EditProductScreen::EditProductScreen(const FrameHolders& frame, ProductProvider& products,
                                     BarcodeProvider& barcodes, CategoryProvider& categories,
                                     const Product& product, QWidget* parent)
    : QWidget(parent)
    , _product(product) {
    setObjectName(QStringLiteral("EditProductScreen"));
    // These are guarded pointers, which turn null if a provider is destroyed before the page, so
    // later uses test them first.
    _products = &products;
    _barcodes = &barcodes;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ManagementPage(frame, QStringLiteral("Products"), editText("Edit Product"),
                                    editText("Dashboard > Products > Edit"), this);
    layout->addWidget(page);

    _history = new QPushButton(editText("Restock history"));
    _history->setObjectName(QStringLiteral("restockHistoryButton"));
    _history->setIcon(AppIcons::icon(QStringLiteral("history"), AppTheme::primary()));
    _history->setCursor(Qt::PointingHandCursor);
    page->addHeadingAction(_history);
    // A clicked slot cannot wait for a coroutine, so the task is started detached. With this page
    // as the context object, the connection ends with the page.
    connect(_history, &QPushButton::clicked, this,
            [this] { DetachedTask::start(showRestockHistory(), QStringLiteral("Show restock history")); });
    auto* back = new QPushButton(editText("Back to Products"));
    back->setObjectName(QStringLiteral("backToProductsButton"));
    back->setCursor(Qt::PointingHandCursor);
    page->addHeadingAction(back);
    connect(back, &QPushButton::clicked, this, &EditProductScreen::_backToProducts);

    _form = new ProductFormParts(categories, frame.user, this, QStringLiteral("Product Name"),
                                 QStringLiteral("SKU"));
    ProductFormParts& form = *_form;
    form.name->setText(product.name);
    form.sku->setText(product.sku);
    form.purchasePrice->setText(DecimalText::of(product.purchasePrice));
    form.salePrice->setText(DecimalText::of(product.salePrice));
    form.quantity->setText(QString::number(product.quantity));
    form.category->setText(product.category);
    form.brand->setText(product.brand);
    form.unit->setUnit(product.unit);
    form.quantityAlert->setText(QString::number(product.quantityAlert));
    form.picture->setPath(product.imagePath);

    ProductFieldGrid* grid = form.fieldGrid(form.sku);
    grid->addFullRow(form.labelled(QStringLiteral("Barcode"), form.barcode, nullptr, form.barcodePreview));
    grid->addFullRow(form.labelled(QStringLiteral("Created By"), form.createdBy));
    page->body()->addWidget(grid);
    page->body()->addWidget(form.picture);

    // buttonRow() fills in both this pointer and _save, so it has to run before the connections
    // below and before _refreshSaveButton(), which uses _save unchecked.
    QPushButton* cancel = nullptr;
    page->body()->addLayout(
        form.buttonRow(editText("Save Changes"), QStringLiteral("saveChangesButton"), cancel, _save));
    page->body()->addStretch();

    connect(cancel, &QPushButton::clicked, this, &EditProductScreen::_backToProducts);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(updateProduct(), QStringLiteral("Update product")); });
    form.followUser(product.createdBy);
    form.updateMargin();
    if (_products) {
        connect(_products, &ProductProvider::changed, this, &EditProductScreen::_refreshSaveButton);
    }
    // Picks up a load that is already running, as the signal connected above reports only later
    // changes.
    _refreshSaveButton();
}

void EditProductScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the page is shown again. Without this guard a later one
    // would load the barcode anew and overwrite what the user has typed.
    if (_started) {
        return;
    }
    _started = true;
    _form->followCategories();
    // The zero timer puts the read off until control is back in the event loop, after this event
    // is handled. It is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, &EditProductScreen::_loadExistingBarcode);
}

// Starts from the SKU and replaces it with the value of the newest label, if there is one. A
// product without an id or a label keeps its SKU, and so does one whose label cannot be read: the
// failure is only logged and the page stays usable.
void EditProductScreen::_loadExistingBarcode() {
    QString value = _product.sku;
    try {
        if (_product.id) {
            if (const auto label = BarcodeProvider::latestLabelOf(*_product.id)) {
                value = label->barcodeValue;
            }
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Could not read the product's barcode: " + AppError::messageOf(error);
    }
    // The field and this member get the same value. updateProduct() later compares the two to
    // decide whether a new label is needed.
    _loadedBarcode = value;
    _form->barcode->setText(value);
}

void EditProductScreen::_refreshSaveButton() {
    // The provider's loading state counts too, so work started elsewhere on the same provider also
    // makes this button busy.
    _save->setBusy(_saving || (_products && _products->isLoading()));
}

void EditProductScreen::_backToProducts() {
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(AppRoutes::products);
    }
}

// Works on a copy and leaves _product alone, so each call falls back to the values the page was
// opened with, even after a failed save.
Product EditProductScreen::editedProduct() const {
    const ProductFormParts& form = *_form;
    Product edited = _product; // id, server id, type, status, creation, description and discount
    edited.name = typedOr(form.name, _product.name);
    edited.sku = typedOr(form.sku, _product.sku);
    edited.category = typedOr(form.category, _product.category);
    edited.brand = typedOr(form.brand, _product.brand);
    edited.unit = form.unit->unit().isEmpty() ? _product.unit : form.unit->unit();
    // Text that does not parse as a price leaves the copied price in place.
    if (const auto price = ProductFormRules::price(form.purchasePrice->text())) {
        edited.purchasePrice = *price;
    }
    if (const auto price = ProductFormRules::price(form.salePrice->text())) {
        edited.salePrice = *price;
    }
    // value_or() falls back only when parsing gave nothing. With 5 stored, an unreadable field
    // gives 5, but a parsed 0 stays 0.
    edited.quantity = ProductFormRules::wholeNumber(form.quantity->text()).value_or(_product.quantity);
    edited.quantityAlert = ProductFormRules::wholeNumber(form.quantityAlert->text()).value_or(_product.quantityAlert);
    edited.createdBy = form.userName(_product.createdBy);
    edited.margin.reset(); // the store records sale price less purchase price
    // Unlike the text fields, the path has no fallback to the stored one: an empty picture box
    // leaves the product without a picture.
    edited.imagePath = form.picture->path();
    // A product that was already synced must go to the store marked as unsynced, since its values
    // may now differ.
    edited.isSynced = 0;
    return edited;
}

QCoro::Task<void> EditProductScreen::updateProduct() {
    QPointer<EditProductScreen> self(this);
    QPointer<ProductProvider> products = _products;
    QPointer<BarcodeProvider> barcodes = _barcodes;
    // _saving stays set across the waits below, so a second click during a save does nothing.
    if (!products || _saving) {
        co_return;
    }
    _saving = true;
    _refreshSaveButton();
    // Everything needed from the form is read before the first wait, because the page may be gone
    // afterwards. These locals live in the coroutine and survive it.
    const Product edited = editedProduct();
    const QString barcodeValue = _form->barcode->text().trimmed();
    // With "123" loaded, " 123 " is trimmed to the same value and adds no label, and neither does
    // an empty field. A changed SKU alone does not count.
    const bool barcodeChanged = !barcodeValue.isEmpty() && barcodeValue != _loadedBarcode;
    const bool saved = co_await products->updateProduct(edited);
    // The label is written even if the page was closed during the save. Only the member below
    // needs the page to be alive.
    if (saved && barcodeChanged && barcodes) {
        if (self) {
            _loadedBarcode = barcodeValue;
        }
        co_await barcodes->generateForProduct(edited, barcodeValue);
    }
    if (!self) {
        co_return;
    }
    // Cleared before the result is looked at, so that after a failure the user can correct the
    // fields and save again.
    _saving = false;
    _refreshSaveButton();
    if (!saved) {
        // The provider may have gone during the wait, or have no message to give. Both cases end
        // in the general text.
        const std::optional<QString> error = products ? products->error() : std::nullopt;
        AppNotifier::error(this, error && !error->isEmpty() ? *error : editText("Failed to update product"));
        co_return;
    }
    AppNotifier::success(this, editText("Product updated successfully!"));
    // Leaves the success notice up for a moment before the page changes. The user may leave during
    // the pause, hence one more test of self.
    co_await QCoro::sleepFor(ProductScreenTimings::afterSave);
    if (self) {
        _backToProducts();
    }
}

QCoro::Task<void> EditProductScreen::showRestockHistory() {
    QPointer<EditProductScreen> self(this);
    QPointer<ProductProvider> products = _products;
    if (!products) {
        co_return;
    }
    QList<RowMap> movements;
    try {
        movements = co_await products->getStockHistory(_product);
    } catch (const std::exception& error) {
        if (self) {
            AppNotifier::error(this, AppError::messageOf(error));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // The dialog belongs to the window, not to this page, and frees itself when closed. open()
    // returns at once, so the coroutine ends while the dialog is still up.
    auto* dialog = new StockHistoryDialog(_product.name, movements, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
