/*
 * Keeps the cash received, the change and the Confirm button in step with one text field. An edit
 * of the field, the Exact button and a new total all end in _calculateChange(), which parses the
 * text into _received and redraws what follows from it. _confirmPayment() then tests that stored
 * amount, asks the optional refusal check, and only after both accepts the dialog.
 */
#include "desktop_screens/pos/cash_calculator_dialog.h"

#include "core/localization/app_language.h"
#include "core/values/money_text.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString rupees(Money amount) {
    return MoneyText::shown(amount);
}
} // namespace

CashCalculatorDialog::CashCalculatorDialog(Money totalAmount, QWidget* parent)
    : OverlayDialog(parent)
    , _total(totalAmount)
    , _totalValue(new QLabel(rupees(totalAmount)))
    , _field(new QLineEdit)
    , _exact(new QPushButton(Lang::translate(QStringLiteral("Exact"))))
    , _confirm(new QPushButton(Lang::translate(QStringLiteral("Confirm Payment"))))
    , _changeValue(new QLabel) {
    setObjectName(QStringLiteral("cashCalculatorDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Cash Calculator")));
    setModal(true);
    setMinimumWidth(450);

    // The member widgets were created without a parent; placing them in this layout makes them
    // children of the dialog, which then deletes them.
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Lang::translate(QStringLiteral("Cash Calculator")));
    title->setProperty("role", "title");
    layout->addWidget(title);

    auto* totalCaption = new QLabel(Lang::translate(QStringLiteral("Total Amount")));
    _totalValue->setObjectName(QStringLiteral("totalValue"));
    _totalValue->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 700;"));
    layout->addWidget(totalCaption);
    layout->addWidget(_totalValue);

    auto* cashRow = new QHBoxLayout;
    cashRow->addWidget(new QLabel(Lang::translate(QStringLiteral("Cash Received"))));
    cashRow->addStretch();
    _exact->setObjectName(QStringLiteral("exactButton"));
    // Keeps Exact from becoming the default button when it takes the focus, so that Enter stays
    // with Confirm Payment.
    _exact->setAutoDefault(false);
    cashRow->addWidget(_exact);
    layout->addLayout(cashRow);

    _field->setObjectName(QStringLiteral("cashField"));
    _field->setAlignment(Qt::AlignRight);
    _field->setPlaceholderText(QStringLiteral("0.00"));
    _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    _field->setStyleSheet(QStringLiteral("font-size: 22px;"));
    layout->addWidget(_field);

    auto* changeRow = new QHBoxLayout;
    changeRow->addWidget(new QLabel(Lang::translate(QStringLiteral("Change to Return"))));
    changeRow->addStretch();
    _changeValue->setObjectName(QStringLiteral("changeValue"));
    changeRow->addWidget(_changeValue);
    layout->addLayout(changeRow);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")));
    cancel->setAutoDefault(false);
    _confirm->setObjectName(QStringLiteral("confirmButton"));
    _confirm->setProperty("role", "primary");
    _confirm->setDefault(true);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(_confirm, 2);
    layout->addLayout(buttons);

    connect(_field, &QLineEdit::textChanged, this, [this] { _calculateChange(); });
    connect(_exact, &QPushButton::clicked, this, [this] { _setExactAmount(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, [this] { _confirmPayment(); });
    // No textChanged has come yet, so the first change text, colours and button state are set by
    // hand.
    _calculateChange();
    _field->setFocus();
}

void CashCalculatorDialog::setTotalAmount(Money totalAmount) {
    if (totalAmount == _total) {
        return;
    }
    // Stored before the redraw, because the change and the test for Confirm are both worked out
    // from _total.
    _total = totalAmount;
    showAmountsAgain();
}

void CashCalculatorDialog::showAmountsAgain() {
    _totalValue->setText(rupees(_total));
    _calculateChange();
}

// With a total of 850, typing 1000 gives a difference of 150 and enables Confirm; typing 800 gives
// -50, shown as 50 short, and disables it.
void CashCalculatorDialog::_calculateChange() {
    _received = Money::parse(_field->text().trimmed()).value_or(Money());
    const Money difference = change();
    const bool covered = canConfirm();
    // isModified() turns true with the user's first edit. A field typed in and then emptied
    // therefore skips this branch, and a total above zero is shown as wholly short.
    if (_field->text().isEmpty() && !_field->isModified()) {
        // Until something is typed the change reads 0.00, although nothing has been received.
        _changeValue->setText(rupees(Money()));
        _changeValue->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::success().name()));
    } else if (difference.isNegative()) {
        _changeValue->setText(Lang::translate(QStringLiteral("%1 short")).arg(rupees(difference.abs())));
        _changeValue->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::danger().name()));
    } else {
        _changeValue->setText(rupees(difference));
        _changeValue->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::success().name()));
    }
    // A new style sheet replaces the old one entirely, so the font size has to be repeated with
    // the colour.
    _field->setStyleSheet(QStringLiteral("font-size: 22px; color: %1;")
                              .arg((covered ? AppTheme::success() : AppTheme::primaryDeep()).name()));
    // A total of zero is covered by an empty field, so Confirm is then enabled from the start.
    _confirm->setEnabled(covered);
}

void CashCalculatorDialog::_confirmPayment() {
    if (!canConfirm()) {
        return;
    }
    // The check is optional: calling an empty std::function would throw, so without one any amount
    // that covers the total goes through.
    if (const std::optional<QString> refusal = _refusal ? _refusal(_received) : std::nullopt) {
        // Refused before the dialog closes: the keys the cashier types next mend the figure.
        AppNotifier::error(this, *refusal);
        _field->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

// Writes the plain text of the total, not the display form, since the field is read back through
// Money::parse. Setting the text emits textChanged, which updates _received; if the field already
// held that text, nothing is emitted and nothing needs to change.
void CashCalculatorDialog::_setExactAmount() {
    _field->setText(_total.toString());
    _field->setCursorPosition(static_cast<int>(_field->text().size()));
}
