/*
 * Collects goods going back to a supplier, with a settlement and an optional bill, and hands them
 * over as a result without saving it. Lines come from a chosen bill or are added by hand from a
 * product catalogue read in the background. _lines is the truth and showLines() rebuilds the table
 * and the total from it, so each change to the lines ends there. submit() checks the stock for all
 * lines and accepts only when nothing falls short; the shortfalls it finds mark the table until
 * the lines change.
 */
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_return_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_field.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/ledger_dialog_fields.h"
#include "providers/supplier_ledger_provider.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// Gives the untranslated text; the callers translate it. The credit note case leaves the switch
// for the last return, so the function also has an answer for a value outside the enumeration.
QString settlementExplanationOf(ReturnSettlement settlement) {
    switch (settlement) {
    case ReturnSettlement::refund:
        return QStringLiteral("Supplier pays cash back. Recorded for history; balance unchanged.");
    case ReturnSettlement::replacement:
        return QStringLiteral("Goods are swapped. No financial effect.");
    case ReturnSettlement::creditNote:
        break;
    }
    return QStringLiteral("A credit note is raised — your balance with this supplier drops.");
}

// The last of the table's five columns, the one with an empty heading. showLines() puts the trash
// icon there and the click handler compares with it, so it must stay behind the four text cells.
constexpr int returnDeleteColumn = 4;

// "Only 5 in stock", translated.
QString onlyInStockText(qint64 stock) {
    return Lang::translate(QStringLiteral("Only")) + QLatin1Char(' ') + QString::number(stock) +
           QLatin1Char(' ') + Lang::translate(QStringLiteral("in stock"));
}
} // namespace

