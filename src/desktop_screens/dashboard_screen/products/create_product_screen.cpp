/*
 * Shows either the add-product form or an access-denied page, by the user's right, and carries a
 * product from the typed fields into the store. A change of the name generates a SKU, and a
 * generated SKU a barcode, until the user takes over; _customSku and _autoBarcode remember who
 * fills which field. The first SKU waits until the page is shown, because _start() opens the
 * provider before asking it for one. Saving and the CSV import are coroutines that may outlast the
 * page, so they hold QPointers and test them after waiting.
 */
#include "desktop_screens/dashboard_screen/products/create_product_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/values/product_form_rules.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview.h"
#include "desktop_screens/dashboard_screen/products/busy_notice_dialog.h"
#include "desktop_screens/dashboard_screen/products/category_field.h"
#include "desktop_screens/dashboard_screen/products/import_result_dialog.h"
#include "desktop_screens/dashboard_screen/products/product_field_grid.h"
#include "desktop_screens/dashboard_screen/products/product_form_parts.h"
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/unit_box.h"
#include "desktop_screens/dashboard_screen/widgets/access_denied_view.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "models/category.h"
#include "models/csv_import_stopped.h"
#include "providers/barcode_provider.h"
#include "providers/category_provider.h"
#include "providers/product_provider.h"
#include "providers/user_provider.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString createText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

} // namespace

CreateProductScreen::CreateProductScreen(const FrameHolders& frame, ProductProvider& products,
                                         BarcodeProvider& barcodes, CategoryProvider& categories,
                                         QWidget* parent)
    : QWidget(parent)
    , _frame(frame)
    , _categories(categories) {
    _products = &products;
    _barcodes = &barcodes;
    _users = &frame.user;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack);
    if (_users) {
        // Rights can change while the page is open, so the choice between the form and the denied
        // page is made again on every change of the user.
        connect(_users, &UserProvider::changed, this, &CreateProductScreen::_showAllowedContent);
    }
    _showAllowedContent();
}

// The denied page is built on the first refusal, so null means there has been none yet.
bool CreateProductScreen::showsAccessDenied() const {
    return _denied != nullptr && _stack->currentWidget() == _denied;
}

// Each of the two pages is built when first needed and then kept in the stack. A user who loses
// the right and regains it therefore finds the form as it was, with the typed values.
void CreateProductScreen::_showAllowedContent() {
    const bool allowed = _users && _users->hasPermission(QStringLiteral("products"), QStringLiteral("add"));
    if (allowed) {
        if (_formPage == nullptr) {
            _buildForm();
        }
        _stack->setCurrentWidget(_formPage);
        // While the page is hidden, as during construction, showEvent() does the starting later;
        // _start() does its work once, whichever call comes first.
        if (isVisible()) {
            _start(); // the right was granted while the page was shown
        }
        return;
    }
    if (_denied == nullptr) {
        auto* page = new ManagementPage(_frame, QStringLiteral("Add Product"), QString(), QString(), _stack);
        auto* box = new AccessDeniedView(createText("You don't have permission to add products.") + QLatin1Char('\n') +
                                         createText("Please contact your administrator."));
        auto* back = new QPushButton(createText("Back to Products"));
        back->setObjectName(QStringLiteral("deniedBackButton"));
        back->setProperty("variant", "primary");
        back->setCursor(Qt::PointingHandCursor);
        connect(back, &QPushButton::clicked, this, &CreateProductScreen::_backToProducts);
        box->addAction(back);
        page->body()->addWidget(box, 1);
        _denied = page;
        _stack->addWidget(_denied);
    }
    _stack->setCurrentWidget(_denied);
}

