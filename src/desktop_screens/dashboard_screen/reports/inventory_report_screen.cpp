/*
 * Describes the inventory report for ReportScreen and adds a category drop-down to its filters.
 * The choice lives in the engine, not in the box: a pick by the user is sent to the engine, and
 * engineChanged() brings the box in line with the engine's categories and chosen category. Signals
 * are blocked during that step. Each entry keeps the category as written beside the text shown,
 * because the text may be translated.
 */
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"

#include "core/localization/app_language.h"
#include "core/values/report_text.h"
#include "core/widgets/design_scale.h"
#include "providers/reports/inventory_report.h"
#include "providers/reports_provider.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// The words are matched exactly, and any word other than these two comes out green.
QColor inventoryStatusColour(const QString& status) {
    if (status == QLatin1String("Out of Stock")) {
        return ReportColours::red;
    }
    if (status == QLatin1String("Low Stock")) {
        return ReportColours::orange;
    }
    return ReportColours::green;
}

ReportScreenSpec inventoryReportSpec() {
    ReportScreenSpec spec;
    spec.type = ReportType::inventory;
    spec.title = "Inventory Report";
    spec.tableTitle = "Inventory Report";
    spec.cards = {
        {"Total Products", QStringLiteral("inventory"), ReportColours::indigo,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(InventoryReport::totalProducts));
         }},
        {"Low Stock", QStringLiteral("warning"), ReportColours::orange,
         [](const ReportsProvider& e) {
             return ReportText::count(e.figure(InventoryReport::lowStockCount));
         }},
        {"Stock Value", QStringLiteral("wallet"), ReportColours::teal, [](const ReportsProvider& e) {
             return ReportText::money(e.figure(InventoryReport::totalStockValue));
         }}};
    spec.searchHint = "SKU / Product / Brand";
    spec.filterWidths = {2, 2, 2, 1};
    // Eight columns, matched by place with the eight cells below: the seventh, "Stock Value",
    // takes r.stockValue.
    spec.columns = {{"SKU", QStringLiteral("sku"), 0.8, ReportSamples::sku},
                    {"Product Name", QStringLiteral("name"), 2.5},
                    {"Category", QStringLiteral("category"), 1.2},
                    {"Brand", QStringLiteral("brand"), 1.2},
                    {"Quantity", QStringLiteral("quantity"), 1.0, ReportSamples::count},
                    {"Sale Price", QStringLiteral("salePrice"), 1.2, ReportSamples::amount},
                    {"Stock Value", QStringLiteral("stockValue"), 1.2, ReportSamples::amount},
                    {"Status", QStringLiteral("status"), 1.2, ReportSamples::stockStatus}};
    spec.rows = [](const ReportsProvider& e) {
        return ReportScreenRows::of<InventoryRow>(e.rows(InventoryReport::rows), [](const InventoryRow& r) {
            // The status cell takes its colour from its own word, so a "Low Stock" row ends in
            // orange; the colour is not worked out from the quantity.
            return QList<ReportCell>{{r.sku},
                                     {r.name, true},
                                     {r.category},
                                     {r.brand},
                                     {ReportText::count(r.quantity)},
                                     {ReportText::money(r.salePrice)},
                                     {ReportText::money(r.stockValue)},
                                     {r.status, true, inventoryStatusColour(r.status)}};
        });
    };
    spec.exportTitle = QStringLiteral("Inventory Report");
    spec.exportBaseName = QStringLiteral("inventory_report");
    spec.periodSubtitle = false;
    return spec;
}
} // namespace

InventoryReportScreen::InventoryReportScreen(const FrameHolders& frame, ReportsProvider& reports,
                                             QWidget* parent)
    : ReportScreen(frame, reports, inventoryReportSpec(), parent)
    , _categories(new QComboBox) {
    // Made without a parent, as is the box above; the box is put under this widget below, and the
    // widget itself is handed over by addExtraFilter().
    auto* filter = new QWidget;
    auto* column = new QVBoxLayout(filter);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(Lang::translate(QStringLiteral("Category")), filter);
    label->setProperty("role", "fieldLabel");
    _categories->setParent(filter);
    _categories->setObjectName(QStringLiteral("reportCategoryBox"));
    column->addWidget(label);
    column->addWidget(_categories);
    DesignScale::bind(filter, [this, column](const DesignScale& scale) {
        column->setSpacing(scale.h(6));
        _categories->setFixedHeight(scale.h(48));
    });
    // activated is emitted for the user's choice only, not when code sets the index. The category
    // is read from the item's data, since the text of "All" may be in another language and the
    // engine would not know it.
    connect(_categories, &QComboBox::activated, this,
            [this](int index) { engine().setInventoryCategory(_categories->itemData(index).toString()); });
    addExtraFilter(filter);
    // Needed for the first filling: a virtual call made while the base class is being constructed
    // does not reach this class's override.
    engineChanged();
}

void InventoryReportScreen::engineChanged() {
    if (_categories == nullptr) {
        return;
    }
    // The categories as written (only "All", the entry for every product, is translated); the chosen
    // one, or "All" when no product has it.
    const QStringList categories = engine().categories();
    // Clearing, adding and selecting would each emit index changes; they stay blocked until the
    // function returns.
    const QSignalBlocker quiet(_categories);
    QStringList shown;
    // The data is compared, not the text: a translated "All" would differ from the engine's word
    // each time and force a rebuild.
    for (int i = 0; i < _categories->count(); ++i) {
        shown << _categories->itemData(i).toString();
    }
    // The entries are rebuilt only when the categories or their order differ; otherwise just the
    // selection is set.
    if (shown != categories) {
        _categories->clear();
        for (const QString& category : categories) {
            _categories->addItem(category == QLatin1String("All") ? Lang::translate(category) : category,
                                 category);
        }
    }
    const qsizetype chosen = categories.indexOf(engine().inventoryCategory());
    // With "All", "Drinks" and "Snacks", a chosen "Snacks" selects 2, while "Toys" is not found
    // (-1) and selects 0. Only the box falls back; the engine's chosen category is left untouched.
    _categories->setCurrentIndex(chosen >= 0 ? static_cast<int>(chosen) : 0);
}
