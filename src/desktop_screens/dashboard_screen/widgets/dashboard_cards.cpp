/*
 * Builds the widgets a dashboard is put together from and hands them to the caller as raw
 * pointers, owned through Qt's parent tree. Sizes that follow the design are set in functions
 * bound with DesignScale::bind, which capture the child widgets and layouts they resize. whiteCard
 * and plainLabel are the base the larger pieces use, and the icon circles are drawn by tintedIcon.
 * The transactions card works in two steps: transactionsCard builds both of its pages, then
 * showTransactions picks one from the model's row count.
 */
#include "desktop_screens/dashboard_screen/widgets/dashboard_cards.h"

#include "core/localization/app_language.h"
#include "core/widgets/after_first_frame.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_delegate.h"
#include "desktop_screens/dashboard_screen/widgets/recent_orders_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// The ring is added first, so it is page 0 and the current page, and the scroll area is page 1.
// The caller switches to page 1 itself; nothing here does so.
QStackedWidget* DashboardCards::loadingPages(QWidget* parent,
                                             const std::function<QWidget*(QWidget* into)>& buildBody,
                                             Content made) {
    auto* pages = new QStackedWidget(parent);
    auto* waiting = new QWidget(pages);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new ProgressRing(AppTheme::primary(), 40), 0, Qt::AlignCenter);
    pages->addWidget(waiting);
    auto* scroll = new QScrollArea(pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pages->addWidget(scroll);
    // The body is built with the viewport as its parent, where setWidget would put it anyway, so
    // it never changes parent.
    if (made == Content::now) {
        scroll->setWidget(buildBody(scroll->viewport()));
        return pages;
    }
    // Not in the turn that opens the screen: in the next, or in the one that shows the content
    // first.
    const auto make = [scroll, buildBody] {
        // Two triggers lead here, the page change and the deferred run, in either order. The check
        // for an existing widget lets the first one build and makes the second do nothing; without
        // it the body would be built twice and setWidget would delete the first one, with any
        // pointers into it.
        if (scroll->widget() == nullptr) {
            scroll->setWidget(buildBody(scroll->viewport()));
        }
    };
    // The scroll area is the connection's context, so the link ends when the scroll area is
    // destroyed and the captured pointer is not used after that.
    QObject::connect(pages, &QStackedWidget::currentChanged, scroll, [make](int page) {
        if (page == 1) {
            make();
        }
    });
    AfterFirstFrame::run(scroll, make);
    return pages;
}

// The selector names the card because QLabel is itself a QFrame: a bare QFrame rule would draw the
// border and radius round each label inside as well. transactionsCard casts this card's layout to
// QVBoxLayout, so the layout type must stay as it is.
QFrame* DashboardCards::whiteCard(const QString& objectName, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E2E8F0; border-radius: 12px; }")
            .arg(objectName));
    auto* column = new QVBoxLayout(card);
    DesignScale::bind(card, [column](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        column->setSpacing(scale.h(8));
    });
    return card;
}

QLabel* DashboardCards::plainLabel(const QString& text, const QString& role, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The format is set before the text, so Qt does not get to guess from the content whether it
    // is markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!role.isEmpty()) {
        label->setProperty("role", role);
    }
    return label;
}

// The value label starts empty and is reached through its name: a card named "sales" holds a label
// named "salesValue".
QFrame* DashboardCards::colouredCard(const QString& objectName, const QColor& colour, const QString& icon,
                                     const QString& label, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; } QLabel { color: white; }")
            .arg(objectName, colour.name()));
    auto* column = new QVBoxLayout(card);
    auto* glyph = new QLabel(card);
    auto* value = plainLabel(QString(), QString(), card);
    value->setObjectName(objectName + QStringLiteral("Value"));
    auto* caption = plainLabel(label, QString(), card);
    column->addWidget(glyph);
    column->addWidget(value);
    column->addWidget(caption);
    // The style sheets set here carry only font rules; the white text colour still comes from the
    // card's own sheet, so replacing them on a change of scale does not lose it.
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        column->setSpacing(scale.h(6));
        glyph->setPixmap(AppIcons::pixmap(icon, Qt::white, scale.r(28)));
        value->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(24)));
        caption->setStyleSheet(QStringLiteral("font-size: %1px;").arg(scale.font(13)));
    });
    return card;
}

