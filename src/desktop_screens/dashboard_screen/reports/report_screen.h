#pragma once

#include "core/values/date_range.h"
#include "core/widgets/list_table_view.h"
#include "providers/reports/report_rows.h"
#include "providers/reports_provider.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

struct FrameHolders;
class DateRangeFilter;
class ManagementPage;
class QLabel;
class QPushButton;
class QStackedWidget;
class ReportStatCard;
class ReportTableModel;
class SearchField;

// The reports' colours.
namespace ReportColours {
inline const QColor teal{0x00, 0xAC, 0xC1};
inline const QColor darkTeal{0x00, 0x60, 0x64};
inline const QColor indigo{0x3F, 0x51, 0xB5};
inline const QColor pink{0xE9, 0x1E, 0x63};
inline const QColor orange{0xFB, 0x8C, 0x00};
inline const QColor red{0xEF, 0x44, 0x44};
inline const QColor green{0x00, 0xC8, 0x53};
} // namespace ReportColours

// One cell of a report's table: its text (shown as plain text), and how it stands out.
struct ReportCell {
    ReportCell(QString cellText, bool boldText = false, QColor cellColour = {})
        : text(std::move(cellText))
        , bold(boldText)
        , colour(std::move(cellColour)) {}

    QString text;
    bool bold = false;
    QColor colour; // invalid: the table's grey
};

// A report's shown rows as the table reads them: how many, and the cells of each.
struct ReportScreenRows {
    const void* identity = nullptr; // changes when other rows are shown
    qsizetype count = 0;
    std::function<QList<ReportCell>(qsizetype)> cells;

    template <typename Row>
    static ReportScreenRows of(const ReportRows<Row>& rows,
                               std::function<QList<ReportCell>(const Row&)> cellsOf) {
        return {rows.identity(), rows.size(), [rows, cellsOf](qsizetype index) {
                    return cellsOf(rows.at(index));
                }};
    }
};

struct ReportColumn {
    const char* label; // English, shown translated
    QString key;       // the rows' key it sorts by
    double width;      // its share of the table's width (for a column without a sample)
    // A text as wide as the column's usual content (an SKU, an amount, a date), for a column whose
    // content must show whole: the column is as wide as it (or its heading, when wider).
    const char* sample = nullptr;
};

// The usual widest contents of the reports' columns.
namespace ReportSamples {
inline constexpr const char* sku = "SKU-0000000";
inline constexpr const char* amount = "99,999,999.99";
inline constexpr const char* count = "999999";
inline constexpr const char* date = "30 Sep 2025";
inline constexpr const char* percent = "-100.0%";
inline constexpr const char* phone = "0300-0000000";
inline constexpr const char* orderNumber = "ORD1700000000000";
inline constexpr const char* stockStatus = "Out of Stock";
} // namespace ReportSamples

struct ReportCard {
    const char* label; // English, shown translated
    QString icon;
    QColor colour;
    std::function<QString(const ReportsProvider&)> value;
    // A colour that follows the figure, when the card has one.
    std::function<QColor(const ReportsProvider&)> colourOf = {};
};

// What one report screen puts into the frame every report screen shares.
struct ReportScreenSpec {
    ReportType type = ReportType::sales;
    const char* title = "";      // the side menu's label and the page's title; English
    const char* tableTitle = ""; // the table card's heading; English
    QList<ReportCard> cards;
    const char* searchHint = "";
    // Shares of the filter row: the date range, each extra filter, the search field, the button.
    QList<int> filterWidths{2, 2, 1};
    QList<ReportColumn> columns;
    std::function<ReportScreenRows(const ReportsProvider&)> rows;
    // The export: the document's English title, the file's base name, and whether the PDF and the
    // print carry the period.
    QString exportTitle;
    QString exportBaseName;
    bool periodSubtitle = true;
    // A line under the table card's heading, shown as it is (the profit and loss report's purchases).
    std::function<QString(const ReportsProvider&)> tableNote = {};
};

// The frame of the eight report screens: the side menu and header, the title with its breadcrumb and
// a refresh button, the report's cards, the filter card (date range held pending until "Generate
// Report", the screen's extra filters, the search field, the button), and the table card with the
// PDF, CSV and print buttons, the error line, and a spinner, the table or the empty state. Every
// figure comes from the report engine, which the screen watches for its report while it lives; the
// screen keeps only the pending range. The table is a view over a model of the shown rows, sorted by
// a click on a column's header.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    enum class ExportKind { csv, pdf, print };
    enum Area { loadingArea, tableArea, emptyArea };

    ReportScreen(const FrameHolders& frame, ReportsProvider& engine, ReportScreenSpec spec,
                 QWidget* parent = nullptr);
    ~ReportScreen() override;

    ReportsProvider& engine() const { return *_engine; }
    const ReportScreenSpec& spec() const { return _spec; }
    const std::optional<DateRange>& pendingRange() const { return _pending; }

    // A range picked in the control: held until "Generate Report".
    void pickRange(const DateRange& range);
    // Applies the pending range, reloads and says so.
    QCoro::Task<void> generate();
    // Reloads with the applied range.
    void refresh();
    QCoro::Task<void> exportAs(ExportKind kind);
    // "Period: dd-MM-yyyy - dd-MM-yyyy" of the applied range.
    QString rangeSubtitle() const;

    DateRangeFilter* rangeFilter() const { return _rangeFilter; }
    SearchField* searchField() const { return _search; }
    ListTableView* table() const { return _table; }
    ReportTableModel* model() const { return _model; }
    QStackedWidget* area() const { return _area; }
    QLabel* errorText() const { return _errorText; }
    QList<ReportStatCard*> cards() const { return _cards; }
    QPushButton* generateButton() const { return _generate; }
    QPushButton* exportButton(ExportKind kind) const;

protected:
    // Puts a control of the screen's own between the date range and the search field.
    void addExtraFilter(QWidget* filter);
    // Runs after every change of the engine, after the frame's own update.
    virtual void engineChanged() {}

private:
    void rebuild();
    // The columns' widths: those of a sample as wide as it and their heading, the others sharing the
    // rest, none narrower than its heading.
    QList<ListTableView::Column> columnWidths() const;
    QWidget* buildFilterCard();
    QWidget* buildTableCard();

    ReportScreenSpec _spec;
    QPointer<ReportsProvider> _engine;
    std::optional<DateRange> _pending;
    ManagementPage* _page = nullptr;
    QList<ReportStatCard*> _cards;
    DateRangeFilter* _rangeFilter = nullptr;
    SearchField* _search = nullptr;
    QPushButton* _generate = nullptr;
    QWidget* _filterRow = nullptr;
    int _extraFilters = 0;
    QList<QPushButton*> _exportButtons;
    QLabel* _note = nullptr;
    QWidget* _errorRow = nullptr;
    QLabel* _errorText = nullptr;
    QStackedWidget* _area = nullptr;
    ListTableView* _table = nullptr;
    ReportTableModel* _model = nullptr;
};
