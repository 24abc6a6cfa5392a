/*
 * Shows the sales figures, the latest orders and the cash drawer, and keeps them in step with two
 * providers that may each be absent. The constructor builds the widgets, connects the providers'
 * signals, shows what is already held and leaves the loading to open, one turn of the event loop
 * later. Loaded data comes back through the changed signals: showFigures writes into the labels
 * and the order model, while showCash replaces its whole card. The widgets and the model are made
 * in buildBody, which must have run before either is called.
 */
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/sales/cash_card.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/header.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_delegate.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"
#include "desktop_screens/dashboard_screen/widgets/side_menu.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/cash_transaction_provider.h"
#include "providers/sales_dashboard_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A coloured card with a decorative refresh sign, a large icon, the value and the label.
QFrame* statCard(const QString& name, const QColor& colour, const QString& icon, const QString& label,
                 QLabel** value, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // The background is tied to the card's name, while the white text reaches every label in the
    // card, so the labels need no colour of their own.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QLabel { color: white; }")
            .arg(name, colour.name()));
    auto* column = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* glyph = new QLabel(card);
    top->addWidget(glyph);
    top->addStretch();
    auto* refresh = new QLabel(card);
    top->addWidget(refresh, 0, Qt::AlignTop);
    column->addLayout(top);
    *value = DashboardCards::plainLabel(QString(), QString(), card);
    (*value)->setObjectName(name + QStringLiteral("Value"));
    column->addWidget(*value);
    column->addWidget(DashboardCards::plainLabel(label, QString(), card));
    // The callback outlives this call, so it holds the label itself. Holding the out parameter
    // would make it read the caller's variable again at each change of scale.
    QLabel* shown = *value;
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        glyph->setPixmap(AppIcons::pixmap(icon, Qt::white, scale.r(40)));
        refresh->setPixmap(AppIcons::pixmap(QStringLiteral("refresh"), Qt::white, scale.r(18)));
        // Only the size and weight are set here; the white colour still comes from the card's own
        // style sheet.
        shown->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(26)));
    });
    return card;
}

} // namespace

SalesDashboardScreen::SalesDashboardScreen(const FrameHolders& frame, SalesDashboardProvider* sales,
                                           CashTransactionProvider* cash, SettingsProvider* settings,
                                           QWidget* parent)
    : QWidget(parent)
    , _sales(sales)
    , _cash(cash)
    , _settings(settings) {
    setProperty("surface", "page");
    // A plain QWidget subclass does not paint a style sheet's background unless this is set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new SideMenu(QStringLiteral("Sales"), frame.user, frame.settings, this));
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(new Header(frame, this));
    // The body has to be built by the time this returns, since the lines below use the table, the
    // order model and the cash slot that buildBody makes.
    _pages = DashboardCards::loadingPages(this, [this](QWidget* into) { return buildBody(into); });
    right->addWidget(_pages, 1);
    row->addLayout(right, 1);

    // With another kind of delegate on the table the screen still works, but its rows open no
    // receipt.
    if (auto* cells = qobject_cast<ListCellDelegate*>(_transactions.table->itemDelegate())) {
        connect(cells, &ListCellDelegate::actionTriggered, this, [this](int row, const QString&) {
            // The row is checked against the model as it is now, because the orders may have been
            // replaced by a shorter list. The action's name is not looked at: whichever action is
            // triggered in a row opens that order's receipt.
            if (row >= 0 && row < _orders->rowCount()) {
                openReceipt(_orders->orderAt(row));
            }
        });
    }
    if (_sales) {
        connect(_sales, &SalesDashboardProvider::changed, this, &SalesDashboardScreen::showFigures);
        // A sale given up leaves the figures: they are read again (the drawer's list follows by itself).
        connect(&frame.syncManager, &SyncManager::changesGivenUp, this, [this] {
            // The provider is tested again when the signal arrives, since the test above speaks
            // only for the moment of connecting.
            if (_sales) {
                DetachedTask::start(_sales->loadDashboardData(), QStringLiteral("Sales dashboard"));
            }
        });
    }
    if (_cash) {
        connect(_cash, &CashTransactionProvider::changed, this, &SalesDashboardScreen::showCash);
    }
    // The figures and the drawer's entries held are written again in the new currency.
    connect(&frame.settings, &SettingsProvider::currencyChanged, this, [this] {
        // The amounts sit in the labels as finished text, so a new currency shows only once they
        // are written again. No data is loaded for this.
        showFigures();
        showCash();
    });
    // Called once by hand so that the page and the cash card exist before a provider has signalled
    // anything.
    showFigures();
    showCash();
    // Loading waits until the constructor has returned and the event loop runs. As the screen is
    // the timer's context, the call is dropped if the screen is destroyed before then.
    QTimer::singleShot(0, this, &SalesDashboardScreen::open);
}

