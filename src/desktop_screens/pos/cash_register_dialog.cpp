/*
 * Runs the cash drawer's shift from one dialog with two faces: a form that opens a shift, and the
 * running figures with a count that closes it. Both faces are built once, and _showState() shows
 * the one that matches the active shift in ShiftProvider, again at each change either provider
 * signals. Starting and closing are coroutines that hand an amount to ShiftProvider and wait, so
 * they check that the dialog still exists before touching it again. Closing goes through
 * askToCloseShift(), a confirmation box and then _closeWithCount(). The expected cash comes from
 * the provider; the dialog itself only subtracts it from the count.
 */
#include "desktop_screens/pos/cash_register_dialog.h"

#include "core/shell/detached_task.h"
#include "core/localization/app_language.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/dialog_title_row.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/prefixed_line_edit.h"
#include "models/user.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString registerRupees(Money amount) {
    return MoneyText::shown(amount);
}

// The locale is fixed to English, so month names and the AM/PM mark do not follow the system's
// language. With AP in the pattern, hh counts twelve hours: 14:07 reads 02:07 PM.
QString registerMoment(const QDateTime& moment) {
    return QLocale(QLocale::English).toString(moment, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

// The role as the dialog names it: the three roles the program knows, written exactly so; "-" for
// any other word and for nobody.
QString registerRoleLabel(const std::optional<User>& user) {
    if (!user) {
        return QStringLiteral("-");
    }
    if (user->role == QLatin1String("owner")) {
        return Lang::translate(QStringLiteral("Owner"));
    }
    if (user->role == QLatin1String("admin")) {
        return Lang::translate(QStringLiteral("Admin"));
    }
    if (user->role == QLatin1String("staff")) {
        return Lang::translate(QStringLiteral("Staff"));
    }
    return QStringLiteral("-");
}

// A tinted, bordered box for a group of the dialog's lines.
QFrame* registerBox(QWidget* parent, const QColor& tint, const QColor& border) {
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("registerBox"));
    // The selector names the box by its object name because QLabel is itself a QFrame: a plain
    // QFrame rule would draw the border around the labels inside as well. The corner radius is
    // read from the scale once, when the box is built.
    box->setStyleSheet(QStringLiteral("QFrame#registerBox { background: %1; border: 1px solid %2;"
                                      " border-radius: %3px; }")
                           .arg(tint.name(), border.name())
                           .arg(DesignScale::instance().r(10)));
    return box;
}

// A label at the left and its value at the right, on one row of a grid. The value is plain text (a
// name comes from the server).
QLabel* registerRow(QGridLayout* grid, QWidget* parent, const QString& label, bool bold) {
    // Appends below whatever the grid already holds, so the order of the calls is the order of the
    // rows on screen. The caller keeps the returned value label and fills it later.
    const int row = grid->rowCount();
    auto* caption = new QLabel(label, parent);
    caption->setProperty("role", "muted");
    auto* value = new QLabel(parent);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        value->setStyleSheet(QStringLiteral("font-weight: 700;"));
    }
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

// An amount field with the currency symbol before the typed text.
PrefixedLineEdit* registerAmountField(QWidget* parent, const QString& hint, const QString& objectName) {
    auto* field = new PrefixedLineEdit(MoneyText::fieldPrefix(), parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The drawer count as typed: an empty field is no count (the shift closes as not counted); a text
// that does not read as an amount is no count either, and is refused rather than dropped.
struct DrawerCount {
    // The two fields together tell three cases apart: readable without an amount is "not counted",
    // readable with an amount is a count, and not readable is a text to refuse.
    bool readable = true;
    std::optional<Money> amount;
};

// An empty field or one with only spaces gives readable and no amount; "500" gives readable with
// 500; "abc" gives not readable and no amount. Callers must test readable first, since the first
// and the last case both lack an amount.
DrawerCount registerCount(const QLineEdit* field) {
    const QString typed = field->text().trimmed();
    if (typed.isEmpty()) {
        return {};
    }
    const std::optional<Money> amount = Money::parse(typed);
    return {amount.has_value(), amount};
}

QPushButton* registerButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // An auto-default button becomes the dialog's default while it has the focus, and Enter would
    // then press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Both providers are held by reference and must outlive the dialog. Sizes are taken from the scale
// as it stands when the dialog is built.
CashRegisterDialog::CashRegisterDialog(ShiftProvider& shifts, UserProvider& users, QWidget* parent)
    : OverlayDialog(parent)
    , _shifts(shifts)
    , _users(users) {
    const DesignScale& scale = DesignScale::instance();
    setObjectName(QStringLiteral("cashRegisterDialog"));
    setWindowTitle(Lang::translate(QStringLiteral("Cash Register")));
    setModal(true);
    // Opened over a running shift, it shows the figures of this moment.
    _shifts.refreshSummary();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(14));
    auto* close = new QPushButton(this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(DialogTitleRow::make(Lang::translate(QStringLiteral("Cash Register")), close, this));

    QFrame* who = registerBox(this, AppTheme::primaryLight(), AppTheme::primarySoft());
    auto* whoGrid = new QGridLayout(who);
    whoGrid->setContentsMargins(scale.w(14), scale.h(10), scale.w(14), scale.h(10));
    _user = registerRow(whoGrid, who, Lang::translate(QStringLiteral("User / Staff:")), true);
    _user->setObjectName(QStringLiteral("registerUser"));
    _role = registerRow(whoGrid, who, Lang::translate(QStringLiteral("Role:")), false);
    _role->setObjectName(QStringLiteral("registerRole"));
    column->addWidget(who);

    // Both faces must exist before the signals are connected and _showState() runs, because that
    // method reaches into the widgets of either one.
    _startFace = _buildStartFace();
    _runningFace = _buildRunningFace();
    column->addWidget(_startFace);
    column->addWidget(_runningFace);
    // Only the width is fixed; the height stays free so that adjustSize() can fit it to the face
    // on show.
    setFixedWidth(scale.w(480));

    connect(&_shifts, &ShiftProvider::changed, this, &CashRegisterDialog::_showState);
    connect(&_users, &UserProvider::changed, this, &CashRegisterDialog::_showState);
    // Fills the dialog for the first time. It also picks up anything the refresh above changed at
    // once, before the connections were there to hear it.
    _showState();
}

// Creates the opening cash field and the Start button as a side effect and returns the face for
// the caller to place. The face is a child of the dialog, which owns it.
QWidget* CashRegisterDialog::_buildStartFace() {
    const DesignScale& scale = DesignScale::instance();
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("registerStartFace"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scale.h(14));

    QFrame* box = registerBox(face, AppTheme::background(), AppTheme::border());
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(scale.w(14), scale.h(12), scale.w(14), scale.h(14));
    inside->setSpacing(scale.h(8));
    auto* heading = new QLabel(Lang::translate(QStringLiteral("Start New Shift")), box);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(16)));
    inside->addWidget(heading);
    auto* caption = new QLabel(Lang::translate(QStringLiteral("Cash in Hand (Rs)")), box);
    caption->setProperty("role", "fieldLabel");
    inside->addWidget(caption);
    _openingCash = registerAmountField(box, Lang::translate(QStringLiteral("Enter opening cash amount")),
                                       QStringLiteral("openingCashField"));
    inside->addWidget(_openingCash);
    column->addWidget(box);

    _start = new BusyButton(Lang::translate(QStringLiteral("Start Shift")), face);
    _start->setObjectName(QStringLiteral("startShiftButton"));
    _start->setProperty("variant", "primary");
    _start->setCursor(Qt::PointingHandCursor);
    // Enter in the opening cash starts the shift; once it runs the button is hidden and Enter does
    // nothing.
    _start->setDefault(true);
    column->addWidget(_start);
    // A click handler cannot await, so the coroutine is handed to DetachedTask to run on its own.
    connect(_start, &QPushButton::clicked, this,
            [this] { DetachedTask::start(startShift(), QStringLiteral("Start shift")); });
    return face;
}

// Sets up captions and empty value labels only; the figures are written by _showState(), so
// nothing here needs a shift to exist.
QWidget* CashRegisterDialog::_buildRunningFace() {
    const DesignScale& scale = DesignScale::instance();
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("registerRunningFace"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scale.h(12));

    QFrame* state = registerBox(face, AppTheme::background(), AppTheme::border());
    auto* stateGrid = new QGridLayout(state);
    stateGrid->setContentsMargins(scale.w(14), scale.h(10), scale.w(14), scale.h(10));
    _startTime = registerRow(stateGrid, state, Lang::translate(QStringLiteral("Shift Start:")), false);
    _status = registerRow(stateGrid, state, Lang::translate(QStringLiteral("Status:")), true);
    // Replaces the style sheet registerRow() set for a bold value, which is why the weight is
    // stated again beside the colour.
    _status->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(AppTheme::success().name()));
    column->addWidget(state);

    auto* figures = new QGridLayout;
    figures->setContentsMargins(scale.w(4), 0, scale.w(4), 0);
    figures->setVerticalSpacing(scale.h(6));
    _cashInHand = registerRow(figures, face, Lang::translate(QStringLiteral("Cash in Hand")), true);
    _totalOrders = registerRow(figures, face, Lang::translate(QStringLiteral("Total Orders")), true);
    _cashSales = registerRow(figures, face, Lang::translate(QStringLiteral("Cash Sales")), true);
    _totalSales = registerRow(figures, face, Lang::translate(QStringLiteral("Total Sales")), true);
    // The drawer's own movements count in the cash it should hold, so they are shown beside it: the
    // rows from the cash in hand on add up to the total (the cash handed out for "Cash In" transfers
    // included).
    _cashIn = registerRow(figures, face, Lang::translate(QStringLiteral("Cash In")), true);
    _cashOut = registerRow(figures, face, Lang::translate(QStringLiteral("Cash Out")), true);
    _transferPayouts =
        registerRow(figures, face, Lang::translate(QStringLiteral("Transfers Paid Out")), true);
    column->addLayout(figures);

    QFrame* bar = registerBox(face, AppTheme::primaryLight(), AppTheme::primary());
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(scale.w(14), scale.h(10), scale.w(14), scale.h(10));
    auto* barCaption = new QLabel(Lang::translate(QStringLiteral("Total Cash Amount")), bar);
    barCaption->setStyleSheet(
        QStringLiteral("font-weight: 700; color: %1;").arg(AppTheme::primaryDeep().name()));
    // Kept as a member because _showState() writes the provider's expected cash here, the same
    // amount _showVariance() measures the count against.
    _totalCash = new QLabel(bar);
    _totalCash->setObjectName(QStringLiteral("registerTotalCash"));
    _totalCash->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px; color: %2;")
                                  .arg(scale.font(18))
                                  .arg(AppTheme::primaryDeep().name()));
    barRow->addWidget(barCaption);
    barRow->addStretch();
    barRow->addWidget(_totalCash);
    column->addWidget(bar);

    auto* countCaption = new QLabel(Lang::translate(QStringLiteral("Counted Cash (Rs)")), face);
    countCaption->setProperty("role", "fieldLabel");
    column->addWidget(countCaption);
    _countedCash = registerAmountField(face, Lang::translate(QStringLiteral("Count the drawer (optional)")),
                                       QStringLiteral("countedCashField"));
    column->addWidget(_countedCash);
    // The variance follows the typing; _showState() also calls it, for the case where the expected
    // cash moves while the count stays.
    connect(_countedCash, &QLineEdit::textChanged, this, &CashRegisterDialog::_showVariance);

    // A widget of its own around the line, since a layout cannot be hidden but a widget can, with
    // the caption and the amount in it.
    _varianceRow = new QWidget(face);
    auto* varianceLine = new QHBoxLayout(_varianceRow);
    varianceLine->setContentsMargins(scale.w(4), 0, scale.w(4), 0);
    _varianceCaption = new QLabel(_varianceRow);
    _varianceCaption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    _varianceAmount = new QLabel(_varianceRow);
    varianceLine->addWidget(_varianceCaption);
    varianceLine->addStretch();
    varianceLine->addWidget(_varianceAmount);
    column->addWidget(_varianceRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(scale.w(12));
    _refresh = registerButton(Lang::translate(QStringLiteral("Refresh")),
                              QStringLiteral("refreshShiftButton"), face);
    _closeShift = registerButton(Lang::translate(QStringLiteral("Close Shift")),
                                 QStringLiteral("closeShiftButton"), face);
    _closeShift->setProperty("variant", "destructive");
    buttons->addWidget(_refresh, 1);
    buttons->addWidget(_closeShift, 1);
    column->addLayout(buttons);
    // Only asks the provider for new figures. The labels are rewritten when the provider signals a
    // change, not here.
    connect(_refresh, &QPushButton::clicked, this, [this] { _shifts.refreshSummary(); });
    connect(_closeShift, &QPushButton::clicked, this, &CashRegisterDialog::askToCloseShift);
    return face;
}

