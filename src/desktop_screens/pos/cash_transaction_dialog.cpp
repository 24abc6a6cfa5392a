/*
 * Builds a form that records one cash movement and paints its two type buttons to match the chosen
 * type. A click on either goes through setType, which stores the type and repaints both, so the
 * colours follow _type and hold no state of their own. Saving is a coroutine: it checks the
 * amount, hands one entry to the provider and waits. The dialog can be destroyed during that wait,
 * so the code after it looks at a guarded pointer before touching a member. Success accepts the
 * dialog; a refusal or an exception leaves it open with the focus back in the amount.
 */
#include "desktop_screens/pos/cash_transaction_dialog.h"

#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "providers/cash_transaction_provider.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Besides the border and text of the chosen button, these give its pale fill, built from their
// red, green and blue parts in paintChoices.
const QColor cashInColour(0x2E, 0x7D, 0x32);
const QColor cashOutColour(0xC6, 0x28, 0x28);

QFrame* cashDialogRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    return rule;
}

// Adds a caption and a field below it to the column and returns the field, which the parent owns.
// The label is the English source text and is decoded as Latin-1, so it has to stay within that
// character set.
QLineEdit* cashDialogField(QVBoxLayout* column, QWidget* parent, const char* label, const QString& objectName) {
    const QString english = QString::fromLatin1(label);
    column->addWidget(new QLabel(Lang::translate(english), parent));
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(Lang::translate(QStringLiteral("Enter ") + english.toLower()));
    column->addWidget(field);
    return field;
}

} // namespace

// The type is set in the initializer list because paintChoices reads it at the end of the body.
// The widget pointers have no initial value in the class, so nothing that uses them, setType
// included, may run before the buttons and fields are made.
CashTransactionDialog::CashTransactionDialog(CashTransactionProvider& cash, QWidget* parent)
    : OverlayDialog(parent)
    , _cash(cash)
    , _type(QString::fromLatin1(CashTransactionProvider::cashIn)) {
    setObjectName(QStringLiteral("cashTransactionDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Cash In / Out")));
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(Lang::translate(QStringLiteral("Cash In / Out")), this);
    title->setProperty("role", "heading");
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("cashCloseButton"));
    close->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #C62828; border-radius: 12px;"
                                        " min-width: 24px; min-height: 24px; }"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and an auto-default button
    // with the focus takes Enter for itself. Switching it off here, on the choices and on Cancel
    // leaves Enter to Save.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addWidget(cashDialogRule(this));

    column->addWidget(new QLabel(Lang::translate(QStringLiteral("Transaction Type")), this));
    auto* choices = new QHBoxLayout;
    _cashIn = new QPushButton(Lang::translate(QStringLiteral("Cash In")), this);
    _cashIn->setObjectName(QStringLiteral("cashInChoice"));
    _cashOut = new QPushButton(Lang::translate(QStringLiteral("Cash Out")), this);
    _cashOut->setObjectName(QStringLiteral("cashOutChoice"));
    connect(_cashIn, &QPushButton::clicked, this,
            [this] { setType(QString::fromLatin1(CashTransactionProvider::cashIn)); });
    connect(_cashOut, &QPushButton::clicked, this,
            [this] { setType(QString::fromLatin1(CashTransactionProvider::cashOut)); });
    // A click on a choice leaves the keyboard where it was (the amount, say); Tab still reaches them.
    for (QPushButton* choice : {_cashIn, _cashOut}) {
        choice->setFocusPolicy(Qt::TabFocus);
        choice->setAutoDefault(false);
    }
    choices->addWidget(_cashIn, 1);
    choices->addWidget(_cashOut, 1);
    column->addLayout(choices);
    _amount = cashDialogField(column, this, "Amount", QStringLiteral("cashAmountField"));
    // The hint only suggests a layout to on-screen keyboards and rejects no typed character;
    // save() does the real check when it parses the text.
    _amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _note = cashDialogField(column, this, "Note", QStringLiteral("cashNoteField"));
    column->addWidget(cashDialogRule(this));

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("cashCancelButton"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    _save = new BusyButton(Lang::translate(QStringLiteral("Save")), this);
    _save->setObjectName(QStringLiteral("cashSaveButton"));
    _save->setProperty("variant", "primary");
    // Enter in a field saves, rather than pressing the first button the dialog holds (the close one).
    _save->setDefault(true);
    // A click handler cannot await, so the coroutine is handed to DetachedTask, with a name for
    // the task.
    connect(_save, &QPushButton::clicked, this, [this] { DetachedTask::start(save(), QStringLiteral("Cash entry")); });
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    column->addLayout(buttons);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(16));
    setFixedWidth(scale.w(500));
    // Needs both choice buttons and the starting type, hence its place after the whole form is
    // built.
    paintChoices();
    _amount->setFocus();
}