QPixmap DashboardCards::tintedIcon(const QString& icon, const QColor& colour, int side, double cornerRadius) {
    QPixmap shape(side, side);
    // A new pixmap has undefined content, so it is cleared first; otherwise the corners outside
    // the rounded square would show it.
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = colour;
    // An alpha of 36 out of 255 is about 14 percent, the same tint that badge writes into its rgba
    // value.
    tint.setAlpha(36);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(shape.rect()), cornerRadius, cornerRadius);
    // The icon takes 55 percent of the side, rounded down, and is centred: a side of 40 gives an
    // icon of 22 drawn at offset 9.
    const int glyph = side * 55 / 100;
    painter.drawPixmap((side - glyph) / 2, (side - glyph) / 2, AppIcons::pixmap(icon, colour, glyph));
    painter.end();
    return shape;
}

QLabel* DashboardCards::iconCircle(const QString& icon, const QColor& colour, int diameter, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(circlePixmap(icon, colour, diameter));
    label->setFixedSize(diameter, diameter);
    return label;
}

QLabel* DashboardCards::badge(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = plainLabel(text, QString(), parent);
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 36); border-radius: 9px; "
                       "padding: 2px 8px; font-weight: 600; }")
            .arg(colour.name())
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
    return label;
}

// The returned struct holds plain pointers into the card, so it is usable only while the card
// exists. Until showTransactions is called the page with the empty text is current, because it is
// added first.
DashboardCards::Transactions DashboardCards::transactionsCard(RecentOrdersModel* model, bool translated,
                                                              bool withAction, QWidget* parent) {
    const auto shown = [translated](const char* text) {
        const QString english = QString::fromUtf8(text);
        return translated ? Lang::translate(english) : english;
    };
    Transactions parts;
    parts.card = whiteCard(QStringLiteral("recentTransactionsCard"), parent);
    auto* column = static_cast<QVBoxLayout*>(parts.card->layout());
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(plainLabel(shown("Recent Transactions"), QStringLiteral("heading"), parts.card));
    titleRow->addStretch();
    auto* viewAll = new QPushButton(shown("View All"), parts.card);
    viewAll->setObjectName(QStringLiteral("viewAllButton"));
    titleRow->addWidget(viewAll);
    column->addLayout(titleRow);
    parts.pages = new QStackedWidget(parts.card);
    auto* none = plainLabel(shown("No transactions available"), QStringLiteral("muted"), parts.pages);
    none->setObjectName(QStringLiteral("noTransactionsText"));
    none->setAlignment(Qt::AlignCenter);
    parts.pages->addWidget(none);
    parts.table = new ListTableView(parts.pages);
    parts.table->setObjectName(QStringLiteral("recentTransactionsTable"));
    // An item view does not own its delegate, so the table is made the delegate's parent and frees
    // it. The model is not owned either and has to outlive its use by the table.
    auto* delegate = new RecentOrdersDelegate(parts.table);
    parts.table->setItemDelegate(delegate);
    parts.table->setModel(model);
    // Six columns, and a seventh only with withAction.
    QList<ListTableView::Column> widths{{0.5}, {2}, {1.5}, {1.2}, {1.2}, {1.2}};
    if (withAction) {
        widths.append(ListTableView::Column{1});
    }
    parts.table->setColumns(widths);
    parts.table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.pages->addWidget(parts.table);
    column->addWidget(parts.pages);
    // At a scale of 1 the table is 44 + 5 * 56 + 4 = 328 high and the empty text at least 80.
    // showTransactions reads both figures back from the widgets.
    DesignScale::bind(parts.card, [parts](const DesignScale& scale) {
        // Five rows and the heading, without a scroll bar.
        parts.table->setFixedHeight(scale.h(44) + 5 * scale.h(56) + 4);
        parts.pages->widget(0)->setMinimumHeight(scale.h(80));
    });
    return parts;
}

// A stacked widget asks for the size of its largest page, so the height is fixed to that of the
// page shown; otherwise the short empty text would take as much room as the table.
void DashboardCards::showTransactions(const Transactions& card, const RecentOrdersModel& model) {
    card.pages->setCurrentIndex(model.rowCount() == 0 ? 0 : 1);
    card.pages->setFixedHeight(model.rowCount() == 0 ? card.pages->widget(0)->minimumHeight()
                                                     : card.table->height());
}
