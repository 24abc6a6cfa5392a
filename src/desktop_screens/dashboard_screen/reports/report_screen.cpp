/*
 * Turns a ReportScreenSpec and the shared ReportsProvider into a working report page. The
 * constructor builds the cards, filter row and table once; after that each changed signal of the
 * engine runs rebuild, which writes the engine's state into those same widgets. User input goes
 * the other way: search and sort go straight to the engine, while a picked date range waits in
 * _pending until generate loads it. Loading and exporting are coroutines started as detached
 * tasks, so they check that the screen still exists before touching it after a wait.
 */
#include "desktop_screens/dashboard_screen/reports/report_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_range_filter.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/search_field.h"
#include "core/widgets/system_document_printer.h"
#include "desktop_screens/dashboard_screen/reports/report_header_view.h"
#include "desktop_screens/dashboard_screen/reports/report_stat_card.h"
#include "desktop_screens/dashboard_screen/reports/report_table_model.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/reports_provider.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// These two repeat the values of ReportColours::darkTeal and ReportColours::red, so a change of
// shade has to be made in both places.
const QColor reportDarkTeal(0x00, 0x60, 0x64);
const QColor reportErrorRed(0xEF, 0x44, 0x44);

// The English text is itself the key for the translation. The spec's labels are read again
// whenever the column widths are worked out, so their pointers must stay valid as long as the
// screen; string literals do.
QString reportText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

QFrame* reportCard(QWidget* parent, const QString& name) {
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    card->setProperty("role", "card");
    return card;
}

// A small white square with a light cyan border holding an icon; the whole square answers clicks.
QPushButton* reportIconButton(const QString& name, const QString& icon, const QColor& colour,
                              const QString& tip) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    DesignScale::bind(button, [button, icon, colour](const DesignScale& scale) {
        const int side = scale.r(38);
        button->setFixedSize(side, side);
        button->setIcon(AppIcons::icon(icon, colour));
        button->setIconSize(QSize(scale.r(20), scale.r(20)));
        // The style sheet is written again at each scale because the corner radius is a pixel
        // figure inside it.
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid %1; border-radius: %2px;"
                           " padding: 0; } QPushButton:hover { background: %3; }")
                .arg(AppTheme::primarySoft().name())
                .arg(scale.r(8))
                .arg(AppTheme::primaryLight().name()));
    });
    return button;
}

} // namespace

// The order matters: the engine pointer is set before the card builders, which read it, and every
// widget rebuild writes to exists before the first rebuild.
ReportScreen::ReportScreen(const FrameHolders& frame, ReportsProvider& engine, ReportScreenSpec spec,
                           QWidget* parent)
    : QWidget(parent)
    , _spec(std::move(spec)) {
    _engine = &engine;
    SystemDocumentPrinter::installIfNone();
    // Paired with unwatch in the destructor, with the same report type.
    _engine->watch(_spec.type);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString title = QString::fromUtf8(_spec.title);
    _page = new ManagementPage(frame, title, Lang::translate(title),
                               Lang::translate(QStringLiteral("Dashboard > ") + title), this);
    layout->addWidget(_page);
    auto* refreshButton = reportIconButton(QStringLiteral("reportRefreshButton"), QStringLiteral("refresh"),
                                           AppTheme::primary(), reportText("Refresh"));
    _page->addHeadingAction(refreshButton);
    connect(refreshButton, &QPushButton::clicked, this, &ReportScreen::refresh);

    auto* stats = new QHBoxLayout;
    // _cards is filled in the order of _spec.cards, and rebuild pairs the two lists by index, so
    // neither may be reordered or shortened later.
    for (const ReportCard& card : std::as_const(_spec.cards)) {
        auto* made = new ReportStatCard(reportText(card.label), card.icon, card.colour, this);
        _cards.append(made);
        stats->addWidget(made, 1);
    }
    _page->body()->addLayout(stats);
    _page->body()->addWidget(buildFilterCard());
    _page->body()->addWidget(buildTableCard(), 1);
    // Bound only after buildTableCard has run, because the callback uses _table.
    DesignScale::bind(this, [this, stats](const DesignScale& scale) {
        stats->setSpacing(scale.w(16));
        _page->body()->setSpacing(scale.h(16));
        _table->setMinimumHeight(scale.h(320));
    });

    // Connected before the first load is started, so no change that load reports is missed.
    connect(_engine, &ReportsProvider::changed, this, &ReportScreen::rebuild);
    // Shows the engine's present state at once, without waiting for a change. A virtual call made
    // during construction stays in this class, so a subclass's engineChanged does not run for this
    // first rebuild.
    rebuild();
    // The reports load after the first frame.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(_engine->loadAll(), QStringLiteral("Reports")); });
}

