/*
 * Shows the bar on top of a management screen and opens its two popups, one with shortcuts to
 * other screens and one with the account. The network and user holders signal their changes, and
 * the matching refresh method reads the holder again and redraws the chip or the avatar; a change
 * of scale goes through the same two methods. Both the POS button and the shortcut tiles leave the
 * screen through safeNavigate, which waits for the event loop before it replaces the route.
 * Signing out is handed to SignOutFlow.
 */
#include "desktop_screens/dashboard_screen/widgets/header.h"

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/status_chip.h"
#include "desktop_screens/sign_out_flow.h"
#include "desktop_screens/sync/sync_status_button.h"
#include "providers/network_provider.h"
#include "providers/user_provider.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// In design units: the bar's height goes through scale.h before use, like the 40 of the buttons
// inside it.
constexpr double barHeight = 72;

// The user's details made ready for display, with the fallbacks of profileOf applied. Only the
// avatar and the profile panel use it.
struct Profile {
    QString name;
    QString role;
    QString email;
    QString initial;
};

Profile profileOf(const UserProvider* users) {
    Profile profile;
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::optional<User>& user = users ? users->currentUser() : std::nullopt;
    profile.name = user ? user->name.trimmed() : QString();
    // Only a missing user or a null name becomes "User". A name that is empty or all blanks stays
    // empty, and the avatar then falls back to the letter "U" below.
    if (!user || user->name.isNull()) {
        profile.name = QStringLiteral("User");
    }
    // The fallback role is only text for the badge in the profile panel; no rights are derived
    // from it here.
    profile.role = user && !user->role.isEmpty() ? user->role : QStringLiteral("admin");
    profile.email = user ? user->email : QString();
    // Taken from the trimmed name, so " anna" gives "A" and not a blank.
    profile.initial = profile.name.isEmpty() ? QStringLiteral("U") : profile.name.left(1).toUpper();
    return profile;
}

// Serves both the button in the bar and the label in the panel, hence the two selectors. Minimum
// and maximum are equal to pin the size, and a radius of half the size makes a circle: 40 gives
// 20.
QString avatarStyle(int size, int font) {
    return QStringLiteral(
               "QPushButton, QLabel { min-width: %1px; max-width: %1px; min-height: %1px; max-height: %1px;"
               " border-radius: %2px; padding: 0; border: none; background: %3; color: #FFFFFF;"
               " font-size: %4px; font-weight: 700; }")
        .arg(size)
        .arg(size / 2)
        .arg(AppTheme::primary().name())
        .arg(font);
}

// Qt::Popup makes the panel a window of its own that closes on a click outside it, while the owner
// still deletes it. As a window it is placed in screen coordinates, which is why the callers use
// mapToGlobal. The style names the panel so that the frames and labels inside get no border.
QFrame* popupPanel(QWidget* owner, const QString& name) {
    auto* panel = new QFrame(owner, Qt::Popup);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(
        QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid %2; border-radius: 12px; }")
            .arg(name, AppTheme::border().name()));
    return panel;
}

} // namespace

// Keeps references to the user and network holders, not to the struct, so the struct may be a
// temporary but the holders must outlive the header.
Header::Header(const FrameHolders& holders, QWidget* parent)
    : QWidget(parent)
    , _users(holders.user)
    , _network(holders.network) {
    setObjectName(QStringLiteral("managementHeader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#managementHeader { background: #FFFFFF; border-bottom: 1px solid %1; }")
                      .arg(AppTheme::border().name()));

    auto* row = new QHBoxLayout(this);
    row->addStretch();

    _addNew = new QPushButton(Lang::translate(QStringLiteral("Add New")), this);
    _addNew->setObjectName(QStringLiteral("addNewButton"));
    _addNew->setToolTip(Lang::translate(QStringLiteral("Add New")));
    _addNew->setCursor(Qt::PointingHandCursor);
    _addNew->setIcon(AppIcons::icon(QStringLiteral("plus"), AppTheme::primary()));
    row->addWidget(_addNew);

    _pos = new QPushButton(Lang::translate(QStringLiteral("POS")), this);
    _pos->setObjectName(QStringLiteral("posButton"));
    _pos->setProperty("variant", "primary");
    _pos->setCursor(Qt::PointingHandCursor);
    _pos->setIcon(AppIcons::icon(QStringLiteral("pos"), Qt::white));
    row->addWidget(_pos);

    row->addWidget(new SyncStatusButton(holders.syncStatus, holders.user, holders.syncManager, this));

    _chip = new StatusChip(QStringLiteral("networkChip"), this);
    row->addWidget(_chip);

    _avatar = new QPushButton(this);
    _avatar->setObjectName(QStringLiteral("profileButton"));
    _avatar->setToolTip(Lang::translate(QStringLiteral("Account")));
    _avatar->setCursor(Qt::PointingHandCursor);
    row->addWidget(_avatar);

    connect(_addNew, &QPushButton::clicked, this, &Header::openAddNew);
    connect(_pos, &QPushButton::clicked, this, [this] { safeNavigate(AppRoutes::pos); });
    connect(_avatar, &QPushButton::clicked, this, &Header::openProfile);

    connect(&_network, &NetworkProvider::changed, this, &Header::refreshNetwork);
    connect(&_users, &UserProvider::changed, this, &Header::refreshUser);

    // Bound last, because the function touches the buttons, the chip and the avatar, which must
    // all exist by then. The constructor does not call the refresh methods anywhere else, so the
    // first chip state and initial come through here too.
    DesignScale::bind(this, [this, row](const DesignScale& scale) {
        setFixedHeight(scale.h(barHeight));
        row->setContentsMargins(scale.w(24), 0, scale.w(24), 0);
        row->setSpacing(scale.w(12));
        const QString buttonSize =
            QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(scale.h(40));
        _addNew->setStyleSheet(buttonSize);
        _pos->setStyleSheet(buttonSize);
        _addNew->setIconSize(QSize(scale.r(18), scale.r(18)));
        _pos->setIconSize(QSize(scale.r(18), scale.r(18)));
        refreshNetwork();
        refreshUser();
    });
}

