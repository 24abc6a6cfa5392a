/*
 * Builds the dialog in which a cashier adds a load, a digital transfer or a plain service to the
 * cart. The constructor makes the shared fields and the form pages, takes over the Enter key,
 * applies what the offer asks for and calls _refresh. Clicks and list choices change the selection
 * members and then call _refresh, which redraws chips, page, lists and toggles from them; typed
 * text stays in its fields until addService reads it. addService checks the entries, builds a
 * ServiceLine, hands it to the add action and accepts. Closing by any button runs through done(),
 * which gives Enter back.
 */
#include "desktop_screens/pos/service_sale_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "models/digital_transfer_terms.h"
#include "providers/till_amount.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The green also marks "Via Cash" in the fee toggle, so a change to it shows in both toggles.
const QColor cashInGreen(0x16, 0xA3, 0x4A);
const QColor cashOutOrange(0xEA, 0x58, 0x0C);
const QColor accountBlue(0x25, 0x63, 0xEB);

// The plain services and the description each starts with.
struct PlainService {
    // Compared letter by letter with the selected kind, so it must stay the same text as in
    // kinds() and in the selectService calls of _applyPreset.
    const char* kind;
    const char* description;
};
const PlainService plainServices[] = {
    {"Bag", "Shopping bag"},
    {"Delivery", "Home delivery"},
    {"Installation", "Installation service"},
    {"Repair", "Repair service"},
};

// Returns nullptr for a kind that is not in the table, as for the load and the transfer; the
// caller has to test for it before making a string.
const char* plainDescriptionOf(const QString& kind) {
    for (const PlainService& service : plainServices) {
        if (kind == QLatin1String(service.kind)) {
            return service.description;
        }
    }
    return nullptr;
}

// An amount as a field shows it: whole amounts without decimals, others exactly.
QString serviceFieldAmount(Money amount) {
    // Besides being shown, this text is put into the amount field and parsed again by addService,
    // so decimals may be dropped only when the remainder is zero; otherwise choosing a package
    // would change its price.
    return amount.minorUnits() % Money::minorUnitsPerUnit == 0 ? amount.toString(0) : amount.toString();
}

QLabel* serviceFieldLabel(const char* text, QWidget* parent) {
    auto* label = new QLabel(Lang::translate(QString::fromLatin1(text)), parent);
    label->setStyleSheet(QStringLiteral("color: #64748B; font-weight: 700; font-size: 12px;"));
    return label;
}

// A label above its control, as one column.
QVBoxLayout* serviceLabelled(const char* label, QWidget* control, QWidget* parent) {
    // The column has no parent: the caller owns it until it adds it to a layout. That is also when
    // Qt moves the control under the page, whatever parent it was created with. A null control
    // gives the label alone.
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(serviceFieldLabel(label, parent));
    if (control != nullptr) {
        column->addWidget(control);
    }
    return column;
}

QLineEdit* serviceTextField(const QString& objectName, const char* hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(Lang::translate(QString::fromLatin1(hint)));
    return field;
}

// A field with the currency symbol in front of it, in the label given.
QWidget* serviceRupeeBox(QLineEdit* field, QLabel* currency, QWidget* parent) {
    // The row takes over both the field and the label, so they move, hide and show together with
    // the box. The symbol written here is only the first one; showAmountsAgain writes it anew.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    currency->setText(MoneyText::fieldPrefix());
    row->addWidget(currency);
    row->addWidget(field, 1);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return box;
}

// A package as its drop-down offers it: its name and its price, "Daily - Rs 100".
QString servicePackageEntry(const SimPackage& package) {
    return package.name + QStringLiteral(" - ") + MoneyText::shownAround(serviceFieldAmount(package.price));
}

QPushButton* serviceFlatButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Enter belongs to the add action, never to whichever button had the focus last.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Only paints. A part holds no checked state of its own; which one counts as chosen is decided by
// the caller from the member behind the toggle.
void paintTogglePart(QPushButton* part, const QColor& colour, bool chosen) {
    part->setStyleSheet(chosen ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700;"
                                                " border: none; border-radius: 6px; padding: 8px; }")
                                     .arg(colour.name())
                               : QStringLiteral("QPushButton { background: transparent; color: #64748B;"
                                                " border: none; border-radius: 6px; padding: 8px; }"));
}

