/*
 * Runs the form for a new or an edited purchase. The dialog owns the widgets, while _entry holds
 * the lines and does the arithmetic, checks and saving; field texts go to it as typed. A picked
 * product waits in _picked until addProductToList() hands it to _entry, after which the table and
 * totals are refreshed from its lines. Suppliers are read during construction, products by a
 * coroutine that may finish after the dialog is gone. submitPurchase() gathers the form, checks
 * and saves it, closes the dialog and then calls _onSaved with the id.
 */
#include "desktop_screens/dashboard_screen/purchase/add_purchase_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/decimal_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_lines_model.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_lines_view.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/dashboard_screen/widgets/list_table_delegate.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// A combo index is also a position in this list, which is how a choice is turned into _status. The
// words are shown and passed on untranslated.
const QStringList purchaseStatusOptions{QStringLiteral("Pending"), QStringLiteral("Ordered"),
                                        QStringLiteral("Received")};

// A field's label: the text before a "*" followed by a red "*" when the label has one.
QLabel* purchaseFieldLabel(const QString& text, bool translated = true) {
    const QString shown = translated ? Lang::translate(text) : text;
    auto* label = new QLabel;
    label->setProperty("role", "fieldLabel");
    const qsizetype star = shown.indexOf(QLatin1Char('*'));
    if (star < 0) {
        label->setText(shown);
    } else {
        // Escaping keeps a "<" or "&" in a translation from being read as markup. Everything from
        // the star on is replaced: "Date *" keeps "Date " and gets the red star.
        label->setTextFormat(Qt::RichText);
        label->setText(shown.left(star).toHtmlEscaped() + QStringLiteral("<span style=\"color:#EF4444\">*</span>"));
    }
    return label;
}

// A label over its field, with an optional line beneath it for "Required".
QVBoxLayout* purchaseFieldColumn(QLabel* label, QWidget* field, QLabel* below = nullptr) {
    // The label and field come without a parent; they get one, and with it an owner, when this
    // column joins a layout that is installed on a widget.
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(label);
    column->addWidget(field);
    if (below != nullptr) {
        column->addWidget(below);
    }
    return column;
}

QLineEdit* purchaseTextField(const QString& objectName, const QString& hint, const QString& text = QString()) {
    auto* field = new QLineEdit(text);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    return field;
}

QLabel* requiredNote(const QString& objectName) {
    auto* note = new QLabel(Lang::translate(QStringLiteral("Required")));
    note->setObjectName(objectName);
    note->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
    // Hidden explicitly, so that showing the dialog does not show the note too; submitPurchase()
    // makes it visible when its field is empty.
    note->hide();
    return note;
}
} // namespace