// Before the first _showState() the state is unset and reads as false; after it, this is the face
// that was last put on show.
bool CashRegisterDialog::showsRunningShift() const {
    return _showsRunning.value_or(false);
}

// Rewrites the dialog from the providers' present state and keeps no figures of its own, so it can
// run at any time and as often as they signal. The typed amounts are left alone.
void CashRegisterDialog::_showState() {
    const std::optional<User>& user = _users.currentUser();
    const QString role = registerRoleLabel(user);
    const QString name = user ? user->name : Lang::translate(QStringLiteral("Unknown"));
    // With nobody signed in this reads "Unknown (-)", the name being translated.
    _user->setText(name + QStringLiteral(" (") + role + QLatin1Char(')'));
    _role->setText(role);

    const std::optional<ShiftModel>& shift = _shifts.activeShift();
    const bool running = shift.has_value();
    // The unset state counts as a change too, so the first run sets the focus and the size
    // whichever face it shows.
    const bool faceChanged = !_showsRunning.has_value() || *_showsRunning != running;
    _showsRunning = running;
    _startFace->setHidden(running);
    _runningFace->setHidden(!running);
    // The shift may be read only inside this branch. Without one, the labels of the running face
    // keep their last text, unseen because the face is hidden.
    if (running) {
        const ShiftSummary& summary = _shifts.shiftSummary();
        _startTime->setText(registerMoment(shift->startTime));
        // The status is put in capitals before the lookup, so the translations need the capital
        // form as their key: "open" is looked up as "OPEN".
        _status->setText(Lang::translate(shift->status.toUpper()));
        _cashInHand->setText(registerRupees(shift->cashInHand));
        _totalOrders->setText(QString::number(summary.totalOrders));
        _cashSales->setText(registerRupees(summary.cashSales));
        _totalSales->setText(registerRupees(summary.totalSales));
        _cashIn->setText(registerRupees(summary.cashIn));
        _cashOut->setText(registerRupees(summary.cashOut));
        _transferPayouts->setText(registerRupees(summary.transferPayouts));
        _totalCash->setText(registerRupees(_shifts.expectedCash()));
        // The enabled state is more than looks: askToCloseShift() reads it to turn down a close
        // while the provider is loading.
        _closeShift->setEnabled(!_shifts.isLoading());
        _showVariance();
    }
    // Limited to a change of face. Done on each signal, this would pull the focus away from
    // whatever the cashier is using whenever the figures are refreshed.
    if (faceChanged) {
        // The cashier types at once: the opening cash, or the count.
        (running ? _countedCash : _openingCash)->setFocus();
        adjustSize();
    }
}

