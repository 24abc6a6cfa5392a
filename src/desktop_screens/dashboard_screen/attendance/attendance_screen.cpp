/*
 * Shows the staff register to a user whose role is owner or admin, and to others their own punches
 * and history. The AttendanceProvider holds the data; the screen keeps the week on view, the
 * choice of view and whether it has started. A click starts a provider coroutine, the provider's
 * changed signal runs redraw, and redraw fills labels, buttons and models from the provider's
 * state. Loading begins with the first show event through start, which sets role and week before
 * any range is asked for. Stacked pages are chosen by number, so the order of adding them matters.
 */
#include "desktop_screens/dashboard_screen/attendance/attendance_screen.h"

#include "core/localization/app_language.h"
#include "core/security/token_events.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_cell_delegate.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_history_model.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_register_header.h"
#include "desktop_screens/dashboard_screen/attendance/attendance_register_model.h"
#include "models/settings.h"
#include "providers/attendance_provider.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The English text itself is what is handed to the translation, so rewording a literal also
// changes what is looked up. It is read as UTF-8 because some of the texts hold arrows and long
// dashes.
QString attendanceText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// Why a write failed: a request that failed on its way in the program's own words (translated), else
// what the server said, as it said it.
QString writeFailureCause(const QVariantMap& reply) {
    const QString failure = reply.value(QStringLiteral("failure")).toString();
    if (!failure.isEmpty()) {
        return Lang::translate(failure);
    }
    // The server's words are shown untranslated. A reply with neither text, an empty map included,
    // still gives the user a word to read.
    const QString message = reply.value(QStringLiteral("message")).toString();
    return message.isEmpty() ? attendanceText("Failed") : message;
}

QFrame* attendanceCard() {
    auto* card = new QFrame;
    card->setProperty("role", "card");
    return card;
}

// A big punch button: white icon and bold white text on its colour, the colour at 35 % when disabled.
QPushButton* punchButton(const QString& objectName, const QString& text, const QString& icon,
                         const QColor& colour) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setIcon(AppIcons::icon(icon, Qt::white));
    button->setCursor(Qt::PointingHandCursor);
    // The pixel sizes are part of the style sheet text, so the whole sheet is built again from the
    // scale given. One arg call fills every place of its number: for the green, %1 becomes #16a34a
    // in both rules that use it and %2 becomes rgba(22, 163, 74, 0.35).
    DesignScale::bind(button, [button, colour](const DesignScale& scale) {
        button->setMinimumHeight(scale.h(64));
        button->setIconSize(QSize(scale.r(22), scale.r(22)));
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; font-weight: 700;"
                           " font-size: %3px; border-radius: %4px; min-height: %5px; }"
                           "QPushButton:hover { background: %1; }"
                           "QPushButton:disabled { background: %2; color: #FFFFFF; }")
                .arg(colour.name())
                .arg(QStringLiteral("rgba(%1, %2, %3, 0.35)")
                         .arg(colour.red())
                         .arg(colour.green())
                         .arg(colour.blue()))
                .arg(scale.font(17))
                .arg(scale.r(14))
                .arg(scale.h(64)));
    });
    return button;
}

// A figure of today's card: a large bold value over a small grey label. Answers the value.
QLabel* todayFigure(QHBoxLayout* row, const QString& objectName, const QString& label) {
    auto* column = new QVBoxLayout;
    auto* value = new QLabel(QStringLiteral("—"));
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignCenter);
    auto* caption = new QLabel(label);
    caption->setProperty("role", "muted");
    caption->setAlignment(Qt::AlignCenter);
    DesignScale::bind(value, [value](const DesignScale& scale) {
        value->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(26)));
    });
    column->addWidget(value);
    column->addWidget(caption);
    // The same stretch for each figure gives the figures of the row equal shares of its width.
    row->addLayout(column, 1);
    return value;
}