// The text is stored as given and goes into the entry unchanged. Pass one of the provider's two
// constants: with other text neither button is painted as chosen.
void CashTransactionDialog::setType(const QString& type) {
    _type = type;
    paintChoices();
}

void CashTransactionDialog::paintChoices() {
    // The chosen button gets its colour as a fill at alpha 38 of 255, about 15 percent, with a
    // solid border and text. Cash In, for example, becomes rgba(46,125,50,38) with #2e7d32. The
    // single argument for %4 fills both places where it stands.
    const auto paint = [this](QPushButton* button, const QColor& colour, bool chosen) {
        button->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: rgba(%1,%2,%3,38); border: 1px solid %4; color: %4;"
                                    " font-weight: 600; padding: 8px; }")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue())
                         .arg(colour.name())
                   : QStringLiteral("QPushButton { background: white; border: 1px solid #E0E0E0; color: #444444;"
                                    " padding: 8px; }"));
    };
    paint(_cashIn, cashInColour, _type == QLatin1String(CashTransactionProvider::cashIn));
    paint(_cashOut, cashOutColour, _type == QLatin1String(CashTransactionProvider::cashOut));
}

QCoro::Task<void> CashTransactionDialog::save() {
    // The coroutine gives control back while the provider works, so a second click or Enter can
    // arrive before the first save ends. This check keeps it from recording the same cash twice.
    if (_saving) {
        co_return;
    }
    // A refused amount stands in its field with the focus (a click left it on Save): the keys the
    // cashier types next mend the figure.
    const std::optional<Money> amount = Money::parse(_amount->text().trimmed());
    // Text that does not parse and amounts of zero or below are refused alike, so the direction of
    // the cash is told by the type and not by a minus sign. With "0" the parse succeeds but
    // isPositive fails.
    if (!amount || !amount->isPositive()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Enter valid amount")));
        _amount->setFocus();
        co_return;
    }
    // Taken before the wait, while the dialog surely exists; it turns null if the dialog is
    // destroyed in the meantime.
    QPointer<CashTransactionDialog> self(this);
    _saving = true;
    _save->setBusy(true);
    // The entry is filled completely before the wait, so typing or switching the type during the
    // save cannot alter what is recorded.
    CashTransaction entry;
    entry.type = _type;
    entry.amount = *amount;
    entry.note = _note->text();
    entry.createdOn = QDateTime::currentDateTime();
    entry.isSynced = 0;
    bool recorded = false;
    std::optional<QString> failure;
    try {
        recorded = co_await _cash.add(entry);
    } catch (const std::exception& error) {
        // This runs before the check that the dialog still exists, so it may use only locals and
        // static helpers, no member.
        failure = Lang::translate(QStringLiteral("Error: %1")).arg(AppError::messageOf(error));
    }
    if (!self) {
        co_return;
    }
    _saving = false;
    _save->setBusy(false);
    if (recorded) {
        accept();
        co_return;
    }
    // An exception's message comes first and is already translated. Otherwise the provider's own
    // error is translated, with "Failed to save" when it has none.
    AppNotifier::error(this, failure ? *failure
                                     : Lang::translate(_cash.error().value_or(QStringLiteral("Failed to save"))));
    _amount->setFocus();
}