// Builds the widgets first, then fills in the values of the mode, and only then connects the
// amount fields. Setting those values therefore recomputes nothing, and the refreshLines() call
// near the end is what shows the starting lines and amounts.
AddPurchaseDialog::AddPurchaseDialog(OnSaved onSaved, std::optional<Purchase> purchase, QWidget* parent)
    : QDialog(parent)
    , _onSaved(std::move(onSaved))
    , _entry(purchase) {
    setObjectName(QStringLiteral("addPurchaseDialog"));
    setModal(true);
    const bool edit = _entry.isEdit();
    setWindowTitle(Lang::translate(edit ? QStringLiteral("Edit Purchase") : QStringLiteral("Add Purchase")));
    const DesignScale& scale = DesignScale::instance();

    auto* outer = new QVBoxLayout(this);
    // Title, close icon and the line under them.
    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("purchaseDialogTitle"));
    title->setProperty("role", "heading");
    auto* line = new QLabel(
        Lang::translate(edit ? QStringLiteral("Update existing purchase") : QStringLiteral("Add new purchase")), this);
    line->setProperty("role", "muted");
    titles->addWidget(title);
    titles->addWidget(line);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("purchaseDialogClose"));
    close->setAutoRaise(true);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppTheme::textMuted()));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addLayout(titles, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);
    outer->addLayout(titleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, scale.w(8), 0);
    body->setSpacing(scale.h(14));

    // Supplier, date, reference.
    _supplier = new SuggestionField(
        [this](const QString& text) { return PurchaseEntry::matchingSuppliers(_suppliers, text); },
        [this](qsizetype position) {
            // position is an index into _suppliers, the list searched by the finder above. Both
            // callbacks read the member when called, so they work although loadSuppliers() fills
            // it later.
            const Supplier& supplier = _suppliers.at(position);
            return SuggestionField::Suggestion{supplier.fullName(), supplier.email.value_or(QString())};
        });
    _supplier->setObjectName(QStringLiteral("purchaseSupplier"));
    _supplier->setPlaceholderText(Lang::translate(QStringLiteral("Type supplier name")));
    _supplierRequired = requiredNote(QStringLiteral("purchaseSupplierRequired"));
    _date = new DateField(QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/MM/yyyy"), QDate(2020, 1, 1),
                          [] { return QDate(2030, 1, 1); });
    _date->setObjectName(QStringLiteral("purchaseDate"));
    _dateRequired = requiredNote(QStringLiteral("purchaseDateRequired"));
    _reference = purchaseTextField(QStringLiteral("purchaseReference"), QStringLiteral("null"));
    auto* headRow = new QHBoxLayout;
    headRow->setSpacing(scale.w(16));
    headRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Supplier Name *")), _supplier,
                                           _supplierRequired),
                       1);
    headRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Date *")), _date, _dateRequired), 1);
    headRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Reference")), _reference), 1);
    body->addLayout(headRow);

    // The line being added.
    auto* productsHeading = new QLabel(Lang::translate(QStringLiteral("Add Products")));
    productsHeading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    body->addWidget(productsHeading);
    _product = new SuggestionField([this](const QString& text) { return _products.match(text); },
                                   [this](qsizetype position) {
                                       // position counts in the catalogue held by _products, the
                                       // same one pickProduct() reads when a suggestion is chosen.
                                       const ProductPick& product = _products.products().at(position);
                                       return SuggestionField::Suggestion{
                                           product.name, QStringLiteral("SKU: ") + product.sku +
                                                             QStringLiteral(" | Stock: ") +
                                                             QString::number(product.quantity) +
                                                             QStringLiteral(" | Price: ") +
                                                             DecimalText::of(product.purchasePrice)};
                                   });
    _product->setObjectName(QStringLiteral("purchaseProduct"));
    // 100,000 products are looked through on the database reader, not at each keystroke here.
    _product->setAwayFinder([this](QString text) { return _products.matchAway(std::move(text)); });
    _product->setPlaceholderText(Lang::translate(QStringLiteral("Type product name or custom")));
    _price = purchaseTextField(QStringLiteral("purchasePrice"), QStringLiteral("0"), QStringLiteral("0"));
    _quantity = purchaseTextField(QStringLiteral("purchaseQuantity"), QStringLiteral("1"), QStringLiteral("1"));
    _lineTotal = purchaseTextField(QStringLiteral("purchaseLineTotal"), QString());
    // Only refreshAmounts() writes this field. addLine() is given the price and quantity, not this
    // text.
    _lineTotal->setReadOnly(true);
    auto* add = new QPushButton(this);
    add->setObjectName(QStringLiteral("purchaseAddLine"));
    add->setProperty("variant", "primary");
    add->setIcon(AppIcons::icon(QStringLiteral("plus"), Qt::white));
    add->setCursor(Qt::PointingHandCursor);
    auto* lineRow = new QHBoxLayout;
    lineRow->setSpacing(scale.w(12));
    lineRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Product Name")), _product), 3);
    lineRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Price")), _price), 1);
    lineRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Qty")), _quantity), 1);
    lineRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Total")), _lineTotal), 1);
    lineRow->addWidget(add, 0, Qt::AlignBottom);
    body->addLayout(lineRow);

    // The lines, or a box that says there are none.
    _linesArea = new QStackedWidget;
    _linesArea->setObjectName(QStringLiteral("purchaseLinesArea"));
    auto* none = new QFrame;
    none->setObjectName(QStringLiteral("purchaseNoLines"));
    none->setProperty("role", "card");
    auto* noneColumn = new QVBoxLayout(none);
    auto* cart = new QLabel;
    cart->setAlignment(Qt::AlignCenter);
    cart->setPixmap(AppIcons::pixmap(QStringLiteral("cart"), AppTheme::textMuted(), scale.r(36)));
    auto* noneText = new QLabel(Lang::translate(QStringLiteral("No products added")));
    noneText->setAlignment(Qt::AlignCenter);
    noneText->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* noneLine = new QLabel(Lang::translate(QStringLiteral("Add products above to create purchase")));
    noneLine->setAlignment(Qt::AlignCenter);
    noneLine->setProperty("role", "muted");
    noneColumn->addStretch();
    noneColumn->addWidget(cart);
    noneColumn->addWidget(noneText);
    noneColumn->addWidget(noneLine);
    noneColumn->addStretch();
    _linesModel = new PurchaseLinesModel(this);
    _lines = new PurchaseLinesView;
    _lines->setObjectName(QStringLiteral("purchaseLines"));
    _lines->setModel(_linesModel);
    auto* lineDelegate = new ListTableDelegate(_lines);
    lineDelegate->setActions({{QStringLiteral("delete"), QStringLiteral("trash"), QColor(0xFFEF4444),
                               QStringLiteral("Delete")}});
    _lines->setItemDelegate(lineDelegate);
    _lines->verticalHeader()->hide();
    _lines->setSelectionMode(QAbstractItemView::NoSelection);
    _lines->setShowGrid(false);
    _lines->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The call above sets the mode of all columns, so this exception for the remove column has to
    // follow it. Both need the model already set, as a header without a model has no such column
    // to address.
    _lines->horizontalHeader()->setSectionResizeMode(PurchaseLinesModel::remove, QHeaderView::Fixed);
    _lines->horizontalHeader()->resizeSection(PurchaseLinesModel::remove, scale.w(64));
    _lines->verticalHeader()->setDefaultSectionSize(scale.h(44));
    // The row is passed on as the position in _entry. The action's name is ignored, since delete
    // is the only action set.
    connect(lineDelegate, &ListTableDelegate::actionTriggered, this,
            [this](int row, const QString&) { removeProductFromList(row); });
    // A quantity typed in the table goes to setLineQuantity(), where _entry accepts or refuses it.
    connect(_linesModel, &PurchaseLinesModel::quantityEdited, this, &AddPurchaseDialog::setLineQuantity);
    // The order of the two pages matters: refreshLines() selects 0 for the empty box and 1 for the
    // table.
    _linesArea->addWidget(none);
    _linesArea->addWidget(_lines);
    _linesArea->setMinimumHeight(scale.h(170));
    body->addWidget(_linesArea);

    // Order tax, discount, shipping and status.
    _orderTax = purchaseTextField(QStringLiteral("purchaseOrderTax"), QStringLiteral("0"), QStringLiteral("0"));
    _discount = purchaseTextField(QStringLiteral("purchaseDiscount"), QStringLiteral("0"), QStringLiteral("0"));
    _shipping = purchaseTextField(QStringLiteral("purchaseShipping"), QStringLiteral("0"), QStringLiteral("0"));
    _statusChoice = new QComboBox;
    _statusChoice->setObjectName(QStringLiteral("purchaseStatus"));
    _statusChoice->addItems(purchaseStatusOptions);
    _statusChoice->setPlaceholderText(Lang::translate(QStringLiteral("Select")));
    auto* amountsRow = new QHBoxLayout;
    amountsRow->setSpacing(scale.w(12));
    amountsRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Order Tax")), _orderTax), 1);
    amountsRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Discount")), _discount), 1);
    amountsRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Shipping")), _shipping), 1);
    amountsRow->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Status *")), _statusChoice), 1);
    body->addLayout(amountsRow);

    _description = new QPlainTextEdit;
    _description->setObjectName(QStringLiteral("purchaseDescription"));
    _description->setPlaceholderText(Lang::translate(QStringLiteral("Add notes...")));
    // Room for three lines of the current font plus a scaled allowance: a line spacing of 16 gives
    // 48 + scale.h(24).
    _description->setFixedHeight(_description->fontMetrics().lineSpacing() * 3 + scale.h(24));
    body->addLayout(purchaseFieldColumn(purchaseFieldLabel(QStringLiteral("Description")), _description));
    body->addStretch();
    // The layout must be on content before this call, which also hands content over to the scroll
    // area.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Summary band and buttons stay in place.
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("purchaseSummary"));
    // The object name in the selector confines the style to the band. QLabel is itself a QFrame,
    // so a bare QFrame rule would also paint the two labels inside it.
    band->setStyleSheet(QStringLiteral("QFrame#purchaseSummary { background: %1; border-radius: %2px; }")
                            .arg(AppTheme::primaryLight().name())
                            .arg(scale.r(10)));
    auto* bandRow = new QHBoxLayout(band);
    _subtotalText = new QLabel(band);
    _subtotalText->setObjectName(QStringLiteral("purchaseSubtotal"));
    _totalText = new QLabel(band);
    _totalText->setObjectName(QStringLiteral("purchaseTotal"));
    _totalText->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(AppTheme::primaryDark().name()));
    bandRow->addStretch();
    bandRow->addWidget(_subtotalText);
    bandRow->addSpacing(scale.w(24));
    bandRow->addWidget(_totalText);
    outer->addWidget(band);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new BusyButton(Lang::translate(edit ? QStringLiteral("Update") : QStringLiteral("Submit")), this);
    _save->setObjectName(QStringLiteral("purchaseSave"));
    _save->setProperty("variant", "primary");
    connect(_save, &QPushButton::clicked, this, &AddPurchaseDialog::submitPurchase);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    outer->addLayout(buttons);
    outer->setContentsMargins(scale.w(28), scale.h(22), scale.w(28), scale.h(20));
    outer->setSpacing(scale.h(12));
    resize(scale.w(980), scale.h(860));

    // The state of the mode.
    if (purchase) {
        _supplier->setText(purchase->supplierName);
        _date->setDate(purchase->purchaseDay());
        _reference->setText(purchase->reference);
        _orderTax->setText(DecimalText::of(purchase->orderTax));
        _discount->setText(DecimalText::of(purchase->discount));
        _shipping->setText(DecimalText::of(purchase->shipping));
        _description->setPlainText(purchase->description.value_or(QString()));
        _status = purchase->status;
    } else {
        // Only a new purchase asks for a reference; an edited one keeps the reference set above.
        generateReference();
    }
    // A stored status that is none of the options stays chosen until the user picks one.
    _statusChoice->setCurrentIndex(static_cast<int>(purchaseStatusOptions.indexOf(_status)));
    // indexOf() gives -1 for a status outside the list, which leaves the combo without a choice.
    // The stored word is then shown as the placeholder while _status still holds it.
    if (_statusChoice->currentIndex() < 0) {
        _statusChoice->setPlaceholderText(_status);
    }
    // activated is emitted for the user's choices only, so setCurrentIndex() above cannot
    // overwrite _status. An index outside the list leaves _status as it was.
    connect(_statusChoice, &QComboBox::activated, this,
            [this](int index) { _status = purchaseStatusOptions.value(index, _status); });
    // Typing takes the note away at once; clearing the field does not bring it back until the next
    // submit.
    connect(_supplier, &QLineEdit::textChanged, this, [this] {
        if (!_supplier->text().isEmpty()) {
            _supplierRequired->hide();
        }
    });
    connect(_date, &QLineEdit::textChanged, this, [this] {
        if (!_date->text().isEmpty()) {
            _dateRequired->hide();
        }
    });
    connect(_product, &SuggestionField::picked, this, &AddPurchaseDialog::pickProduct);
    connect(add, &QPushButton::clicked, this, &AddPurchaseDialog::addProductToList);
    // The line total is left out because refreshAmounts() writes it; these five are the fields it
    // reads.
    for (QLineEdit* field : {_price, _quantity, _orderTax, _discount, _shipping}) {
        connect(field, &QLineEdit::textChanged, this, &AddPurchaseDialog::refreshAmounts);
    }
    loadSuppliers();
    refreshLines();
    // The catalogue is read on the database reader's thread; the product field offers nothing until
    // it is in.
    DetachedTask::start(loadProducts(), QStringLiteral("Purchase products load"));
}