// The frame does not make the two buttons exclude each other. That comes from _refresh, which
// compares both with one string member, so at most one can match.
QWidget* serviceToggle(QPushButton* first, QPushButton* second, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setStyleSheet(QStringLiteral("QFrame { background: #F1F5F9; border-radius: 8px; }"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return frame;
}

} // namespace

// These untranslated texts are the keys of _chips and the values of _selectedService; only the
// chip captions are translated. The order here is the order of the chips on screen. The list is
// built once, on the first call.
const QStringList& ServiceSaleDialog::kinds() {
    static const QStringList all{QString::fromLatin1(easyLoad), QString::fromLatin1(digitalTransfer),
                                 QStringLiteral("Bag"),         QStringLiteral("Delivery"),
                                 QStringLiteral("Installation"), QStringLiteral("Repair")};
    return all;
}

// Gives nullptr for a kind that has no chip, and for any kind before the constructor has filled
// the map.
QPushButton* ServiceSaleDialog::chip(const QString& kind) const {
    return _chips.value(kind);
}

// Drops at most one closing zero from the two-decimal text: "500.00" becomes "500.0" and "12.50"
// becomes "12.5", while "12.35" stays. At least one decimal is therefore left, unlike in
// serviceFieldAmount.
QString ServiceSaleDialog::summaryAmount(Money amount) {
    QString text = amount.toString(2);
    if (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

// The order of the steps matters: _refresh touches all the pages, lists, toggles and the add
// button, and _fillPackages needs the package list, so neither may run until the whole dialog is
// built. The offer and the add action are moved into members because the lambdas and later choices
// go on using them.
ServiceSaleDialog::ServiceSaleDialog(Offer offer, AddAction onAdd, QWidget* parent)
    : OverlayDialog(parent, OutsideClick::closes)
    , _offer(std::move(offer))
    , _onAdd(std::move(onAdd)) {
    setObjectName(QStringLiteral("serviceSaleDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Add Service / Transfer")));
    setModal(true);
    const DesignScale& scale = DesignScale::instance();

    // Built before the forms: the forms place them.
    _title = serviceTextField(QStringLiteral("serviceTitleField"), "Enter title", this);
    _description = serviceTextField(QStringLiteral("serviceDescriptionField"), "Enter service details", this);
    _amount = serviceTextField(QStringLiteral("serviceAmountField"), "Enter amount", this);
    _fee = serviceTextField(QStringLiteral("serviceFeeField"), "e.g. 20", this);
    _phone = serviceTextField(QStringLiteral("servicePhoneField"), "03xx-xxxxxxx", this);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _amountCurrency = new QLabel(this);
    _amountBox = serviceRupeeBox(_amount, _amountCurrency, this);
    _amountLabel = serviceFieldLabel("Load Amount (Rs) *", this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(16));
    outer->addWidget(_buildHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    column->addWidget(serviceFieldLabel("Select Service Type", body));
    auto* chips = new QGridLayout;
    int position = 0;
    for (const QString& kind : kinds()) {
        // All chips share one object name; the "kind" property set next tells them apart.
        QPushButton* chip = serviceFlatButton(Lang::translate(kind), QStringLiteral("serviceChip"), body);
        chip->setProperty("kind", kind);
        // The kind is captured by value, since the lambda outlives the loop's reference. A click
        // on the chip already chosen runs selectService too, and so clears the entries again.
        connect(chip, &QPushButton::clicked, this, [this, kind] { selectService(kind); });
        _chips.insert(kind, chip);
        // Three chips to a row: "Installation", at position 4, lands in row 4 / 3 = 1 and column 4
        // % 3 = 1.
        chips->addWidget(chip, position / 3, position % 3);
        ++position;
    }
    column->addLayout(chips);

    // The order in which pages are added has no meaning, as _refresh picks the page by pointer and
    // not by index.
    _forms = new QStackedWidget(body);
    _noKindPage = _buildNoKindHint();
    _easyLoadPage = _buildEasyLoadForm();
    _transferPage = _buildTransferForm();
    _plainPage = _buildPlainForm();
    _forms->addWidget(_noKindPage);
    _forms->addWidget(_easyLoadPage);
    _forms->addWidget(_transferPage);
    _forms->addWidget(_plainPage);
    column->addWidget(_forms);
    column->addStretch();
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    _cancel = serviceFlatButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("serviceCancelButton"), this);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _add = serviceFlatButton(Lang::translate(QStringLiteral("Add to Cart")), QStringLiteral("serviceAddButton"), this);
    _add->setIcon(AppIcons::icon(QStringLiteral("cart"), Qt::white));
    _add->setProperty("variant", "primary");
    connect(_add, &QPushButton::clicked, this, [this] { addService(); });
    buttons->addStretch();
    buttons->addWidget(_cancel);
    buttons->addWidget(_add);
    outer->addLayout(buttons);
    setFixedWidth(scale.w(600));

    // Enter adds the line while the dialog is open; whoever had Enter gets it back afterwards.
    _previousEnter = ShortcutContextManager::save();
    ShortcutContextManager::setEnterHandler([this] { addService(); }, this);
    _holdsEnter = true;

    // The preset comes last because it fills fields and lists made above. Its load and transfer
    // branches only set members and texts, so the _refresh after it is what brings them on screen.
    _applyPreset();
    _refresh();
}

// Covers a dialog destroyed without passing through done(), whose Enter handler would otherwise
// still be registered with a captured pointer to it. After done() this does nothing.
ServiceSaleDialog::~ServiceSaleDialog() {
    _releaseEnter();
}

// The width repeats the fixed width set in the constructor; the two have to be changed together.
// Forms taller than the height left to them scroll.
QSize ServiceSaleDialog::sizeHint() const {
    const DesignScale& scale = DesignScale::instance();
    return {scale.w(600), scale.h(720)};
}

QWidget* ServiceSaleDialog::_buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(header);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("mobile"), AppTheme::primary(), 28));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Add Service / Transfer")), header);
    title->setProperty("role", "heading");
    auto* subtitle = new QLabel(Lang::translate(QStringLiteral("Select a service to add to cart")), header);
    subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    QPushButton* close = serviceFlatButton(QStringLiteral("✕"), QStringLiteral("serviceCloseButton"), header);
    close->setStyleSheet(QStringLiteral("QPushButton { background: #F1F5F9; border-radius: 14px; min-width: 28px;"
                                        " min-height: 28px; }"));
    // Like Cancel, this goes through reject() and from there to done(), so the Enter handler is
    // released whichever of them is clicked.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(icon);
    row->addLayout(titles, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* ServiceSaleDialog::_buildNoKindHint() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* hand = new QLabel(QStringLiteral("☝"), page);
    hand->setAlignment(Qt::AlignCenter);
    hand->setStyleSheet(QStringLiteral("font-size: 40px; color: #94A3B8;"));
    auto* text = new QLabel(Lang::translate(QStringLiteral("Select a service type to continue")), page);
    text->setObjectName(QStringLiteral("serviceNoKindHint"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #64748B;"));
    column->addStretch();
    column->addWidget(hand);
    column->addWidget(text);
    column->addStretch();
    return page;
}

// Makes the lists but not the amount field: the page only keeps an empty slot for it, which
// _refresh fills when this page is shown.
QWidget* ServiceSaleDialog::_buildEasyLoadForm() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0);
    _simBox = new QComboBox(page);
    // Sizes the list by the ten characters set below and not by its longest entry, so a long SIM
    // name cannot push the form beyond the dialog's fixed width.
    _simBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _simBox->setMinimumContentsLength(10);
    _simBox->setObjectName(QStringLiteral("serviceSimBox"));
    _simBox->setPlaceholderText(Lang::translate(QStringLiteral("Choose SIM")));
    // SIM names and numbers are data: shown as they are.
    for (const Sim& sim : std::as_const(_offer.sims)) {
        QString entry = sim.name + QLatin1Char(' ');
        if (sim.number && !sim.number->isEmpty()) {
            entry += QStringLiteral("(") + *sim.number + QStringLiteral(")");
        }
        // Entry i has to be SIM i of the offer: _chooseSim uses the index straight into
        // _offer.sims, and _refresh goes the other way. Skipping or sorting entries here would
        // select the wrong SIM.
        _simBox->addItem(entry);
    }
    // Index -1 means nothing is chosen and lets the placeholder show. The signal is connected only
    // further down, after the filling, so that no index change can reach _chooseSim while the
    // package list does not exist yet.
    _simBox->setCurrentIndex(-1);
    _packageBox = new QComboBox(page);
    _packageBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _packageBox->setMinimumContentsLength(10);
    _packageBox->setObjectName(QStringLiteral("servicePackageBox"));
    _packageBox->setPlaceholderText(Lang::translate(QStringLiteral("Custom Amount")));
    connect(_simBox, &QComboBox::currentIndexChanged, this, [this](int index) { _chooseSim(index); });
    connect(_packageBox, &QComboBox::currentIndexChanged, this, [this](int index) { _choosePackage(index); });

    auto* choices = new QHBoxLayout;
    choices->addLayout(serviceLabelled("Select SIM *", _simBox, page), 1);
    choices->addLayout(serviceLabelled("Package (Optional)", _packageBox, page), 1);
    column->addLayout(choices);
    _easyLoadAmountSlot = new QVBoxLayout;
    _easyLoadAmountSlot->setSpacing(4);
    column->addLayout(_easyLoadAmountSlot);
    column->addStretch();
    return page;
}