// The currency prefix belongs to the fields and is not touched by _showState(), so it is renewed
// first; the labels are then formatted afresh.
void CashRegisterDialog::showAmountsAgain() {
    for (PrefixedLineEdit* field : {_openingCash, _countedCash}) {
        field->setPrefix(MoneyText::fieldPrefix());
    }
    _showState();
}

// Counted − the cash the drawer should hold: "over" from 0 up, "short" below.
void CashRegisterDialog::_showVariance() {
    // An empty or unreadable count hides the line instead of showing a variance against nothing;
    // the complaint about an unreadable text waits until the close is asked for.
    const std::optional<Money> counted = Money::parse(_countedCash->text().trimmed());
    _varianceRow->setVisible(counted.has_value());
    if (!counted) {
        return;
    }
    // A count of 4950 against an expected 5000 gives -50, shown as short in the danger colour with
    // its sign kept. A count of exactly 5000 gives 0 and falls under "over", in the success
    // colour.
    const Money variance = *counted - _shifts.expectedCash();
    const bool over = !variance.isNegative();
    _varianceCaption->setText(
        Lang::translate(over ? QStringLiteral("Variance (over)") : QStringLiteral("Variance (short)")));
    _varianceAmount->setText(registerRupees(variance));
    _varianceAmount->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;")
                                       .arg((over ? AppTheme::success() : AppTheme::danger()).name()));
}

