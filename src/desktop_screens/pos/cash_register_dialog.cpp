#include "desktop_screens/pos/cash_register_dialog.h"

#include "core/detached_task.h"
#include "core/localization/app_language.h"
#include "core/money_text.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "providers/shift_provider.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString registerRupees(Money amount) {
    return MoneyText::rupees(amount);
}

QCoro::Task<void> runShiftAction(QPointer<CashRegisterDialog> dialog, ShiftProvider* shifts, bool closing,
                                 qint64 userId, QString userName, Money amount) {
    bool done = false;
    if (closing) {
        done = co_await shifts->closeShift(amount);
    } else {
        done = co_await shifts->startShift(userId, userName, amount);
    }
    if (!dialog) {
        co_return;
    }
    if (!done) {
        AppNotifier::error(dialog, shifts->error().value_or(Lang::translate(QStringLiteral("Invalid amount"))));
        dialog->setEnabled(true);
        co_return;
    }
    AppNotifier::success(dialog, Lang::translate(closing ? QStringLiteral("Shift closed successfully!")
                                                         : QStringLiteral("Shift started successfully!")));
    dialog->accept();
}
} // namespace

CashRegisterDialog::CashRegisterDialog(ShiftProvider& shifts, qint64 userId, QString userName, QWidget* parent)
    : QDialog(parent)
    , _shifts(shifts)
    , _userId(userId)
    , _userName(std::move(userName))
    , _amount(new QLineEdit(this))
    , _action(new QPushButton(this))
    , _variance(new QLabel(this))
    , _message(new QLabel(this)) {
    setObjectName(QStringLiteral("cashRegisterDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Cash Register")));
    setModal(true);
    setMinimumWidth(420);
    _closing = _shifts.activeShift().has_value();
    if (_closing) {
        _shifts.refreshSummary();
    }

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Lang::translate(_closing ? QStringLiteral("Close Shift") : QStringLiteral("Start Shift")));
    title->setProperty("role", "title");
    layout->addWidget(title);
    auto* form = new QFormLayout;
    if (_closing) {
        const ShiftSummary& summary = _shifts.shiftSummary();
        const ShiftModel& shift = *_shifts.activeShift();
        form->addRow(Lang::translate(QStringLiteral("Opening Cash")),
                     new QLabel(registerRupees(Money::fromDouble(shift.cashInHand))));
        form->addRow(Lang::translate(QStringLiteral("Total Orders")), new QLabel(QString::number(summary.totalOrders)));
        form->addRow(Lang::translate(QStringLiteral("Total Sales")),
                     new QLabel(registerRupees(Money::fromDouble(summary.totalSales))));
        form->addRow(Lang::translate(QStringLiteral("Cash Sales")),
                     new QLabel(registerRupees(Money::fromDouble(summary.cashSales))));
        form->addRow(Lang::translate(QStringLiteral("Cash In")), new QLabel(registerRupees(Money::fromDouble(summary.cashIn))));
        form->addRow(Lang::translate(QStringLiteral("Cash Out")),
                     new QLabel(registerRupees(Money::fromDouble(summary.cashOut))));
        auto* expected = new QLabel(registerRupees(_shifts.expectedCash()));
        expected->setObjectName(QStringLiteral("expectedCash"));
        form->addRow(Lang::translate(QStringLiteral("Expected Cash")), expected);
        form->addRow(Lang::translate(QStringLiteral("Counted Cash")), _amount);
        _variance->setObjectName(QStringLiteral("variance"));
        form->addRow(Lang::translate(QStringLiteral("Difference")), _variance);
        _amount->setText(_shifts.expectedCash().toString());
        _action->setText(Lang::translate(QStringLiteral("Close Shift")));
    } else {
        form->addRow(Lang::translate(QStringLiteral("Opening Cash")), _amount);
        _amount->setPlaceholderText(QStringLiteral("0.00"));
        _action->setText(Lang::translate(QStringLiteral("Start Shift")));
    }
    _amount->setObjectName(QStringLiteral("amountField"));
    _action->setObjectName(QStringLiteral("shiftActionButton"));
    _action->setProperty("role", "primary");
    _action->setDefault(true);
    layout->addLayout(form);
    auto* cancel = new QPushButton(Lang::translate(QStringLiteral("Cancel")));
    cancel->setAutoDefault(false);
    layout->addWidget(_action);
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_action, &QPushButton::clicked, this, [this] { _act(); });
    connect(_amount, &QLineEdit::textChanged, this, [this] { _updateVariance(); });
    _updateVariance();
}

void CashRegisterDialog::_updateVariance() {
    if (!_closing) {
        return;
    }
    const std::optional<Money> counted = Money::parse(_amount->text().trimmed());
    if (!counted) {
        _variance->setText(QStringLiteral("-"));
        return;
    }
    const Money difference = *counted - _shifts.expectedCash();
    QString text = registerRupees(difference.abs());
    QColor colour = AppTheme::success();
    if (difference.isPositive()) {
        text += QLatin1Char(' ') + Lang::translate(QStringLiteral("over"));
        colour = AppTheme::warning();
    } else if (difference.isNegative()) {
        text += QLatin1Char(' ') + Lang::translate(QStringLiteral("short"));
        colour = AppTheme::danger();
    }
    _variance->setText(text);
    _variance->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
}

void CashRegisterDialog::_act() {
    const std::optional<Money> amount = Money::parse(_amount->text().trimmed());
    if (!amount || amount->isNegative()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Invalid amount")));
        return;
    }
    setEnabled(false);
    DetachedTask::start(runShiftAction(this, &_shifts, _closing, _userId, _userName, *amount),
                        _closing ? QStringLiteral("Close shift") : QStringLiteral("Start shift"));
}