// Reads on the calling thread, so the list is there before the constructor ends. A failure is
// reported but does not stop the dialog: the list is left empty, no supplier is suggested, and a
// name can still be typed.
void AddPurchaseDialog::loadSuppliers() {
    try {
        _suppliers = PurchaseEntry::storedSuppliers();
    } catch (const std::exception& error) {
        _suppliers.clear();
        AppNotifier::error(
            this,
            Lang::translate(QStringLiteral("Failed to load suppliers: %1")).arg(AppError::messageOf(error)));
    }
}

QCoro::Task<void> AddPurchaseDialog::loadProducts() {
    // The dialog can be closed and destroyed while the read is awaited. The pointer turns null
    // then, so after co_await no member may be touched before it has been checked.
    QPointer<AddPurchaseDialog> self(this);
    std::optional<ProductSuggestions::Catalogue> catalogue;
    QString failure;
    try {
        catalogue = co_await ProductSuggestions::read();
    } catch (const std::exception& error) {
        // Only the text is kept here; reporting it needs the dialog, and whether that still exists
        // is checked first.
        failure = AppError::messageOf(error);
    }
    if (!self) {
        // With no dialog left to take the catalogue, it is handed to discard() instead.
        if (catalogue) {
            ProductSuggestions::discard(std::move(*catalogue));
        }
        co_return;
    }
    if (catalogue) {
        // The catalogue must be in place before findAgain(), which lets text typed during the load
        // find its products.
        _products.take(std::move(*catalogue));
        _product->findAgain();
    } else {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Failed to load products: %1")).arg(failure));
    }
    // Set after a failure as well, so it says that the load has ended, not that there are
    // products.
    _productsLoaded = true;
}