// The flag and the button's busy look change together here: the flag is what startShift() tests,
// the button is what the cashier sees.
void CashRegisterDialog::_setStarting(bool starting) {
    _starting = starting;
    _start->setBusy(starting);
}

// Checks the user and the amount before anything is sent, then waits for the provider. Each early
// return comes before the busy state is set, so none of them has to undo it.
QCoro::Task<void> CashRegisterDialog::startShift() {
    // A second call while the first still waits is dropped; otherwise two starts would be sent for
    // one drawer.
    if (_starting) {
        co_return;
    }
    const std::optional<User>& user = _users.currentUser();
    // The id is optional on a user, and it is dereferenced below, so a user without one is turned
    // away like no user at all.
    if (!user || !user->id) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("User not found")));
        co_return;
    }
    // A refused opening cash stands in its field with the focus (a click left it on the button): the
    // keys the cashier types next mend the figure.
    const QString typed = _openingCash->text();
    if (typed.isEmpty()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Please enter cash in hand amount")));
        _openingCash->setFocus();
        co_return;
    }
    // Only readability is judged here. A start that the provider turns down comes back as false,
    // with the reason in its error().
    const std::optional<Money> amount = Money::parse(typed);
    if (!amount) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Invalid amount")));
        _openingCash->setFocus();
        co_return;
    }
    // What the wait needs is copied into locals first: the dialog may be destroyed meanwhile, and
    // the reference to the current user may by then show someone else or nobody.
    QPointer<CashRegisterDialog> self(this);
    ShiftProvider* shifts = &_shifts;
    const qint64 userId = *user->id;
    const QString userName = user->name;
    const Money cashInHand = *amount;
    _setStarting(true);
    const bool started = co_await shifts->startShift(userId, userName, cashInHand);
    // From here on members may be touched only if the dialog is still there, so this test has to
    // come straight after the wait.
    if (!self) {
        co_return;
    }
    // Cleared for both outcomes, so that after a failure the button can be pressed again.
    _setStarting(false);
    if (started) {
        // The holder now has the shift: the dialog already shows it running.
        AppNotifier::success(this, Lang::translate(QStringLiteral("Shift started successfully!")));
    } else {
        AppNotifier::error(
            this, Lang::translate(shifts->error().value_or(QStringLiteral("Failed to start shift"))));
        _openingCash->setFocus();
    }
}

