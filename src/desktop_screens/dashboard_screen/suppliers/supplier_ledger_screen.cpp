/*
 * Builds one supplier's account page and runs its actions as coroutines. The constructor lays out
 * two stacked pages, loading and content, and the first show starts the load. Each change signal
 * from the ledger provider leads to refresh, which picks the page and rewrites the figures and
 * statement from the provider's state. An action checks the right, shows a dialog, waits for it
 * and hands the result to the provider. Screen, dialog and provider can each go away during a
 * wait, so the actions hold guarded pointers and test them after resuming.
 */
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/system_document_printer.h"
#include "desktop_screens/dashboard_screen/suppliers/supplier_ledger_history_model.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_credit_note_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_payment_dialog.h"
#include "desktop_screens/dashboard_screen/suppliers/widgets/supplier_return_dialog.h"
#include "providers/settings_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/user_provider.h"

#include <QCoroSignal>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Untranslated keys, translated when the cards are built. Their order must match the list of
// figures in refresh(), which fills the cards by position.
const QStringList ledgerCardLabels{QStringLiteral("Total purchased"), QStringLiteral("Unpaid on bills"),
                                   QStringLiteral("Payments made"), QStringLiteral("Open credit notes")};

// Shows a dialog and waits until it closes; answers its result code, or nothing when the dialog or
// the screen went away meanwhile.
QCoro::Task<std::optional<int>> ledgerDialogOutcome(QDialog* dialog, QWidget* shownBy) {
    // Both guards are taken before the dialog opens: a QPointer turns null when its object is
    // deleted during the wait, which a plain pointer could not show.
    QPointer<QDialog> watched(dialog);
    QPointer<QWidget> screen(shownBy);
    dialog->open();
    const std::optional<int> code = co_await qCoro(dialog, &QDialog::finished);
    // An empty answer never equals QDialog::Accepted, so callers treat a vanished screen or dialog
    // like a cancelled one.
    if (!watched || !screen) {
        co_return std::nullopt;
    }
    co_return code;
}
} // namespace