QWidget* ServiceSaleDialog::_buildTransferForm() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0);
    _accountBox = new QComboBox(page);
    _accountBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _accountBox->setMinimumContentsLength(10);
    _accountBox->setObjectName(QStringLiteral("serviceAccountBox"));
    _accountBox->setPlaceholderText(Lang::translate(QStringLiteral("Choose Account")));
    for (const DigitalAccount& account : std::as_const(_offer.accounts)) {
        // As with the SIMs, the position in the list is the position in _offer.accounts, on which
        // _chooseAccount and _refresh both rely.
        _accountBox->addItem(account.bankName + QStringLiteral(" (") + account.accountTitle + QStringLiteral(")"));
    }
    _accountBox->setCurrentIndex(-1);
    connect(_accountBox, &QComboBox::currentIndexChanged, this, [this](int index) { _chooseAccount(index); });

    _cashIn = serviceFlatButton(Lang::translate(QString::fromLatin1(cashIn)), QStringLiteral("serviceCashInButton"), page);
    _cashOut =
        serviceFlatButton(Lang::translate(QString::fromLatin1(cashOut)), QStringLiteral("serviceCashOutButton"), page);
    // Changing the direction leaves the amount, fee and account as they are; only the toggle
    // colours and the note below the form follow.
    connect(_cashIn, &QPushButton::clicked, this, [this] {
        _transactionType = QString::fromLatin1(cashIn);
        _refresh();
    });
    connect(_cashOut, &QPushButton::clicked, this, [this] {
        _transactionType = QString::fromLatin1(cashOut);
        _refresh();
    });
    // Without any account the list would open empty: it says where accounts are made instead.
    _noAccountsNote = new QLabel(Lang::translate(QString::fromLatin1(noAccountsText)), page);
    _noAccountsNote->setObjectName(QStringLiteral("serviceNoAccountsNote"));
    _noAccountsNote->setWordWrap(true);
    _noAccountsNote->setStyleSheet(QStringLiteral("QLabel { background: #FFFBEB; color: #92400E; border: 1px solid #FDE68A;"
                                                  " border-radius: 8px; padding: 8px; }"));
    // Decided once, because the offer's accounts do not change while the dialog lives. List and
    // note share a column and exactly one of them is shown.
    _accountBox->setVisible(!_offer.accounts.isEmpty());
    _noAccountsNote->setVisible(_offer.accounts.isEmpty());
    auto* choices = new QHBoxLayout;
    QVBoxLayout* accountColumn = serviceLabelled("Select Digital Account *", _accountBox, page);
    accountColumn->addWidget(_noAccountsNote);
    choices->addLayout(accountColumn, 1);
    choices->addLayout(serviceLabelled("Transaction Type *", serviceToggle(_cashIn, _cashOut, page), page), 1);
    column->addLayout(choices);

    _transferAmountSlot = new QVBoxLayout;
    _transferAmountSlot->setSpacing(4);
    column->addLayout(_transferAmountSlot);

    _feeByCash =
        serviceFlatButton(Lang::translate(QString::fromLatin1(viaCash)), QStringLiteral("serviceFeeCashButton"), page);
    _feeByAccount = serviceFlatButton(Lang::translate(QString::fromLatin1(viaAccount)),
                                      QStringLiteral("serviceFeeAccountButton"), page);
    connect(_feeByCash, &QPushButton::clicked, this, [this] {
        _feePaymentMethod = QString::fromLatin1(viaCash);
        _refresh();
    });
    connect(_feeByAccount, &QPushButton::clicked, this, [this] {
        _feePaymentMethod = QString::fromLatin1(viaAccount);
        _refresh();
    });
    auto* feeRow = new QHBoxLayout;
    _feeCurrency = new QLabel(page);
    feeRow->addLayout(
        serviceLabelled("Service Fee / Profit (Rs)", serviceRupeeBox(_fee, _feeCurrency, page), page), 1);
    feeRow->addLayout(serviceLabelled("Fee Paid Via", serviceToggle(_feeByCash, _feeByAccount, page), page), 1);
    column->addLayout(feeRow);
    column->addLayout(serviceLabelled("Customer Phone (Optional)", _phone, page));

    // Left without text here; _refresh writes it according to the transaction type.
    _transferNote = new QLabel(page);
    _transferNote->setObjectName(QStringLiteral("serviceTransferNote"));
    _transferNote->setWordWrap(true);
    _transferNote->setStyleSheet(QStringLiteral("QLabel { background: #EFF6FF; color: #1E3A8A; border: 1px solid #BFDBFE;"
                                                " border-radius: 8px; padding: 10px; }"));
    column->addWidget(_transferNote);
    column->addStretch();
    return page;
}