// What shows where a read of the server failed: the sentence and, on the next line, why.
QLabel* unreadNotice(const QString& objectName) {
    auto* notice = new QLabel;
    notice->setObjectName(objectName);
    // The cause on the second line comes from outside this screen. As plain text, any markup in it
    // shows as typed and the line break stays a line break.
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::danger().name()));
    notice->hide();
    return notice;
}

// The legend badge of a status: its letter in bold in the status colour on a 15 % tint.
QWidget* legendEntry(const QString& status, const QString& word) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    // Letter and colour are taken from the cell delegate by the status word, so the legend cannot
    // differ from the cells. The shown word is passed separately because it is translated and may
    // be longer, as with "Half" and "Half day".
    const QColor colour = AttendanceCellDelegate::colourOf(status);
    auto* badge = new QLabel(AttendanceCellDelegate::letterOf(status));
    badge->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(word);
    text->setProperty("role", "muted");
    line->addWidget(badge);
    line->addWidget(text);
    // Captures by value, since the callback can run after this function has returned; a reference
    // to the local pointers or the colour would then dangle.
    DesignScale::bind(box, [=](const DesignScale& scale) {
        badge->setFixedSize(scale.r(22), scale.r(22));
        badge->setStyleSheet(
            QStringLiteral("background: %1; color: %2; font-weight: 700; border-radius: %3px;")
                .arg(AttendanceCellDelegate::tint(colour, 0.15).name(), colour.name())
                .arg(scale.r(5)));
        line->setSpacing(scale.w(6));
    });
    return box;
}
} // namespace

AttendanceScreen::AttendanceScreen(AttendanceProvider& attendance, UserProvider& users,
                                   SettingsProvider& settings, QWidget* parent)
    : QWidget(parent)
    , _attendance(&attendance)
    , _users(&users)
    , _settings(&settings)
    , _week(QDate::currentDate()) {
    setObjectName(QStringLiteral("AttendanceScreen"));
    // A subclass of QWidget does not paint the background of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("AttendanceScreen { background: %1; }").arg(AppTheme::primaryLight().name()));
    // The provider's day replaces the machine's date that the initialiser list put in, so the week
    // shown and the provider agree on which day is today. start sets it once more, as the day may
    // have changed before the screen is shown.
    _week = AttendanceWeek(_attendance->currentDate());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("attendanceBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#attendanceBar { background: #FFFFFF; border-bottom: 1px solid %1; }")
                           .arg(AppTheme::border().name()));
    auto* barRow = new QHBoxLayout(bar);
    auto* back = new QPushButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(AppIcons::icon(QStringLiteral("arrow_back"), AppTheme::text()));
    back->setProperty("variant", "text");
    back->setCursor(Qt::PointingHandCursor);
    back->setToolTip(attendanceText("Back"));
    auto* title = new QLabel(attendanceText("Attendance"), bar);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    barRow->addWidget(back);
    barRow->addWidget(title);
    barRow->addStretch();
    column->addWidget(bar);

    // The pages are 0 for the loading ring, 1 for the register and 2 for the user's own view.
    // redraw picks them by these numbers.
    _body = new QStackedWidget(this);
    auto* loading = new QWidget(_body);
    loading->setObjectName(QStringLiteral("attendanceLoading"));
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), 40, loading), 0, Qt::AlignCenter);
    _body->addWidget(loading);
    _body->addWidget(buildRegisterView());
    _body->addWidget(buildSelfView());
    column->addWidget(_body, 1);

    // The callback captures local pointers by value; the widgets and the layout behind them are
    // children of this screen and outlive the constructor.
    DesignScale::bind(this, [=](const DesignScale& scale) {
        bar->setFixedHeight(scale.h(64));
        barRow->setContentsMargins(scale.w(16), 0, scale.w(24), 0);
        back->setIconSize(QSize(scale.r(22), scale.r(22)));
        title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(20)));
    });

    connect(back, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pop();
        }
    });
    if (_attendance != nullptr) {
        connect(_attendance, &AttendanceProvider::changed, this, &AttendanceScreen::redraw);
    }
    connect(&settings, &SettingsProvider::changed, this, &AttendanceScreen::redraw);
    // A session signed in again (the header's "Sign in again", the PIN lock's password) reads what it
    // could not read without its token.
    connect(&TokenEvents::instance(), &TokenEvents::stored, this, [this] {
        // Before the first show nothing has been asked for, and start will come anyway. After it,
        // a new token matters just when the provider is waiting for a sign-in. The whole of start
        // is run again, so the role is read anew and the week goes back to the current one.
        if (_started && _attendance != nullptr && _attendance->signInNeeded()) {
            start();
        }
    });
    // Puts the provider's present state on the screen before any load, so that labels and buttons
    // are filled from the beginning.
    redraw();
}

