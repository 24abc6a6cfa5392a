/*
 * Builds the till's top bar and keeps it in step with the shift, network and settings stores. The
 * constructor lays out the parts, connects the stores' signals, fills the chips and then starts a
 * coroutine that opens the stores and reads the user's role and name. State changes, resizes and
 * layout requests lead to _fitToWidth, which chooses how many words the buttons show and records
 * the sizes that event() compares later. The buttons, and the shortcuts through PosHeaderTarget,
 * open dialogs or ask the navigator for another page.
 */
#include "desktop_screens/pos/pos_header.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/badge_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/shortcut_guide_dialog.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/header_calculator_dialog.h"
#include "desktop_screens/pos/pos_header_brand.h"
#include "desktop_screens/sign_out_flow.h"
#include "desktop_screens/sync/sync_status_button.h"
#include "providers/cash_transaction_provider.h"
#include "providers/network_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QDate>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <utility>

namespace {

// In design units; the scale callback turns it into the bar's fixed height.
constexpr double posHeaderHeight = 70;

// The shift's state as a chip, on the bar and in the profile menu.
void showShiftState(StatusChip* chip, bool active) {
    const QString text = active ? QStringLiteral("Shift Active") : QStringLiteral("No Active Shift");
    chip->setState(active ? QStringLiteral("clock") : QStringLiteral("clock_filled"), Lang::translate(text),
                   active);
}

// A plain bordered button of the bar.
QPushButton* posHeaderButton(const QString& name, const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The calculator and profile buttons pass no icon name, since the constructor gives them their
    // icons afterwards.
    if (!icon.isEmpty()) {
        button->setIcon(AppIcons::icon(icon, AppTheme::primary()));
    }
    return button;
}

// A row of the profile menu that is shown but cannot be chosen.
void addMenuContent(QMenu* menu, QWidget* content) {
    auto* action = new QWidgetAction(menu);
    // The action takes ownership of the widget and the menu owns the action, so deleting the menu
    // frees the whole row.
    action->setDefaultWidget(content);
    action->setEnabled(false);
    menu->addAction(action);
}

} // namespace

