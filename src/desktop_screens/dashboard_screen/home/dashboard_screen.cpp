/*
 * Builds the home page of the dashboard and keeps its figures in step with the providers. The
 * constructor makes the frame, the setup alert and a stack of two pages, index 0 for loading and
 * index 1 for the figures; buildBody makes the second and stores the labels that showFigures later
 * writes to. Once the event loop runs, open connects the synchronisation signals and starts the
 * reads. loadFigures only asks the provider to read and reports a failure: the numbers reach the
 * page through the provider's changed signal, which calls showFigures. The providers are held by
 * QPointer and may be null, so they are tested before use.
 */
#include "desktop_screens/dashboard_screen/home/dashboard_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/values/decimal_text.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/elided_label.h"
#include "desktop_screens/dashboard_screen/widgets/header.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "providers/dashboard_provider.h"
#include "providers/low_stock_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both the background of the setup alert and the text of its white button use this colour, so the
// two stay matched when it changes.
const QColor alertOrange(0xF5, 0x7C, 0x00);
const QColor lowStockRed(0xE5, 0x39, 0x35);

// The English text is itself the key handed to Lang::translate. Placeholders such as %1 are still
// in the result, and the caller fills them with arg afterwards, so a translation has to keep them.
QString homeText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// Removes every row a list card shows.
void clearRows(QVBoxLayout* rows) {
    // takeAt only unhooks the item and shortens the layout, so index 0 is the next item on each
    // turn and the loop ends when it returns null. The layout no longer owns what it handed out,
    // hence both deletions below.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        // Deleting a layout item does not delete the widget it holds, which is why the widget was
        // scheduled on its own above. The widget goes through deleteLater, so it lives until
        // control is back in the event loop, while the layout is empty at once and can take new
        // rows.
        delete item;
    }
}

// One row of a list card: the leading picture, the name over a second line, and a badge at the right.
// The name and the line are cut with an ellipsis to the width left beside the picture and the badge.
QWidget* listRow(QLabel* leading, const QString& name, const QString& line, QLabel* badge) {
    // The row and its parts are made without a parent. The layout gives the parts to the row, and
    // the row itself gets its parent when the caller adds it to the list of a card.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("listRowName"));
    title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* under = new ElidedLabel(line);
    under->setObjectName(QStringLiteral("listRowLine"));
    under->setProperty("role", "muted");
    texts->addWidget(title);
    texts->addWidget(under);
    // The stretch of 1 gives the two texts the width that the picture and the badge leave over.
    layout->addLayout(texts, 1);
    // A null badge is allowed, as for the recent customers, and then the texts reach to the right
    // edge.
    if (badge) {
        badge->setObjectName(QStringLiteral("listRowBadge"));
        layout->addWidget(badge);
    }
    return row;
}

// Makes the round picture of a customer. "ann lee" splits into "ann" and "lee" and shows "A". An
// empty name, or one that begins with a space, gives an empty first part and so falls back to the
// person icon of the same diameter.
QLabel* avatar(const QString& name, int diameter) {
    // The first character of the first word; a name without one shows a person.
    const QString first = name.split(QLatin1Char(' ')).value(0);
    if (first.isEmpty()) {
        return DashboardCards::iconCircle(QStringLiteral("person"), AppTheme::primary(), diameter);
    }
    auto* label = DashboardCards::plainLabel(first.left(1).toUpper());
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(diameter, diameter);
    // Half the diameter as corner radius turns the square label into a circle: a diameter of 36
    // gives 18px.
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700;")
                             .arg(AppTheme::primarySoft().name(), AppTheme::primaryDark().name())
                             .arg(diameter / 2));
    return label;
}

} // namespace