void AddPurchaseDialog::generateReference() {
    try {
        _reference->setText(PurchaseEntry::nextReference());
    } catch (const std::exception& error) {
        // The field stays empty for the user to type a reference.
        AppNotifier::error(this, Lang::translate(QStringLiteral("No purchase reference could be made; type one:")) +
                                     QLatin1Char('\n') + AppError::messageOf(error));
    }
}

void AddPurchaseDialog::pickProduct(qsizetype position) {
    // A position outside the catalogue changes nothing, and an earlier pick stays.
    if (position < 0 || position >= _products.products().size()) {
        return;
    }
    // _picked holds a product of its own made from the catalogue entry. Its purchase price
    // replaces any price typed before, and the change signal then recomputes the line total.
    _picked = _products.products().at(position).toProduct();
    _price->setText(DecimalText::of(_picked->purchasePrice));
    // A quantity that reads as less than 1, such as "0", becomes 1, while a "5" typed before the
    // pick is kept.
    if (PurchaseEntry::wholeNumberOf(_quantity->text(), 0) < 1) {
        _quantity->setText(QStringLiteral("1"));
    }
}

// _entry judges the pick and the raw texts, and its outcome selects the message. The three
// refusals return early, so what was typed stays for correction; only an added or merged line goes
// on to clear the input row and refresh the table.
void AddPurchaseDialog::addProductToList() {
    switch (_entry.addLine(_picked, _quantity->text(), _price->text())) {
    case PurchaseEntry::LineOutcome::noProduct:
        AppNotifier::error(this, Lang::translate(QStringLiteral("Please select a product from the list")));
        return;
    case PurchaseEntry::LineOutcome::noQuantity:
        AppNotifier::error(this, Lang::translate(QStringLiteral("Quantity must be greater than 0")));
        return;
    case PurchaseEntry::LineOutcome::negativePrice:
        AppNotifier::error(this, Lang::translate(QStringLiteral("Price cannot be negative")));
        return;
    case PurchaseEntry::LineOutcome::added:
        AppNotifier::success(this, Lang::translate(QStringLiteral("Product added to list")));
        break;
    case PurchaseEntry::LineOutcome::merged:
        AppNotifier::info(this, Lang::translate(QStringLiteral("Product quantity updated")));
        break;
    }
    // Without this reset, pressing the add button again would pass the same product to addLine()
    // although the field looks empty.
    _picked.reset();
    _product->clear();
    _price->setText(QStringLiteral("0"));
    _quantity->setText(QStringLiteral("1"));
    refreshLines();
}