PosHeader::PosHeader(const TillHolders& holders, QWidget* parent)
    : QWidget(parent)
    , _holders(holders)
    , _brand(new PosHeaderBrand(&holders.settings, this))
    , _date(new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), this))
    , _shiftChip(new StatusChip(QStringLiteral("shiftChip"), this))
    , _networkChip(new StatusChip(QStringLiteral("posNetworkChip"), this))
    , _cashButton(new BadgeButton(QStringLiteral("wallet"), Lang::translate(QStringLiteral("Cash In / Out")),
                                  QStringLiteral("Ctrl+3 / Ctrl+4"), this))
    , _shiftButton(new BadgeButton(QStringLiteral("keyboard"), Lang::translate(QStringLiteral("Start Shift")),
                                   QStringLiteral("Ctrl+S"), this))
    , _attendance(posHeaderButton(QStringLiteral("attendanceButton"),
                                  Lang::translate(QStringLiteral("Attendance")), QStringLiteral("event_note"),
                                  this))
    , _dashboard(posHeaderButton(QStringLiteral("dashboardButton"),
                                 Lang::translate(QStringLiteral("Dashboard")), QStringLiteral("dashboard"),
                                 this))
    , _calculatorButton(posHeaderButton(QStringLiteral("headerCalculatorButton"), QString(), QString(), this))
    , _profileButton(posHeaderButton(QStringLiteral("profileButton"), QString(), QString(), this)) {
    setObjectName(QStringLiteral("posHeader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#posHeader { background: #FFFFFF; border-bottom: 1px solid %1; }")
                      .arg(AppTheme::border().name()));
    // Lets the keyboard shortcuts reach the bar as a PosHeaderTarget, so a key and a click run the
    // same two open methods.
    PosShortcutTargets::attachHeader(this, this);

    _date->setObjectName(QStringLiteral("posHeaderDate"));
    _cashButton->setObjectName(QStringLiteral("cashInOutButton"));
    _shiftButton->setObjectName(QStringLiteral("shiftButton"));
    _calculatorButton->setIcon(AppIcons::icon(QStringLiteral("calculator"), AppTheme::textMuted()));
    _profileButton->setIcon(AppIcons::icon(QStringLiteral("person"), AppTheme::primary()));
    _profileButton->setToolTip(Lang::translate(QStringLiteral("Profile")));

    auto* row = new QHBoxLayout(this);
    // The member stays null until here; event() and _fitToWidth test it, because events can reach
    // the bar while it is still being put together.
    _row = row;
    row->addWidget(_brand);
    row->addWidget(_date);
    row->addWidget(_shiftChip);
    row->addWidget(_networkChip);
    // Only when the session cannot send: says so, and signs in again. The bar makes room for it.
    _signInButton = new SyncStatusButton(holders.syncStatus, holders.user, holders.syncManager, this,
                                         SyncStatusButton::Shown::onlyWhenSignInNeeded);
    // The button decides by itself when to show, so the bar watches its show and hide events in
    // eventFilter.
    _signInButton->installEventFilter(this);
    row->addWidget(_signInButton);
    row->addWidget(_cashButton);
    row->addWidget(_shiftButton);
    row->addStretch(1);
    row->addWidget(_attendance);
    row->addWidget(_dashboard);
    row->addWidget(_calculatorButton);
    row->addWidget(_profileButton);

    connect(_cashButton, &QPushButton::clicked, this, &PosHeader::_openCashDialog);
    connect(_shiftButton, &QPushButton::clicked, this, &PosHeader::openShiftDialogShortcut);
    connect(_attendance, &QPushButton::clicked, this, &PosHeader::_openAttendance);
    connect(_dashboard, &QPushButton::clicked, this, &PosHeader::_openDashboard);
    connect(_calculatorButton, &QPushButton::clicked, this, &PosHeader::openCalculatorShortcut);
    connect(_profileButton, &QPushButton::clicked, this, &PosHeader::openProfileMenu);
    connect(&holders.shift, &ShiftProvider::changed, this, &PosHeader::_refreshShift);
    connect(&holders.network, &NetworkProvider::changed, this, &PosHeader::_refreshNetwork);
    // A new company name changes the brand's width.
    connect(&holders.settings, &SettingsProvider::changed, this, &PosHeader::_fitToWidth);

    // What depends on the scale is set in this callback, and the fit comes last in it because new
    // fonts and spacings change the width each part needs.
    DesignScale::bind(this, [this, row](const DesignScale& scale) {
        setFixedHeight(scale.h(posHeaderHeight));
        row->setContentsMargins(scale.w(20), 0, scale.w(20), 0);
        row->setSpacing(scale.w(12));
        _date->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 600;")
                                 .arg(AppTheme::textMuted().name())
                                 .arg(scale.font(13)));
        for (BadgeButton* button : {_cashButton, _shiftButton}) {
            button->setSizes(scale.r(18), scale.font(13), scale.font(10));
            button->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; }").arg(scale.h(40)));
        }
        // The same value as minimum and maximum pins the height; the two badge buttons above get a
        // minimum only.
        const QString plain = QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(scale.h(40));
        _attendance->setStyleSheet(plain);
        _dashboard->setStyleSheet(plain);
        // %1 is the side and %2 the corner radius. With a scale of 1 the calculator gets 40 and 8,
        // a rounded square, while the profile button gets 40 and 20: a radius of half the side
        // makes it a circle.
        const QString square = QStringLiteral("QPushButton { min-width: %1px; max-width: %1px; min-height: %1px;"
                                              " max-height: %1px; padding: 0; border-radius: %2px; }");
        _calculatorButton->setStyleSheet(square.arg(scale.r(40)).arg(scale.r(8)));
        _profileButton->setStyleSheet(square.arg(scale.r(40)).arg(scale.r(20)));
        for (QPushButton* button : {_attendance, _dashboard, _calculatorButton, _profileButton}) {
            button->setIconSize(QSize(scale.r(20), scale.r(20)));
        }
        for (StatusChip* chip : {_shiftChip, _networkChip}) {
            chip->setSizes(scale.h(34), scale.r(16), scale.font(12), scale.w(10));
        }
        _fitToWidth();
    });
    // The signals tell only of later changes, so the chips get their first state by hand.
    _refreshShift();
    _refreshNetwork();
    // A QCoro task runs at once up to its first real suspension, so the first steps happen inside
    // this constructor. If one of them throws, started() is emitted before a caller could connect
    // to it; hasStarted() tells such a caller that the sequence is over.
    DetachedTask::start(_loadUserInfo(), QStringLiteral("Till header start"));
}