// One page serves all four plain kinds. What differs between them is the title and description
// that selectService fills in, both of which the cashier may overwrite.
QWidget* ServiceSaleDialog::_buildPlainForm() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0);
    auto* row = new QHBoxLayout;
    row->addLayout(serviceLabelled("Service Title *", _title, page), 1);
    _plainAmountSlot = new QVBoxLayout;
    _plainAmountSlot->setSpacing(4);
    row->addLayout(_plainAmountSlot, 1);
    column->addLayout(row);
    column->addLayout(serviceLabelled("Description (Optional)", _description, page));
    column->addStretch();
    return page;
}

// Runs once, from the constructor. The load and transfer branches set the members directly because
// selectService would clear the selection again; the plain kinds have nothing more to select and
// go through it like a click.
void ServiceSaleDialog::_applyPreset() {
    if (!_offer.mode) {
        return;
    }
    switch (*_offer.mode) {
    case ServiceMode::easyLoad:
    case ServiceMode::packageLoad: {
        _selectedService = QString::fromLatin1(easyLoad);
        if (_offer.initialSimId) {
            for (const Sim& sim : std::as_const(_offer.sims)) {
                // An id that is not among the offered SIMs leaves the choice empty; the cashier
                // then has to pick one before addService goes on.
                if (sim.id == _offer.initialSimId) {
                    _selectedSim = sim;
                    break;
                }
            }
        }
        // Only the package mode chooses a package in advance, the SIM's first, with its price in
        // the amount field. The easy load mode stops at the SIM, and so does a SIM that has no
        // packages.
        if (*_offer.mode == ServiceMode::packageLoad && _selectedSim && _selectedSim->id) {
            const QList<SimPackage> offered = _offer.packagesBySim.value(*_selectedSim->id);
            if (!offered.isEmpty()) {
                _selectedPackage = offered.first();
                _amount->setText(serviceFieldAmount(offered.first().price));
            }
        }
        // Puts the chosen SIM's entries into the list, without selecting one. They must be there
        // before the constructor's _refresh sets the list to the chosen package.
        _fillPackages();
        break;
    }
    case ServiceMode::digitalCashIn:
    case ServiceMode::digitalCashOut:
        _selectedService = QString::fromLatin1(digitalTransfer);
        if (_offer.initialAccountId) {
            for (const DigitalAccount& account : std::as_const(_offer.accounts)) {
                if (account.id == _offer.initialAccountId) {
                    _selectedAccount = account;
                    break;
                }
            }
        }
        // Both digital modes share this branch, so the direction comes from this value and not
        // from the mode. Without it the type keeps its initial value and the fee stays empty. A
        // cash-in starts with a fee of 10, any other type with 20; the cashier can change both.
        if (_offer.initialDigitalTxType) {
            _transactionType = *_offer.initialDigitalTxType;
            _fee->setText(_transactionType == QLatin1String(cashIn) ? QStringLiteral("10") : QStringLiteral("20"));
        }
        break;
    case ServiceMode::bag:
        selectService(QStringLiteral("Bag"));
        break;
    case ServiceMode::delivery:
        selectService(QStringLiteral("Delivery"));
        break;
    case ServiceMode::installation:
        selectService(QStringLiteral("Installation"));
        break;
    case ServiceMode::repair:
        selectService(QStringLiteral("Repair"));
        break;
    }
}