// _engine is a QPointer, which turns null when the engine is destroyed, so the test below tells
// whether there is still something to unwatch.
ReportScreen::~ReportScreen() {
    // The engine may go first when the whole program closes.
    if (_engine) {
        _engine->unwatch(_spec.type);
    }
}

QWidget* ReportScreen::buildFilterCard() {
    auto* card = reportCard(this, QStringLiteral("reportFilterCard"));
    auto* row = new QHBoxLayout(card);
    // The card is kept so that addExtraFilter can reach its row layout later.
    _filterRow = card;
    _rangeFilter = new DateRangeFilter(
        QStringLiteral("Date Range"), [this](DateRange range) { pickRange(range); }, card);
    // The first share belongs to the date range, the last two to the search field and the button,
    // and those between to extra filters. With {2, 2, 1} the search takes index 1 and the button
    // index 2; with {2, 2, 2, 1} index 1 is the extra filter's and the other two move to 2 and 3.
    // A missing entry falls back to the default given.
    row->addWidget(_rangeFilter, _spec.filterWidths.value(0, 2), Qt::AlignBottom);

    auto* searchColumn = new QWidget(card);
    auto* searchLayout = new QVBoxLayout(searchColumn);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto* searchLabel = new QLabel(reportText("Search"), searchColumn);
    searchLabel->setProperty("role", "fieldLabel");
    searchLabel->setStyleSheet(QStringLiteral("color: %1;").arg(reportDarkTeal.name()));
    _search = new SearchField(reportText(_spec.searchHint), searchColumn);
    _search->setObjectName(QStringLiteral("reportSearchField"));
    // The search carried over from another report shows in the box that filters by it.
    _search->setText(_engine->searchQuery());
    // Filling the box is not a search by the user: anything it queued is dropped here, and the
    // signal is connected only afterwards, so the engine is not sent its own query back.
    _search->cancelPendingSearch();
    connect(_search, &SearchField::searchRequested, _engine, &ReportsProvider::setSearch);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(_search);
    row->addWidget(searchColumn, _spec.filterWidths.value(_spec.filterWidths.size() - 2, 2), Qt::AlignBottom);

    _generate = new QPushButton(reportText("Generate Report"), card);
    _generate->setObjectName(QStringLiteral("reportGenerateButton"));
    _generate->setProperty("variant", "primary");
    _generate->setCursor(Qt::PointingHandCursor);
    // A slot cannot await a coroutine, so the task is handed to DetachedTask to run on its own.
    connect(_generate, &QPushButton::clicked, this,
            [this] { DetachedTask::start(generate(), QStringLiteral("Report generation")); });
    row->addWidget(_generate, _spec.filterWidths.value(_spec.filterWidths.size() - 1, 1), Qt::AlignBottom);
    DesignScale::bind(card, [this, row, searchLayout](const DesignScale& scale) {
        row->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        row->setSpacing(scale.w(16));
        searchLayout->setSpacing(scale.h(6));
        _search->setFixedHeight(scale.h(48));
        _generate->setFixedHeight(scale.h(48));
    });
    return card;
}

void ReportScreen::addExtraFilter(QWidget* filter) {
    // The cast holds because buildFilterCard gives this card a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(_filterRow->layout());
    // Counted first, so the first extra filter goes in at position 1, just after the date range,
    // and the second at 2. The same number picks its share of the width, and the search field and
    // button move right.
    ++_extraFilters;
    row->insertWidget(_extraFilters, filter, _spec.filterWidths.value(_extraFilters, 2), Qt::AlignBottom);
}

