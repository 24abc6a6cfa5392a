/*
 * Builds the navigation column: a logo above a scrolling list of titled sections and entry
 * buttons, each button wired to a route when it is created. Most clicks pass through
 * navigateWithPermission, which asks the user's rights at that moment and then either warns or
 * replaces the page. While the constructor adds entries, they are recorded by label and the first
 * one matching the active item is kept as the scroll target. Sizes and style sheets are set later
 * by one scale callback, which reads back the properties stored on each button. On the first show
 * the list slides to the kept target.
 */
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/sign_out_flow.h"
#include "providers/settings_provider.h"
#include "providers/user_provider.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double menuWidth = 250;

// Held in English and passed through Lang::translate when shown, so it follows the language in use
// at that time.
const QString refusal = QStringLiteral("You don't have permission to access this module.");

// Each arg() call fills the lowest marker still open, so the order of the calls must match %1 to
// %9. %2 stands twice and gives equal minimum and maximum heights, which fixes the height of the
// button. In design units a sub-entry is 34 high with its content 44 in from the left, against 38
// and 14 for a main entry, so it sits 30 further in.
QString entryStyle(const DesignScale& scale, bool active, bool subEntry) {
    return QStringLiteral(
               "QPushButton { text-align: left; border: none; border-radius: %1px; min-height: %2px;"
               " max-height: %2px; padding: 0 %3px 0 %4px; font-size: %5px; font-weight: %6;"
               " color: %7; background: %8; }"
               "QPushButton:hover { background: %9; }")
        .arg(scale.r(10))
        .arg(scale.h(subEntry ? 34 : 38))
        .arg(scale.w(10))
        .arg(scale.w(subEntry ? 44 : 14))
        .arg(scale.font(14))
        .arg(active ? 700 : 500)
        .arg(active ? AppTheme::primary().name() : AppTheme::text().name())
        .arg(active ? AppTheme::primaryLight().name() : QStringLiteral("transparent"))
        .arg(AppTheme::primaryLight().name());
}

} // namespace