// Starts the entry afresh: SIM, package, account, amount, fee and phone do not carry over to
// another kind. The transaction type and the way the fee is paid do stay. The selections are
// dropped before _fillPackages, which reads the SIM, and before _refresh, which reads them all.
void ServiceSaleDialog::selectService(const QString& kind) {
    _selectedService = kind;
    _selectedSim.reset();
    _selectedPackage.reset();
    _selectedAccount.reset();
    _amount->clear();
    _fee->clear();
    _phone->clear();
    _title->setText(kind);
    if (const char* description = plainDescriptionOf(kind)) {
        _description->setText(QString::fromLatin1(description));
    }
    _fillPackages();
    _refresh();
}

void ServiceSaleDialog::_chooseSim(int index) {
    // A combo box reports -1 when nothing is selected; that is no choice of the cashier's and must
    // not clear anything.
    if (index < 0 || index >= _offer.sims.size()) {
        return;
    }
    _selectedSim = _offer.sims.at(index);
    // Packages belong to a SIM, so a package and the price it filled in cannot outlive a change of
    // SIM. An amount typed by hand is cleared as well.
    _selectedPackage.reset();
    _amount->clear();
    _fillPackages();
    _refresh();
}

void ServiceSaleDialog::_choosePackage(int index) {
    if (index < 0) {
        return;
    }
    const QList<SimPackage> offered =
        _selectedSim && _selectedSim->id ? _offer.packagesBySim.value(*_selectedSim->id) : QList<SimPackage>();
    // The first entry stands for no package.
    if (index == 0 || index - 1 >= offered.size()) {
        // After this, _refresh finds no package and sets the list back to -1, so it shows its
        // "Custom Amount" placeholder. The same entry can then be chosen again and still counts as
        // a change.
        _selectedPackage.reset();
        _amount->clear();
    } else {
        // Entry 0 is taken by "No Package", so packages are shifted by one: entry 3 is
        // offered.at(2).
        _selectedPackage = offered.at(index - 1);
        _amount->setText(serviceFieldAmount(_selectedPackage->price));
    }
    _refresh();
}