// Each view is made in the stack that shows it: a widget moved there once made would take its style
// again, with everything in it.
QWidget* AttendanceScreen::buildRegisterView() {
    auto* view = new QWidget(_body);
    view->setObjectName(QStringLiteral("registerView"));
    auto* column = new QVBoxLayout(view);

    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(attendanceText("Attendance"));
    title->setProperty("role", "title");
    _registerLine = new QLabel;
    _registerLine->setObjectName(QStringLiteral("registerLine"));
    // The line holds the company name from the settings, which must appear as typed and not be
    // read as markup.
    _registerLine->setTextFormat(Qt::PlainText);
    _registerLine->setProperty("role", "muted");
    titles->addWidget(title);
    titles->addWidget(_registerLine);
    _markAll = new QPushButton(attendanceText("Mark all present today"));
    _markAll->setObjectName(QStringLiteral("markAllPresent"));
    _markAll->setIcon(AppIcons::icon(QStringLiteral("done_all"), AppTheme::primary()));
    _markAll->setCursor(Qt::PointingHandCursor);
    heading->addLayout(titles, 1);
    heading->addWidget(_markAll, 0, Qt::AlignVCenter);
    column->addLayout(heading);

    auto* navigation = attendanceCard();
    auto* navigationRow = new QHBoxLayout(navigation);
    _previous = new QPushButton(attendanceText("Previous 7 days"));
    _previous->setObjectName(QStringLiteral("previousWeek"));
    _previous->setProperty("variant", "text");
    _previous->setIcon(AppIcons::icon(QStringLiteral("chevron_left"), AppTheme::primary()));
    _rangeLabel = new QLabel;
    _rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    _next = new QPushButton(attendanceText("Next 7 days"));
    _next->setObjectName(QStringLiteral("nextWeek"));
    _next->setProperty("variant", "text");
    _next->setIcon(AppIcons::icon(QStringLiteral("chevron_right"), AppTheme::primary()));
    // Reversing the layout direction puts the icon after the text, so that the arrow points
    // outward on the right.
    _next->setLayoutDirection(Qt::RightToLeft);
    navigationRow->addWidget(_previous);
    navigationRow->addWidget(_rangeLabel);
    navigationRow->addWidget(_next);
    navigationRow->addStretch();
    navigationRow->addWidget(legendEntry(QStringLiteral("Present"), attendanceText("Present")));
    navigationRow->addWidget(legendEntry(QStringLiteral("Absent"), attendanceText("Absent")));
    navigationRow->addWidget(legendEntry(QStringLiteral("Leave"), attendanceText("Leave")));
    navigationRow->addWidget(legendEntry(QStringLiteral("Half"), attendanceText("Half day")));
    column->addWidget(navigation);

    auto* registerCard = attendanceCard();
    auto* registerColumn = new QVBoxLayout(registerCard);
    auto* cardHead = new QHBoxLayout;
    auto* cardIcon = new QLabel;
    auto* cardTitle = new QLabel(attendanceText("Staff register"));
    cardTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _monthLabel = new QLabel;
    _monthLabel->setObjectName(QStringLiteral("monthLabel"));
    _monthLabel->setProperty("role", "muted");
    cardHead->addWidget(cardIcon);
    cardHead->addWidget(cardTitle);
    cardHead->addStretch();
    cardHead->addWidget(_monthLabel);
    registerColumn->addLayout(cardHead);

    // The pages are 0 for the table, 1 for the hint that there is no staff and 2 for the failed
    // read; redrawRegister chooses by number.
    _registerArea = new QStackedWidget;
    _registerModel = new AttendanceRegisterModel(this);
    _register = new QTableView;
    _register->setObjectName(QStringLiteral("staffRegister"));
    // The model has nine columns even while it has no members. The heading therefore already has
    // the sections that the scale callback below fixes and resizes by number.
    _register->setModel(_registerModel);
    // Set before the resize modes and sizes, because those belong to the header object and would
    // be lost with a header replaced later.
    _register->setHorizontalHeader(new AttendanceRegisterHeader(_register));
    _register->setItemDelegate(new AttendanceCellDelegate(_register));
    _register->verticalHeader()->hide();
    _register->setShowGrid(false);
    _register->setSelectionMode(QAbstractItemView::NoSelection);
    _register->setFocusPolicy(Qt::NoFocus);
    _register->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing needs to scroll sideways: the day columns stretch to whatever width the two fixed
    // columns leave.
    _register->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _register->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _register->setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 0; }"));
    _register->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* empty = new QLabel(attendanceText("No employees yet — add staff in the Employees module."));
    empty->setObjectName(QStringLiteral("noStaff"));
    empty->setProperty("role", "muted");
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    // A register the server did not give is no empty register: this says so, and why.
    _registerUnread = unreadNotice(QStringLiteral("registerUnread"));
    _registerArea->addWidget(_register);
    _registerArea->addWidget(empty);
    _registerArea->addWidget(_registerUnread);
    registerColumn->addWidget(_registerArea, 1);
    auto* footnote = new QLabel(attendanceText(
        "Tap a cell to cycle: blank → Present → Absent → Leave → Half day → blank. Today is highlighted."));
    footnote->setProperty("role", "caption");
    footnote->setWordWrap(true);
    registerColumn->addWidget(footnote);
    column->addWidget(registerCard, 1);

    DesignScale::bind(view, [=, this](const DesignScale& scale) {
        column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
        column->setSpacing(scale.h(18));
        navigationRow->setContentsMargins(scale.w(12), scale.h(8), scale.w(20), scale.h(8));
        navigationRow->setSpacing(scale.w(14));
        registerColumn->setContentsMargins(scale.w(20), scale.h(18), scale.w(20), scale.h(14));
        registerColumn->setSpacing(scale.h(12));
        cardIcon->setPixmap(AppIcons::pixmap(QStringLiteral("event_note"), AppTheme::primary(), scale.r(20)));
        _rangeLabel->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(15)));
        // These two sections are fixed after the call that set every section to stretch; in the
        // other order that call would undo them. At one pixel per design unit, a table 1010 pixels
        // wide leaves (1010 - 220 - 90) / 7 = 100 for each day.
        QHeaderView* header = _register->horizontalHeader();
        header->setSectionResizeMode(AttendanceRegisterModel::staffColumn, QHeaderView::Fixed);
        header->setSectionResizeMode(AttendanceRegisterModel::mtdColumn, QHeaderView::Fixed);
        header->resizeSection(AttendanceRegisterModel::staffColumn, scale.w(220));
        header->resizeSection(AttendanceRegisterModel::mtdColumn, scale.w(90));
        header->setFixedHeight(scale.h(70));
        _register->verticalHeader()->setDefaultSectionSize(scale.h(60));
    });

    // A click handler cannot await, so the coroutine is handed to DetachedTask together with a
    // name for the work. The same is done for the loads, the cell marks and the punches.
    connect(_markAll, &QPushButton::clicked, this,
            [this] { DetachedTask::start(markAllToday(), QStringLiteral("Mark all present")); });
    connect(_previous, &QPushButton::clicked, this, [this] { shiftWeek(-1); });
    connect(_next, &QPushButton::clicked, this, [this] { shiftWeek(+1); });
    connect(_register, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int column = index.column();
        // Columns 1 to 7 are days and go on; a click on the name or on the month figure does
        // nothing.
        if (_attendance == nullptr || column < AttendanceRegisterModel::firstDayColumn ||
            column >= AttendanceRegisterModel::mtdColumn) {
            return;
        }
        // The row comes from an index of this model, so it is in range for memberAt, which does no
        // check that yields a fallback. The click paints nothing itself: the cells are refilled in
        // redrawRegister, from the members the provider then holds.
        DetachedTask::start(_attendance->cycleCell(_registerModel->memberAt(index.row()).employeeId,
                                                   _registerModel->dayOfColumn(column)),
                            QStringLiteral("Attendance mark"));
    });
    return view;
}