// The order of the body matters: _list and its layout must exist before the first addSection or
// addEntry, because both append to that layout. The order of the calls is also the order on
// screen.
SideMenu::SideMenu(const QString& activeItem, UserProvider& users, SettingsProvider& settings,
                   QWidget* parent)
    : QWidget(parent)
    , _users(users)
    , _activeItem(activeItem) {
    setObjectName(QStringLiteral("sideMenu"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this object, so the border and background do not spread to the child
    // widgets.
    setStyleSheet(QStringLiteral("#sideMenu { background: #FFFFFF; border-right: 1px solid %1; }")
                      .arg(AppTheme::border().name()));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("sideMenuLogo"));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);

    _scroll = new QScrollArea(this);
    // The list takes the viewport's width, so only vertical scrolling is needed and the horizontal
    // bar can stay off.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("sideMenuList"));
    _scroll->setWidget(_list);
    column->addWidget(_scroll, 1);
    auto* entries = new QVBoxLayout(_list);

    // Makes a click handler that holds its own copies of the module and route, since it runs long
    // after the constructor's arguments are gone. The module is the name looked up in the
    // permissions and the route is the page, so two entries may share a module and lead to
    // different pages.
    const auto open = [this](const QString& module, const QString& route) {
        return [this, module, route] {
            navigateWithPermission(module, route);
        };
    };

    addSection(QStringLiteral("Main"));
    connect(addEntry(QStringLiteral("Dashboard"), QStringLiteral("dashboard"), {QStringLiteral("Dashboard")}),
            &QPushButton::clicked, this, open(QStringLiteral("dashboard"), AppRoutes::dashboard));

    addSection(QStringLiteral("Inventory"));
    // Both product screens highlight this entry, so the parent stays marked while one of its
    // sub-entries is the active one.
    QPushButton* products = addEntry(QStringLiteral("Products"), QStringLiteral("box"),
                                     {QStringLiteral("Products"), QStringLiteral("Add Product")});
    auto* group = new QWidget(_list);
    group->setObjectName(QStringLiteral("productsGroup"));
    auto* groupColumn = new QVBoxLayout(group);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(2);
    // Sub-entries are not put in the main list by addEntry; they are placed in the group's own
    // column below, so that hiding the group hides both.
    QPushButton* viewProducts =
        addEntry(QStringLiteral("View Products"), QStringLiteral("list"), {QStringLiteral("Products")}, true);
    QPushButton* addProduct = addEntry(QStringLiteral("Add Product"), QStringLiteral("add_box"),
                                       {QStringLiteral("Add Product")}, true);
    groupColumn->addWidget(viewProducts);
    groupColumn->addWidget(addProduct);
    _list->layout()->addWidget(group);
    // The group starts open only when one of its two screens is active; on other screens it starts
    // closed.
    const bool groupActive =
        _activeItem == QLatin1String("Products") || _activeItem == QLatin1String("Add Product");
    group->setVisible(groupActive);
    products->setLayoutDirection(Qt::LeftToRight);
    // A chevron at the group's right end says whether it is open.
    auto* chevron = new QLabel(products);
    chevron->setObjectName(QStringLiteral("productsChevron"));
    // Clicks on the chevron reach the Products button beneath it, so the whole row toggles the
    // group.
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevronRow = new QHBoxLayout(products);
    chevronRow->addStretch();
    chevronRow->addWidget(chevron);
    // isVisibleTo(parent) tells whether the group itself is hidden, even while the menu is not on
    // screen. isVisible() would be false during construction and would draw an open group's
    // chevron as closed.
    const auto showChevron = [chevron, group, chevronRow] {
        const DesignScale& scale = DesignScale::instance();
        chevronRow->setContentsMargins(0, 0, scale.w(12), 0);
        chevron->setPixmap(AppIcons::pixmap(group->isVisibleTo(group->parentWidget()) ? QStringLiteral("chevron_down")
                                                                                      : QStringLiteral("chevron_right"),
                                            AppTheme::textMuted(), scale.r(16)));
    };
    showChevron();
    DesignScale::bind(chevron, [showChevron](const DesignScale&) { showChevron(); });
    // Products only opens or closes the group and asks for no permission; the check comes when a
    // sub-entry is clicked. The chevron is redrawn after the change because it reads the group's
    // new state.
    connect(products, &QPushButton::clicked, this, [group, showChevron] {
        group->setVisible(!group->isVisibleTo(group->parentWidget()));
        showChevron();
    });
    // View Products and Add Product both ask for the view right of "products", so one right opens
    // both pages.
    connect(viewProducts, &QPushButton::clicked, this, open(QStringLiteral("products"), AppRoutes::products));
    connect(addProduct, &QPushButton::clicked, this,
            open(QStringLiteral("products"), AppRoutes::createProduct));
    if (_highlighted == viewProducts || _highlighted == addProduct) {
        // The group stands for its highlighted sub-entry when the menu scrolls.
        _highlighted = products;
    }

    connect(addEntry(QStringLiteral("Purchases"), QStringLiteral("cart"), {QStringLiteral("Purchases")}),
            &QPushButton::clicked, this, open(QStringLiteral("purchases"), AppRoutes::purchaseList));
    connect(addEntry(QStringLiteral("Low Stocks"), QStringLiteral("trending_down"),
                     {QStringLiteral("Low Stocks")}),
            &QPushButton::clicked, this, open(QStringLiteral("low_stocks"), AppRoutes::lowStocks));
    connect(addEntry(QStringLiteral("Category"), QStringLiteral("tag"), {QStringLiteral("Category")}),
            &QPushButton::clicked, this, open(QStringLiteral("category"), AppRoutes::category));
    connect(addEntry(QStringLiteral("Print Barcode"), QStringLiteral("barcode"),
                     {QStringLiteral("Print Barcode")}),
            &QPushButton::clicked, this, open(QStringLiteral("barcode"), AppRoutes::printBarcode));

    QPushButton* mobileLoad =
        addEntry(QStringLiteral("Mobile Load"), QStringLiteral("mobile"), {QStringLiteral("Mobile Load")});
    // Mobile Load does not go through navigateWithPermission: it asks for no view right, and a
    // click does nothing when its screen is already the active one.
    connect(mobileLoad, &QPushButton::clicked, this, [this] {
        if (_activeItem == QLatin1String("Mobile Load")) {
            return;
        }
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushReplacementNamed(AppRoutes::mobileLoad);
        }
    });
    QPushButton* attendance =
        addEntry(QStringLiteral("Attendance"), QStringLiteral("calendar"), {QStringLiteral("Attendance")});
    // Attendance also skips the permission check and ignores a click on its own screen. It uses
    // pushNamed, whereas Mobile Load and the permission-checked entries use pushReplacementNamed.
    connect(attendance, &QPushButton::clicked, this, [this] {
        if (_activeItem == QLatin1String("Attendance")) {
            return;
        }
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::attendance);
        }
    });

    addSection(QStringLiteral("Sales"));
    connect(addEntry(QStringLiteral("Sales"), QStringLiteral("sales"), {QStringLiteral("Sales")}),
            &QPushButton::clicked, this, open(QStringLiteral("sales"), AppRoutes::salesDashboard));

    addSection(QStringLiteral("People"));
    connect(addEntry(QStringLiteral("Customers"), QStringLiteral("people"), {QStringLiteral("Customers")}),
            &QPushButton::clicked, this, open(QStringLiteral("customers"), AppRoutes::customers));
    connect(addEntry(QStringLiteral("Suppliers"), QStringLiteral("truck"), {QStringLiteral("Suppliers")}),
            &QPushButton::clicked, this, open(QStringLiteral("suppliers"), AppRoutes::suppliers));

    addSection(QStringLiteral("Reports"));
    connect(
        addEntry(QStringLiteral("Cash Register"), QStringLiteral("cash"), {QStringLiteral("Cash Register")}),
        &QPushButton::clicked, this, open(QStringLiteral("cash_register"), AppRoutes::cashRegister));
    // Shares the module "sales" with the Sales entry, so the same view right governs both.
    connect(addEntry(QStringLiteral("Sales History"), QStringLiteral("history"),
                     {QStringLiteral("Sales History")}),
            &QPushButton::clicked, this, open(QStringLiteral("sales"), AppRoutes::orderHistory));
    // The screens of the single reports have no entry of their own here; each of these names
    // highlights Reports instead. A new report screen needs its name added to this list to keep
    // the highlight.
    connect(addEntry(QStringLiteral("Reports"), QStringLiteral("report"),
                     {QStringLiteral("Reports"), QStringLiteral("Sales Report"),
                      QStringLiteral("Inventory Report"), QStringLiteral("Purchase Report"),
                      QStringLiteral("Invoice Report"), QStringLiteral("Supplier Report"),
                      QStringLiteral("Profit & Loss"), QStringLiteral("Customers Report"),
                      QStringLiteral("Daily Sales Summary")}),
            &QPushButton::clicked, this, open(QStringLiteral("reports"), AppRoutes::reportsHub));

    addSection(QStringLiteral("Management"));
    connect(addEntry(QStringLiteral("Users"), QStringLiteral("users"), {QStringLiteral("Users")}),
            &QPushButton::clicked, this, open(QStringLiteral("users"), AppRoutes::users));
    connect(addEntry(QStringLiteral("Settings"), QStringLiteral("settings"), {QStringLiteral("Settings")}),
            &QPushButton::clicked, this, open(QStringLiteral("settings"), AppRoutes::settings));
    // With an empty list no active item can match, so Logout is never highlighted or chosen as the
    // scroll target.
    QPushButton* logoutEntry = addEntry(QStringLiteral("Logout"), QStringLiteral("logout"), {});
    connect(logoutEntry, &QPushButton::clicked, this, &SideMenu::logout);
    // Takes up spare height below the last entry, so the entries stay together at the top when the
    // list is shorter than the viewport.
    entries->addStretch();

    // Mobile Load follows the finance switch at once.
    mobileLoad->setVisible(settings.financeEnabled());
    // The button is the connection's context, so the connection ends when the button is destroyed
    // and the lambda cannot touch a dead button.
    connect(&settings, &SettingsProvider::changed, mobileLoad,
            [mobileLoad, held = &settings] { mobileLoad->setVisible(held->financeEnabled()); });

    // Every size that depends on the scale is set here rather than in addEntry. The loop covers
    // whatever _entries holds when it runs, sub-entries included, and learns each button's look
    // from its "highlighted" and "subEntry" properties.
    DesignScale::bind(this, [this, logo, entries, logoutEntry](const DesignScale& scale) {
        setFixedWidth(scale.w(menuWidth));
        logo->setFixedHeight(scale.h(80));
        logo->setPixmap(AppIcons::picture(QStringLiteral("logo_wordmark"), QSize(scale.w(140), scale.h(48))));
        entries->setContentsMargins(scale.w(14), scale.h(4), scale.w(14), scale.h(16));
        entries->setSpacing(scale.h(2));
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            QPushButton* button = it.value();
            const bool active = button->property("highlighted").toBool();
            const bool sub = button->property("subEntry").toBool();
            button->setStyleSheet(entryStyle(scale, active, sub));
            button->setIconSize(QSize(scale.r(20), scale.r(20)));
        }
        // The loop above has already styled Logout as an ordinary entry. This second pass adds a
        // later rule of equal weight, which overrides just the text colour.
        logoutEntry->setStyleSheet(
            entryStyle(scale, false, false) +
            QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::danger().name()));
        // Section labels are not stored in a member; they are found by the object name that
        // addSection gives them all. %4 is used twice, for equal left and right padding.
        for (QLabel* section : _list->findChildren<QLabel*>(QStringLiteral("sideMenuSection"))) {
            section->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: 700;"
                                                  " letter-spacing: 1px; padding: %3px %4px %5px %4px;")
                                       .arg(AppTheme::textMuted().name())
                                       .arg(scale.font(11))
                                       .arg(scale.h(10))
                                       .arg(scale.w(14))
                                       .arg(scale.h(4)));
        }
    });
}