// Unlike a change of SIM, this keeps amount and fee: neither depends on the account.
void ServiceSaleDialog::_chooseAccount(int index) {
    if (index < 0 || index >= _offer.accounts.size()) {
        return;
    }
    _selectedAccount = _offer.accounts.at(index);
    _refresh();
}

// The package entries of the chosen SIM: "No Package (Custom Amount)", then its packages.
void ServiceSaleDialog::_fillPackages() {
    // Clearing and refilling can change the current index. Unblocked, that could call
    // _choosePackage with 0, which would drop the chosen package and empty the amount that
    // _applyPreset has just filled in.
    const QSignalBlocker quiet(_packageBox);
    _packageBox->clear();
    _packageBox->addItem(Lang::translate(QStringLiteral("No Package (Custom Amount)")));
    if (_selectedSim && _selectedSim->id) {
        for (const SimPackage& package : _offer.packagesBySim.value(*_selectedSim->id)) {
            _packageBox->addItem(servicePackageEntry(package));
        }
    }
    // No entry is selected, even when a package is chosen; callers have to let _refresh run
    // afterwards to show it.
    _packageBox->setCurrentIndex(-1);
}

// Renews only the texts that carry the currency, and reads or changes no typed figure. It avoids
// _fillPackages on purpose, since that would take the selection off the list.
void ServiceSaleDialog::showAmountsAgain() {
    for (QLabel* currency : {_amountCurrency, _feeCurrency}) {
        currency->setText(MoneyText::fieldPrefix());
    }
    // The entries are written again in their places: the package chosen stays chosen, and the amount
    // it filled in (or what was typed over it) stays.
    const QList<SimPackage> offered = _selectedSim && _selectedSim->id
                                          ? _offer.packagesBySim.value(*_selectedSim->id)
                                          : QList<SimPackage>();
    // Package i sits at entry i + 1, behind "No Package", which has no price and is left alone.
    // The second bound stops at the end of the list should it hold fewer entries than the SIM has
    // packages.
    for (int i = 0; i < offered.size() && i + 1 < _packageBox->count(); ++i) {
        _packageBox->setItemText(i + 1, servicePackageEntry(offered.at(i)));
    }
}