// Makes the widgets first and connects afterwards, because showSetupState needs the side menu and
// the alert, and showFigures needs the page stack. Any provider may be null: without settings the
// setup counts as incomplete, and without a dashboard provider the figures page is shown with the
// values it was built with.
DashboardScreen::DashboardScreen(const FrameHolders& frame, DashboardProvider* dashboard,
                                 SettingsProvider* settings, SyncManager* sync, LowStockProvider* lowStock,
                                 QWidget* parent)
    : QWidget(parent)
    , _dashboard(dashboard)
    , _settings(settings)
    , _sync(sync)
    , _lowStock(lowStock) {
    setProperty("surface", "page");
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // a background set for this surface would not appear.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _sideMenu = new SideMenu(QStringLiteral("Dashboard"), frame.user, frame.settings, this);
    row->addWidget(_sideMenu);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    _header = new Header(frame, this);
    right->addWidget(_header);

    _setupAlert = new QFrame(this);
    _setupAlert->setObjectName(QStringLiteral("setupAlert"));
    // The background is tied to the object name because QLabel derives from QFrame: a plain QFrame
    // rule would also reach the icon and the text inside. The date chip and the low-stock banner
    // are styled by name for the same reason.
    _setupAlert->setStyleSheet(
        QStringLiteral("QFrame#setupAlert { background: %1; } QLabel { color: white; font-weight: 600; }")
            .arg(alertOrange.name()));
    auto* alertRow = new QHBoxLayout(_setupAlert);
    auto* alertIcon = new QLabel(_setupAlert);
    alertRow->addWidget(alertIcon);
    auto* alertText = DashboardCards::plainLabel(
        homeText("Please complete your business setup before using the system."), QString(), _setupAlert);
    alertText->setWordWrap(true);
    alertRow->addWidget(alertText, 1);
    auto* goToSettings = new QPushButton(homeText("Go to Settings"), _setupAlert);
    goToSettings->setObjectName(QStringLiteral("goToSettingsButton"));
    goToSettings->setCursor(Qt::PointingHandCursor);
    goToSettings->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: %1; border-radius: 6px; "
                       "padding: 6px 14px; font-weight: 600; }")
            .arg(alertOrange.name()));
    alertRow->addWidget(goToSettings);
    // The navigator is looked up at the click and not kept. If there is none, the click does
    // nothing.
    connect(goToSettings, &QPushButton::clicked, this, [this] {
        if (AppNavigator* navigator = AppNavigator::of(this)) {
            navigator->pushNamed(AppRoutes::settings);
        }
    });
    right->addWidget(_setupAlert);

    // buildBody is handed over as a callback, and it alone sets the labels and row lists of the
    // figures page. They are null until it has run, so code that writes to them must not run
    // before it.
    _pages = DashboardCards::loadingPages(this, [this](QWidget* into) { return buildBody(into); },
                                          DashboardCards::Content::afterFirstFrame);
    right->addWidget(_pages, 1);
    row->addLayout(right, 1);

    DesignScale::bind(this, [=](const DesignScale& scale) {
        alertRow->setContentsMargins(scale.w(24), scale.h(10), scale.w(24), scale.h(10));
        alertRow->setSpacing(scale.w(12));
        alertIcon->setPixmap(AppIcons::pixmap(QStringLiteral("warning"), Qt::white, scale.r(22)));
    });

    if (_settings) {
        connect(_settings, &SettingsProvider::changed, this, &DashboardScreen::showSetupState);
        // The figures held are written again in the new currency.
        connect(_settings, &SettingsProvider::currencyChanged, this, &DashboardScreen::showFigures);
    }
    if (_dashboard) {
        connect(_dashboard, &DashboardProvider::changed, this, &DashboardScreen::showFigures);
    }
    showSetupState();
    if (_dashboard) {
        // The figures are read again as the screen opens (open()): their page waits for them rather
        // than being filled now with those held and again when the read ends.
        _pages->setCurrentIndex(0);
    } else {
        showFigures();
    }
    // A zero timer runs open when control returns to the event loop, after this constructor is
    // done. With the screen as its context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &DashboardScreen::open);
}