QWidget* AttendanceScreen::buildSelfView() {
    auto* scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("selfView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget;
    auto* centre = new QHBoxLayout(canvas);
    auto* column = new QVBoxLayout;
    centre->addStretch();
    centre->addLayout(column, 1);
    centre->addStretch();
    // The canvas gets its layout before it is handed over, as QScrollArea asks for; from here on
    // the scroll area owns it.
    scroll->setWidget(canvas);

    _mineUnread = unreadNotice(QStringLiteral("ownRecordsUnread"));
    // Placed above today's card and hidden until redrawSelf has something to report. A hidden
    // widget takes no room in the layout, so the card moves up.
    column->addWidget(_mineUnread);
    auto* today = attendanceCard();
    auto* todayColumn = new QVBoxLayout(today);
    _todayTitle = new QLabel;
    _todayTitle->setObjectName(QStringLiteral("todayTitle"));
    _todayTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* figures = new QHBoxLayout;
    _checkInValue = todayFigure(figures, QStringLiteral("checkInTime"), attendanceText("Check In"));
    _checkOutValue = todayFigure(figures, QStringLiteral("checkOutTime"), attendanceText("Check Out"));
    _workedValue = todayFigure(figures, QStringLiteral("workedTime"), attendanceText("Worked"));
    todayColumn->addWidget(_todayTitle);
    todayColumn->addLayout(figures);
    column->addWidget(today);

    auto* buttons = new QHBoxLayout;
    _checkIn = punchButton(QStringLiteral("checkInButton"), attendanceText("Check In"),
                           QStringLiteral("login"), QColor(0x16, 0xA3, 0x4A));
    _checkOut = punchButton(QStringLiteral("checkOutButton"), attendanceText("Check Out"),
                            QStringLiteral("logout"), QColor(0xEF, 0x44, 0x44));
    buttons->addWidget(_checkIn, 1);
    buttons->addWidget(_checkOut, 1);
    column->addLayout(buttons);

    auto* recent = new QLabel(attendanceText("My recent attendance"));
    recent->setStyleSheet(QStringLiteral("font-weight: 700;"));
    column->addWidget(recent);
    // The pages are 0 for the table, 1 for the note that there are no records and 2 for an empty
    // widget; redrawSelf chooses by number.
    _historyArea = new QStackedWidget;
    _historyModel = new AttendanceHistoryModel(this);
    _history = new QTableView;
    _history->setObjectName(QStringLiteral("ownHistory"));
    _history->setModel(_historyModel);
    _history->horizontalHeader()->hide();
    _history->verticalHeader()->hide();
    _history->setShowGrid(false);
    _history->setSelectionMode(QAbstractItemView::NoSelection);
    _history->setFocusPolicy(Qt::NoFocus);
    _history->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The header's stretch mode would make all columns equally wide, so the unequal shares are
    // worked out in eventFilter whenever the table is resized.
    _history->installEventFilter(this);
    auto* none = new QLabel(attendanceText("No attendance records yet."));
    none->setObjectName(QStringLiteral("noOwnRecords"));
    none->setProperty("role", "muted");
    none->setAlignment(Qt::AlignCenter);
    _historyArea->addWidget(_history);
    _historyArea->addWidget(none);
    // Nothing read: the notice above says so.
    _historyArea->addWidget(new QWidget);
    column->addWidget(_historyArea, 1);

    DesignScale::bind(canvas, [=, this](const DesignScale& scale) {
        centre->setContentsMargins(scale.w(24), scale.h(28), scale.w(24), scale.h(28));
        column->setSpacing(scale.h(18));
        // A column at most 700 design units wide.
        today->setMaximumWidth(scale.w(700));
        _historyArea->setMaximumWidth(scale.w(700));
        // Two buttons of 342 and the gap of 16 between them make 700, the same limit as the card
        // above and the history below. A change to one of these numbers needs the others changed
        // with it.
        _checkIn->setMaximumWidth(scale.w(342));
        _checkOut->setMaximumWidth(scale.w(342));
        todayColumn->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
        todayColumn->setSpacing(scale.h(16));
        buttons->setSpacing(scale.w(16));
        _historyArea->setMinimumHeight(scale.h(320));
        _history->verticalHeader()->setDefaultSectionSize(scale.h(44));
    });
    connect(_checkIn, &QPushButton::clicked, this,
            [this] { DetachedTask::start(punch(true), QStringLiteral("Check-in")); });
    connect(_checkOut, &QPushButton::clicked, this,
            [this] { DetachedTask::start(punch(false), QStringLiteral("Check-out")); });
    return scroll;
}

bool AttendanceScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _history && event->type() == QEvent::Resize) {
        // The day column is wider: 3 : 2 : 2 : 2 : 2.
        const int width = _history->viewport()->width();
        const QList<int> shares{3, 2, 2, 2, 2};
        for (int column = 0; column < shares.size(); ++column) {
            // The shares add up to 11, so a width of 1100 gives 300 and four times 200. Division
            // cuts downward: 1000 gives 272 and four times 181, together 996, so the columns never
            // grow wider than the width they share.
            _history->setColumnWidth(column, width * shares.at(column) / 11);
        }
    }
    // The resize is only observed; the base class's answer is passed on so that the table still
    // handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void AttendanceScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event comes again whenever the screen is revealed after being hidden, and the data
    // should not be loaded anew each time.
    if (_started) {
        return;
    }
    // Set before the timer is started, so that a second show event arriving before it fires does
    // not queue a second load.
    _started = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { start(); });
}