SupplierLedgerScreen::SupplierLedgerScreen(SupplierLedgerProvider& ledger, UserProvider& users,
                                           SettingsProvider& settings, const Supplier& supplier,
                                           QWidget* parent)
    : QWidget(parent)
    , _supplier(supplier)
    , _ledger(&ledger)
    , _users(&users)
    , _settings(&settings) {
    setObjectName(QStringLiteral("SupplierLedgerScreen"));
    const DesignScale& scale = DesignScale::instance();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale.w(24), scale.h(16), scale.w(24), scale.h(16));
    layout->setSpacing(scale.h(16));

    auto* titleBar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("ledgerBack"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppTheme::text()));
    back->setAutoRaise(true);
    // Without a navigator around the screen the button does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pop();
        }
    });
    auto* title = new QLabel(Lang::translate(QStringLiteral("Ledger")) + QStringLiteral(" — ") + _supplier.fullName(),
                             this);
    title->setObjectName(QStringLiteral("ledgerTitle"));
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.r(20)));
    titleBar->addWidget(back);
    titleBar->addWidget(title, 1);
    layout->addLayout(titleBar);

    // refresh() picks pages by index, so the order of adding counts: loading is page 0 and content
    // is page 1. The pages are made without a parent because the stack takes ownership when they
    // are added.
    _area = new QStackedWidget(this);
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("ledgerLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 36, loading), 0, Qt::AlignCenter);
    // A load of this supplier that failed says so instead of spinning on.
    _loadFailure = new QLabel(loading);
    _loadFailure->setObjectName(QStringLiteral("ledgerLoadFailure"));
    _loadFailure->setAlignment(Qt::AlignCenter);
    _loadFailure->setProperty("role", "muted");
    loadingColumn->addWidget(_loadFailure);
    loadingColumn->addStretch();
    _area->addWidget(loading);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ledgerContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scale.h(16));
    auto* cards = new QGridLayout;
    cards->setSpacing(scale.w(12));
    // The loop runs one past the labels on purpose: with four labels it makes cards 0 to 4. Card 4
    // shows the net balance, and its label stays blank until refresh() knows the direction.
    for (int card = 0; card <= ledgerCardLabels.size(); ++card) {
        auto* frame = new QFrame(content);
        frame->setProperty("role", "card");
        auto* cardColumn = new QVBoxLayout(frame);
        auto* label = new QLabel(card < ledgerCardLabels.size() ? Lang::translate(ledgerCardLabels.at(card)) : QString(),
                                 frame);
        label->setProperty("role", "muted");
        auto* value = new QLabel(frame);
        value->setObjectName(QStringLiteral("ledgerFigure%1").arg(card));
        // The literal 4 is the net card's number, so it has to follow if a label is added to
        // ledgerCardLabels.
        value->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.r(card == 4 ? 24 : 18)));
        cardColumn->addWidget(label);
        cardColumn->addWidget(value);
        _figures.append(value);
        // The last card's label and frame are kept, since refresh() changes their text and colours
        // with the direction.
        if (card == ledgerCardLabels.size()) {
            _directionLabel = label;
            _directionLabel->setObjectName(QStringLiteral("ledgerDirection"));
            _directionCard = frame;
            _directionCard->setObjectName(QStringLiteral("ledgerDirectionCard"));
        }
        // Two rows of three on any width the page allows.
        cards->addWidget(frame, card / 3, card % 3);
    }
    column->addLayout(cards);

    auto* actions = new QHBoxLayout;
    _payment = new QPushButton(AppIcons::icon(QStringLiteral("payments"), Qt::white),
                               Lang::translate(QStringLiteral("Record payment")), content);
    _payment->setObjectName(QStringLiteral("ledgerRecordPayment"));
    _payment->setProperty("variant", "primary");
    _return = new QPushButton(AppIcons::icon(QStringLiteral("package"), AppTheme::primary()),
                              Lang::translate(QStringLiteral("Return / replace")), content);
    _return->setObjectName(QStringLiteral("ledgerRecordReturn"));
    _creditNote = new QPushButton(AppIcons::icon(QStringLiteral("receipt"), AppTheme::primary()),
                                  Lang::translate(QStringLiteral("Credit note")), content);
    _creditNote->setObjectName(QStringLiteral("ledgerCreditNote"));
    for (QPushButton* button : {_payment, _return, _creditNote}) {
        button->setCursor(Qt::PointingHandCursor);
        actions->addWidget(button);
    }
    actions->addStretch();
    column->addLayout(actions);
    // The actions need the right to edit suppliers; they are tested again when pressed.
    const bool editing = mayEdit();
    // Visibility is settled once, here; a press still goes through refuseWithoutRight().
    for (QPushButton* button : {_payment, _return, _creditNote}) {
        button->setVisible(editing);
    }

    // A second stack with the same rule: page 0 is the note for an empty history and page 1 is the
    // table.
    _historyArea = new QStackedWidget(content);
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noLedgerActivity"));
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* emptyIcon = new QLabel(empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(AppIcons::pixmap(QStringLiteral("receipt"), AppTheme::textMuted(), scale.r(48)));
    auto* emptyText = new QLabel(Lang::translate(QStringLiteral("No ledger activity yet")), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setProperty("role", "muted");
    emptyColumn->addStretch();
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch();
    _historyModel = new SupplierLedgerHistoryModel(this);
    _history = new QTableView(content);
    _history->setObjectName(QStringLiteral("ledgerHistory"));
    // The model has to be set before the header is configured, because resize modes can be given
    // only to sections that exist. Its column count does not depend on rows, so an empty model is
    // enough.
    _history->setModel(_historyModel);
    _history->verticalHeader()->hide();
    _history->setSelectionMode(QAbstractItemView::NoSelection);
    _history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _history->setWordWrap(true);
    _history->verticalHeader()->setDefaultSectionSize(scale.h(52));
    QHeaderView* header = _history->horizontalHeader();
    header->setSectionResizeMode(SupplierLedgerHistoryModel::kind, QHeaderView::Fixed);
    header->resizeSection(SupplierLedgerHistoryModel::kind, scale.w(44));
    // Columns from the date on share the remaining width. This relies on the enum starting with
    // kind and ending with columnCount_.
    for (int section = SupplierLedgerHistoryModel::date; section < SupplierLedgerHistoryModel::columnCount_; ++section) {
        header->setSectionResizeMode(section, QHeaderView::Stretch);
    }
    _historyArea->addWidget(empty);
    _historyArea->addWidget(_history);
    column->addWidget(_historyArea, 1);
    _area->addWidget(content);
    layout->addWidget(_area, 1);

    // A click handler cannot await, so each button starts its coroutine as a detached task.
    connect(_payment, &QPushButton::clicked, this,
            [this] { DetachedTask::start(recordPayment(), QStringLiteral("Record payment")); });
    connect(_return, &QPushButton::clicked, this,
            [this] { DetachedTask::start(recordReturn(), QStringLiteral("Record return")); });
    connect(_creditNote, &QPushButton::clicked, this,
            [this] { DetachedTask::start(addCreditNote(), QStringLiteral("Add credit note")); });
    if (_ledger) {
        connect(_ledger, &SupplierLedgerProvider::changed, this, &SupplierLedgerScreen::refresh);
    }
    // A first pass without waiting for a signal: if the provider already holds this supplier, the
    // content shows at once, otherwise the loading page does.
    refresh();
}

QLabel* SupplierLedgerScreen::figure(int card) const {
    // value() answers a null pointer for a card number outside 0 to 4, where at() would assert.
    return _figures.value(card);
}

bool SupplierLedgerScreen::mayEdit() const {
    // Once the user provider is gone its guarded pointer is null, and the answer is no.
    return _users && _users->hasPermission(QStringLiteral("suppliers"), QStringLiteral("edit"));
}

// True means refused, and the user has been told. The actions test this first, so the message
// appears before their silent returns for a missing ledger or id.
bool SupplierLedgerScreen::refuseWithoutRight() {
    if (mayEdit()) {
        return false;
    }
    AppNotifier::error(this, Lang::translate(QStringLiteral("You don't have permission to edit suppliers.")));
    return true;
}

void SupplierLedgerScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the screen returns to view; the flag keeps the load to the
    // first one.
    if (_opened) {
        return;
    }
    _opened = true;
    // After the first frame.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(open(), QStringLiteral("Supplier ledger load")); });
}