// The comparison is case sensitive and covers three roles; another value, such as "manager", is
// returned in capitals without translation.
QString Header::roleLabel(const QString& role) {
    if (role == QLatin1String("owner")) {
        return Lang::translate(QStringLiteral("OWNER"));
    }
    if (role == QLatin1String("admin")) {
        return Lang::translate(QStringLiteral("ADMIN"));
    }
    if (role == QLatin1String("staff")) {
        return Lang::translate(QStringLiteral("STAFF"));
    }
    return role.toUpper();
}

// Sets sizes as well as state, since it runs both on a network change and on a change of scale.
void Header::refreshNetwork() {
    const bool online = _network.isOnline();
    const DesignScale& scale = DesignScale::instance();
    _chip->setSizes(scale.h(36), scale.r(16), scale.font(13), scale.w(12));
    _chip->setState(online ? QStringLiteral("wifi") : QStringLiteral("wifi_off"),
                    Lang::translate(online ? QStringLiteral("Online") : QStringLiteral("Offline")), online);
    _chip->setProperty("online", online);
}

// The text as displayed, so it depends on the language; the chip's "online" property holds the
// same state independent of it.
QString Header::networkText() const {
    return _chip->text();
}

// Updates the avatar alone. An open profile panel keeps what it shows until openProfile builds it
// again.
void Header::refreshUser() {
    const Profile profile = profileOf(&_users);
    const DesignScale& scale = DesignScale::instance();
    _avatar->setText(profile.initial);
    _avatar->setStyleSheet(avatarStyle(scale.r(40), scale.font(16)));
}

// The panel is built on the first click and reused afterwards, unlike the profile panel, because
// its tiles do not depend on the user.
void Header::openAddNew() {
    const DesignScale& scale = DesignScale::instance();
    if (_addNewPanel == nullptr) {
        _addNewPanel = popupPanel(this, QStringLiteral("addNewPanel"));
        auto* grid = new QGridLayout(_addNewPanel);
        grid->setContentsMargins(scale.w(14), scale.h(14), scale.w(14), scale.h(14));
        grid->setSpacing(scale.w(8));
        const struct {
            const char* caption;
            const char* icon;
            const QString& route;
        } tiles[] = {
            {"Category", "tag", AppRoutes::category},        {"Product", "add_box", AppRoutes::createProduct},
            {"Sales", "sales", AppRoutes::salesDashboard},   {"Customer", "people", AppRoutes::customers},
            {"Supplier", "truck", AppRoutes::suppliers},     {"Employee", "users", AppRoutes::employees},
            {"Barcode", "barcode", AppRoutes::printBarcode},
        };
        int index = 0;
        for (const auto& tile : tiles) {
            const QString caption = QString::fromLatin1(tile.caption);
            auto* button = new QPushButton(Lang::translate(caption), _addNewPanel);
            button->setObjectName(QStringLiteral("addNew:") + caption);
            button->setCursor(Qt::PointingHandCursor);
            button->setIcon(AppIcons::icon(QString::fromLatin1(tile.icon), AppTheme::primary()));
            button->setIconSize(QSize(scale.r(22), scale.r(22)));
            button->setStyleSheet(
                QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; min-width: %2px;"
                               " max-width: %2px; padding: 0; font-size: %3px; }")
                    .arg(scale.h(52))
                    .arg(scale.w(96))
                    .arg(scale.font(12)));
            // The click handler outlives the local table of tiles, so it captures its own copy of
            // the route.
            const QString route = tile.route;
            connect(button, &QPushButton::clicked, this, [this, route] {
                _addNewPanel->hide();
                safeNavigate(route);
            });
            // Three to a row; the last tile sits in the middle of its row.
            const int column = index == 6 ? 1 : index % 3;
            // Index 6 goes to row 6 / 3 = 2 and is forced into column 1 instead of 0. This fits
            // exactly seven tiles: an eighth would get row 2 and column 7 % 3 = 1, the same cell,
            // so the special case must change along with the table.
            grid->addWidget(button, index / 3, column);
            ++index;
        }
        // Room for three tiles at a scale of 1: 3 * 96 for the tiles, 2 * 8 between them and 2 *
        // 14 at the sides make 332 of the 340.
        _addNewPanel->setFixedWidth(scale.w(340));
    }
    // The size must be settled before the position is worked out, since the position uses the
    // panel's width.
    _addNewPanel->adjustSize();
    // Lines up the right edges: with a button 120 wide and a panel 340 wide, x is -220, so the
    // panel reaches 220 to the left of the button, 6 pixels below it.
    const QPoint below =
        _addNew->mapToGlobal(QPoint(_addNew->width() - _addNewPanel->width(), _addNew->height() + 6));
    _addNewPanel->move(below);
    _addNewPanel->show();
}

