/*
 * Builds the cash register page: a searchable shift table on the left, the chosen shift's details
 * on the right and four cards above. Shifts come from ShiftProvider; the constructor first draws
 * what it already holds, then refresh() reads, pushes unsynced shifts and reads again. A choice
 * goes through selectShift(), which works out the summary, and ends in showSelection(), the one
 * place that writes the figures. The state shared between them is _selected, _summary and
 * _figures, a map from untranslated captions to labels, so the captions used when building and
 * when drawing must match exactly.
 */
#include "desktop_screens/dashboard_screen/cash_register/cash_register_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "desktop_screens/dashboard_screen/cash_register/shift_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/synced_list_base.h"
#include "providers/user_provider.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString registerText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

QString registerRupees(Money amount) {
    return MoneyText::shown(amount);
}

// The locale is fixed to English, so month names and AM/PM do not follow the system language. With
// AP in the pattern, hh counts twelve hours: 14:07 on 5 March 2024 reads "05 Mar 2024, 02:07 PM".
QString registerMoment(const QDateTime& moment) {
    return QLocale(QLocale::English).toString(moment, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

} // namespace

namespace {

} // namespace

CashRegisterScreen::CashRegisterScreen(const FrameHolders& frame, ShiftProvider& shifts, QWidget* parent)
    : QWidget(parent)
    , _shifts(&shifts)
    , _users(&frame.user)
    , _model(new ShiftTableModel(this))
    , _table(new QTableView)
    , _search(new QLineEdit)
    , _status(new QComboBox)
    , _side(new QStackedWidget)
    , _cards(new QWidget) {
    ListLook look;
    look.spacing = -1;
    look.listHeight = 0;
    look.bodySpacing = -1;
    look.buttonIcon = 0;
    auto* page = new ListPage(frame, QStringLiteral("Cash Register"), registerText("Cash Register"),
                              registerText("Dashboard > Cash Register"), this, look);
    auto* refreshButton = new QPushButton(registerText("Refresh"));
    refreshButton->setObjectName(QStringLiteral("registerRefreshButton"));
    refreshButton->setIcon(AppIcons::icon(QStringLiteral("sync"), AppTheme::primary()));
    page->addHeadingAction(refreshButton);
    // Passing this as the context drops the connection with the screen, so the lambda cannot run
    // on a destroyed object.
    connect(refreshButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(refresh(), QStringLiteral("Shift history")); });

    // The cards follow the selection.
    auto* cardRow = new QHBoxLayout(_cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    for (const char* caption : {"Total Shifts", "Cash in Hand", "Total Sales", "Total Orders"}) {
        auto* card = new QWidget(_cards);
        card->setObjectName(QStringLiteral("registerCard"));
        // The selector names the object because a bare QWidget rule would also reach the labels
        // inside and draw a border round each of them.
        card->setStyleSheet(QStringLiteral("QWidget#registerCard { background: white; border: 1px solid #E2E8F0;"
                                           " border-radius: 10px; }"));
        auto* column = new QVBoxLayout(card);
        auto* title = new QLabel(registerText(caption), card);
        title->setProperty("role", "muted");
        auto* value = new QLabel(card);
        value->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
        column->addWidget(title);
        column->addWidget(value);
        // The prefix keeps the cards apart from the detail form, which also has "Total Sales" and
        // "Total Orders". Under the same key the later insert would replace the card's label in
        // the map, and the card would stay blank.
        _figures.insert(QStringLiteral("card:") + QString::fromLatin1(caption), value);
        cardRow->addWidget(card, 1);
    }
    page->body()->addWidget(_cards);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    _listArea = page->addList(QStringLiteral("shiftArea"), QStringLiteral("shiftsLoading"), left);
    _search->setObjectName(QStringLiteral("staffSearchField"));
    _search->setPlaceholderText(registerText("Search by staff name..."));
    _status->setObjectName(QStringLiteral("statusFilter"));
    for (const char* entry : {"All", "Active", "Closed"}) {
        // The translated word is only what the user reads; the English word travels as item data,
        // and applyFilter() passes that to the model. Filtering therefore works the same in every
        // language.
        _status->addItem(registerText(entry), QString::fromLatin1(entry));
    }
    page->listRow()->addWidget(_search, 1);
    page->listRow()->addWidget(_status);
    _table->setObjectName(QStringLiteral("shiftTable"));
    // The model has to be set before the header is configured below: resize modes and widths apply
    // to columns that exist, and the header has none without a model.
    _table->setModel(_model);
    _table->verticalHeader()->hide();
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = _table->horizontalHeader();
    for (const int column : {ShiftTableModel::staffColumn, ShiftTableModel::startColumn, ShiftTableModel::endColumn}) {
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    }
    header->setSectionResizeMode(ShiftTableModel::checkColumn, QHeaderView::Fixed);
    header->resizeSection(ShiftTableModel::checkColumn, 50);
    header->resizeSection(ShiftTableModel::statusColumn, 90);
    header->resizeSection(ShiftTableModel::syncColumn, 110);
    header->resizeSection(ShiftTableModel::actionColumn, 80);
    _table->verticalHeader()->setDefaultSectionSize(44);
    auto* noShifts = new QLabel(registerText("No shifts found"));
    noShifts->setObjectName(QStringLiteral("noShiftsText"));
    noShifts->setAlignment(Qt::AlignCenter);
    _listArea->setEmptyView(noShifts);
    _listArea->setListView(_table);
    columns->addLayout(left, 5);

    auto* select = new QLabel(registerText("Select a shift"));
    select->setObjectName(QStringLiteral("selectShiftText"));
    select->setAlignment(Qt::AlignCenter);
    // Pages are numbered in the order they are added, so this prompt must stay at the index
    // selectPage and the detail card at detailPage, the two that showSelection() switches between.
    _side->addWidget(select);
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("shiftDetailCard"));
    auto* detailColumn = new QVBoxLayout(detail);
    auto* detailTitle = new QLabel(registerText("Shift Details"));
    detailTitle->setProperty("role", "heading");
    detailColumn->addWidget(detailTitle);
    auto* statusChip = new QLabel;
    _figures.insert(QStringLiteral("chip"), statusChip);
    detailColumn->addWidget(statusChip);
    detailColumn->addWidget(new QLabel(registerText("Staff Information")));
    auto* staff = new QFormLayout;
    for (const char* caption : {"Staff Name", "Duration", "Shift Start", "Shift End"}) {
        // The caption given here is also the key showSelection() looks up, so renaming one means
        // renaming the other.
        addFigure(staff, caption);
    }
    detailColumn->addLayout(staff);
    detailColumn->addWidget(new QLabel(registerText("Financial Summary")));
    auto* money = new QFormLayout;
    for (const char* caption : {"Opening Cash", "Cash Sales", "Cash In", "Cash Out", "Transfers Paid Out",
                                "Total Orders", "Total Sales", "Total Cash Amount", "Counted Cash"}) {
        addFigure(money, caption);
    }
    detailColumn->addLayout(money);
    detailColumn->addStretch();
    _side->addWidget(detail);
    columns->addWidget(_side, 3);
    page->body()->addLayout(columns, 1);

    // The filter signals are connected only after the combo box is filled. Adding the first entry
    // moves its index from -1 to 0, which would otherwise run applyFilter() in the middle of
    // construction.
    connect(_search, &QLineEdit::textChanged, this, &CashRegisterScreen::applyFilter);
    connect(_status, &QComboBox::currentIndexChanged, this, &CashRegisterScreen::applyFilter);
    connect(_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // A click elsewhere in the row only highlights it. The view sits directly on the model
        // with no proxy between, so the clicked row number can be handed to shiftAt() as it is.
        if (index.column() == ShiftTableModel::actionColumn) {
            selectShift(_model->shiftAt(index.row()));
        }
    });
    if (_shifts) {
        connect(_shifts, &ShiftProvider::changed, this, &CashRegisterScreen::showShifts);
    }
    connect(&frame.syncManager, &SyncManager::changesGivenUp, this, &CashRegisterScreen::followGiveUp);
    // The chosen shift's figures are written again in the new currency.
    connect(&frame.settings, &SettingsProvider::currencyChanged, this, &CashRegisterScreen::showSelection);
    _cards->hide();
    showShifts();
    // The zero timer puts the first refresh off until control is back in the event loop, after the
    // constructor has returned. If the screen is destroyed before that, the call is dropped.
    QTimer::singleShot(0, this, [this] { DetachedTask::start(refresh(), QStringLiteral("Shift history")); });
}