void AddPurchaseDialog::removeProductFromList(int position) {
    _entry.removeLine(position);
    AppNotifier::warning(this, Lang::translate(QStringLiteral("Product removed")));
    refreshLines();
}

void AddPurchaseDialog::setLineQuantity(int position, const QString& typed) {
    // On refusal neither the table's model nor the amounts are updated from here.
    if (!_entry.setLineQuantity(position, typed)) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Quantity must be greater than 0")));
        return;
    }
    // The number and order of lines are unchanged, so this one line and the amounts are enough and
    // the page of _linesArea can stay.
    _linesModel->setLine(position, _entry.lines().at(position));
    refreshAmounts();
}

// To be called whenever lines are added, merged or removed. It hands the model the full list,
// switches between the empty box and the table, and ends with the amounts, so callers need not
// refresh those themselves.
void AddPurchaseDialog::refreshLines() {
    _linesModel->setLines(_entry.lines());
    _linesArea->setCurrentIndex(_entry.lines().isEmpty() ? 0 : 1);
    refreshAmounts();
}

// Works out the three shown amounts anew from the field texts and the lines. The subtotal comes
// from the lines in _entry alone, so a product still being typed in the input row counts in its
// line total but not below until it is added.
void AddPurchaseDialog::refreshAmounts() {
    _lineTotal->setText(PurchaseEntry::lineTotal(_price->text(), _quantity->text()).toString());
    _subtotalText->setText(QStringLiteral("Subtotal: ") + _entry.subtotal().toString());
    _totalText->setText(QStringLiteral("Total: ") +
                        _entry.total(_orderTax->text(), _discount->text(), _shipping->text()).toString());
}