QCoro::Task<void> SupplierLedgerScreen::open() {
    // A supplier without a local id has no ledger to ask for, and refresh() then stays on the
    // loading page.
    if (!_ledger || !_supplier.id) {
        co_return;
    }
    QPointer<SupplierLedgerProvider> ledger(_ledger);
    co_await ledger->loadLedger(*_supplier.id);
    if (ledger && _supplier.serverId) {
        co_await ledger->syncAllPending();
    }
}

void SupplierLedgerScreen::refresh() {
    // Figures of another supplier, left from an earlier ledger, are never shown here.
    if (!_ledger || !_supplier.id || !_ledger->holds(*_supplier.id)) {
        // While a load runs the text is cleared and only the ring shows. Once no load is running,
        // the provider's error appears, or nothing if it has none.
        _loadFailure->setText(_ledger && !_ledger->isLoading() ? _ledger->errorMessage().value_or(QString()) : QString());
        _area->setCurrentIndex(0);
        return;
    }
    _area->setCurrentIndex(1);
    // Dereferencing relies on the holds() test above; keep this line after it.
    const SupplierBalance balance = *_ledger->balance();
    // Same order as ledgerCardLabels: purchased, due, paid, credit. The loop fills cards 0 to 3,
    // and the net card is written separately below.
    const QList<Money> figures{balance.purchased, balance.due, balance.paid, balance.credit};
    for (int card = 0; card < figures.size(); ++card) {
        _figures.at(card)->setText(figures.at(card).toString());
    }
    const Money net = balance.netAmount();
    // Grey and "Settled" stand when neither side owes; the two branches replace both together.
    QColor colour(0xFF455A64);
    QString direction = QStringLiteral("Settled");
    if (balance.weOwe()) {
        colour = QColor(0xFFEF4444);
        direction = QStringLiteral("We owe");
    } else if (balance.theyOwe()) {
        colour = QColor(0xFF00C853);
        direction = QStringLiteral("Supplier owes us");
    }
    _directionLabel->setText(Lang::translate(direction));
    // The sign is dropped because the label carries the direction: a net of -40.00 reads 40.00.
    _figures.last()->setText(net.abs().toString());
    // Setting a style sheet replaces the earlier one, so size and weight are repeated here beside
    // the colour.
    _figures.last()->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: %2;")
                                       .arg(DesignScale::instance().r(24))
                                       .arg(colour.name()));
    QColor tint = colour;
    // 24 of 255 is about 9 percent opacity. HexArgb keeps that alpha in the name, so the red
    // becomes #18ef4444, while the border uses the solid colour.
    tint.setAlpha(24);
    // The selector names the card because QLabel is a QFrame too; without the name, the labels
    // inside would get the border and background as well.
    _directionCard->setStyleSheet(QStringLiteral("QFrame#ledgerDirectionCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                      .arg(tint.name(QColor::HexArgb), colour.name()));
    // The model gets the same net the card shows, so the last row's balance agrees with it.
    _historyModel->setLines(_ledger->history(), net);
    _historyArea->setCurrentIndex(_ledger->history().isEmpty() ? 0 : 1);
    // The statement runs oldest first: its latest line, with the balance the cards show, at the end.
    _history->scrollToBottom();
}

QCoro::Task<void> SupplierLedgerScreen::recordPayment() {
    if (refuseWithoutRight() || !_ledger || !_supplier.id) {
        co_return;
    }
    // Taken before the first wait. After each co_await the screen must be tested before a member
    // is touched, as leaving the page may have deleted it.
    QPointer<SupplierLedgerScreen> self(this);
    QPointer<SupplierLedgerProvider> ledger(_ledger);
    // Bills and the balance of another supplier's ledger are never offered.
    const bool own = _ledger->holds(*_supplier.id);
    // The dialog is a child of the window, not of this screen, so it can outlive the screen. With
    // no ledger of this supplier on hand it gets no bills and a zero balance.
    QPointer<SupplierPaymentDialog> dialog = new SupplierPaymentDialog(
        _supplier, own ? _ledger->outstandingPurchases() : QList<Purchase>(),
        own ? _ledger->balance()->netAmount() : Money(), window());
    const std::optional<int> outcome = co_await ledgerDialogOutcome(dialog, this);
    std::optional<SupplierPayment> payment;
    // Cleanup does not depend on the screen, since the window would otherwise keep the dialog. The
    // result is copied out first, and deleteLater() is used because the dialog may still be inside
    // its finished signal.
    if (dialog) {
        if (outcome == QDialog::Accepted) {
            payment = dialog->result();
        }
        dialog->deleteLater();
    }
    // Cancelling ends here too, without a message, because payment is then empty.
    if (!self || !ledger || !payment) {
        co_return;
    }
    const bool recorded = co_await ledger->addPayment(*payment);
    // Tested again, as storing is another wait. If the screen has gone, the outcome is not
    // announced.
    if (!self) {
        co_return;
    }
    if (!recorded) {
        // The provider may have gone while the screen stayed. A missing or empty reason falls back
        // to the general text.
        const QString reason = ledger ? ledger->errorMessage().value_or(QString()) : QString();
        AppNotifier::error(this, reason.isEmpty() ? Lang::translate(QStringLiteral("Failed to record payment")) : reason);
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Payment recorded")));
    // Reached only for a recorded payment, so declining the receipt or failing to print it leaves
    // the payment as it is.
    co_await offerReceipt(*payment);
}

// The payment is taken by value: a coroutine keeps its own copy across waits, where a reference
// could outlive its source.
QCoro::Task<void> SupplierLedgerScreen::offerReceipt(SupplierPayment payment) {
    QPointer<SupplierLedgerScreen> self(this);
    // A payment of 250.00 is asked about as "Payment of 250.00 to", followed by the supplier's
    // full name.
    QPointer<MessageDialog> question =
        new MessageDialog(window(), Lang::translate(QStringLiteral("Print receipt?")),
                          Lang::translate(QStringLiteral("Payment of")) + QLatin1Char(' ') +
                              payment.amount.toString() + QLatin1Char(' ') +
                              Lang::translate(QStringLiteral("to")) + QLatin1Char(' ') + _supplier.fullName(),
                          440);
    question->setObjectName(QStringLiteral("printReceiptQuestion"));
    question->addButton(Lang::translate(QStringLiteral("Not now")), QStringLiteral("receiptNotNow"),
                        MessageDialog::Answer::reject, false);
    question->addButton(Lang::translate(QStringLiteral("Print")), QStringLiteral("receiptPrint"),
                        MessageDialog::Answer::accept, true);
    const std::optional<int> outcome = co_await ledgerDialogOutcome(question, this);
    if (question) {
        question->deleteLater();
    }
    // Only the print button leads on; "Not now" and a screen that has closed both end the offer.
    if (self && outcome == QDialog::Accepted) {
        co_await printReceipt(payment);
    }
}

QCoro::Task<void> SupplierLedgerScreen::printReceipt(SupplierPayment payment) {
    QPointer<SupplierLedgerScreen> self(this);
    // The figures after the payment, when the ledger on hand is this supplier's.
    std::optional<SupplierBalance> balance;
    // If the provider has moved to another supplier, balance stays empty and the receipt is built
    // without it, so one supplier's figures do not reach another's receipt.
    if (_ledger && _supplier.id && _ledger->holds(*_supplier.id)) {
        balance = _ledger->balance();
    }
    std::optional<Settings> settings;
    if (_settings) {
        settings = _settings->settings();
    }
    // The receipt is complete before the wait below, so printing needs nothing more from the
    // screen.
    const SupplierPaymentReceipt receipt = SupplierPaymentReceipt::of(balance, payment, settings, _supplier.fullName());
    // Must come before printing: it provides the system print dialog unless a printer has already
    // been set.
    SystemDocumentPrinter::installIfNone();
    try {
        co_await SupplierLedgerProvider::printPaymentReceipt(receipt);
    } catch (const std::exception& error) {
        // The exception ends here and does not travel back into recordPayment(). With the screen
        // gone there is nowhere to show the notice, so it is dropped.
        if (self) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Failed to print receipt: %1"))
                                         .arg(AppError::messageOf(error)));
        }
    }
}

