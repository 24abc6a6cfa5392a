/*
 * Builds the sales history page and paints, filters and reprints its orders. Typing restarts a
 * delay timer whose timeout runs load(); that has the history holder read the orders for the
 * search text, after which showOrders() picks the empty or the list page. The count and total are
 * also rewritten when the holder signals a changed summary. The card delegate paints rows from the
 * model and turns a click on either button into reprint(), which marks the order as busy. The
 * delegate asks for that mark at paint time, so changing it needs a repaint of the list.
 */
#include "desktop_screens/dashboard_screen/orders/order_history_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/values/iso_date_time.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/system_document_printer.h"
#include "desktop_screens/dashboard_screen/orders/order_history_model.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "desktop_screens/dashboard_screen/widgets/list_page.h"
#include "desktop_screens/dashboard_screen/widgets/list_stack.h"
#include "providers/receipt_provider.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString historyText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// Compares without regard to case, so "Completed" and "completed" get the same colour. An empty or
// unlisted status falls through to the muted colour.
QColor historyStatusColour(const QString& status) {
    const QString lower = status.toLower();
    if (lower == QLatin1String("completed")) {
        return AppTheme::success();
    }
    if (lower == QLatin1String("held") || lower == QLatin1String("draft") || lower == QLatin1String("pending")) {
        return AppTheme::warning();
    }
    return AppTheme::textMuted();
}

// The error panel of the history: an icon, the message and "Retry".
QWidget* historyErrorRetry(const QString& message, const std::function<void()>& retry, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("historyErrorPanel"));
    auto* column = new QVBoxLayout(panel);
    auto* icon = new QLabel(panel);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("error"), AppTheme::danger(), DesignScale::instance().w(48)));
    auto* text = new QLabel(message, panel);
    auto* button = new QPushButton(historyText("Retry"), panel);
    button->setObjectName(QStringLiteral("historyRetryButton"));
    // The panel is the context object, so the connection, and with it the stored retry function,
    // ends when the panel is destroyed.
    QObject::connect(button, &QPushButton::clicked, panel, retry);
    column->addStretch();
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    return panel;
}

// One order card, painted: icon, number with its status chip, the customer line, the amount and the
// two actions (or a busy mark).
class OrderCardDelegate : public QStyledItemDelegate {
public:
    // The busy order comes through a function rather than a value, so each paint and click sees
    // the current one and the screen need not tell the delegate about changes.
    OrderCardDelegate(OrderHistoryModel* model, std::function<std::optional<qint64>()> busy,
                      std::function<void(int, bool)> action, QObject* parent)
        : QStyledItemDelegate(parent)
        , _model(model)
        , _busy(std::move(busy))
        , _action(std::move(action)) {}

    // The button rectangles come from the screen's static functions, so painting, clicks and tool
    // tips agree on the geometry. Change it there, not here.
    static QRectF printRect(const QRectF& card) { return OrderHistoryScreen::actionArea(card, false); }
    static QRectF downloadRect(const QRectF& card) { return OrderHistoryScreen::actionArea(card, true); }
    static QRectF cardRect(const QStyleOptionViewItem& option) {
        return OrderHistoryScreen::cardArea(option.rect);
    }

    // The size is the same for every row, which the list relies on with its uniform item sizes. A
    // height that depended on the order would break that setting.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {DesignScale::instance().w(600), DesignScale::instance().h(76)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const OrderHistoryProvider::Row& order = _model->orderAt(index.row());
        const QRectF card = cardRect(option);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(card, 10, 10);
        painter->fillPath(outline, AppTheme::surface());
        painter->setPen(AppTheme::border());
        painter->drawPath(outline);
        const double pad = 14;
        // With an unscaled row of 76 the card is 68 high, which gives an icon of 30 (30.6 cut to a
        // whole number).
        const int icon = static_cast<int>(card.height() * 0.45);
        painter->drawPixmap(QPointF(card.left() + pad, card.center().y() - icon / 2.0),
                            AppIcons::pixmap(QStringLiteral("receipt"), AppTheme::primary(), icon));
        const double textLeft = card.left() + pad + icon + 12;
        const double actionsLeft = printRect(card).left() - 12;
        const double amountWidth = 130;
        // The text gets what the icon, the amount and the buttons leave, but at least 40. For a
        // card 800 wide and 68 high starting at 0, the text starts at 56 and the print button at
        // 708, so actionsLeft is 696 and the width is 696 - 130 - 56 - 12 = 498.
        const double mainWidth = std::max(40.0, actionsLeft - amountWidth - textLeft - 12);