// Builds the page shown once the figures are loaded, and fills the members that showFigures and
// showCash write to. The labels start empty and the cash slot has no card yet. Margins, icons and
// font sizes are left to the scale callback at the end.
QWidget* SalesDashboardScreen::buildBody(QWidget* parent) {
    auto* canvas = new QWidget(parent);
    canvas->setObjectName(QStringLiteral("salesDashboardBody"));
    auto* column = new QVBoxLayout(canvas);

    auto* cards = new QHBoxLayout;
    // Every part is made in the canvas (or its card), where it stays.
    QFrame* earning = DashboardCards::whiteCard(QStringLiteral("weeklyEarningCard"), canvas);
    // Like the cast in the cash card, this relies on whiteCard laying its card out in a
    // QVBoxLayout.
    auto* earningColumn = static_cast<QVBoxLayout*>(earning->layout());
    auto* earningRow = new QHBoxLayout;
    auto* earningTexts = new QVBoxLayout;
    earningTexts->addWidget(DashboardCards::plainLabel(Lang::translate(QStringLiteral("Weekly Earning")),
                                                       QStringLiteral("muted"), earning));
    _earning = DashboardCards::plainLabel(QString(), QString(), earning);
    _earning->setObjectName(QStringLiteral("weeklyEarningValue"));
    earningTexts->addWidget(_earning);
    auto* trend = new QHBoxLayout;
    auto* arrow = new QLabel(earning);
    trend->addWidget(arrow);
    auto* percent = DashboardCards::plainLabel(QStringLiteral("48%"), QString(), earning);
    percent->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(AppTheme::success().name()));
    trend->addWidget(percent);
    trend->addWidget(DashboardCards::plainLabel(
        Lang::translate(QStringLiteral("increase compare to last week")), QStringLiteral("muted"), earning));
    trend->addStretch();
    earningTexts->addLayout(trend);
    earningRow->addLayout(earningTexts, 1);
    auto* money = new QLabel(earning);
    earningRow->addWidget(money);
    earningColumn->addLayout(earningRow);
    // The stretches of 2, 1 and 1 give the earning card about half of the row and each coloured
    // card a quarter.
    cards->addWidget(earning, 2);
    cards->addWidget(statCard(QStringLiteral("totalSalesCard"), QColor(0x08, 0x91, 0xB2),
                              QStringLiteral("cart"), Lang::translate(QStringLiteral("No of Total Sales")),
                              &_totalSales, canvas),
                     1);
    cards->addWidget(statCard(QStringLiteral("purchasedGoodsCard"), QColor(0x7C, 0x3A, 0xED),
                              QStringLiteral("box"), Lang::translate(QStringLiteral("No of Purchased Goods")),
                              &_products, canvas),
                     1);
    column->addLayout(cards);

    // The model comes first because the table's card is built on it. The screen is its parent, not
    // the canvas.
    _orders = new RecentOrdersModel(true, true, this);
    _transactions = DashboardCards::transactionsCard(_orders, true, true, canvas);
    column->addWidget(_transactions.card);
    // The cash card is replaced at each change, so it gets a layout of its own. A new card added
    // there stays below the orders and above the stretch; added to the column itself, it would
    // land after the stretch.
    _cashSlot = new QVBoxLayout;
    _cashSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_cashSlot);
    column->addStretch();

    // A local copy lets the callback hold the label alone. Naming the member inside it would
    // capture the whole screen, though the callback is bound to the canvas.
    QLabel* earningValue = _earning;
    DesignScale::bind(canvas, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(24));
        column->setSpacing(scale.h(18));
        cards->setSpacing(scale.w(18));
        arrow->setPixmap(AppIcons::pixmap(QStringLiteral("trending_up"), AppTheme::success(), scale.r(18)));
        money->setPixmap(AppIcons::pixmap(QStringLiteral("payments"), AppTheme::primary(), scale.r(64)));
        earningValue->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(28)));
    });
    return canvas;
}