QWidget* ReportScreen::buildTableCard() {
    auto* card = reportCard(this, QStringLiteral("reportTableCard"));
    auto* column = new QVBoxLayout(card);
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(reportText(_spec.tableTitle), card);
    title->setObjectName(QStringLiteral("reportTableTitle"));
    heading->addWidget(title);
    heading->addStretch();
    // This order is the order of the buttons on screen, PDF first; it differs from the order of
    // ExportKind.
    const QList<std::tuple<ExportKind, QString, QString, QColor, const char*>> exports{
        {ExportKind::pdf, QStringLiteral("reportPdfButton"), QStringLiteral("file_pdf"),
         QColor(0xE5, 0x39, 0x35), "PDF"},
        {ExportKind::csv, QStringLiteral("reportCsvButton"), QStringLiteral("table"),
         QColor(0x2E, 0x7D, 0x32), "CSV"},
        {ExportKind::print, QStringLiteral("reportPrintButton"), QStringLiteral("printer"),
         QColor(0x37, 0x47, 0x4F), "Print"}};
    // Sized before the loop because the buttons are stored by enum value, not appended: csv is 0,
    // pdf 1 and print 2, so the first pass fills slot 1. A new ExportKind needs a larger size
    // here.
    _exportButtons.resize(3);
    for (const auto& [kind, name, icon, colour, tip] : exports) {
        QPushButton* button = reportIconButton(name, icon, colour, reportText(tip));
        _exportButtons[static_cast<int>(kind)] = button;
        heading->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, kind] { DetachedTask::start(exportAs(kind), QStringLiteral("Report export")); });
    }
    column->addLayout(heading);

    auto* note = new QLabel(card);
    _note = note;
    _note->setObjectName(QStringLiteral("reportTableNote"));
    _note->setTextFormat(Qt::PlainText);
    _note->setProperty("role", "muted");
    // A spec without a tableNote function leaves the label hidden for good; rebuild then never
    // sets its text.
    _note->setVisible(static_cast<bool>(_spec.tableNote));
    column->addWidget(_note);

    _errorRow = new QWidget(card);
    auto* errorLayout = new QHBoxLayout(_errorRow);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    auto* errorIcon = new QLabel(_errorRow);
    _errorText = new QLabel(_errorRow);
    _errorText->setObjectName(QStringLiteral("reportErrorText"));
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    _errorText->setStyleSheet(QStringLiteral("color: %1;").arg(reportErrorRed.name()));
    errorLayout->addWidget(errorIcon);
    errorLayout->addWidget(_errorText, 1);
    column->addWidget(_errorRow);

    _area = new QStackedWidget(card);
    _area->setObjectName(QStringLiteral("reportArea"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch();
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), DesignScale::instance().r(40), loading), 0,
                             Qt::AlignHCenter);
    loadingColumn->addStretch();
    // The pages must go in by rising Area value, 0, 1 and 2: a stacked widget appends when the
    // index is past its end, so another order would leave rebuild showing the wrong page.
    _area->insertWidget(loadingArea, loading);

    _table = new ListTableView;
    _table->setObjectName(QStringLiteral("reportTable"));
    auto* header = new ReportHeaderView(_table);
    _table->setHorizontalHeader(header);
    _model = new ReportTableModel(_spec.columns, this);
    _table->setModel(_model);
    // The section number is an index into the spec's columns, whose key is what the engine sorts
    // by. Nothing is sorted here; the model gets the key and direction from the engine in rebuild.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < _spec.columns.size()) {
            _engine->setSort(_spec.columns.at(section).key);
        }
    });
    _area->insertWidget(tableArea, _table);

    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    auto* inbox = new QLabel(empty);
    auto* emptyText = new QLabel(reportText("No records for the selected range"), empty);
    emptyText->setObjectName(QStringLiteral("reportEmptyText"));
    emptyText->setProperty("role", "muted");
    emptyColumn->addStretch();
    emptyColumn->addWidget(inbox, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    _area->insertWidget(emptyArea, empty);
    column->addWidget(_area, 1);

    DesignScale::bind(card, [=, this](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        column->setSpacing(scale.h(10));
        heading->setSpacing(scale.w(8));
        title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700; color: %2;")
                                 .arg(scale.font(18))
                                 .arg(reportDarkTeal.name()));
        errorIcon->setPixmap(AppIcons::pixmap(QStringLiteral("error"), reportErrorRed, scale.r(18)));
        // The note keeps its line while its figure is being worked out.
        note->ensurePolished();
        note->setMinimumHeight(note->fontMetrics().height());
        inbox->setPixmap(AppIcons::pixmap(QStringLiteral("inbox"), AppTheme::textMuted(), scale.r(48)));
        header->setFixedHeight(scale.h(44));
        // The widths are pixel measurements of scaled paddings and texts, so they are worked out
        // again with each scale.
        _table->setColumns(columnWidths());
    });
    return card;
}