// Creates a button, marks it highlighted if the active item is among highlightedBy, and records it
// under its label. The label is given in English: it serves as object name and key, while just the
// visible text is translated. Size and style sheet are left to the constructor's scale callback.
QPushButton* SideMenu::addEntry(const QString& label, const QString& icon, const QStringList& highlightedBy,
                                bool subEntry) {
    auto* button = new QPushButton(Lang::translate(label), _list);
    button->setObjectName(QStringLiteral("sideMenu:") + label);
    button->setCursor(Qt::PointingHandCursor);
    // A click on the menu does not take the keyboard focus from the field that has it.
    button->setFocusPolicy(Qt::NoFocus);
    const bool active = highlightedBy.contains(_activeItem);
    button->setProperty("highlighted", active);
    button->setProperty("subEntry", subEntry);
    // The icon is coloured on its own because the style sheet's text colour does not tint it.
    // Logout is tested first and so keeps the danger colour.
    const QColor colour = label == QLatin1String("Logout") ? AppTheme::danger()
                          : active                         ? AppTheme::primary()
                                                           : AppTheme::textMuted();
    button->setIcon(AppIcons::icon(icon, colour));
    // The first match wins. With "Add Product" active, both Products and its sub-entry are marked
    // highlighted, but Products is created first and remains the scroll target.
    if (active && _highlighted == nullptr) {
        _highlighted = button;
    }
    // Labels must be unique: a second button with the same label would replace the first in the
    // map, and the first would no longer be restyled.
    _entries.insert(label, button);
    // The caller must place a sub-entry in a layout itself.
    if (!subEntry) {
        _list->layout()->addWidget(button);
    }
    return button;
}