void AttendanceScreen::start() {
    // The conditional produces a temporary optional, and binding it to this reference keeps it
    // alive to the end of the method. Without a provider of users, or with nobody signed in, it is
    // empty and the user's own view is chosen.
    const std::optional<User>& user = _users ? _users->currentUser() : std::nullopt;
    _showRegister = user && (user->role == QLatin1String("owner") || user->role == QLatin1String("admin"));
    if (_attendance != nullptr) {
        // Set before loadRange, which reads its two dates from _week.
        _week = AttendanceWeek(_attendance->currentDate());
        if (_showRegister) {
            loadRange();
        } else {
            DetachedTask::start(_attendance->loadMine(), QStringLiteral("Own attendance load"));
        }
    }
    // The choice of view may just have changed, and the provider need not have signalled anything,
    // so the page is brought up to date here.
    redraw();
}

// Asks for exactly the week on view, as the texts of its first and last day. Callers must have set
// _week beforehand.
void AttendanceScreen::loadRange() {
    if (_attendance != nullptr) {
        DetachedTask::start(_attendance->loadRegister(AttendanceWeek::dayText(_week.start()),
                                                      AttendanceWeek::dayText(_week.end())),
                            QStringLiteral("Attendance register load"));
    }
}

void AttendanceScreen::shiftWeek(int delta) {
    if (_attendance == nullptr) {
        return;
    }
    const QDate today = _attendance->currentDate();
    // The button is disabled in the same case, but its state dates from the last redraw. Asking
    // again with today's date keeps the week from passing the limit that canGoNext sets; steps
    // back are not limited here.
    if (delta > 0 && !_week.canGoNext(today)) {
        return;
    }
    _week = _week.shifted(delta, today);
    // Redrawn before the load is started, so the range label and the day headings move at once and
    // do not wait for the server.
    redraw();
    loadRange();
}