void CreateProductScreen::_buildForm() {
    auto* page = new ManagementPage(_frame, QStringLiteral("Add Product"), createText("Create Product"),
                                    createText("Dashboard > Create Product"), _stack);
    _formPage = page;
    _stack->addWidget(page);
    const DesignScale& scale = DesignScale::instance();

    auto* importButton = new QPushButton(createText("Import CSV"));
    importButton->setObjectName(QStringLiteral("importCsvButton"));
    importButton->setIcon(AppIcons::icon(QStringLiteral("cloud_upload"), AppTheme::primary()));
    importButton->setCursor(Qt::PointingHandCursor);
    page->addHeadingAction(importButton);
    connect(importButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(_importCsvProducts(), QStringLiteral("Import CSV products")); });
    auto* back = new QPushButton(createText("Back to Products"));
    back->setObjectName(QStringLiteral("backToProductsButton"));
    back->setCursor(Qt::PointingHandCursor);
    page->addHeadingAction(back);
    connect(back, &QPushButton::clicked, this, &CreateProductScreen::_backToProducts);

    // Dereferencing _users holds because the form is built only after _showAllowedContent() has
    // found a user with the right to add products.
    _form = new ProductFormParts(_categories, *_users, this, QStringLiteral("Product Name *"),
                                 QStringLiteral("SKU Code *"));
    ProductFormParts& form = *_form;
    form.sku->setPlaceholderText(createText("Auto-generated or enter manually"));

    auto* skuRow = new QWidget;
    auto* skuLine = new QHBoxLayout(skuRow);
    skuLine->setContentsMargins(0, 0, 0, 0);
    skuLine->setSpacing(scale.w(8));
    skuLine->addWidget(form.sku, 1);
    _regenerate = new QToolButton;
    _regenerate->setObjectName(QStringLiteral("regenerateSkuButton"));
    _regenerate->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppTheme::primary()));
    _regenerate->setToolTip(createText("Regenerate SKU"));
    _regenerate->setCursor(Qt::PointingHandCursor);
    skuLine->addWidget(_regenerate);
    _skuMode = new QLabel;
    _skuMode->setObjectName(QStringLiteral("skuModeLine"));
    _skuMode->setProperty("role", "caption");

    // The toggled signal is connected further down, so checking the box here does not run
    // _setBarcodeMode(). The read-only state and the placeholder of Auto mode are therefore set
    // directly.
    form.barcode->setReadOnly(true);
    form.barcode->setPlaceholderText(createText("Auto-generated from SKU"));
    _barcodeMode = new QCheckBox(createText("Auto"));
    _barcodeMode->setObjectName(QStringLiteral("barcodeModeSwitch"));
    _barcodeMode->setChecked(true);

    ProductFieldGrid* grid = form.fieldGrid(skuRow, _skuMode);
    grid->addPair(form.labelled(QStringLiteral("Barcode"), form.barcode, nullptr, form.barcodePreview),
                  form.labelled(QStringLiteral("Barcode Mode"), _barcodeMode));
    grid->addFullRow(form.labelled(QStringLiteral("Created By"), form.createdBy));
    page->body()->addWidget(grid);
    page->body()->addWidget(form.picture);

    // buttonRow() fills in both cancel and _save, so it has to run before the connections below.
    QPushButton* cancel = nullptr;
    page->body()->addLayout(
        form.buttonRow(createText("Add Product"), QStringLiteral("addProductSave"), cancel, _save));
    page->body()->addStretch();

    connect(cancel, &QPushButton::clicked, this, &CreateProductScreen::_backToProducts);
    connect(_save, &QPushButton::clicked, this,
            [this] { DetachedTask::start(saveProduct(), QStringLiteral("Save product")); });
    connect(form.name, &QLineEdit::textChanged, this, &CreateProductScreen::_onNameChanged);
    // Only what the user types makes the SKU a custom one, not what the page writes.
    connect(form.sku, &QLineEdit::textEdited, this, [this] {
        _customSku = true;
        _showSkuMode();
    });
    // Hands the SKU back to the page: with the flag cleared, later changes of the name generate
    // again, and one SKU is made at once from the current name.
    connect(_regenerate, &QToolButton::clicked, this, [this] {
        _customSku = false;
        _showSkuMode();
        _generateSku(_form->name->text());
    });
    connect(_barcodeMode, &QCheckBox::toggled, this, &CreateProductScreen::_setBarcodeMode);
    form.followUser(QStringLiteral("Unknown"));
    form.followCategories();
    if (_products) {
        // The provider's loading state also keeps the save button busy, so each change of the
        // provider evaluates the button anew.
        connect(_products, &ProductProvider::changed, this, &CreateProductScreen::_refreshSaveButton);
    }
    _showSkuMode();
    _refreshSaveButton();
}

void CreateProductScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _start();
}

// Takes effect once per screen, so showing the page again keeps the SKU that is already there.
// Without a form it returns before setting _started, which lets a right granted later still start
// the page.
void CreateProductScreen::_start() {
    if (_started || _form == nullptr) {
        return;
    }
    _started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] {
        if (_products) {
            // A store that does not open is only logged here, and the SKU is tried regardless;
            // _generateSku() handles its own exceptions.
            try {
                _products->init();
            } catch (const std::exception& error) {
                qWarning().noquote() << "Create product: " + AppError::messageOf(error);
            }
        }
        _generateSku();
    });
}