DashboardScreen::~DashboardScreen() = default;

// The month name is English whatever language the application shows, since the locale is fixed
// here and not taken from the user's choice.
QString DashboardScreen::dateChipText(QDate day) {
    return QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy"));
}

// Called once, by the constructor's timer; a second call would connect the signals again and
// double each reload. The figures and the low-stock list have separate try blocks, so a failure in
// one does not keep the other from being read.
void DashboardScreen::open() {
    if (_sync) {
        // Each run that ends while the screen exists reloads it once, and so does each give-up of
        // refused changes; the connections end with it.
        _wasSyncing = _sync->isRunning();
        // The running state is stored just before this connection. A run already under way when
        // the screen opens is therefore seen as running, and its end causes a reload.
        connect(_sync, &SyncManager::changed, this, &DashboardScreen::onSyncChanged);
        connect(_sync, &SyncManager::changesGivenUp, this, [this] {
            if (_dashboard) {
                DetachedTask::start(loadFigures(), QStringLiteral("Dashboard"));
            }
        });
    }
    if (_dashboard) {
        try {
            _dashboard->init();
            DetachedTask::start(loadFigures(), QStringLiteral("Dashboard"));
        } catch (const std::exception& error) {
            // When init throws, no load is started, so this call takes the place of the one that
            // the provider's changed signal would bring. Without it the loading page set by the
            // constructor could stay up.
            showFigures();
            sayUnread(AppError::messageOf(error));
        }
    }
    if (_lowStock) {
        // The low-stock screen's list is fresh when it is opened from here.
        try {
            _lowStock->init();
            DetachedTask::start(_lowStock->loadProducts(), QStringLiteral("Low stock"));
        } catch (const std::exception& error) {
            const QString cause = AppError::messageOf(error);
            qWarning().noquote() << "Low stock not loaded: " + cause;
            AppNotifier::error(this, homeText("The low stock list could not be read.") + QLatin1Char('\n') + cause);
        }
    }
}

// Callers test _dashboard before they start this, because it is dereferenced before the first
// wait. It sets no label itself and only speaks when the read has failed.
QCoro::Task<void> DashboardScreen::loadFigures() {
    // The screen or the provider can be destroyed while the coroutine waits. These guards live in
    // the coroutine's own frame, so they can still be tested after the wait, when reading a member
    // through a dead screen would not be allowed.
    QPointer<DashboardScreen> self(this);
    QPointer<DashboardProvider> dashboard(_dashboard);
    co_await dashboard->loadDashboardData();
    // A newer load still running tells its own outcome.
    if (self && dashboard && !dashboard->isLoading() && dashboard->loadFailure()) {
        sayUnread(*dashboard->loadFailure());
    }
}

// Serves both a failing init and a failing load. The log gets a fixed English prefix with the
// cause; the user gets the translated sentence with the cause on a second line.
void DashboardScreen::sayUnread(const QString& cause) {
    qWarning().noquote() << "Dashboard Error: " + cause;
    // The figures stay as they were (zero before the first read): the user learns they are not the
    // stored ones.
    AppNotifier::error(this, homeText("The dashboard's figures could not be read.") + QLatin1Char('\n') + cause);
}

// Acts on the step from running to stopped and not on each signal. Signals that find the states
// running, running, stopped, stopped start one load, at the third. The last line must run on every
// call, or the next end would be missed or counted twice.
void DashboardScreen::onSyncChanged() {
    const bool syncing = _sync && _sync->isRunning();
    if (_wasSyncing && !syncing && _dashboard) {
        DetachedTask::start(loadFigures(), QStringLiteral("Dashboard"));
    }
    _wasSyncing = syncing;
}