// Both fonts are measured in bold: headings are painted so, and any cell may ask for it through
// ReportCell, so a bold cell needs no more room than was reserved.
QList<ListTableView::Column> ReportScreen::columnWidths() const {
    const DesignScale& scale = DesignScale::instance();
    QFont headerFont = _table->horizontalHeader()->font();
    headerFont.setBold(true);
    QFont cellFont = _table->font();
    cellFont.setBold(true);
    const QFontMetrics heading(headerFont);
    const QFontMetrics cell(cellFont);
    // As the header paints a heading (its padding, the sort arrow and the gap before it) and the
    // cells their text (their padding), with a little air.
    const int headingExtra = 2 * scale.w(12) + scale.r(14) + scale.w(6) + scale.w(4);
    // With paddings at their design size, a heading gets 24 + 14 + 6 + 4 = 48 pixels beyond its
    // text and a cell 16 + 8 = 24. A 60 pixel heading over a 90 pixel sample then gives max(108,
    // 114) = 114.
    const int cellExtra = 2 * scale.w(8) + scale.w(8);
    // A column of a sample is as wide as that and its heading; the others share the rest by their
    // shares, none narrower than its heading. When every column has a sample, they all share the
    // table by their shares, none narrower than its sample.
    const bool allSampled = std::all_of(_spec.columns.cbegin(), _spec.columns.cend(),
                                        [](const ReportColumn& column) { return column.sample != nullptr; });
    QList<ListTableView::Column> widths;
    for (const ReportColumn& column : _spec.columns) {
        ListTableView::Column made;
        // A weight of 0 keeps a sampled column out of the sharing of spare width. If all are
        // sampled, each keeps its own weight, or there would be no column to take the spare width.
        made.weight = column.sample != nullptr && !allSampled ? 0 : column.width;
        made.minimumWidth = heading.horizontalAdvance(reportText(column.label)) + headingExtra;
        if (column.sample != nullptr) {
            made.minimumWidth = std::max(
                made.minimumWidth, cell.horizontalAdvance(QString::fromLatin1(column.sample)) + cellExtra);
        }
        widths.append(made);
    }
    return widths;
}

QPushButton* ReportScreen::exportButton(ExportKind kind) const {
    // An index outside the list gives a null pointer rather than a failed assertion.
    return _exportButtons.value(static_cast<int>(kind));
}

// Writes the whole state again on each call and keeps nothing from the last one, so it may run any
// number of times and in any engine state. It is reached from the constructor and from the
// engine's own signal, so the engine is alive here.
void ReportScreen::rebuild() {
    const ReportsProvider& engine = *_engine;
    // The figures of another period (or of the file before a change) never show under this one: until
    // the report is made for it, the cards spin and the table waits.
    const bool current = engine.isPeriodReady(_spec.type);
    const bool loading = engine.isLoading();
    // A report that could not be made shows no figures (its error shows above the table).
    const bool failed = !current && !loading && engine.error().has_value();
    for (qsizetype i = 0; i < _cards.size(); ++i) {
        const ReportCard& card = _spec.cards.at(i);
        if (failed) {
            _cards.at(i)->setValue(QString());
            continue;
        }
        // Reached when the figures are not ready and there is no failure to show: either a load is
        // running or none has finished yet.
        if (!current) {
            _cards.at(i)->setPending();
            continue;
        }
        // The value function is called only for a ready report, and every card must have one, as
        // calling an empty function throws. colourOf is optional and is tested first.
        _cards.at(i)->setValue(card.value(engine));
        if (card.colourOf) {
            _cards.at(i)->setColour(card.colourOf(engine));
        }
    }
    // A range picked but not yet generated wins over the applied one; otherwise any change of the
    // engine, such as a new sort, would wipe the user's pick from the control.
    _rangeFilter->setRange(_pending ? _pending : engine.dateRange());
    if (_spec.tableNote) {
        _note->setText(current ? _spec.tableNote(engine) : QString());
    }
    // An error left from an earlier attempt is hidden while a new load runs.
    _errorRow->setVisible(!loading && engine.error().has_value());
    _errorText->setText(engine.error().value_or(QString()));
    // Asked for on every change, ready or not, so the spec's rows function must cope with a report
    // that has not been made yet.
    const ReportScreenRows rows = _spec.rows(engine);
    _model->setRows(rows);
    _model->setSort(engine.sortKey(), engine.sortAscending());
    // Until this report is made for the period, as while the engine loads, the spinner shows; a
    // report that could not be made shows the error above the empty state.
    if (loading || (!current && !engine.error())) {
        _area->setCurrentIndex(loadingArea);
    } else {
        // A ready report with 5 rows shows the table and one with 0 rows the empty state. A failed
        // report also shows the empty state, even if rows came back, because current is false.
        _area->setCurrentIndex(current && rows.count > 0 ? tableArea : emptyArea);
    }
    engineChanged();
}