void Header::openProfile() {
    const DesignScale& scale = DesignScale::instance();
    // The panel is made anew on each opening, so it shows the current user, language and scale.
    // Deleting it at once is possible because this runs from the avatar's click and not from a
    // widget inside the panel; on the first opening the pointer is null and the delete does
    // nothing.
    delete _profilePanel;
    _profilePanel = popupPanel(this, QStringLiteral("profilePanel"));
    const Profile profile = profileOf(&_users);

    auto* column = new QVBoxLayout(_profilePanel);
    column->setContentsMargins(scale.w(18), scale.h(18), scale.w(18), scale.h(12));
    column->setSpacing(scale.h(8));
    // Names, addresses and roles come from the server: shown as they are, never as markup.
    auto* avatar = new QLabel(profile.initial, _profilePanel);
    avatar->setTextFormat(Qt::PlainText);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(avatarStyle(scale.r(56), scale.font(22)));
    auto* name = new QLabel(_profilePanel);
    name->setObjectName(QStringLiteral("profileName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(15)));
    // The panel's width less its two side margins of 18, which is 234 at a scale of 1. It must
    // follow if the width set below or the margins above change, or long names would be cut at the
    // wrong place.
    const int textWidth = scale.w(270) - scale.w(36);
    name->setText(name->fontMetrics().elidedText(profile.name, Qt::ElideRight, textWidth));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    column->addWidget(name);
    if (!profile.email.isEmpty()) {
        auto* email = new QLabel(profile.email, _profilePanel);
        email->setObjectName(QStringLiteral("profileEmail"));
        email->setTextFormat(Qt::PlainText);
        email->setProperty("role", "muted");
        email->setAlignment(Qt::AlignCenter);
        email->setText(email->fontMetrics().elidedText(profile.email, Qt::ElideRight, textWidth));
        column->addWidget(email);
    }
    auto* badge = new QLabel(roleLabel(profile.role), _profilePanel);
    badge->setObjectName(QStringLiteral("profileRole"));
    badge->setTextFormat(Qt::PlainText);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: %4px %5px;"
                                        " font-size: %6px; font-weight: 700;")
                             .arg(AppTheme::primaryLight().name(), AppTheme::primaryDark().name())
                             .arg(scale.r(10))
                             .arg(scale.h(3))
                             .arg(scale.w(10))
                             .arg(scale.font(11)));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* divider = new QFrame(_profilePanel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::border().name()));
    column->addWidget(divider);
    auto* logoutRow = new QPushButton(Lang::translate(QStringLiteral("Logout")), _profilePanel);
    logoutRow->setObjectName(QStringLiteral("profileLogout"));
    logoutRow->setProperty("variant", "danger");
    logoutRow->setCursor(Qt::PointingHandCursor);
    logoutRow->setIcon(AppIcons::icon(QStringLiteral("logout"), AppTheme::danger()));
    column->addWidget(logoutRow);
    connect(logoutRow, &QPushButton::clicked, this, &Header::logout);

    // The width is fixed first, so adjustSize only has the height left to settle; the move then
    // uses the final width to line up the right edges.
    _profilePanel->setFixedWidth(scale.w(270));
    _profilePanel->adjustSize();
    _profilePanel->move(
        _avatar->mapToGlobal(QPoint(_avatar->width() - _profilePanel->width(), _avatar->height() + 6)));
    _profilePanel->show();
}

// The deferred call captures the navigator and a copy of the route but not the header, which may
// be gone when it runs.
void Header::safeNavigate(const QString& route) {
    QPointer<AppNavigator> navigator(AppNavigator::of(this));
    // After the current frame: the header goes away with the screen it belongs to.
    QTimer::singleShot(0, navigator, [navigator, route] {
        // The guarded pointer turns null if the navigator is destroyed before the timer fires, and
        // the navigation is then dropped.
        if (navigator) {
            navigator->pushReplacementNamed(route);
        }
    });
}

// Hides the panel instead of deleting it, because the click that leads here comes from a button
// inside it; the next openProfile deletes it. The check covers a call made before a panel exists.
void Header::logout() {
    if (_profilePanel) {
        _profilePanel->hide();
    }
    SignOutFlow::start(this, _users);
}