// Each provider is set up by init before its load is started. Each half has its own try, so an
// exception from the drawer is logged and the sales figures still load. Nothing is shown from
// here: the results arrive through the changed signals.
void SalesDashboardScreen::open() {
    // The drawer's entries and the orders load side by side.
    if (_cash) {
        try {
            _cash->init();
            DetachedTask::start(_cash->load(), QStringLiteral("Cash overview"));
        } catch (const std::exception& error) {
            qWarning().noquote() << "Dashboard error: " + AppError::messageOf(error);
        }
    }
    if (_sales) {
        try {
            _sales->init();
            DetachedTask::start(_sales->loadDashboardData(), QStringLiteral("Sales dashboard"));
        } catch (const std::exception& error) {
            qWarning().noquote() << "Dashboard error: " + AppError::messageOf(error);
        }
    }
}

// Index 0 is the loading page and 1 the body. Without a sales provider the body is shown at once
// with its figures blank, as there is nothing to wait for. While loading, the labels are still
// written, on the page that is hidden.
void SalesDashboardScreen::showFigures() {
    _pages->setCurrentIndex(_sales && _sales->isLoading() ? 0 : 1);
    if (!_sales) {
        return;
    }
    _earning->setText(MoneyText::shown(_sales->todaySales()));
    // The plus sign is part of the text and not a sum: 12 orders are shown as "12+".
    _totalSales->setText(QStringLiteral("%1+").arg(_sales->totalOrders()));
    _products->setText(QStringLiteral("%1+").arg(_sales->totalProducts()));
    // The model takes the orders first, since showTransactions is handed the model and has to find
    // the new rows in it.
    _orders->setOrders(_sales->recentOrders());
    DashboardCards::showTransactions(_transactions, *_orders);
}

// The cash card cannot be updated in place, so each change builds another. The old card is deleted
// only when control is back in the event loop, so a call made while it is handling an event does
// not pull it away. The member already points to the new card by then.
void SalesDashboardScreen::showCash() {
    if (_cashCard) {
        _cashCard->deleteLater();
    }
    // Without a cash provider an empty list is passed, which gives the card with its "No
    // transactions" line. The slot is a layout and not a widget, so the card is made in the widget
    // that the slot lays out.
    _cashCard =
        buildCashCard(_cash ? _cash->transactions() : QList<CashTransaction>(), _cashSlot->parentWidget());
    _cashSlot->addWidget(_cashCard);
}

// Opens the receipt and returns at once, without waiting for it to be closed. The dialog belongs
// to the screen and deletes itself on closing, so a caller may use the returned pointer only while
// the receipt is open.
ReceiptDialog* SalesDashboardScreen::openReceipt(const Order& order) {
    const QList<CartItem> lines =
        SalesDashboardProvider::cartItemsOf(order.items, QDateTime::currentDateTime());
    auto* receipt = new ReceiptDialog(order, lines, _settings, this);
    receipt->setAttribute(Qt::WA_DeleteOnClose);
    receipt->open();
    return receipt;
}