void CreateProductScreen::_showSkuMode() {
    _skuMode->setText(_customSku ? createText("Custom SKU") : createText("Auto-generated"));
}

// The button has two reasons to be busy, this screen's save and the provider's loading. Both are
// combined here, so the end of one does not hide the other.
void CreateProductScreen::_refreshSaveButton() {
    if (_save != nullptr) {
        _save->setBusy(_saving || (_products && _products->isLoading()));
    }
}

// Writes the SKU with setText(), which does not emit textEdited, so the result is not mistaken for
// a custom one. In Auto mode the barcode is derived from it in the same step. If the provider
// throws, both fields keep what they had.
void CreateProductScreen::_generateSku(const QString& productName) {
    if (!_products || _form == nullptr) {
        return;
    }
    QString sku;
    try {
        sku = _products->generateSku(productName);
    } catch (const std::exception& error) {
        qWarning().noquote() << "SKU generation failed: " + AppError::messageOf(error);
        return;
    }
    _form->sku->setText(sku);
    if (_autoBarcode) {
        _form->barcode->setText(ProductFormRules::barcodeFromSku(sku, QDateTime::currentMSecsSinceEpoch()));
    }
}

// Runs on every change of the name, so the SKU follows the typing until the user enters one of
// their own.
void CreateProductScreen::_onNameChanged() {
    if (!_customSku) {
        _generateSku(_form->name->text());
    }
}

// Switching to Auto derives the barcode from whatever the SKU field holds, custom or generated.
// Switching to Manual clears it, so the generated code does not linger as if it had been typed;
// left blank, it leads to no label on saving.
void CreateProductScreen::_setBarcodeMode(bool automatic) {
    _autoBarcode = automatic;
    _barcodeMode->setText(automatic ? createText("Auto") : createText("Manual"));
    _form->barcode->setReadOnly(automatic);
    if (automatic) {
        _form->barcode->setPlaceholderText(createText("Auto-generated from SKU"));
        _form->barcode->setText(
            ProductFormRules::barcodeFromSku(_form->sku->text(), QDateTime::currentMSecsSinceEpoch()));
    } else {
        _form->barcode->setPlaceholderText(createText("Enter barcode manually"));
        _form->barcode->clear();
    }
}

// Replaces this page in the navigator, so callers should not count on the screen afterwards.
// Without a navigator above the widget nothing happens.
void CreateProductScreen::_backToProducts() {
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(AppRoutes::products);
    }
}