// Draws the dialog from the selection members and writes none of them, so it can be called at any
// time and any number of times. A new way to change the selection only has to set the member and
// call this. The contents of the text fields are not touched.
void ServiceSaleDialog::_refresh() {
    for (auto chip = _chips.cbegin(); chip != _chips.cend(); ++chip) {
        const bool chosen = chip.key() == _selectedService;
        chip.value()->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: 700; border: 1px solid %1;"
                                    " border-radius: 16px; padding: 8px 14px; }")
                         .arg(AppTheme::primary().name())
                   : QStringLiteral("QPushButton { background: #F8FAFC; color: #334155; border: 1px solid #CBD5E1;"
                                    " border-radius: 16px; padding: 8px 14px; }"));
    }

    // With no service chosen the hint page stays and there is no amount slot. Any kind other than
    // the load and the transfer falls to the plain page, so a further plain kind needs no branch
    // here.
    QWidget* page = _noKindPage;
    QVBoxLayout* amountSlot = nullptr;
    if (_selectedService == QLatin1String(easyLoad)) {
        page = _easyLoadPage;
        amountSlot = _easyLoadAmountSlot;
        _amountLabel->setText(Lang::translate(QStringLiteral("Load Amount (Rs) *")));
        _amount->setPlaceholderText(Lang::translate(QStringLiteral("Enter amount")));
    } else if (_selectedService == QLatin1String(digitalTransfer)) {
        page = _transferPage;
        amountSlot = _transferAmountSlot;
        _amountLabel->setText(Lang::translate(QStringLiteral("Transfer Amount (Rs) *")));
        _amount->setPlaceholderText(Lang::translate(QStringLiteral("e.g. 1000")));
    } else if (!_selectedService.isEmpty()) {
        page = _plainPage;
        amountSlot = _plainAmountSlot;
        _amountLabel->setText(Lang::translate(QStringLiteral("Amount (Rs) *")));
        _amount->setPlaceholderText(Lang::translate(QStringLiteral("Enter amount")));
    }
    // There is one amount field for all forms, and adding it to a slot takes it out of the page it
    // was on, text included. The test skips this when it is already in the right slot, as on most
    // clicks within one form.
    if (amountSlot != nullptr && amountSlot->indexOf(_amountBox) < 0) {
        amountSlot->addWidget(_amountLabel);
        amountSlot->addWidget(_amountBox);
    }
    // Until a kind is chosen, label and box lie in no layout, directly on the dialog; unhidden
    // they would be drawn over its top left corner.
    _amountLabel->setVisible(amountSlot != nullptr);
    _amountBox->setVisible(amountSlot != nullptr);
    _forms->setCurrentWidget(page);

    {
        // The list only follows _selectedSim here. Unblocked, showing a preset SIM would change
        // the index from -1 and call _chooseSim, which clears the preset package and its amount.
        const QSignalBlocker quietSims(_simBox);
        int simIndex = -1;
        for (int i = 0; _selectedSim && i < _offer.sims.size(); ++i) {
            if (_offer.sims.at(i).id == _selectedSim->id) {
                simIndex = i;
                break;
            }
        }
        _simBox->setCurrentIndex(simIndex);
    }
    {
        const QSignalBlocker quietPackages(_packageBox);
        int packageIndex = -1;
        if (_selectedPackage && _selectedSim && _selectedSim->id) {
            const QList<SimPackage> offered = _offer.packagesBySim.value(*_selectedSim->id);
            for (int i = 0; i < offered.size(); ++i) {
                if (offered.at(i).id == _selectedPackage->id) {
                    // Shifted past the "No Package" entry: the package at i = 2 is entry 3. If the
                    // chosen package is not among the SIM's, the list stays at -1.
                    packageIndex = i + 1;
                    break;
                }
            }
        }
        _packageBox->setCurrentIndex(packageIndex);
    }
    {
        const QSignalBlocker quietAccounts(_accountBox);
        int accountIndex = -1;
        for (int i = 0; _selectedAccount && i < _offer.accounts.size(); ++i) {
            if (_offer.accounts.at(i).id == _selectedAccount->id) {
                accountIndex = i;
                break;
            }
        }
        _accountBox->setCurrentIndex(accountIndex);
    }

    const bool isCashOut = _transactionType == QLatin1String(cashOut);
    paintTogglePart(_cashIn, cashInGreen, _transactionType == QLatin1String(cashIn));
    paintTogglePart(_cashOut, cashOutOrange, isCashOut);
    paintTogglePart(_feeByCash, cashInGreen, _feePaymentMethod == QLatin1String(viaCash));
    paintTogglePart(_feeByAccount, accountBlue, _feePaymentMethod == QLatin1String(viaAccount));
    // As the account's balance rule has it: a cash-in raises the shop's account (the customer sent
    // the money, the shop pays it out in cash); a cash-out lowers it (the shop sends the money).
    _transferNote->setText(Lang::translate(
        isCashOut ? QStringLiteral("Customer gives you cash. You will send money to their account.")
                  : QStringLiteral("Customer will send you money digitally. You will give them cash.")));

    // Enabled as soon as a kind is chosen; missing entries are reported by addService and do not
    // grey the button. Enter calls addService without going through the button, so the checks
    // there cannot count on this state.
    _add->setEnabled(!_selectedService.isEmpty());
    _add->setStyleSheet(_add->isEnabled() ? QString()
                                          : QStringLiteral("QPushButton { background: #CBD5E1; color: white; }"));
}

// A null field is for refusals that concern a list, such as a missing SIM, where there is no text
// to correct and the focus stays where it is.
void ServiceSaleDialog::_refuse(const char* message, QLineEdit* mend) {
    AppNotifier::error(this, Lang::translate(QString::fromLatin1(message)));
    // The figure stands in its field with the focus (a click left it on Add to Cart): the keys the
    // cashier types next mend it.
    if (mend != nullptr) {
        mend->setFocus();
    }
}