// Adds a captioned row and registers its value label under the untranslated caption, while the
// form shows the translated one. A caption used twice would leave only the later label reachable.
QLabel* CashRegisterScreen::addFigure(QFormLayout* form, const char* caption) {
    auto* value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(registerText(caption), value);
    _figures.insert(QString::fromLatin1(caption), value);
    return value;
}

QStackedWidget* CashRegisterScreen::listArea() const {
    return _listArea;
}

// Gives null for a caption that was never registered. showSelection() uses the result without
// checking, so each caption it asks for must have been added in the constructor.
QLabel* CashRegisterScreen::figure(const QString& caption) const {
    return _figures.value(caption, nullptr);
}

QString CashRegisterScreen::durationText(const QDateTime& start, const std::optional<QDateTime>& end,
                                         const QDateTime& now) {
    // A shift with no end is measured up to now, and a start later than the end counts as zero
    // instead of going negative. From 09:00:00 to 17:45:30 is 31530 seconds: 31530 / 3600 gives 8
    // and 525 % 60 gives 45, so "8h 45m". Leftover seconds are dropped and hours are not turned
    // into days: thirty hours read "30h 0m".
    const qint64 seconds = std::max<qint64>(0, start.secsTo(end.value_or(now)));
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg((seconds / 60) % 60);
}