// A failing step ends the sequence: the role and name stay "staff" and "User".
QCoro::Task<void> PosHeader::_loadUserInfo() {
    // The bar may be destroyed while the settings load, so the coroutine asks this pointer after
    // the wait before it touches a member.
    QPointer<PosHeader> self(this);
    // A reference into the bar itself: usable after the wait only once self has been checked.
    const TillHolders& holders = _holders;
    // Read before the wait and kept, so the role and name shown are those of the user signed in
    // when the sequence began.
    const std::optional<User> user = holders.user.currentUser();
    try {
        holders.shift.init();
        // Without a user, or with one that has no id, the shift check is skipped and the sequence
        // goes on.
        if (user && user->id) {
            holders.shift.checkActiveShift(*user->id);
            const std::optional<ShiftModel>& active = holders.shift.activeShift();
            qDebug().noquote() << "Active shift = " + (active && active->id ? QString::number(*active->id)
                                                                            : QStringLiteral("null"));
        }
        holders.settings.init();
        co_await holders.settings.loadSettings(false);
        if (!self) {
            co_return;
        }
        holders.cashTransaction.init();
        // With nobody signed in the role becomes "guest", which isAdmin() does not count as the
        // owner.
        _userRole = user ? user->role : QStringLiteral("guest");
        _userName = user ? user->name : QStringLiteral("User");
    } catch (const std::exception& error) {
        qWarning().noquote() << "Till header start failed: " + AppError::messageOf(error);
    }
    // Reached after success and after a caught failure alike, hence the second look at self: the
    // exception may have come out of the wait. The flag is set before the signal so that a slot
    // asking hasStarted() gets true.
    if (self) {
        _started = true;
        emit started();
    }
}

void PosHeader::_refreshShift() {
    showShiftState(_shiftChip, _holders.shift.activeShift().has_value());
    // The two shift texts differ in length, so the chip's width changes with the state.
    _fitToWidth();
}

void PosHeader::_refreshNetwork() {
    const bool online = _holders.network.isOnline();
    _networkChip->setState(online ? QStringLiteral("wifi") : QStringLiteral("wifi_off"),
                           Lang::translate(online ? QStringLiteral("Online") : QStringLiteral("Offline")), online);
    _fitToWidth();
}

// The parts are measured as they are shown: their fonts are those of the window's style only once
// the bar is shown, and a part may change its size later (a text, a font, a scale). Whenever the row
// asks to be laid out again with sizes other than those the last fit measured, the words are chosen
// again.
bool PosHeader::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // This comparison is what stops a loop, as a fit changes texts and so causes a layout request
    // of its own. Say the fit ended with a row minimum of 900 in a bar 1000 wide: the request that
    // follows finds 900 and 1000 again and does nothing. If a chip's text then raises the minimum
    // to 930, the numbers differ and the words are chosen anew.
    if (event->type() == QEvent::LayoutRequest && !_fitting && _row != nullptr &&
        (_row->minimumSize().width() != _fittedMinimum || width() != _fittedWidth)) {
        _fitToWidth();
    }
    return handled;
}

void PosHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _fitToWidth();
}

void PosHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The choice of words depends on the width alone, so a change of height needs no new fit.
    if (event->size().width() != event->oldSize().width()) {
        _fitToWidth();
    }
}

// "Sign in again to send changes" comes and goes: the bar makes room for it, and takes it back.
bool PosHeader::eventFilter(QObject* watched, QEvent* event) {
    // These two events tell of the button's own showing and hiding within the bar. The event is
    // only observed: the base class's answer is returned, so the button still receives it.
    if (watched == _signInButton &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        _fitToWidth();
    }
    return QWidget::eventFilter(watched, event);
}

// Measured on the row itself: the parts' own sizes in this language, scale and state. When even the
// fewest words do not fit, the fewest stay. Not before the bar is shown: until then it has neither
// its width nor its fonts, and showing it fits it.
void PosHeader::_fitToWidth() {
    if (_row == nullptr || _fitting || !isVisible()) {
        return;
    }
    _fitting = true;
    // Starts from the full wording each time, which is how words come back when the bar grows.
    // Suppose the row needs 1150 with all words, 1040 without badges and 930 with icons only: a
    // bar 1000 wide ends at iconsOnly, and widened to 1100 it stops at withoutBadges.
    for (const Wording wording : {Wording::full, Wording::withoutBadges, Wording::iconsOnly}) {
        _showWording(wording);
        // The layout caches its sizes; without this the next line could measure the wording tried
        // before.
        _row->invalidate();
        if (_row->minimumSize().width() <= width()) {
            break;
        }
    }
    // Recorded even when nothing fitted, so that a bar that is too narrow does not start a new fit
    // at each layout request.
    _fittedMinimum = _row->minimumSize().width();
    _fittedWidth = width();
    _fitting = false;
}

// The badges are hints only (the shortcut guide lists the keys); a name left out stays the button's
// tooltip and accessible name.
void PosHeader::_showWording(Wording wording) {
    _wording = wording;
    _cashButton->setBadgeShown(wording == Wording::full);
    _shiftButton->setBadgeShown(wording == Wording::full);
    const bool named = wording != Wording::iconsOnly;
    // Translated on each call, so the name is at hand again after the button's text was emptied.
    for (const auto& [button, text] : {std::pair{_attendance, "Attendance"}, std::pair{_dashboard, "Dashboard"}}) {
        const QString name = Lang::translate(QString::fromLatin1(text));
        button->setText(named ? name : QString());
        button->setToolTip(named ? QString() : name);
        button->setAccessibleName(name);
    }
}

// The dialog itself says when nobody is signed in ("Unknown", and "User not found" on a start).
void PosHeader::openShiftDialogShortcut() {
    auto* dialog = new CashRegisterDialog(_holders.shift, _holders.user, this);
    // open() returns at once, so the dialog must live on the heap and free itself when closed; the
    // other dialogs of the bar are opened in the same way.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Its figures and its fields' currency are written again in another currency.
    connect(&_holders.settings, &SettingsProvider::currencyChanged, dialog,
            &CashRegisterDialog::showAmountsAgain);
    dialog->open();
}