// The first half of closing: it checks the count and puts the question, but sends nothing. The
// closing itself starts from the box's accepted signal.
void CashRegisterDialog::askToCloseShift() {
    // A disabled button sends no click, but the method can also be called directly; then this test
    // keeps the same rule, and no question is asked without a shift to close.
    if (!_closeShift->isEnabled() || !_shifts.activeShift()) {
        return;
    }
    // A count the program cannot read is refused as the opening cash is: the shift stays open.
    const DrawerCount count = registerCount(_countedCash);
    if (!count.readable) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Invalid amount")));
        _countedCash->setFocus();
        return;
    }
    // So is one the shift holder would refuse: said before the close is asked, with the count still
    // there to mend.
    if (const std::optional<QString> refusal = count.amount ? ShiftProvider::cashRefusal(*count.amount)
                                                            : std::nullopt) {
        AppNotifier::error(this, Lang::translate(*refusal));
        _countedCash->setFocus();
        return;
    }
    auto* confirm =
        new MessageDialog(this, Lang::translate(QStringLiteral("Close Shift?")),
                          Lang::translate(QStringLiteral("Are you sure you want to close this shift?")), 420);
    confirm->setObjectName(QStringLiteral("closeShiftConfirm"));
    // A new box is made for each question; without this the answered ones would stay as hidden
    // children until the dialog itself is deleted.
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel =
        confirm->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("cancelCloseShift"),
                           MessageDialog::Answer::reject, false);
    QPushButton* yes =
        confirm->addButton(Lang::translate(QStringLiteral("Close Shift")),
                           QStringLiteral("confirmCloseShift"), MessageDialog::Answer::accept, false);
    yes->setProperty("variant", "destructive");
    // Enter answers no: only a click (or Space on the button) closes a shift.
    yes->setAutoDefault(false);
    cancel->setDefault(true);
    connect(confirm, &QDialog::accepted, this,
            [this] { DetachedTask::start(_closeWithCount(), QStringLiteral("Close shift")); });
    // open() returns at once, without waiting for the answer, so nothing that depends on the
    // answer may follow it here.
    confirm->open();
}

// An empty count closes the shift as not counted (the server is sent the expected cash); a count that
// is not an amount closes nothing.
QCoro::Task<void> CashRegisterDialog::_closeWithCount() {
    QPointer<CashRegisterDialog> self(this);
    ShiftProvider* shifts = &_shifts;
    // The count is read again from the field rather than carried over from the question, so the
    // same readability test has to be made again.
    const DrawerCount count = registerCount(_countedCash);
    if (!count.readable) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Invalid amount")));
        _countedCash->setFocus();
        co_return;
    }
    const bool closed = co_await shifts->closeShift(count.amount);
    // A dialog that was dismissed during the wait shows no message and is not accepted a second
    // time. The pointer is tested first, because isVisible() needs a living dialog.
    if (!self || !isVisible()) {
        co_return;
    }
    if (closed) {
        AppNotifier::success(this, Lang::translate(QStringLiteral("Shift closed successfully!")));
        accept();
    } else {
        AppNotifier::error(
            this, Lang::translate(shifts->error().value_or(QStringLiteral("Failed to close shift"))));
        // After a failure the dialog stays open with the count still in its field, ready for
        // another try.
        _countedCash->setFocus();
    }
}