// The engine is not told. The pick stays in _pending after generate too, so pressing the button
// again loads the same range.
void ReportScreen::pickRange(const DateRange& range) {
    _pending = range;
    _rangeFilter->setRange(_pending);
}

QCoro::Task<void> ReportScreen::generate() {
    // The screen may be closed during the load. This pointer lives in the coroutine's own frame,
    // so it can still be read afterwards, when members of a destroyed screen cannot.
    QPointer<ReportScreen> self(this);
    ReportsProvider* engine = _engine;
    if (_pending) {
        co_await engine->loadFor(*_pending);
    } else {
        co_await engine->loadAll();
    }
    if (!self) {
        co_return;
    }
    AppNotifier::success(this, reportText("Report generated for the selected range."));
}

// Leaves _pending alone: a picked range stays in the control but is not applied.
void ReportScreen::refresh() {
    DetachedTask::start(_engine->loadAll(), QStringLiteral("Reports"));
}

// The text stays English, as the export title does. With no range applied it is empty.
QString ReportScreen::rangeSubtitle() const {
    const std::optional<DateRange>& range = _engine->dateRange();
    return range ? QStringLiteral("Period: ") + range->text() : QString();
}

// Waits for the report, takes its rows, then prints or writes them. Each early return either has
// told the user why or has no screen left to tell.
QCoro::Task<void> ReportScreen::exportAs(ExportKind kind) {
    QPointer<ReportScreen> self(this);
    QPointer<ReportsProvider> engine(_engine);
    // The rows of the period applied now, never those of the one before: the export waits for them.
    const bool ready = co_await engine->whenReady(_spec.type);
    // Both may have been destroyed during the wait: the engine is needed for the rows, the screen
    // for its spec and the messages.
    if (!self || !engine) {
        co_return;
    }
    if (!ready) {
        AppNotifier::error(this, reportText("Export failed."));
        co_return;
    }
    // No wait lies between the readiness check and this call, so the rows belong to the report
    // that was just found ready.
    ReportExport report = engine->exportOf(_spec.type);
    if (report.rowCount == 0) {
        AppNotifier::warning(this, reportText("No records to export."));
        co_return;
    }
    // Everything the export needs is copied into locals before the next wait. From here on only
    // static functions of ReportsProvider are called, so neither the screen nor the engine has to
    // outlive the writing.
    const QString subtitle = _spec.periodSubtitle ? rangeSubtitle() : QString();
    const QString title = _spec.exportTitle;
    const QString baseName = _spec.exportBaseName;
    if (kind == ExportKind::print) {
        // Nothing of the screen is used after this wait, so no check follows it, and no message is
        // shown from here.
        co_await ReportsProvider::printReport(std::move(report), title, subtitle);
        co_return;
    }
    std::optional<QString> path;
    if (kind == ExportKind::pdf) {
        path = co_await ReportsProvider::exportPdf(baseName, std::move(report), title, subtitle);
    } else {
        // The CSV carries only the rows; the title and the period go to the PDF and the print.
        path = co_await ReportsProvider::exportCsv(baseName, std::move(report));
    }
    // Only the screen is checked this time, because the message needs it and the engine is no
    // longer used.
    if (!self) {
        co_return;
    }
    // A path means the file was written; an empty result is reported as a failure.
    if (path) {
        AppNotifier::success(this, ReportsProvider::savedMessage(*path));
    } else {
        AppNotifier::error(this, reportText("Export failed."));
    }
}