// Checks first and builds afterwards, so a refusal leaves the dialog and its entries as they were.
// The selection is checked before the amount, and for a transfer the fee comes in between, so the
// cashier is told of one problem at a time.
void ServiceSaleDialog::addService() {
    PosProvider::ServiceLine line;
    // Has a value only for a transfer, where it may be zero. The focus choice after a refused line
    // relies on it being empty for the other kinds.
    std::optional<Money> fee;
    const bool isEasyLoad = _selectedService == QLatin1String(easyLoad);
    const bool isTransfer = _selectedService == QLatin1String(digitalTransfer);
    if (isEasyLoad) {
        if (!_selectedSim) {
            _refuse("Please select a SIM");
            return;
        }
    } else if (isTransfer) {
        if (!_selectedAccount) {
            _refuse("Please select a Digital Account");
            return;
        }
        // An empty or unreadable fee counts as none.
        fee = Money::parse(_fee->text().trimmed()).value_or(Money());
        if (fee->isNegative()) {
            _refuse("Fee cannot be negative", _fee);
            return;
        }
    } else if (_title->text().isEmpty()) {
        // Not trimmed: a title of blanks is the cashier's choice.
        _refuse("Please enter service title", _title);
        return;
    }
    // Shared by all kinds. Text that cannot be parsed, zero and negative amounts are refused
    // alike; from here on the amount can be read without a test.
    const std::optional<Money> amount = Money::parse(_amount->text().trimmed());
    if (!amount || !amount->isPositive()) {
        _refuse("Please enter valid amount", _amount);
        return;
    }

    if (isEasyLoad) {
        line.title = QString::fromLatin1(easyLoad) + QStringLiteral(" - ") + _selectedSim->name;
        if (_selectedPackage) {
            line.description = QStringLiteral("Package: ") + _selectedPackage->name;
            line.packageId = _selectedPackage->id;
        } else {
            line.description = _description->text().isEmpty() ? QString::fromLatin1(easyLoad) : _description->text();
        }
        // The field decides, not the package's price: the package only filled it in. An amount
        // typed over it is charged, and the line still carries the package's id.
        line.price = *amount;
        line.simId = _selectedSim->id;
    } else if (isTransfer) {
        line.title = _transactionType + QStringLiteral(" - ") + _selectedAccount->bankName;
        // With an amount of 500 and a fee of 20 this reads "Transfer: Rs.500.0 | Fee: Rs.20.0".
        // The "Rs." is fixed text here and does not follow the currency prefix shown beside the
        // fields.
        line.description = QStringLiteral("Transfer: Rs.") + summaryAmount(*amount) + QStringLiteral(" | Fee: Rs.") +
                           summaryAmount(*fee);
        DigitalTransferTerms terms;
        terms.type = _transactionType;
        terms.amount = *amount;
        terms.fee = *fee;
        terms.feePaymentMethod = _feePaymentMethod;
        // What the customer is charged may differ from the amount moved, so the terms work it out
        // from type, amount, fee and the way the fee is paid. All four must be set before this
        // call. The amount itself goes on separately as transferAmount.
        line.price = terms.charged();
        line.transferAmount = amount;
        line.accountId = _selectedAccount->id;
        line.digitalTxType = _transactionType;
        line.fee = fee;
        // Fixed for a transfer line; the toggle only says how the fee is paid, which is kept in
        // feePaymentMethod.
        line.paymentMode = QString::fromLatin1(viaCash);
        line.feePaymentMethod = _feePaymentMethod;
        const QString phone = _phone->text().trimmed();
        // A blank phone leaves the line's field untouched, so no empty number is passed on as if
        // one had been given.
        if (!phone.isEmpty()) {
            line.customerPhone = phone;
        }
    } else {
        line.title = _title->text();
        line.description = _description->text().isEmpty() ? _selectedService : _description->text();
        line.price = *amount;
    }
    if (_onAdd) {
        // The add action refuses a line by throwing AppError; returning normally counts as taken.
        // Any other exception passes through to the caller, and accept() is skipped then too.
        try {
            _onAdd(line);
        } catch (const AppError& refusal) {
            // An amount the till does not take: the dialog stays, with the figures as typed and the
            // focus in the refused one (the amount is looked at before the fee).
            AppNotifier::error(this, refusal.message());
            (fee && TillAmount::isTaken(*amount) ? _fee : _amount)->setFocus();
            return;
        }
    }
    accept();
}

void ServiceSaleDialog::keyPressEvent(QKeyEvent* event) {
    // Enter goes to the shell, which runs the Enter handler this dialog holds; a plain dialog would
    // keep it for a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // An ignored key event travels on to the parent. Enter on the number pad carries the
        // keypad modifier, which is masked out above so that it counts as plain Enter; with Shift
        // or Ctrl the key goes to QDialog instead.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepting and rejecting both end here. Enter is given back before QDialog::done sends its
// signals, so whatever reacts to the closing already finds the earlier handler in place.
void ServiceSaleDialog::done(int result) {
    _releaseEnter();
    QDialog::done(result);
}

void ServiceSaleDialog::_releaseEnter() {
    if (!_holdsEnter) {
        return;
    }
    // Cleared before anything else, so the destructor's call after done() returns at once and
    // cannot put the saved handler back over one set in the meantime.
    _holdsEnter = false;
    // Only when Enter is still this dialog's: a handler registered since then stays.
    if (ShortcutContextManager::enterHandlerOwner() == this) {
        ShortcutContextManager::restore(_previousEnter);
    }
}