void AttendanceScreen::redraw() {
    // Without a provider there is nothing to fill the view with, so just the page is chosen; the
    // two methods called below use the provider without testing it.
    if (_attendance == nullptr) {
        _body->setCurrentIndex(_showRegister ? 1 : 2);
        return;
    }
    const bool loading = _attendance->loading();
    // The ring takes the place of the register only while there are no members to show, so a
    // reload or a change of week leaves the table in view. The user's own view gives way to the
    // ring during every load.
    if (loading && (!_showRegister || _attendance->members().isEmpty())) {
        _body->setCurrentIndex(0);
    } else {
        _body->setCurrentIndex(_showRegister ? 1 : 2);
    }
    // The chosen view is filled even while the ring covers it, so it is current when the ring
    // goes.
    if (_showRegister) {
        redrawRegister();
    } else {
        redrawSelf();
    }
}

void AttendanceScreen::redrawRegister() {
    QString store;
    if (_settings) {
        if (const std::optional<Settings>& settings = _settings->settings()) {
            store = settings->companyName.value_or(QString()).trimmed();
        }
    }
    // Missing settings, a missing name and a name of blanks all end here, since trimming turns
    // blanks into an empty text.
    if (store.isEmpty()) {
        store = attendanceText("your store");
    }
    _registerLine->setText(attendanceText("Last 7 days for") + QLatin1Char(' ') + store +
                           QStringLiteral(" — ") + attendanceText("tap any cell to mark."));
    const QDate today = _attendance->currentDate();
    const bool signInNeeded = _attendance->signInNeeded();
    // Stays off while the provider is busy, so that the bulk mark is not started a second time,
    // and off while a sign-in is needed.
    _markAll->setEnabled(!_attendance->busy() && !signInNeeded);
    _next->setEnabled(_week.canGoNext(today));
    _rangeLabel->setText(_week.label());
    // The month is that of the week's last day: a week from 28 January to 3 February is headed
    // with February.
    _monthLabel->setText(attendanceText("Present days this month") + QStringLiteral(" (") +
                         QLocale::c().toString(_week.end(), QStringLiteral("MMM yyyy")) + QLatin1Char(')'));
    // The days come from the same _week that loadRange asks for, so each column looks up a date of
    // the requested range.
    _registerModel->setRegister(_attendance->members(), _week.days(), today);
    const std::optional<QString>& failure = _attendance->registerFailure();
    // The text is composed on every redraw, even with no failure to report; the page that holds it
    // is then simply not chosen. A needed sign-in takes precedence over a recorded failure.
    _registerUnread->setText(signInNeeded ? attendanceText(AttendanceProvider::signInNeededText)
                                          : attendanceText("The staff register could not be read.") +
                                                QLatin1Char('\n') + Lang::translate(failure.value_or(QString())));
    // Failure is tested before emptiness, because a failed read may also leave the member list
    // empty and would otherwise be shown as a store without staff.
    _registerArea->setCurrentIndex(failure || signInNeeded ? 2 : _attendance->members().isEmpty() ? 1 : 0);
}