void CashRegisterScreen::applyFilter() {
    // The filter must be applied before the row count is read below, since the empty view depends
    // on how many rows are left after filtering, not on how many shifts there are.
    _model->setFilter(_search->text(), _status->currentData().toString());
    // What is stored shows at once: the list never waits on its loading view.
    _listArea->showState(false, _model->rowCount() == 0);
}

void CashRegisterScreen::showShifts() {
    if (!_shifts) {
        applyFilter();
        return;
    }
    _model->setShifts(_shifts->shifts());
    applyFilter();
    // A shift on display is drawn again from the new list. With nothing chosen, the side keeps its
    // prompt.
    if (_selected) {
        showSelection();
    }
}

QCoro::Task<void> CashRegisterScreen::refresh() {
    // The screen or the provider can be deleted while this coroutine is suspended. The guarded
    // pointers live in the coroutine's own frame and turn null then, which is why both are tested
    // after each await before any member is touched.
    QPointer<CashRegisterScreen> self(this);
    QPointer<ShiftProvider> shifts(_shifts);
    // Without a signed-in user who has an id, nothing is read and no message appears.
    if (!shifts || !_users || !_users->currentUser() || !_users->currentUser()->id) {
        co_return;
    }
    std::optional<QString> failure;
    try {
        shifts->init();
        // What is stored shows at once; the push runs before the list is read again.
        co_await shifts->loadShifts();
        if (!self || !shifts) {
            co_return;
        }
        // A failed read can be reported in two ways, as an error kept by the synced rows or as an
        // exception. Both end up in failure, so one message below serves either.
        failure = shifts->syncedRows().error();
        if (!failure) {
            if (!shifts->shifts().isEmpty()) {
                // Each successful first read selects the first shift, replacing an earlier choice.
                // It happens before the push, so the details are already filled while the push is
                // awaited.
                selectShift(shifts->shifts().first());
            }
            co_await shifts->syncUnsyncedShifts();
            if (!self || !shifts) {
                co_return;
            }
            co_await shifts->loadShifts();
            if (!self || !shifts) {
                co_return;
            }
            failure = shifts->syncedRows().error();
        }
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
    }
    // An exception skips the checks that follow the awaits, so the screen may be gone by now and
    // has to be tested again before it is used as the notifier's parent.
    if (failure && self) {
        // The list keeps what it showed (or nothing): the user learns that it is not what is stored.
        qWarning().noquote() << "Load shifts error: " + *failure;
        AppNotifier::error(this, registerText("The shifts could not be read.") + QLatin1Char('\n') + *failure);
    }
}

void CashRegisterScreen::selectShift(const ShiftModel& shift) {
    _selected = shift;
    // Cleared before the attempt, so that if summaryOf() throws the summary is empty and
    // showSelection() falls back to what the shift itself stores.
    _summary.reset();
    try {
        if (_shifts) {
            _summary = _shifts->summaryOf(shift);
        }
    } catch (const std::exception& error) {
        // The stored totals stand in; the previous shift's figures never show for this one, and the
        // user learns that the cash in and out could not be added up.
        const QString cause = AppError::messageOf(error);
        qWarning().noquote() << "Load shift summary error: " + cause;
        AppNotifier::error(this, registerText("The shift's figures could not be worked out.") + QLatin1Char('\n') + cause);
    }
    showSelection();
}