// Exactly one of the side menu and the alert is switched on. It runs at construction and again on
// each change of the settings, so finishing the setup swaps them without reopening the screen.
void DashboardScreen::showSetupState() {
    const bool complete = _settings && _settings->isSetupComplete();
    _sideMenu->setVisible(complete);
    _setupAlert->setVisible(!complete);
}

// Returns the card and hands its number label back through value, which must not be null. The
// label shows "0" until showFigures writes to it. Object names grow from the card's name:
// "totalProductsCard" gives "totalProductsCardValue", "totalProductsCardIcon" and
// "totalProductsCardTrend".
QWidget* DashboardScreen::buildSummaryCard(const QString& objectName, const QString& label,
                                           const QString& trend, const QString& icon, const QColor& colour,
                                           QLabel** value, QWidget* canvas) {
    QFrame* card = DashboardCards::whiteCard(objectName, canvas);
    // The cast is unchecked and relies on whiteCard giving its card a QVBoxLayout; buildListCard
    // relies on the same.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* top = new QHBoxLayout;
    *value = DashboardCards::plainLabel(QStringLiteral("0"), QString(), card);
    (*value)->setObjectName(objectName + QStringLiteral("Value"));
    top->addWidget(*value);
    top->addStretch();
    QLabel* circle = DashboardCards::iconCircle(icon, colour, DesignScale::instance().r(44), card);
    circle->setObjectName(objectName + QStringLiteral("Icon"));
    top->addWidget(circle);
    column->addLayout(top);
    column->addWidget(DashboardCards::plainLabel(label, QStringLiteral("muted"), card));
    auto* trendRow = new QHBoxLayout;
    auto* trendText = DashboardCards::plainLabel(trend, QString(), card);
    trendText->setObjectName(objectName + QStringLiteral("Trend"));
    // The first character decides the colour: "+3%" gets the success colour, and a text that does
    // not start with a plus gets the danger colour.
    trendText->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;")
            .arg((trend.startsWith(QLatin1Char('+')) ? AppTheme::success() : AppTheme::danger()).name()));
    auto* versus = DashboardCards::plainLabel(homeText("vs Last Month"), QStringLiteral("muted"), card);
    trendRow->addWidget(trendText);
    trendRow->addWidget(versus);
    trendRow->addStretch();
    column->addLayout(trendRow);
    (*value)->setStyleSheet(
        QStringLiteral("font-size: %1px; font-weight: 700;").arg(DesignScale::instance().font(24)));
    // The low-stock card is recognised by its object name, and its icon, trend and "vs Last Month"
    // labels are kept because showFigures changes them. If the name is changed in buildBody, it
    // must be changed here too, or these pointers stay null and showFigures would dereference
    // them.
    if (objectName == QLatin1String("lowStockItemsCard")) {
        _lowStockIcon = circle;
        _lowStockTrend = trendText;
        _lowStockVersus = versus;
    }
    return card;
}

// Hands back through rows the empty layout that showFigures fills and clears. The heading lies in
// a layout of its own, so clearing the rows leaves it in place.
QWidget* DashboardScreen::buildListCard(const QString& objectName, const QString& title, const QString& icon,
                                        QVBoxLayout** rows, QWidget* canvas) {
    QFrame* card = DashboardCards::whiteCard(objectName, canvas);
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* top = new QHBoxLayout;
    top->addWidget(DashboardCards::plainLabel(title, QStringLiteral("heading"), card));
    top->addStretch();
    auto* glyph = new QLabel(card);
    glyph->setPixmap(AppIcons::pixmap(icon, AppTheme::textMuted(), DesignScale::instance().r(20)));
    top->addWidget(glyph);
    column->addLayout(top);
    *rows = new QVBoxLayout;
    column->addLayout(*rows);
    // The stretch under the rows takes up spare height, so a short list stays at the top when a
    // neighbouring card is taller.
    column->addStretch();
    return card;
}