// Builds the form inside a scroll area, connects the signals and then shows the empty list. The
// catalogue is not read here, so the dialog appears without waiting for it.
SupplierReturnDialog::SupplierReturnDialog(const Supplier& supplier, const QList<Purchase>& bills, QWidget* parent)
    : FinanceDialog(parent, Lang::translate(QStringLiteral("Return / replace to supplier")),
                    supplier.fullName() + QStringLiteral(" · ") +
                        Lang::translate(QStringLiteral("stock is reduced for every line")),
                    720)
    , _supplierId(supplier.id.value_or(0))
    , _bills(bills) {
    setObjectName(QStringLiteral("supplierReturnDialog"));
    const DesignScale& scale = DesignScale::instance();
    // The parent of most of the form's widgets. It goes into the scroll area near the end, so a
    // form taller than the window can still be reached, while the buttons stay outside it.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scale.h(12));

    auto* head = new QGridLayout;
    head->setHorizontalSpacing(scale.w(16));
    _bill = new QComboBox(body);
    _bill->setObjectName(QStringLiteral("returnBill"));
    // Takes index 0, so a bill's index in the box is one more than its index in _bills;
    // chooseBill() takes the one off again.
    _bill->addItem(Lang::translate(QStringLiteral("Not linked to a bill")));
    for (const Purchase& bill : _bills) {
        _bill->addItem(bill.reference);
    }
    _bill->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _bill->setMinimumContentsLength(16);
    _dateField = LedgerDialogFields::dateField(&_date, body);
    // Proposed by the ledger, but open to change; when cleared, the return is saved without a
    // reference.
    _reference = new QLineEdit(
        SupplierLedgerProvider::nextReference(SupplierLedgerProvider::LedgerTable::returns), body);
    _reference->setObjectName(QStringLiteral("returnReference"));
    _reference->setPlaceholderText(QStringLiteral("SR-0001"));
    head->addLayout(labelledColumn(Lang::translate(QStringLiteral("From purchase (optional)")), _bill), 0, 0);
    head->addLayout(labelledColumn(Lang::translate(QStringLiteral("Date")), _dateField), 0, 1);
    head->addLayout(labelledColumn(Lang::translate(QStringLiteral("Reference")), _reference), 0, 2);
    column->addLayout(head);

    auto* settlementCaption = new QLabel(Lang::translate(QStringLiteral("Settlement")), body);
    settlementCaption->setProperty("role", "fieldLabel");
    column->addWidget(settlementCaption);
    auto* chipRow = new QHBoxLayout;
    _chips = new QButtonGroup(this);
    // Exactly one chip stays checked, so there is a settlement at any time and submit() need not
    // check for it.
    _chips->setExclusive(true);
    const QList<std::pair<ReturnSettlement, QString>> chips{{ReturnSettlement::creditNote, QStringLiteral("Credit note")},
                                                            {ReturnSettlement::refund, QStringLiteral("Refund")},
                                                            {ReturnSettlement::replacement, QStringLiteral("Replacement")}};
    for (const auto& [settlement, label] : chips) {
        auto* chip = new QPushButton(Lang::translate(label), body);
        chip->setObjectName(QStringLiteral("settlement_") + ReturnSettlements::word(settlement));
        chip->setCheckable(true);
        // Checks the chip that matches the member's starting value, so that the chips, the
        // explanation and the result agree from the start.
        chip->setChecked(settlement == _settlement);
        // The settlement's number serves as the button id. idClicked casts it back and
        // settlementChip() looks a chip up by it, so the order of the chips on screen does not
        // matter.
        _chips->addButton(chip, static_cast<int>(settlement));
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    column->addLayout(chipRow);
    _explanation = new QLabel(Lang::translate(settlementExplanationOf(_settlement)), body);
    _explanation->setObjectName(QStringLiteral("settlementExplanation"));
    _explanation->setProperty("role", "muted");
    column->addWidget(_explanation);

    auto* productsCaption = new QLabel(Lang::translate(QStringLiteral("Add products")), body);
    productsCaption->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(productsCaption);
    auto* addRow = new QHBoxLayout;
    // The field works with positions in _products.products(). The first function finds the matches
    // for a text and the second describes one of them; picked later reports such a position to
    // pickProduct().
    _product = new SuggestionField([this](const QString& text) { return _products.match(text); },
                                   [this](qsizetype position) {
                                       const ProductPick& product = _products.products().at(position);
                                       return SuggestionField::Suggestion{
                                           product.name, QStringLiteral("SKU: ") + product.sku +
                                                             QStringLiteral(" | Stock: ") +
                                                             QString::number(product.quantity)};
                                   },
                                   body);
    _product->setObjectName(QStringLiteral("returnProduct"));
    // 100,000 products are looked through on the database reader, not at each keystroke here.
    _product->setAwayFinder([this](QString text) { return _products.matchAway(std::move(text)); });
    _product->setPlaceholderText(Lang::translate(QStringLiteral("Type product name or SKU")));
    _quantity = new QLineEdit(QStringLiteral("1"), body);
    _quantity->setObjectName(QStringLiteral("returnQuantity"));
    _quantity->setPlaceholderText(Lang::translate(QStringLiteral("Qty")));
    _unitCost = new QLineEdit(QStringLiteral("0"), body);
    _unitCost->setObjectName(QStringLiteral("returnUnitCost"));
    _unitCost->setPlaceholderText(Lang::translate(QStringLiteral("Unit cost")));
    _add = new QToolButton(body);
    _add->setObjectName(QStringLiteral("returnAddLine"));
    _add->setIcon(AppIcons::icon(QStringLiteral("add_circle"), AppTheme::primary()));
    addRow->addWidget(_product, 4);
    addRow->addWidget(_quantity, 1);
    addRow->addWidget(_unitCost, 1);
    addRow->addWidget(_add);
    column->addLayout(addRow);

    _linesArea = new QStackedWidget(body);
    auto* empty = new QLabel(Lang::translate(QStringLiteral("No products added")), body);
    empty->setObjectName(QStringLiteral("noReturnLines"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setFrameShape(QFrame::StyledPanel);
    _table = new QTableWidget(0, 5, body);
    _table->setObjectName(QStringLiteral("returnLines"));
    _table->setHorizontalHeaderLabels({Lang::translate(QStringLiteral("Product")), Lang::translate(QStringLiteral("Qty")),
                                       Lang::translate(QStringLiteral("Unit cost")),
                                       Lang::translate(QStringLiteral("Total")), QString()});
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionMode(QAbstractItemView::NoSelection);
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The order of these two pages counts: showLines() selects page 0 for the empty notice and
    // page 1 for the table.
    _linesArea->addWidget(empty);
    _linesArea->addWidget(_table);
    _linesArea->setMinimumHeight(scale.h(140));
    column->addWidget(_linesArea);

    _note = new QPlainTextEdit(body);
    _note->setObjectName(QStringLiteral("returnNote"));
    _note->setPlaceholderText(Lang::translate(QStringLiteral("Optional")));
    _note->setFixedHeight(scale.h(56));
    column->addLayout(labelledColumn(Lang::translate(QStringLiteral("Note")), _note));

    auto* totalBar = new QHBoxLayout;
    totalBar->addWidget(new QLabel(Lang::translate(QStringLiteral("Return value")), body));
    totalBar->addStretch();
    _totalLabel = new QLabel(body);
    _totalLabel->setObjectName(QStringLiteral("returnTotal"));
    _totalLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    totalBar->addWidget(_totalLabel);
    column->addLayout(totalBar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    content()->addWidget(scroll);
    addButtons(Lang::translate(QStringLiteral("Cancel")), Lang::translate(QStringLiteral("Save return")));

    connect(_bill, &QComboBox::activated, this, &SupplierReturnDialog::chooseBill);
    // The id is the settlement's number given to addButton().
    connect(_chips, &QButtonGroup::idClicked, this,
            [this](int id) { chooseSettlement(static_cast<ReturnSettlement>(id)); });
    connect(_product, &SuggestionField::picked, this, &SupplierReturnDialog::pickProduct);
    connect(_add, &QToolButton::clicked, this, &SupplierReturnDialog::addLine);
    // The table cannot be edited or selected in, so a click matters only in the trash column. The
    // table row equals the position in _lines, as showLines() writes them in the same order.
    connect(_table, &QTableWidget::cellClicked, this, [this](int row, int cell) {
        if (cell == returnDeleteColumn) {
            removeLine(row);
        }
    });
    connect(saveButton(), &QPushButton::clicked, this, &SupplierReturnDialog::submit);
    // Puts up the "No products added" page and the starting total before the dialog is seen.
    showLines();
    // The catalogue is read once the dialog is up; until then the product field offers nothing.
    QTimer::singleShot(0, this, [self = QPointer<SupplierReturnDialog>(this)] {
        if (self) {
            DetachedTask::start(self->loadProducts(), QStringLiteral("Return products load"));
        }
    });
}

// Gives null when no chip carries that settlement's number.
QAbstractButton* SupplierReturnDialog::settlementChip(ReturnSettlement settlement) const {
    return _chips->button(static_cast<int>(settlement));
}

// Reads the catalogue away from the dialog's own flow. Whatever the outcome, the member ends up
// with a usable catalogue, which is an empty one after a failure.
QCoro::Task<void> SupplierReturnDialog::loadProducts() {
    // The user may close the dialog during the read, and the members must not be touched then.
    QPointer<SupplierReturnDialog> self(this);
    std::optional<ProductSuggestions::Catalogue> catalogue;
    std::optional<QString> failure;
    try {
        catalogue = co_await ProductSuggestions::read();
    } catch (const std::exception& error) {
        // Only remembered here and shown further down, once it is certain that the dialog still
        // exists.
        failure = AppError::messageOf(error);
    }
    if (!self) {
        // A catalogue that arrives too late has no owner any more and is handed to discard()
        // instead of being kept.
        if (catalogue) {
            ProductSuggestions::discard(std::move(*catalogue));
        }
        co_return;
    }
    _products.take(catalogue ? std::move(*catalogue) : ProductSuggestions::Catalogue());
    // Set after a failed read too: it says that the reading is over, not that there are products.
    _productsLoaded = true;
    if (failure) {
        // Lines can still come from a bill.
        AppNotifier::error(this, Lang::translate(QStringLiteral("The products could not be read:")) +
                                     QLatin1Char('\n') + *failure);
    }
    // A text typed during the read was matched against an empty catalogue, so the search is run
    // again on the new one.
    _product->findAgain();
}

// Changes the member that submit() stores and the sentence below the chips. The lines and the
// total do not depend on the settlement.
void SupplierReturnDialog::chooseSettlement(ReturnSettlement settlement) {
    _settlement = settlement;
    _explanation->setText(Lang::translate(settlementExplanationOf(settlement)));
}

// Choosing a bill replaces the lines with that bill's items, including lines added by hand. Going
// back to index 0 only drops the link and leaves the lines. Index 1 is _bills.at(0).
void SupplierReturnDialog::chooseBill(int index) {
    if (index <= 0 || index > _bills.size()) {
        _chosenBill.reset();
        return;
    }
    const Purchase& bill = _bills.at(index - 1);
    _chosenBill = bill.id;
    _lines.clear();
    // The shortfalls belong to the lines just removed; kept, they would mark new lines of the same
    // product before any new check.
    _shortfalls.clear();
    for (const PurchaseItem& item : bill.items) {
        SupplierReturnItem line;
        line.productId = item.productId;
        line.productName = item.productName;
        // Starts from the full quantity and the price of the bill. The stock is not checked here,
        // only in submit(), so a line may ask for more than is left.
        line.quantity = item.quantity;
        line.unitCost = item.purchasePrice;
        _lines.append(line);
    }
    showLines();
}

// Keeps the position for addLine() and overwrites the unit cost with the product's purchase price,
// which the user may still change before adding.
void SupplierReturnDialog::pickProduct(qsizetype position) {
    if (position < 0 || position >= _products.products().size()) {
        return;
    }
    _chosenProduct = position;
    _unitCost->setText(_products.products().at(position).purchasePrice.toString());
}

// Checks the product, the quantity and the stock in that order and stops at the first fault,
// leaving the entry fields as typed so that the user can correct them.
void SupplierReturnDialog::addLine() {
    if (!_chosenProduct) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Select a product first")));
        return;
    }
    const ProductPick& product = _products.products().at(*_chosenProduct);
    // toInt() reports whether the whole text is an integer. "3" passes, while "2.5", "abc" or an
    // empty field count as 0 and are refused by the next check.
    bool whole = false;
    int quantity = _quantity->text().trimmed().toInt(&whole);
    if (!whole) {
        quantity = 0;
    }
    if (quantity <= 0) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Quantity must be greater than 0")));
        return;
    }
    // Looks at this line alone and at the stock as it was when the catalogue was read. With 5 in
    // stock, two lines of 3 for the same product both pass here; submit() then has the whole list
    // checked.
    if (quantity > product.quantity) {
        AppNotifier::error(this, onlyInStockText(product.quantity));
        return;
    }
    const std::optional<Money> cost = Money::parse(_unitCost->text().trimmed());
    SupplierReturnItem line;
    line.productId = product.id.value_or(0);
    line.productName = product.name;
    line.quantity = quantity;
    // A cost that cannot be read falls back to the product's purchase price. A typed 0 can be read
    // and therefore stays 0.
    line.unitCost = cost.value_or(product.purchasePrice);
    _lines.append(line);
    // Earlier shortfalls were found for a different list and have to be found anew by the next
    // submit().
    _shortfalls.clear();
    // The next line needs a new pick; a second click on the add button gives the "Select a product
    // first" message and not a double line.
    _chosenProduct.reset();
    _product->clear();
    _quantity->setText(QStringLiteral("1"));
    _unitCost->setText(QStringLiteral("0"));
    showLines();
}

// Takes a table row, which is also the position in _lines. A row outside the list is ignored.
void SupplierReturnDialog::removeLine(int row) {
    if (row < 0 || row >= _lines.size()) {
        return;
    }
    _lines.removeAt(row);
    _shortfalls.clear();
    showLines();
}

// Added up anew at each call, so the label and the saved return cannot drift apart. No lines give
// the value of a fresh Money.
Money SupplierReturnDialog::total() const {
    Money sum;
    for (const SupplierReturnItem& line : _lines) {
        sum += line.totalCost();
    }
    return sum;
}

// Rebuilds the table from _lines and _shortfalls, and has to be called after a change to either.
// It also picks the page and writes the total, so the callers need no further step.
void SupplierReturnDialog::showLines() {
    _table->setRowCount(static_cast<int>(_lines.size()));
    for (int row = 0; row < _lines.size(); ++row) {
        const SupplierReturnItem& line = _lines.at(row);
        const QStringList cells{line.productName, QString::number(line.quantity), line.unitCost.toString(),
                                line.totalCost().toString()};
        for (int cell = 0; cell < cells.size(); ++cell) {
            // The table owns its items and deletes the one that was in the cell before, so
            // repeated rebuilds do not pile up.
            _table->setItem(row, cell, new QTableWidgetItem(cells.at(cell)));
        }
        // A line the stock cannot cover says so on itself.
        const auto shortfall = _shortfalls.constFind(line.productId);
        if (shortfall != _shortfalls.cend() && line.quantity > 0) {
            QTableWidgetItem* product = _table->item(row, 0);
            // The mark changes only the cell's text; the name in _lines, which is saved, stays as
            // it was.
            product->setText(line.productName + QStringLiteral(" — ") + onlyInStockText(shortfall.value()));
            product->setToolTip(onlyInStockText(shortfall.value()));
            product->setForeground(AppTheme::danger());
        }
        auto* remove = new QTableWidgetItem(AppIcons::icon(QStringLiteral("trash"), AppTheme::danger()), QString());
        remove->setToolTip(Lang::translate(QStringLiteral("Delete")));
        _table->setItem(row, returnDeleteColumn, remove);
    }
    // Page 0 is the empty notice and page 1 the table, in the order the constructor added them.
    _linesArea->setCurrentIndex(_lines.isEmpty() ? 0 : 1);
    _totalLabel->setText(total().toString());
}

// Accepts only when there is at least one line and the stock check finds nothing short. On any
// other way out the dialog stays open with its lines.
void SupplierReturnDialog::submit() {
    if (_lines.isEmpty()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Add at least one product")));
        return;
    }
    // The stock is checked before the dialog closes, so that nothing typed is lost to a refusal.
    try {
        // The result is kept in the member because showLines() reads it to mark the lines. If the
        // check itself throws, the message is shown and the return is not accepted.
        _shortfalls = SupplierLedgerProvider::returnStockShortfalls(_lines);
    } catch (const std::exception& error) {
        AppNotifier::error(this, AppError::messageOf(error));
        return;
    }
    if (!_shortfalls.isEmpty()) {
        // Marks each line that falls short, while the loop below reports only the first of them in
        // list order, so that the user does not get a row of messages.
        showLines();
        for (const SupplierReturnItem& line : _lines) {
            if (const auto shortfall = _shortfalls.constFind(line.productId);
                shortfall != _shortfalls.cend()) {
                AppNotifier::error(this, line.productName + QStringLiteral(": ") +
                                             onlyInStockText(shortfall.value()));
                break;
            }
        }
        return;
    }
    SupplierReturn back;
    back.supplierId = _supplierId;
    // Empty when the return is not linked to a bill.
    back.purchaseId = _chosenBill;
    back.reference = LedgerDialogFields::trimmedOrNothing(_reference->text());
    back.returnDate = _date;
    // Taken from the same lines that are stored below, so the amount matches the items.
    back.totalAmount = total();
    back.settlement = _settlement;
    back.note = LedgerDialogFields::trimmedOrNothing(_note->toPlainText());
    back.items = _lines;
    // Has to be in place before accept(), since the caller looks for it as soon as the dialog
    // reports that it was accepted.
    _result = back;
    accept();
}