        QFont bold = option.font;
        bold.setBold(true);
        const QFontMetricsF boldMetrics(bold);
        const QString status = order.status.isEmpty() ? QStringLiteral("—") : order.status;
        const double chipWidth = QFontMetricsF(option.font).horizontalAdvance(status) + 16;
        // The number is shortened rather than the chip: the chip's width and a gap of 8 are taken
        // off first, so that the chip, placed right after the number, still ends within the text
        // width.
        const QString number = boldMetrics.elidedText(order.orderNumber, Qt::ElideRight, mainWidth - chipWidth - 8);
        // The first text line ends 2 above the middle of the card and the second starts 2 below
        // it, so the pair stays centred at any card height.
        const double top = card.top() + card.height() / 2 - boldMetrics.height() - 2;
        painter->setFont(bold);
        painter->setPen(AppTheme::text());
        painter->drawText(QRectF(textLeft, top, mainWidth, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
        const QColor chip = historyStatusColour(order.status);
        QColor pale = chip;
        // The chip's background is the status colour at 40 of 255 opacity, with the text in the
        // full colour on top.
        pale.setAlpha(40);
        const QRectF chipRect(textLeft + boldMetrics.horizontalAdvance(number) + 8, top, chipWidth, boldMetrics.height());
        QPainterPath chipPath;
        chipPath.addRoundedRect(chipRect, 6, 6);
        painter->fillPath(chipPath, pale);
        painter->setFont(option.font);
        painter->setPen(chip);
        painter->drawText(chipRect, Qt::AlignCenter, status);

        // A missing name and one of blanks only are treated alike: both show as the walk in
        // customer.
        const QString name = order.customerName.value_or(QString()).trimmed();
        // The English locale keeps month names and AM/PM the same whatever the system's language
        // is. A date that cannot be parsed falls back to a null QDateTime, so it does not stop the
        // painting.
        const QString line = (name.isEmpty() ? historyText("Walk in Customer") : name) + QStringLiteral("  •  ") +
                             QString::number(order.itemCount) + QStringLiteral(" items  •  ") +
                             QLocale(QLocale::English)
                                 .toString(IsoDateTime::parse(order.createdOn).value_or(QDateTime()),
                                           QStringLiteral("dd MMM yyyy, hh:mm AP"));
        const QFontMetricsF metrics(option.font);
        painter->setPen(AppTheme::textMuted());
        painter->drawText(QRectF(textLeft, card.center().y() + 2, mainWidth, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(line, Qt::ElideRight, mainWidth));

        const double amountLeft = actionsLeft - amountWidth;
        painter->setFont(bold);
        painter->setPen(AppTheme::text());
        painter->drawText(QRectF(amountLeft, top, amountWidth, boldMetrics.height()),
                          Qt::AlignRight | Qt::AlignVCenter, MoneyText::shown(order.totalAmount));
        // Without a payment method the space under the amount stays empty.
        if (!order.paymentMethod.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(AppTheme::textMuted());
            painter->drawText(QRectF(amountLeft, card.center().y() + 2, amountWidth, metrics.height()),
                              Qt::AlignRight | Qt::AlignVCenter, order.paymentMethod);
        }
        // While this order's receipt is being made, one mark is centred over the area of both
        // buttons in place of their icons. The other cards keep theirs.
        if (_busy() && order.id == _busy()) {
            painter->setPen(AppTheme::primary());
            painter->drawText(printRect(card).united(downloadRect(card)), Qt::AlignCenter, QStringLiteral("…"));
        } else {
            const int side = static_cast<int>(printRect(card).height() * 0.7);
            painter->drawPixmap(printRect(card).center() - QPointF(side / 2.0, side / 2.0),
                                AppIcons::pixmap(QStringLiteral("printer"), AppTheme::primary(), side));
            painter->drawPixmap(downloadRect(card).center() - QPointF(side / 2.0, side / 2.0),
                                AppIcons::pixmap(QStringLiteral("download"), AppTheme::primary(), side));
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Acts on the release of the button only, so that one click starts one receipt and not a
        // second one for the press. Other events are reported as not handled.
        if (event->type() != QEvent::MouseButtonRelease) {
            return false;
        }
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        const QRectF card = cardRect(option);
        const OrderHistoryProvider::Row& order = _model->orderAt(index.row());
        // Only the busy order ignores clicks. Another card can still be clicked, so several
        // receipts may be in progress at once.
        if (_busy() && order.id == _busy()) {
            return false;
        }
        if (printRect(card).contains(at)) {
            _action(index.row(), false);
            return true;
        }
        if (downloadRect(card).contains(at)) {
            _action(index.row(), true);
            return true;
        }
        return false;
    }

    // The buttons are painted and not widgets, so they have no tool tips of their own. The text is
    // set on the whole view according to the button under the pointer, and emptied elsewhere so
    // that it does not linger.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const QRectF card = cardRect(option);
        if (printRect(card).contains(event->pos())) {
            view->setToolTip(historyText("Reprint receipt"));
        } else if (downloadRect(card).contains(event->pos())) {
            view->setToolTip(historyText("Download PDF"));
        } else {
            view->setToolTip(QString());
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    OrderHistoryModel* _model;
    std::function<std::optional<qint64>()> _busy;
    // Takes the row and whether to download: false prints, true saves the PDF.
    std::function<void(int, bool)> _action;
};

// Adds a captioned card to the row and returns its value label, still empty, for the caller to
// fill. The equal stretch lets the cards share the width.
QLabel* historyCard(QHBoxLayout* row, const char* title, const QString& objectName, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("historyCard"));
    // The selector names the card itself; without it the border would also be drawn around the
    // labels inside.
    card->setStyleSheet(QStringLiteral("QWidget#historyCard { background: white; border: 1px solid #E2E8F0;"
                                       " border-radius: 10px; }"));
    auto* column = new QVBoxLayout(card);
    auto* caption = new QLabel(historyText(title), card);
    caption->setProperty("role", "muted");
    auto* value = new QLabel(card);
    value->setObjectName(objectName);
    value->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    column->addWidget(caption);
    column->addWidget(value);
    row->addWidget(card, 1);
    return value;
}

} // namespace

OrderHistoryScreen::OrderHistoryScreen(const FrameHolders& frame, QWidget* parent)
    : QWidget(parent)
    , _history(new OrderHistoryProvider(this))
    , _model(new OrderHistoryModel(_history, this))
    , _list(new QListView)
    , _search(new QLineEdit)
    , _searchDelay(new QTimer(this)) {
    SystemDocumentPrinter::installIfNone();
    // Kept as a pointer because reprint() and the currency connection below need the settings
    // after the constructor's frame argument has gone out of scope.
    _settings = &frame.settings;
    ListLook look;
    look.spacing = 6;
    look.listHeight = 0;
    look.bodySpacing = -1;
    auto* page = new ListPage(frame, QStringLiteral("Sales History"), historyText("Sales History"),
                              historyText("Reprint or download receipts for past sales"), this, look);
    auto* refresh = new QPushButton;
    refresh->setObjectName(QStringLiteral("historyRefreshButton"));
    refresh->setToolTip(historyText("Refresh"));
    refresh->setIcon(AppIcons::icon(QStringLiteral("sync"), AppTheme::primary()));
    page->addHeadingAction(refresh);
    connect(refresh, &QPushButton::clicked, this, &OrderHistoryScreen::load);

    auto* cards = new QHBoxLayout;
    _ordersValue = historyCard(cards, "Orders", QStringLiteral("historyOrdersValue"), this);
    _totalValue = historyCard(cards, "Total Sales", QStringLiteral("historyTotalValue"), this);
    page->body()->addLayout(cards);

    _area = page->addList(QStringLiteral("historyArea"), QStringLiteral("historyLoading"));
    _search->setObjectName(QStringLiteral("historySearchField"));
    _search->setPlaceholderText(historyText("Search by order number or customer"));
    _search->addAction(AppIcons::icon(QStringLiteral("search"), AppTheme::textMuted()), QLineEdit::LeadingPosition);
    page->listRow()->addWidget(_search);
    _searchDelay->setSingleShot(true);
    _searchDelay->setInterval(searchDelayMs);
    // Every change starts the timer anew, so only a pause of searchDelayMs (300 ms) runs the
    // search. Three letters typed 100 ms apart cause one load, 300 ms after the third.
    connect(_search, &QLineEdit::textChanged, _searchDelay, qOverload<>(&QTimer::start));
    connect(_searchDelay, &QTimer::timeout, this, &OrderHistoryScreen::load);

    _empty = new QLabel;
    _empty->setObjectName(QStringLiteral("historyEmptyText"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setProperty("role", "muted");
    _area->setEmptyView(_empty);
    _list->setObjectName(QStringLiteral("historyList"));
    _list->setModel(_model);
    _list->setUniformItemSizes(true);
    // Makes the view receive pointer moves without a pressed button.
    _list->setMouseTracking(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The first function hands out the current busy order. The second starts reprint() as a
    // detached task, since a click handler cannot wait for a coroutine.
    _list->setItemDelegate(new OrderCardDelegate(
        _model, [this] { return _busyOrder; },
        [this](int row, bool download) { DetachedTask::start(reprint(row, download), QStringLiteral("Receipt")); },
        _list));
    _area->setListView(_list);
    // Must be added after the list's own pages, because errorPage is the last value of Page and is
    // used as the index of this panel.
    _area->addWidget(historyErrorRetry(
        historyText("Failed to load orders"), [this] { load(); }, this));
    // Sales given up leave the list and its figures.
    connect(&frame.syncManager, &SyncManager::changesGivenUp, this,
            [this](const QMap<QString, QList<qint64>>& rows) {
                // The signal's map is keyed by table and only the orders matter here; without such
                // a key value() gives an empty list. The page is chosen again only when the list
                // or the empty text is showing, so that a running load or an error message is not
                // covered.
                _history->leaveOut(rows.value(QStringLiteral("orders")));
                if (_area->currentIndex() == listPage || _area->currentIndex() == emptyPage) {
                    showOrders();
                }
            });
    // The summary can arrive after the rows have been shown, so it has its own signal and does not
    // wait for showOrders().
    connect(_history, &OrderHistoryProvider::summaryChanged, this, &OrderHistoryScreen::showSummary);
    // Another currency: the total is written again, and the shown cards, which write their amounts as
    // they are painted, are painted again.
    connect(_settings, &SettingsProvider::currencyChanged, this, [this] {
        showSummary();
        _list->viewport()->update();
    });
    // A failed summary replaces even a list that is already shown, and Retry then loads both again
    // through load().
    connect(_history, &OrderHistoryProvider::summaryFailed, this, [this](const QString& cause) {
        qWarning().noquote() << "Orders not loaded: " + cause;
        _area->setCurrentIndex(errorPage);
    });
    // The first load waits for the event loop, so the constructor finishes, and its caller can go
    // on, before any order is read.
    QTimer::singleShot(0, this, &OrderHistoryScreen::load);
}

// Defined here because the header only forward-declares ListStack, and turning it into a
// QStackedWidget needs the full type.
QStackedWidget* OrderHistoryScreen::area() const {
    return _area;
}

// Leaves 2 at the sides and 4 above and below, so neighbouring cards do not touch: a row 76 high
// holds a card of 68.
QRectF OrderHistoryScreen::cardArea(const QRect& row) {
    return QRectF(row).adjusted(2, 4, -2, -4);
}

// Each button is a square of half the card's height, centred vertically, with the download button
// on the right. For a card 68 high the side is 34: download starts 46 before the right edge and
// print 92 before it, which leaves 12 between them and 12 at the edge.
QRectF OrderHistoryScreen::actionArea(const QRectF& card, bool download) {
    const double side = card.height() * 0.5;
    const double left = download ? card.right() - side - 12 : card.right() - 2 * side - 24;
    return {left, card.center().y() - side / 2, side, side};
}

void OrderHistoryScreen::load() {
    // Refresh and Retry can come while a typed search is still waiting. Stopping the timer
    // prevents a second load of the same text right after this one.
    _searchDelay->stop();
    _area->setCurrentIndex(loadingPage);
    try {
        _history->reload(_search->text());
    } catch (const std::exception& error) {
        qWarning().noquote() << "Orders not loaded: " + AppError::messageOf(error);
        _area->setCurrentIndex(errorPage);
        // Leaves before showOrders(), which would replace the error page with the list or the
        // empty text.
        return;
    }
    showOrders();
}

void OrderHistoryScreen::showSummary() {
    // While the summary is being added up the cards say so.
    const std::optional<OrderHistoryProvider::Summary>& summary = _history->summary();
    // No summary is different from a summary of zero: the first shows "…", the second "0".
    _ordersValue->setText(summary ? QString::number(summary->count) : QStringLiteral("…"));
    _totalValue->setText(summary ? MoneyText::shown(summary->total)
                                 : MoneyText::shownAround(QStringLiteral("…")));
}

void OrderHistoryScreen::showOrders() {
    showSummary();
    // The row count decides between the pages. An empty list is worded by the search field:
    // without text there are no sales at all, with text, even only blanks, nothing matched.
    if (_model->rowCount() == 0) {
        _empty->setText(_search->text().isEmpty() ? historyText("No sales yet") : historyText("No matching orders"));
        _area->setCurrentIndex(emptyPage);
    } else {
        _area->setCurrentIndex(listPage);
    }
}

QCoro::Task<void> OrderHistoryScreen::reprint(int row, bool download) {
    // The row may no longer exist by the time the task runs, so it is checked before orderAt(),
    // which does not check it.
    if (row < 0 || row >= _model->rowCount()) {
        co_return;
    }
    // The id is copied because rows can move or vanish while the receipt is being made; from here
    // on the order is known by its id and not by its row.
    const qint64 id = _model->orderAt(row).id;
    // The screen may be closed during the waits below. The guarded pointer turns null then, and no
    // member may be touched before it has been checked.
    QPointer<OrderHistoryScreen> self(this);
    const std::optional<Order> stored = _history->orderById(id);
    if (!stored) {
        AppNotifier::error(this, historyText("Could not generate receipt"));
        co_return;
    }
    // The coroutine keeps its own copy of the order, which stays valid across the waits even if
    // the history is reloaded.
    const Order order = *stored;
    auto* receipts = new ReceiptProvider(_settings, this);
    _busyOrder = id;
    // The busy mark is not part of the model's data, so no model signal repaints the card; the
    // viewport has to be told.
    _list->viewport()->update();
    bool done = false;
    if (download) {
        done = co_await receipts->downloadOrderReceipt(order);
    } else {
        done = co_await receipts->printOrderReceipt(order);
    }
    // If the screen is gone, its child receipts object is gone too, so neither may be used.
    if (!self) {
        co_return;
    }
    // The outcome is copied out before the object is handed over for deletion.
    const std::optional<QString> error = receipts->error();
    const bool cancelled = receipts->printCancelled();
    receipts->deleteLater();
    // The first receipt to finish clears the mark, as a later one may have moved it.
    _busyOrder.reset();
    _list->viewport()->update();
    // A print that the user cancelled ends without any message, as it is neither a success nor a
    // failure.
    if (done) {
        AppNotifier::success(this, download ? historyText("Receipt downloaded") : historyText("Receipt sent to printer"));
    } else if (!cancelled) {
        AppNotifier::error(this, error.value_or(historyText("Could not generate receipt")));
    }
}
