/*
 * Lays out the reports' start page from a table of sections and cards, and turns a click into a
 * route pushed on the navigator. The constructor goes through hubSections once, making a heading
 * and a grid of cards for each section under the builder banner. The banner and the cards end in
 * the same open method. Sizes and section icons are set in one scale callback, which works on the
 * headings and icons gathered during the loop.
 */
#include "desktop_screens/dashboard_screen/reports/reports_hub_screen.h"

#include "core/shell/app_routes.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/reports/report_card_grid.h"
#include "desktop_screens/dashboard_screen/reports/report_hub_card.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The texts are read as UTF-8 because some hold characters outside ASCII, such as the long dash in
// the page's subtitle. They are translated when the screen is built, not when they are shown.
QString hubText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

// Title and description are untranslated literals, which hubText turns into the shown text. The
// pointers own nothing, so they must point to text that lives as long as the program, as string
// literals do.
struct HubCardEntry {
    const char* title;
    const char* description;
    const char* icon;
    QColor colour;
    QString route;
};

struct HubSection {
    const char* title;
    const char* icon;
    QList<HubCardEntry> cards;
};

// The order here is the order on the page, for the sections and for the cards within each. A new
// report needs only an entry here with its route; the constructor makes the card and its click
// from it.
QList<HubSection> hubSections() {
    return {
        {"Sales & Orders",
         "cart",
         {{"Sales Report", "Product-wise units sold, revenue & stock.", "pos", QColor(0x00, 0x96, 0x88),
           AppRoutes::salesReport},
          {"Invoice Report", "Every invoice with customer, amount & status.", "receipt",
           QColor(0x3F, 0x51, 0xB5), AppRoutes::invoiceReport},
          {"Daily Sales Summary", "Day-by-day orders, total, cash & card split.", "calendar",
           QColor(0x60, 0x7D, 0x8B), AppRoutes::dailySalesReport},
          {"Profit & Loss", "Revenue vs COGS, profit & margin per product.", "trending_up",
           QColor(0x43, 0xA0, 0x47), AppRoutes::profitLossReport}}},
        {"Inventory & Purchases",
         "inventory",
         {{"Inventory Report", "Stock on hand, value & low-stock status.", "inventory",
           QColor(0x67, 0x3A, 0xB7), AppRoutes::inventoryReport},
          {"Purchase Report", "Purchases with supplier, paid & due amounts.", "truck",
           QColor(0x79, 0x55, 0x48), AppRoutes::purchaseReport}}},
        {"People",
         "people",
         {{"Customers Report", "Orders, total spent & last order per customer.", "person",
           QColor(0xE9, 0x1E, 0x63), AppRoutes::customersReport},
          {"Supplier Report", "Suppliers with total purchased & due amounts.", "users",
           QColor(0xFB, 0x8C, 0x00), AppRoutes::supplierReport}}},
    };
}

} // namespace

ReportsHubScreen::ReportsHubScreen(const FrameHolders& frame, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page =
        new ManagementPage(frame, QStringLiteral("Reports"), hubText("Reports"),
                           hubText("Business Intelligence Hub — pick a report or build your own."), this);
    layout->addWidget(page);
    // The banner's click looks up nothing until it happens: open finds the navigator then, so the
    // screen can be built before it has its place in the window.
    _banner = ReportHubCard::banner(hubText("Custom Report Builder"),
                                    hubText("Generate any report in one place — pick the report, set a date "
                                            "range, then export to PDF, CSV or "
                                            "print."),
                                    hubText("Open builder"), [this] { open(AppRoutes::reportBuilder); });
    page->body()->addWidget(_banner);
    // Kept beside the layout so that the scale callback can reach each heading and icon again. The
    // callback takes copies of these lists, as the locals are gone once the constructor ends.
    QList<QHBoxLayout*> headings;
    QList<QLabel*> sectionIcons;
    for (const HubSection& section : hubSections()) {
        auto* heading = new QHBoxLayout;
        auto* icon = new QLabel;
        // The icon's name travels with its label, so the callback can draw it again at another
        // size after the section table is gone.
        icon->setProperty("hubIcon", QString::fromLatin1(section.icon));
        heading->addWidget(icon);
        auto* title = new QLabel;
        title->setTextFormat(Qt::PlainText);
        title->setText(hubText(section.title));
        title->setProperty("role", "heading");
        // The icon and the title are made without a parent; they get one when the heading is added
        // to the page's body below.
        heading->addWidget(title);
        heading->addStretch();
        page->body()->addLayout(heading);
        // The grid in its place first, each card made in it: a widget moved under another afterwards
        // takes its style again, with everything in it.
        auto* grid = new ReportCardGrid;
        grid->setObjectName(QStringLiteral("reportSection"));
        page->body()->addWidget(grid);
        for (const HubCardEntry& entry : section.cards) {
            // The list from hubSections lives only as long as the loop, while the click comes much
            // later. The route is therefore copied and held by the card's callback; a reference to
            // the entry would dangle.
            const QString route = entry.route;
            grid->addCard(new ReportHubCard(
                QStringLiteral("reportCard_") + route.mid(1), hubText(entry.title),
                hubText(entry.description), QString::fromLatin1(entry.icon), entry.colour,
                [this, route] { open(route); }, grid));
        }
        _sections.append(grid);
        headings.append(heading);
        sectionIcons.append(icon);
    }
    page->body()->addStretch();
    DesignScale::bind(this, [page, headings, sectionIcons](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(20));
        for (QHBoxLayout* heading : headings) {
            heading->setSpacing(scale.w(8));
        }
        for (QLabel* icon : sectionIcons) {
            // Pixmaps do not grow with the label, so each icon is drawn anew at the size the scale
            // gives.
            icon->setPixmap(
                AppIcons::pixmap(icon->property("hubIcon").toString(), AppTheme::primary(), scale.r(22)));
        }
    });
}

void ReportsHubScreen::open(const QString& route) {
    // Without a navigator above the screen, a click does nothing.
    if (AppNavigator* navigator = AppNavigator::of(this)) {
        navigator->pushNamed(route);
    }
}