// Makes the figures page and stores the labels, row lists and cards that showFigures updates. The
// texts that depend on data start empty or at their starting value; no provider is read here.
QWidget* DashboardScreen::buildBody(QWidget* parent) {
    auto* canvas = new QWidget(parent);
    canvas->setObjectName(QStringLiteral("dashboardBody"));
    auto* column = new QVBoxLayout(canvas);

    // Welcome, and today's date.
    auto* welcome = new QHBoxLayout;
    auto* greeting = new QVBoxLayout;
    // Every part is made in the canvas (or its card), where it stays.
    auto* heading = DashboardCards::plainLabel(homeText("Welcome, Admin"), QStringLiteral("heading"), canvas);
    heading->setObjectName(QStringLiteral("welcomeHeading"));
    greeting->addWidget(heading);
    _welcomeLine = DashboardCards::plainLabel(QString(), QStringLiteral("muted"), canvas);
    _welcomeLine->setObjectName(QStringLiteral("welcomeLine"));
    greeting->addWidget(_welcomeLine);
    welcome->addLayout(greeting);
    welcome->addStretch();
    auto* chip = new QFrame(canvas);
    chip->setObjectName(QStringLiteral("dateChipFrame"));
    chip->setStyleSheet(QStringLiteral(
        "QFrame#dateChipFrame { background: white; border: 1px solid #E2E8F0; border-radius: 16px; }"));
    auto* chipRow = new QHBoxLayout(chip);
    auto* calendar = new QLabel(chip);
    calendar->setPixmap(
        AppIcons::pixmap(QStringLiteral("calendar"), AppTheme::primary(), DesignScale::instance().r(18)));
    chipRow->addWidget(calendar);
    _dateChip = DashboardCards::plainLabel(QString(), QString(), chip);
    _dateChip->setObjectName(QStringLiteral("dateChip"));
    chipRow->addWidget(_dateChip);
    welcome->addWidget(chip, 0, Qt::AlignVCenter);
    column->addLayout(welcome);

    // The low-stock banner, or a gap.
    _lowStockBanner = new QFrame(canvas);
    _lowStockBanner->setObjectName(QStringLiteral("lowStockBanner"));
    _lowStockBanner->setStyleSheet(
        QStringLiteral("QFrame#lowStockBanner { background: %1; border-radius: 10px; } "
                       "QLabel { color: white; font-weight: 600; }")
            .arg(lowStockRed.name()));
    auto* bannerRow = new QHBoxLayout(_lowStockBanner);
    auto* info = new QLabel(_lowStockBanner);
    info->setPixmap(AppIcons::pixmap(QStringLiteral("info"), Qt::white, DesignScale::instance().r(20)));
    bannerRow->addWidget(info);
    _lowStockText = DashboardCards::plainLabel(QString(), QString(), _lowStockBanner);
    _lowStockText->setObjectName(QStringLiteral("lowStockText"));
    bannerRow->addWidget(_lowStockText, 1);
    column->addWidget(_lowStockBanner);
    // Takes the place of the banner while no product is low. showFigures shows one of the two and
    // hides the other.
    _bannerGap = new QWidget(canvas);
    _bannerGap->setFixedHeight(DesignScale::instance().h(8));
    column->addWidget(_bannerGap);

    // The four coloured figures.
    auto* figures = new QHBoxLayout;
    // Makes one coloured card, adds it to the row and returns its number label. The label is found
    // by name, "monthlySalesCard" leading to "monthlySalesCardValue", so it depends on
    // colouredCard naming it that way; findChild gives null when there is no match.
    const auto coloured = [&figures, canvas](const char* name, const QColor& colour, const char* icon,
                                             const char* label) {
        QFrame* card = DashboardCards::colouredCard(QString::fromLatin1(name), colour,
                                                    QString::fromLatin1(icon), homeText(label), canvas);
        figures->addWidget(card, 1);
        return card->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Value"));
    };
    _monthly = coloured("monthlySalesCard", QColor(0x7C, 0x3A, 0xED), "payments", "Monthly Sales");
    _today = coloured("todaySalesCard", QColor(0x08, 0x91, 0xB2), "wallet", "Today Sales");
    _lastHour = coloured("lastHourCard", QColor(0xF5, 0x9E, 0x0B), "clock", "Last Hour");
    _todayOrders = coloured("todayOrdersCard", QColor(0x16, 0xA3, 0x4A), "cart", "Today Orders");
    column->addLayout(figures);

    // The three summaries.
    auto* summaries = new QHBoxLayout;
    summaries->addWidget(buildSummaryCard(QStringLiteral("totalProductsCard"), homeText("Total Products"),
                                          QStringLiteral("+3%"), QStringLiteral("box"), AppTheme::primary(),
                                          &_totalProducts, canvas),
                         1);
    summaries->addWidget(buildSummaryCard(QStringLiteral("totalCustomersCard"), homeText("Total Customers"),
                                          QStringLiteral("+12%"), QStringLiteral("people"), AppTheme::info(),
                                          &_totalCustomers, canvas),
                         1);
    summaries->addWidget(buildSummaryCard(QStringLiteral("lowStockItemsCard"), homeText("Low Stock Items"),
                                          QStringLiteral("+0"), QStringLiteral("warning"),
                                          AppTheme::warning(), &_lowStockValue, canvas),
                         1);
    column->addLayout(summaries);

    // The three short lists.
    auto* lists = new QHBoxLayout;
    lists->addWidget(buildListCard(QStringLiteral("topProductsCard"), homeText("Top Selling Products"),
                                   QStringLiteral("trending_up"), &_topRows, canvas),
                     1);
    lists->addWidget(buildListCard(QStringLiteral("lowStockProductsCard"), homeText("Low Stock Products"),
                                   QStringLiteral("inventory"), &_lowRows, canvas),
                     1);
    lists->addWidget(buildListCard(QStringLiteral("recentCustomersCard"), homeText("Recent Customers"),
                                   QStringLiteral("people"), &_customerRows, canvas),
                     1);
    column->addLayout(lists);

    // The model belongs to the screen and not to the canvas, since showFigures hands it new orders
    // through the _orders member.
    _orders = new RecentOrdersModel(true, false, this);
    _transactions = DashboardCards::transactionsCard(_orders, true, false, canvas);
    column->addWidget(_transactions.card);
    column->addStretch();

    // Captures the layout pointers by copy, so the function can still be called after buildBody
    // has returned. Margins, spacing and the heading's size come from the scale passed in, while
    // the other sizes of the page were taken from DesignScale::instance() as it was built.
    DesignScale::bind(canvas, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
        column->setSpacing(scale.h(18));
        for (QHBoxLayout* line : {figures, summaries, lists}) {
            line->setSpacing(scale.w(18));
        }
        chipRow->setContentsMargins(scale.w(12), scale.h(6), scale.w(14), scale.h(6));
        bannerRow->setContentsMargins(scale.w(16), scale.h(10), scale.w(16), scale.h(10));
        heading->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(24)));
    });
    return canvas;
}