QCoro::Task<void> SupplierLedgerScreen::addCreditNote() {
    if (refuseWithoutRight() || !_ledger || !_supplier.id) {
        co_return;
    }
    QPointer<SupplierLedgerScreen> self(this);
    QPointer<SupplierLedgerProvider> ledger(_ledger);
    // Runs like recordPayment(), but the dialog needs only the supplier, so there is no check of
    // whose ledger is held.
    QPointer<SupplierCreditNoteDialog> dialog = new SupplierCreditNoteDialog(_supplier, window());
    const std::optional<int> outcome = co_await ledgerDialogOutcome(dialog, this);
    std::optional<SupplierCreditNote> note;
    if (dialog) {
        if (outcome == QDialog::Accepted) {
            note = dialog->result();
        }
        dialog->deleteLater();
    }
    if (!self || !ledger || !note) {
        co_return;
    }
    const bool created = co_await ledger->addCreditNote(*note);
    if (!self) {
        co_return;
    }
    if (!created) {
        // Read after the wait, hence the second test of the provider; the general text covers an
        // empty reason.
        const QString reason = ledger ? ledger->errorMessage().value_or(QString()) : QString();
        AppNotifier::error(this,
                           reason.isEmpty() ? Lang::translate(QStringLiteral("Failed to create credit note")) : reason);
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Credit note created")));
}

QCoro::Task<void> SupplierLedgerScreen::recordReturn() {
    if (refuseWithoutRight() || !_ledger || !_supplier.id) {
        co_return;
    }
    QPointer<SupplierLedgerScreen> self(this);
    QPointer<SupplierLedgerProvider> ledger(_ledger);
    const bool own = _ledger->holds(*_supplier.id);
    // The provider's purchases are passed here, not just the outstanding ones as for a payment.
    // The list is empty when another supplier's ledger is held.
    QPointer<SupplierReturnDialog> dialog =
        new SupplierReturnDialog(_supplier, own ? _ledger->purchases() : QList<Purchase>(), window());
    const std::optional<int> outcome = co_await ledgerDialogOutcome(dialog, this);
    std::optional<SupplierReturn> back;
    if (dialog) {
        if (outcome == QDialog::Accepted) {
            back = dialog->result();
        }
        dialog->deleteLater();
    }
    // Cancelled, or the screen or provider closed meanwhile: nothing is stored and nothing is
    // said.
    if (!self || !ledger || !back) {
        co_return;
    }
    const bool recorded = co_await ledger->addReturn(*back);
    if (!self) {
        co_return;
    }
    if (!recorded) {
        const QString reason = ledger ? ledger->errorMessage().value_or(QString()) : QString();
        AppNotifier::error(this, reason.isEmpty() ? Lang::translate(QStringLiteral("Failed to record return")) : reason);
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Return recorded")));
}