void CashRegisterScreen::followGiveUp(const QMap<QString, QList<qint64>>& rows) {
    if (!_selected) {
        return;
    }
    // A chosen shift that was itself given up is deselected, which brings back the prompt. One
    // without an id cannot be matched here and goes on to be worked out again, as does one whose
    // id is not listed.
    if (_selected->id && rows.value(QStringLiteral("shifts")).contains(*_selected->id)) {
        _selected.reset();
        _summary.reset();
        showSelection();
        return;
    }
    // A sale, a cash entry or a transfer given up leaves the shift's figures.
    const ShiftModel shift = *_selected;
    // A separate copy is passed because selectShift() overwrites _selected while still reading its
    // argument.
    selectShift(shift);
}

void CashRegisterScreen::showSelection() {
    if (!_selected) {
        _cards->hide();
        _side->setCurrentIndex(selectPage);
        return;
    }
    // The row may have changed with a reload (closed, synced): show it as stored now.
    if (_shifts && _selected->id) {
        // The lookup is by id, so a shift without one skips it. If the list no longer holds the
        // shift, the copy already kept is shown.
        for (const ShiftModel& shift : _shifts->shifts()) {
            if (shift.id == _selected->id) {
                _selected = shift;
                break;
            }
        }
    }
    const ShiftModel& shift = *_selected;
    const Money totalSales = _summary ? _summary->totalSales : shift.totalSales;
    const qint64 totalOrders = _summary ? _summary->totalOrders : shift.totalOrders;
    // Unlike the two totals above, cash sales have no stored value used in their place: without a
    // summary they show as a default Money.
    const Money cashSales = _summary ? _summary->cashSales : Money();
    const ShiftSummary figures = _summary.value_or(ShiftSummary());
    _cards->show();
    // Counts every shift the provider holds, whatever the search field and status filter hide from
    // the table.
    figure(QStringLiteral("card:Total Shifts"))->setText(QString::number(_shifts ? _shifts->shifts().size() : 0));
    figure(QStringLiteral("card:Cash in Hand"))->setText(registerRupees(shift.cashInHand));
    figure(QStringLiteral("card:Total Sales"))->setText(registerRupees(totalSales));
    figure(QStringLiteral("card:Total Orders"))->setText(QString::number(totalOrders));
    // Any status other than exactly "active" is shown as Closed.
    const bool active = shift.status == QLatin1String("active");
    figure(QStringLiteral("chip"))->setText(registerText(active ? "Active" : "Closed"));
    figure(QStringLiteral("Staff Name"))->setText(shift.userName);
    // The clock is read once per drawing, so an active shift's duration moves on only when
    // showSelection() runs again.
    figure(QStringLiteral("Duration"))->setText(durationText(shift.startTime, shift.endTime, QDateTime::currentDateTime()));
    figure(QStringLiteral("Shift Start"))->setText(registerMoment(shift.startTime));
    figure(QStringLiteral("Shift End"))->setText(shift.endTime ? registerMoment(*shift.endTime) : registerText("Still Active"));
    figure(QStringLiteral("Opening Cash"))->setText(registerRupees(shift.cashInHand));
    figure(QStringLiteral("Cash Sales"))->setText(registerRupees(cashSales));
    figure(QStringLiteral("Cash In"))->setText(registerRupees(figures.cashIn));
    figure(QStringLiteral("Cash Out"))->setText(registerRupees(figures.cashOut));
    figure(QStringLiteral("Transfers Paid Out"))->setText(registerRupees(figures.transferPayouts));
    figure(QStringLiteral("Total Orders"))->setText(QString::number(totalOrders));
    figure(QStringLiteral("Total Sales"))->setText(registerRupees(totalSales));
    // Worked out from the opening cash and the summary's figures. Without a summary, the default
    // one is used, so cash movements that could not be added up are not reflected here.
    figure(QStringLiteral("Total Cash Amount"))
        ->setText(MoneyText::shown(figures.expectedCash(shift.cashInHand)));
    // A shift closed without a count (at logout) has none: the expected cash above stands for it.
    figure(QStringLiteral("Counted Cash"))
        ->setText(shift.closingCash ? registerRupees(*shift.closingCash) : registerText("Not counted"));
    // The page is switched last, once every label holds the new shift's values.
    _side->setCurrentIndex(detailPage);
}