// Writes the whole page from what the provider holds and starts no read, so it can be called again
// at will. There are three cases: a provider that is loading shows page 0, no provider shows page
// 1 and writes nothing, and an idle provider shows page 1 and fills it.
void DashboardScreen::showFigures() {
    const bool loading = !_dashboard || _dashboard->isLoading();
    _pages->setCurrentIndex(loading && _dashboard ? 0 : 1);
    // While the figures load their page is not shown: it is filled when they are in.
    if (loading) {
        return;
    }
    const DashboardProvider& figures = *_dashboard;
    _welcomeLine->setText(homeText("You have %1+ orders today").arg(figures.todayOrders()));
    _dateChip->setText(dateChipText(QDate::currentDate()));
    // This one count steers the banner and the whole low-stock card. With 0 the banner is hidden,
    // the card shows "+0" in the success colour and "vs Last Month" stays. With 3 the banner names
    // 3 products, the card turns to the danger colour, and "Alert" stands without the comparison.
    const qint64 low = figures.lowStockCount();
    _lowStockBanner->setVisible(low > 0);
    _bannerGap->setVisible(low <= 0);
    _lowStockText->setText(homeText("You have %1 products running low on stock!").arg(low));
    _monthly->setText(MoneyText::shown(figures.monthlySales()));
    _today->setText(MoneyText::shown(figures.todaySales()));
    _lastHour->setText(MoneyText::shown(figures.lastHourSales()));
    _todayOrders->setText(QString::number(figures.todayOrders()));
    _totalProducts->setText(QString::number(figures.totalProducts()));
    _totalCustomers->setText(QString::number(figures.totalCustomers()));
    _lowStockValue->setText(QString::number(low));

    // The low-stock card warns in red while there is any.
    const bool warning = low > 0;
    // The same size as the circle made in buildSummaryCard; change both together, or the icon
    // would jump in size at the first fill.
    const int size = DesignScale::instance().r(44);
    _lowStockIcon->setPixmap(DashboardCards::circlePixmap(
        QStringLiteral("warning"), warning ? AppTheme::danger() : AppTheme::warning(), size));
    // setStyleSheet replaces the label's whole sheet, so the font size and weight from
    // buildSummaryCard are given again beside the colour.
    _lowStockValue->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: %2;")
                                      .arg(DesignScale::instance().font(24))
                                      .arg((warning ? AppTheme::danger() : AppTheme::text()).name()));
    _lowStockTrend->setText(warning ? homeText("Alert") : QStringLiteral("+0"));
    _lowStockTrend->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                      .arg((warning ? AppTheme::danger() : AppTheme::success()).name()));
    _lowStockVersus->setVisible(!warning);

    const int leading = DesignScale::instance().r(36);
    // The note is added as an ordinary row, so the next clearRows removes it with no special case.
    const auto noData = [](QVBoxLayout* rows) {
        auto* none = DashboardCards::plainLabel(homeText("No data available"), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("noDataText"));
        rows->addWidget(none);
    };
    // Each list is emptied before it is filled, since this method runs on every change and would
    // otherwise add the same rows again.
    clearRows(_topRows);
    for (const LocalDashboardService::ProductEntry& product : figures.topProducts()) {
        _topRows->addWidget(listRow(
            DashboardCards::iconCircle(QStringLiteral("shopping_bag"), AppTheme::primary(), leading),
            product.name, MoneyText::shownAround(DecimalText::of(product.price)),
            DashboardCards::badge(homeText("%1 Sold").arg(product.quantity), AppTheme::success())));
    }
    if (figures.topProducts().isEmpty()) {
        noData(_topRows);
    }
    clearRows(_lowRows);
    for (const LocalDashboardService::ProductEntry& product : figures.lowStockProducts()) {
        _lowRows->addWidget(listRow(
            DashboardCards::iconCircle(QStringLiteral("warning"), AppTheme::danger(), leading), product.name,
            product.category,
            DashboardCards::badge(homeText("%1 pcs").arg(product.quantity), AppTheme::danger())));
    }
    if (figures.lowStockProducts().isEmpty()) {
        noData(_lowRows);
    }
    clearRows(_customerRows);
    for (const LocalDashboardService::CustomerEntry& customer : figures.recentCustomers()) {
        _customerRows->addWidget(
            listRow(avatar(customer.name, leading), customer.name, customer.email, nullptr));
    }
    if (figures.recentCustomers().isEmpty()) {
        noData(_customerRows);
    }
    // The model takes the new orders first, because showTransactions is given that model to update
    // the card from.
    _orders->setOrders(figures.recentOrders());
    DashboardCards::showTransactions(_transactions, *_orders);
}