// The title is put in capitals after translation, so callers pass the normal English text that is
// looked up.
void SideMenu::addSection(const QString& title) {
    auto* section = new QLabel(Lang::translate(title).toUpper(), _list);
    section->setObjectName(QStringLiteral("sideMenuSection"));
    _list->layout()->addWidget(section);
}

// The owner passes before any row is read. For others a missing row counts as a refusal, just like
// a row whose canView is false.
bool SideMenu::hasViewPermission(const UserProvider& users, const QString& module) {
    if (users.currentUser() && users.currentUser()->role == QLatin1String("owner")) {
        return true;
    }
    const std::optional<UserPermission> row = users.getPermissionForModule(module);
    return row && row->canView;
}

// The right is checked on each click, not when the menu is built, so entries stay visible to users
// who may not open them. Without a navigator around the menu, a permitted click does nothing. A
// click on the active entry is not filtered out and replaces the page again.
void SideMenu::navigateWithPermission(const QString& module, const QString& route) {
    if (!hasViewPermission(_users, module)) {
        AppNotifier::warning(this, Lang::translate(refusal));
        return;
    }
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushReplacementNamed(route);
    }
}

void SideMenu::logout() {
    SignOutFlow::start(this, _users);
}

// A widget can be shown many times; _scrolled limits the slide to the first, so later shows leave
// the user's scroll position alone.
void SideMenu::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_scrolled) {
        return;
    }
    _scrolled = true;
    // The zero timer puts the scroll off until control returns to the event loop, when the layout
    // has had a chance to give the entries and the scroll bar their real geometry.
    QTimer::singleShot(0, this, &SideMenu::scrollToHighlighted);
}

void SideMenu::scrollToHighlighted() {
    if (_highlighted == nullptr) {
        return;
    }
    QScrollBar* bar = _scroll->verticalScrollBar();
    // The position is taken relative to the list, not the viewport, so it does not depend on the
    // current scroll. For an entry at 600 with height 38 the centre is 619; in a viewport 500 high
    // the target is 619 - 250 = 369, cut to 300 if the bar ends there.
    const int centre = _highlighted->mapTo(_list, QPoint(0, _highlighted->height() / 2)).y();
    const int target = std::clamp(centre - _scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
    auto* slide = new QPropertyAnimation(bar, "value", this);
    slide->setDuration(250);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setStartValue(bar->value());
    slide->setEndValue(target);
    // The animation deletes itself when it ends; as a child of the menu it also goes if the menu
    // is destroyed midway.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