void PosHeader::openCalculatorShortcut() {
    // The calculator is a member and outlives each dialog, so it is cleared here or the last sum
    // would still be in it.
    _calculator.reset();
    auto* dialog = new HeaderCalculatorDialog(_calculator, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PosHeader::_openCashDialog() {
    auto* dialog = new CashTransactionDialog(_holders.cashTransaction, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void PosHeader::_openAttendance() {
    // Where no navigator is found the press does nothing. Attendance is pushed on top of the till,
    // whereas the dashboard replaces it.
    if (AppNavigator* pages = AppNavigator::of(this)) {
        pages->pushNamed(AppRoutes::attendance);
    }
}

// The right is read when the button is pressed, not from the role shown.
void PosHeader::_openDashboard() {
    if (!_holders.user.hasPermission(QStringLiteral("dashboard"), QStringLiteral("view"))) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("You don't have permission to access Dashboard.")));
        return;
    }
    QPointer<AppNavigator> pages(AppNavigator::of(this));
    // After the click: the header goes away with the till it belongs to.
    QTimer::singleShot(0, pages, [pages] {
        // The pointer is null when no navigator was found, or when it was destroyed before the
        // timer ran.
        if (pages) {
            pages->pushReplacementNamed(AppRoutes::dashboard);
        }
    });
}

void PosHeader::openProfileMenu() {
    const DesignScale& scale = DesignScale::instance();
    // Only one menu exists at a time. The QPointer may be null, on the first opening for one, and
    // deleting null does nothing. Building anew picks up the present name, role and shift state.
    delete _profileMenu;
    _profileMenu = new QMenu(this);
    _profileMenu->setObjectName(QStringLiteral("posProfileMenu"));

    auto* user = new QWidget(_profileMenu);
    auto* userRow = new QHBoxLayout(user);
    userRow->setContentsMargins(scale.w(12), scale.h(8), scale.w(12), scale.h(8));
    auto* avatar = new QLabel(user);
    avatar->setPixmap(AppIcons::pixmap(QStringLiteral("person"), AppTheme::primary(), scale.r(32)));
    auto* texts = new QVBoxLayout;
    // The name comes from the server: shown as it is, never as markup.
    auto* name = new QLabel(_userName, user);
    name->setObjectName(QStringLiteral("profileMenuName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: %1px;").arg(scale.font(14)));
    // Only the role "owner" reads as Owner here; "admin", "guest" and the initial "staff" all read
    // as Staff.
    auto* role =
        new QLabel(Lang::translate(isAdmin() ? QStringLiteral("Owner") : QStringLiteral("Staff")), user);
    role->setObjectName(QStringLiteral("profileMenuRole"));
    role->setProperty("role", "muted");
    texts->addWidget(name);
    texts->addWidget(role);
    userRow->addWidget(avatar);
    userRow->addLayout(texts);
    addMenuContent(_profileMenu, user);
    _profileMenu->addSeparator();

    QAction* guide = _profileMenu->addAction(AppIcons::icon(QStringLiteral("keyboard"), AppTheme::text()),
                                             Lang::translate(QStringLiteral("Shortcut Guide")));
    // An untranslated key, so the action can be told apart in any language.
    guide->setData(QStringLiteral("shortcuts"));
    connect(guide, &QAction::triggered, this, &PosHeader::_showShortcutGuide);
    _profileMenu->addSeparator();

    auto* shiftHolder = new QWidget(_profileMenu);
    auto* shiftRow = new QHBoxLayout(shiftHolder);
    shiftRow->setContentsMargins(scale.w(12), scale.h(6), scale.w(12), scale.h(6));
    auto* shiftState = new StatusChip(QStringLiteral("profileMenuShift"), shiftHolder);
    shiftState->setSizes(scale.h(30), scale.r(14), scale.font(12), scale.w(10));
    // Set once from the present state; the next opening builds a new chip.
    showShiftState(shiftState, _holders.shift.activeShift().has_value());
    shiftRow->addWidget(shiftState);
    shiftRow->addStretch();
    addMenuContent(_profileMenu, shiftHolder);
    _profileMenu->addSeparator();

    QAction* logout = _profileMenu->addAction(AppIcons::icon(QStringLiteral("logout"), AppTheme::danger()),
                                              Lang::translate(QStringLiteral("Logout")));
    logout->setData(QStringLiteral("logout"));
    connect(logout, &QAction::triggered, this, &PosHeader::_logout);

    // Opens at the button's left edge, 50 design units below its top; popup() does not wait for a
    // choice, so the actions answer later through their signals.
    _profileMenu->popup(_profileButton->mapToGlobal(QPoint(0, scale.h(50))));
}

void PosHeader::_showShortcutGuide() {
    auto* guide = new ShortcutGuideDialog(this);
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->open();
}

void PosHeader::_logout() {
    // The shift store goes along because signing out also has to deal with an open shift.
    SignOutFlow::start(this, _holders.user, &_holders.shift);
}