// Checks the form, copies it into a Product, creates a missing category, stores the product and
// then makes its barcode label, in that order. Once begun, these steps go on even if the page is
// left, as long as the providers live; only the notices, the busy button and the way back need the
// page.
QCoro::Task<void> CreateProductScreen::saveProduct() {
    QPointer<CreateProductScreen> self(this);
    // A second press during a running save ends here, so one form is not stored twice.
    if (_form == nullptr || _saving) {
        co_return;
    }
    ProductFormParts& form = *_form;
    const QString name = form.name->text().trimmed();
    const QString sku = form.sku->text().trimmed();
    // Both are tested after trimming, so a field holding only blanks counts as empty.
    if (name.isEmpty() || sku.isEmpty()) {
        AppNotifier::error(this, createText("Product name and SKU are required"));
        co_return;
    }
    // Local holds, because they are used after waits, when the screen and its members may no
    // longer exist. The category and barcode providers are optional for a save, the product
    // provider is not.
    QPointer<ProductProvider> products = _products;
    QPointer<BarcodeProvider> barcodes = _barcodes;
    QPointer<CategoryProvider> categories = form.categories;
    if (!products) {
        co_return;
    }
    _saving = true;
    _refreshSaveButton();

    // Everything the save needs is read now; the page may be left while it runs.
    const QString categoryText = form.category->text();
    const QString barcodeValue = form.barcode->text();
    Product product;
    product.name = name;
    product.sku = sku;
    product.category = categoryText; // empty when none is typed
    product.brand = form.brand->text();
    // Where the rules give no value for a text, the save goes on with a default: Money() for the
    // two prices, 0 for the two quantities.
    product.purchasePrice = ProductFormRules::price(form.purchasePrice->text()).value_or(Money());
    product.salePrice = ProductFormRules::price(form.salePrice->text()).value_or(Money());
    product.unit = form.unit->unit();
    product.quantity = ProductFormRules::wholeNumber(form.quantity->text()).value_or(0);
    product.createdBy = form.userName(QStringLiteral("Unknown"));
    product.quantityAlert = ProductFormRules::wholeNumber(form.quantityAlert->text()).value_or(0);
    product.productType = QStringLiteral("Single");
    product.status = 1;
    product.imagePath = form.picture->path();
    product.isSynced = 0; // the creation time is the moment it is stored

    // A typed category that does not exist yet is created first (kept even when the product is
    // then refused).
    const QString trimmedCategory = categoryText.trimmed();
    if (!trimmedCategory.isEmpty() && categories) {
        // Letter case is ignored, so typing "drinks" when "Drinks" exists creates no second
        // category.
        if (!categories->hasNameIgnoringCase(trimmedCategory)) {
            Category made;
            made.name = trimmedCategory;
            made.status = true;
            made.createdOn = QDateTime::currentDateTime();
            made.isSynced = 0;
            co_await categories->addCategory(made);
        }
    }
    // The provider may have gone while the category was being stored, and without it the product
    // cannot be added.
    if (!products) {
        co_return;
    }

    const bool added = co_await products->addProduct(product);
    if (added && products) {
        // The label is made from the product as the provider holds it, looked up by the trimmed
        // SKU; without a match the last product of the list is used.
        std::optional<Product> stored = products->productWithSku(sku);
        if (!stored && !products->allProducts().isEmpty()) {
            stored = products->allProducts().constLast();
        }
        // No label for an empty barcode value (a Manual barcode left blank).
        if (stored && barcodes && !barcodeValue.trimmed().isEmpty()) {
            co_await barcodes->generateForProduct(*stored, barcodeValue);
        }
    }
    // From here on the screen itself is used. If it was left, the work above is done and the
    // result is not announced.
    if (!self) {
        co_return;
    }
    _saving = false;
    _refreshSaveButton();
    if (!added) {
        // The provider's reason is shown when it has one, the general text when it has none or is
        // gone. The form keeps its values, so the user can change them and press again.
        const std::optional<QString> error = products ? products->error() : std::nullopt;
        AppNotifier::error(this, error ? *error : createText("Failed to add product"));
        co_return;
    }
    AppNotifier::success(this, createText("Product added successfully!"));
    // The pause leaves the success notice on view before the products page takes over. The user
    // can leave during it, so self is tested once more.
    co_await QCoro::sleepFor(ProductScreenTimings::afterSave);
    if (self) {
        _backToProducts();
    }
}

// Has three outcomes. A finished import and one that stopped early both lead to the result dialog,
// the latter with its failure text; any other exception closes the notice, shows an error and ends
// here.
QCoro::Task<void> CreateProductScreen::_importCsvProducts() {
    if (!_products) {
        co_return;
    }
    QPointer<CreateProductScreen> self(this);
    // The notice is given the window and not the page, so leaving the page during a long import
    // does not remove it. The QPointer tells whether it still exists when the import returns.
    QPointer<BusyNoticeDialog> notice = new BusyNoticeDialog(createText("Importing products..."), window());
    notice->setObjectName(QStringLiteral("importNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->open();
    CsvImportResult result;
    // An import that ended early keeps what it stored: the dialog shows it with the failure.
    QString stoppedBy;
    try {
        result = co_await _products->importProductsFromCsv();
    } catch (const CsvImportStopped& stopped) {
        result = stopped.kept();
        stoppedBy = stopped.message();
        // Takes the technical prefix out of the text: "Exception: disk full" becomes "disk full".
        stoppedBy.remove(QStringLiteral("Exception: "));
    } catch (const std::exception& error) {
        if (notice) {
            notice->finish();
        }
        if (self) {
            AppNotifier::error(this, AppError::messageOf(error).remove(QStringLiteral("Exception: ")));
        }
        co_return;
    }
    if (notice) {
        notice->finish();
    }
    // The import has run to its end either way; without the page its result is simply not shown.
    if (!self) {
        co_return;
    }
    QPointer<ImportResultDialog> dialog = new ImportResultDialog(result, window(), stoppedBy);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog can be destroyed while it is waited for, for instance together with its parent
    // window, so it is tested before its result is read.
    if (!dialog) {
        co_return;
    }
    // Only a dialog that ended with Accepted leads on to the products page and the reload; closed
    // in another way, it leaves the user on the form.
    const bool closedByButton = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    if (!self || !closedByButton) {
        co_return;
    }
    // Copied before leaving, because the screen and its _products may be gone after
    // _backToProducts(), while the reload still needs the provider.
    QPointer<ProductProvider> products = _products;
    _backToProducts();
    if (products) {
        co_await products->loadProducts();
    }
}