void AttendanceScreen::redrawSelf() {
    const QDate today = _attendance->currentDate();
    // The date keeps its left-to-right order inside an Urdu line.
    _todayTitle->setText(attendanceText("Today") + QStringLiteral(" — \u2066") +
                         QLocale::c().toString(today, QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral("\u2069"));
    const std::optional<Attendance>& record = _attendance->today();
    // An absent record and a record without the time lead to the same empty optional, shown as a
    // dash.
    _checkInValue->setText(AttendanceHistoryModel::timeText(record ? record->checkIn : std::nullopt));
    _checkOutValue->setText(AttendanceHistoryModel::timeText(record ? record->checkOut : std::nullopt));
    _workedValue->setText(AttendanceHistoryModel::workedText(record));
    // A day whose record could not be read is neither checked in nor not: both wait for a read, and
    // without a sign-in the server took there is none.
    const bool signInNeeded = _attendance->signInNeeded();
    const bool ready = !_attendance->busy() && !_attendance->todayUnknown() && !signInNeeded;
    // With no check-in yet, only the first button is on; after a check-in at 09:05 only the
    // second; once both times are there, neither. While ready is false both are off, whatever the
    // record says.
    const bool checkedIn = record && record->checkIn;
    _checkIn->setEnabled(ready && !checkedIn);
    _checkOut->setEnabled(ready && checkedIn && !record->checkOut);
    // Today's date is handed along for records that carry no day of their own.
    _historyModel->setRecords(_attendance->mine(), today);
    const std::optional<QString>& failure = _attendance->mineFailure();
    _mineUnread->setText(signInNeeded ? attendanceText(AttendanceProvider::signInNeededText)
                                      : attendanceText("Your attendance could not be read.") + QLatin1Char('\n') +
                                            Lang::translate(failure.value_or(QString())));
    _mineUnread->setVisible(failure.has_value() || signInNeeded);
    // Records already held stay visible even when a later read failed, with the notice above them.
    // Without records, a failure or a needed sign-in leaves the area blank, and the note that
    // there are none appears just after a read without trouble.
    _historyArea->setCurrentIndex(!_attendance->mine().isEmpty() ? 0 : failure || signInNeeded ? 2 : 1);
}

QCoro::Task<void> AttendanceScreen::markAllToday() {
    if (_attendance == nullptr) {
        co_return;
    }
    // The screen can be closed while the request is under way, which leaves this dangling when the
    // coroutine resumes. The guard is made before the wait and must be tested after it, before
    // this or any member is used.
    QPointer<AttendanceScreen> self(this);
    const QVariantMap reply = co_await _attendance->markAllToday();
    if (!self) {
        co_return;
    }
    // A reply without the key gives an invalid value, which toBool turns into false, so it is
    // reported as a failure.
    if (reply.value(QStringLiteral("success")).toBool()) {
        AppNotifier::success(this, attendanceText("All members marked present today."));
    } else {
        AppNotifier::error(this, writeFailureCause(reply));
    }
}

QCoro::Task<void> AttendanceScreen::punch(bool checkingIn) {
    if (_attendance == nullptr) {
        co_return;
    }
    // The same guard as in markAllToday: nothing of the screen may be touched after the wait until
    // it has been tested. The reply is a local of the coroutine and survives the screen.
    QPointer<AttendanceScreen> self(this);
    QVariantMap reply;
    if (checkingIn) {
        reply = co_await _attendance->checkIn();
    } else {
        reply = co_await _attendance->checkOut();
    }
    if (!self) {
        co_return;
    }
    const QString message = reply.value(QStringLiteral("message")).toString();
    if (reply.value(QStringLiteral("success")).toBool()) {
        // On success the reply's own message is shown as it came, with a translated "Done" when it
        // is empty. The times and buttons are not changed here; redrawSelf does that from the
        // provider's record.
        AppNotifier::success(this, message.isEmpty() ? attendanceText("Done") : message);
        co_return;
    }
    // What did not happen, then why.
    AppNotifier::error(this, attendanceText(checkingIn ? "The check-in was not recorded." : "The check-out was not recorded.") +
                                 QLatin1Char('\n') + writeFailureCause(reply));
}