// Takes the texts as typed, without trimming or parsing. The lines are not part of it, as _entry
// already has them. The status comes from _status, not from the combo, which has no current item
// for a stored status outside its options.
PurchaseEntry::Form AddPurchaseDialog::form() const {
    PurchaseEntry::Form form;
    form.supplier = _supplier->text();
    form.date = _date->text();
    form.reference = _reference->text();
    form.orderTax = _orderTax->text();
    form.discount = _discount->text();
    form.shipping = _shipping->text();
    form.description = _description->toPlainText();
    form.status = _status;
    return form;
}

void AddPurchaseDialog::submitPurchase() {
    // Ignores another press while a save is running. The flag is set only after the checks, so a
    // refused form can be submitted again.
    if (_submitting) {
        return;
    }
    // The form's own check: the two required fields say so beneath them.
    _supplierRequired->setVisible(_supplier->text().isEmpty());
    _dateRequired->setVisible(_date->text().isEmpty());
    // This looks for empty text only: a supplier of one space passes here and goes on to
    // problemWith().
    if (_supplier->text().isEmpty() || _date->text().isEmpty()) {
        return;
    }
    // Gathered once, so the values checked are the very values saved.
    const PurchaseEntry::Form values = form();
    // The problem comes back as a text to translate; the dialog stays open and nothing is saved.
    if (const std::optional<QString> problem = _entry.problemWith(values)) {
        AppNotifier::error(this, Lang::translate(*problem));
        return;
    }
    _submitting = true;
    _save->setBusy(true);
    qint64 id = 0;
    try {
        id = _entry.save(values, _suppliers);
    } catch (const std::exception& error) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error)));
        // The button is freed and the dialog stays open with all its input, so the user can try
        // again.
        _submitting = false;
        _save->setBusy(false);
        return;
    }
    AppNotifier::success(this, Lang::translate(_entry.isEdit() ? QStringLiteral("Purchase updated successfully!")
                                                                : QStringLiteral("Purchase created successfully!")));
    _submitting = false;
    _save->setBusy(false);
    // Copied to a local because accept() closes the dialog, and what reacts to that may destroy
    // it. From there on only locals are used, and the callback runs with the dialog already
    // closed.
    const OnSaved onSaved = _onSaved;
    accept();
    // The callback may be empty, and calling an empty one would throw.
    if (onSaved) {
        onSaved(id);
    }
}
