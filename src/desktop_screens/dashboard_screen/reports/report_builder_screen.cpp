/*
 * Lets the user pick a report kind and a date range, generate the report on request and then save
 * or print it. The constructor stacks a spinner, a result card and a placeholder, and showState
 * chooses between them from the engine's loading flag, the running generations and whether
 * anything was generated yet. generate reloads the engine, waits for the chosen kind and stores a
 * bundle, which showBundle passes to the labels and the table model. exportAs waits for running
 * generations before it takes that bundle. Both are coroutines, so after a wait they check that
 * the screen still exists before touching it.
 */
#include "desktop_screens/dashboard_screen/reports/report_builder_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/date_range_filter.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/dashboard_screen/reports/report_bundle_model.h"
#include "desktop_screens/dashboard_screen/widgets/management_page.h"
#include "providers/reports_provider.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoroFuture>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

namespace {

QString builderText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}

QFrame* builderCard(const QString& name) {
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setProperty("role", "card");
    return card;
}

// The plain text format is set because a QLabel otherwise guesses, and would render a title that
// looks like markup as rich text. An empty role leaves the property unset.
QLabel* builderLabel(const QString& text, const QString& role = QString()) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!role.isEmpty()) {
        label->setProperty("role", role);
    }
    return label;
}

// Below this width the controls stand one under the other.
constexpr int builderWrapWidth = 900;

} // namespace

ReportBuilderScreen::ReportBuilderScreen(const FrameHolders& frame, ReportsProvider* engine, QWidget* parent)
    : QWidget(parent)
    , _engine(engine) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page =
        new ManagementPage(frame, QStringLiteral("Reports"), builderText("Custom Report Builder"),
                           builderText("Reports > Builder — pick any report and a date range, then generate "
                                       "and export it."),
                           this);
    layout->addWidget(page);
    page->body()->addWidget(buildControls());

    _area = new QStackedWidget;
    _area->setObjectName(QStringLiteral("builderArea"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressRing(AppTheme::primary(), DesignScale::instance().r(40), loading), 0,
                             Qt::AlignCenter);
    // The pages go in by their Area value: 0, 1, then 2. insertWidget appends when the index is
    // out of range, so another order could leave pages at indexes that do not match the enum
    // showState uses.
    _area->insertWidget(loadingArea, loading);
    _area->insertWidget(resultArea, buildResult());
    QFrame* placeholder = builderCard(QStringLiteral("builderPlaceholder"));
    auto* placeholderColumn = new QVBoxLayout(placeholder);
    auto* placeholderIcon = new QLabel;
    placeholderIcon->setAlignment(Qt::AlignCenter);
    placeholderIcon->setPixmap(
        AppIcons::pixmap(QStringLiteral("report"), AppTheme::primary(), DesignScale::instance().r(56)));
    auto* placeholderTitle = builderLabel(builderText("Build any report"), QStringLiteral("heading"));
    placeholderTitle->setAlignment(Qt::AlignCenter);
    auto* placeholderLine = builderLabel(
        builderText("Choose a report and date range, then tap \"Generate\"."), QStringLiteral("muted"));
    placeholderLine->setAlignment(Qt::AlignCenter);
    placeholderColumn->addStretch();
    placeholderColumn->addWidget(placeholderIcon);
    placeholderColumn->addWidget(placeholderTitle);
    placeholderColumn->addWidget(placeholderLine);
    placeholderColumn->addStretch();
    _area->insertWidget(placeholderArea, placeholder);
    page->body()->addWidget(_area, 1);

    DesignScale::bind(this, [=](const DesignScale& scale) {
        page->body()->setSpacing(scale.h(18));
        placeholder->setMinimumHeight(scale.h(320));
        placeholderColumn->setSpacing(scale.h(10));
    });

    // A null engine is allowed: the screen is still built, with Generate disabled and the
    // placeholder showing.
    if (_engine) {
        connect(_engine, &ReportsProvider::changed, this, &ReportBuilderScreen::showState);
    }
    // Needs the controls and the area built above, since it sets the button, the range filter and
    // the current page.
    showState();
    // The zero timer runs open from the event loop, after construction is complete; with this as
    // its context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, &ReportBuilderScreen::open);
}

QWidget* ReportBuilderScreen::buildControls() {
    QFrame* card = builderCard(QStringLiteral("builderControls"));
    _controlsRow = new QBoxLayout(QBoxLayout::LeftToRight, card);

    auto* kindColumn = new QVBoxLayout;
    kindColumn->addWidget(builderLabel(builderText("Report"), QStringLiteral("fieldLabel")));
    _kind = new QComboBox;
    _kind->setObjectName(QStringLiteral("builderKind"));
    // The enum value travels as item data, so the kind does not depend on an item's position. The
    // items are added before the handler is connected, so the index change caused by the first one
    // leaves _type at its initial value.
    for (const ReportType type : ReportTypes::all()) {
        _kind->addItem(Lang::translate(ReportTypes::title(type)),
                       QVariant::fromValue(static_cast<int>(type)));
    }
    // Choosing a kind shows nothing new until "Generate".
    connect(_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { _type = static_cast<ReportType>(_kind->itemData(index).toInt()); });
    kindColumn->addWidget(_kind);
    _controlsRow->addLayout(kindColumn, 2);

    _rangeFilter = new DateRangeFilter(
        QStringLiteral("Date Range"), [this](DateRange range) { pickRange(range); }, card);
    _controlsRow->addWidget(_rangeFilter, 2, Qt::AlignBottom);

    _generateButton = new QPushButton(builderText("Generate"));
    _generateButton->setObjectName(QStringLiteral("builderGenerateButton"));
    _generateButton->setProperty("variant", "primary");
    _generateButton->setCursor(Qt::PointingHandCursor);
    _generateButton->setIcon(AppIcons::icon(QStringLiteral("report"), Qt::white));
    connect(_generateButton, &QPushButton::clicked, this,
            [this] { DetachedTask::start(generate(), QStringLiteral("Report builder")); });
    _controlsRow->addWidget(_generateButton, 1, Qt::AlignBottom);

    DesignScale::bind(card, [this, kindColumn](const DesignScale& scale) {
        _controlsRow->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        _controlsRow->setSpacing(scale.w(16));
        kindColumn->setSpacing(scale.h(6));
        _kind->setFixedHeight(scale.h(48));
        _generateButton->setFixedHeight(scale.h(48));
    });
    return card;
}

QWidget* ReportBuilderScreen::buildResult() {
    QFrame* card = builderCard(QStringLiteral("builderResult"));
    auto* column = new QVBoxLayout(card);
    auto* heading = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    _resultTitle = builderLabel(QString(), QStringLiteral("heading"));
    _resultTitle->setObjectName(QStringLiteral("builderResultTitle"));
    _resultSummary = builderLabel(QString(), QStringLiteral("muted"));
    _resultSummary->setObjectName(QStringLiteral("builderResultSummary"));
    titles->addWidget(_resultTitle);
    titles->addWidget(_resultSummary);
    heading->addLayout(titles, 1);
    // The order matters: exportButton finds the buttons by position, PDF at 0, CSV at 1 and Print
    // at 2.
    const QList<std::tuple<ExportKind, const char*, const char*, QColor, const char*>> exports{
        {ExportKind::pdf, "builderPdfButton", "file_pdf", QColor(0xE5, 0x39, 0x35), "PDF"},
        {ExportKind::csv, "builderCsvButton", "table", QColor(0x2E, 0x7D, 0x32), "CSV"},
        {ExportKind::print, "builderPrintButton", "printer", AppTheme::primary(), "Print"}};
    for (const auto& [kind, name, icon, colour, label] : exports) {
        auto* button = new QPushButton(builderText(label));
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(AppIcons::icon(QString::fromLatin1(icon), colour));
        button->setCursor(Qt::PointingHandCursor);
        heading->addWidget(button);
        _exportButtons.append(button);
        // kind is a structured binding, so the capture makes a named copy of it, which the handler
        // keeps after the loop has ended.
        connect(button, &QPushButton::clicked, this, [this, kind = kind] {
            DetachedTask::start(exportAs(kind), QStringLiteral("Report export"));
        });
    }
    column->addLayout(heading);

    _resultBody = new QStackedWidget;
    // The empty text is page 0 of the result body and the table page 1; showBundle switches by
    // these indexes.
    auto* empty =
        builderLabel(builderText("No data for this report in the selected range"), QStringLiteral("muted"));
    empty->setObjectName(QStringLiteral("builderEmptyText"));
    empty->setAlignment(Qt::AlignCenter);
    _resultBody->addWidget(empty);
    _table = new ListTableView;
    _table->setObjectName(QStringLiteral("builderTable"));
    _model = new ReportBundleModel(this);
    _table->setModel(_model);
    // At least 800 wide; the page scrolls sideways when the window is narrower.
    _table->setMinimumWidth(800);
    _table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _resultBody->addWidget(_table);
    column->addWidget(_resultBody, 1);
    // A local copy lets the scaling lambda capture the table pointer itself instead of reaching it
    // through this.
    ListTableView* table = _table;
    DesignScale::bind(card, [=](const DesignScale& scale) {
        column->setContentsMargins(scale.w(18), scale.h(16), scale.w(18), scale.h(16));
        column->setSpacing(scale.h(12));
        heading->setSpacing(scale.w(10));
        table->setMinimumHeight(scale.h(420));
        empty->setMinimumHeight(scale.h(160));
    });
    return card;
}

// Relies on the order in which buildResult appended the buttons. QList::value gives null for a
// position outside the list, so a missing button yields null.
QPushButton* ReportBuilderScreen::exportButton(ExportKind kind) const {
    switch (kind) {
    case ExportKind::pdf:
        return _exportButtons.value(0);
    case ExportKind::csv:
        return _exportButtons.value(1);
    case ExportKind::print:
        return _exportButtons.value(2);
    }
    return nullptr;
}

void ReportBuilderScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The controls wrap onto lines of their own when the window is narrow.
    _controlsRow->setDirection(width() < DesignScale::instance().w(builderWrapWidth)
                                   ? QBoxLayout::TopToBottom
                                   : QBoxLayout::LeftToRight);
}

void ReportBuilderScreen::open() {
    if (_engine) {
        DetachedTask::start(_engine->loadAll(), QStringLiteral("Reports"));
    }
}

bool ReportBuilderScreen::isGenerating() const {
    // Generations can overlap, for example when a second range is picked during the first, so one
    // unfinished future is enough to keep this true.
    return std::any_of(_generations.cbegin(), _generations.cend(),
                       [](const QFuture<void>& generation) { return !generation.isFinished(); });
}

void ReportBuilderScreen::showState() {
    const bool loading = _engine && _engine->isLoading();
    // Only loading disables the button; a generation that is past its loading step does not.
    _generateButton->setEnabled(_engine && !loading);
    if (_engine) {
        _rangeFilter->setRange(_engine->dateRange());
    }
    // The result of another period never shows under a new one: the spinner stays until it is made.
    _area->setCurrentIndex(loading || isGenerating() ? loadingArea
                                                     : (_generated ? resultArea : placeholderArea));
}

void ReportBuilderScreen::showBundle() {
    if (!_bundle) {
        return;
    }
    _resultTitle->setText(_bundle->title);
    _resultSummary->setText(_bundle->summary);
    _model->setBundle(*_bundle);
    // The table needs one entry per header; all get the same values, so no column is favoured. For
    // a bundle with five headers the list has five equal entries.
    QList<ListTableView::Column> widths;
    for (qsizetype i = 0; i < _bundle->headers().size(); ++i) {
        widths.append(ListTableView::Column{1, 0});
    }
    _table->setColumns(widths);
    _resultBody->setCurrentIndex(_bundle->isEmpty() ? 0 : 1);
}

void ReportBuilderScreen::letGoOfResult() {
    if (!_bundle) {
        return;
    }
    // The model keeps its own bundle, so it is emptied first; otherwise it would still hold the
    // old report after the hand-over below.
    _model->setBundle(ReportBundle());
    ReportsProvider::letGo(std::move(*_bundle));
    // Moving from the value leaves the optional engaged, so it has to be reset for later checks of
    // _bundle to see that there is no result.
    _bundle.reset();
}

void ReportBuilderScreen::pickRange(const DateRange& range) {
    if (!_engine) {
        return;
    }
    if (_generated) {
        // Before the engine lets go of the report of the range before, so that nothing of it is
        // freed here.
        letGoOfResult();
    }
    _engine->setDateRange(range);
    // _generated stays true after the result is let go, so every later range generates again.
    // Before the first result, picking a range only updates the engine.
    if (_generated) {
        DetachedTask::start(generate(), QStringLiteral("Report builder"));
    }
}

QCoro::Task<void> ReportBuilderScreen::generate() {
    // The screen or the engine may be destroyed while this coroutine is suspended. The guarded
    // pointers turn null then, and they are checked after each wait before a member is used.
    QPointer<ReportBuilderScreen> self(this);
    QPointer<ReportsProvider> engine(_engine);
    if (!engine) {
        co_return;
    }
    // Finished when this generation ends, however it ends.
    QPromise<void> done;
    // The promise lives in the coroutine, so on an early return its destructor cancels and
    // finishes the future, and an export waiting for it can go on.
    done.start();
    // Finished futures are dropped here, so the list does not grow with each generation; those
    // still running stay for isGenerating and exportAs.
    _generations.removeIf([](const QFuture<void>& generation) { return generation.isFinished(); });
    _generations.append(done.future());
    // With the new future in the list, this brings up the spinner, so the table is already hidden
    // when its rows are taken away next.
    showState();
    letGoOfResult();
    // Copied before the first wait, because the user can choose another kind while this one is
    // being made.
    const ReportType type = _type;
    co_await engine->loadAll();
    if (!self || !engine) {
        co_return;
    }
    // The kind's rows for the engine's range, search and sort, as they are once it is done.
    co_await engine->whenReady(type);
    if (!self || !engine) {
        co_return;
    }
    _bundle = engine->reportBundle(type);
    _generated = true;
    // Has to come before showState: while this future is unfinished, isGenerating holds and the
    // spinner would stay. If another generation is still running, the spinner stays until that one
    // ends too.
    done.finish();
    showBundle();
    showState();
    AppNotifier::success(this, _bundle->title + QStringLiteral(" generated \u2022 ") +
                                   QString::number(_bundle->rowCount()) + QStringLiteral(" records"));
}

QCoro::Task<void> ReportBuilderScreen::exportAs(ExportKind kind) {
    QPointer<ReportBuilderScreen> self(this);
    // A report being generated for a new range is exported once it is made.
    for (;;) {
        // The search starts afresh after each wait, since another generation may have begun in the
        // meantime; the loop ends when none is running.
        const auto running =
            std::find_if(_generations.cbegin(), _generations.cend(),
                         [](const QFuture<void>& generation) { return !generation.isFinished(); });
        if (running == _generations.cend()) {
            break;
        }
        // Copied out of the list, because generate may remove or append entries during the wait
        // and leave the iterator invalid.
        const QFuture<void> generation = *running;
        co_await generation;
        if (!self) {
            co_return;
        }
    }
    // Covers both no result at all and a generated report without rows.
    if (!_bundle || _bundle->isEmpty()) {
        AppNotifier::warning(this, builderText("Nothing to export. Generate a report first."));
        co_return;
    }
    // A copy, because picking a new range during the waits below lets go of _bundle while the
    // export still needs its report.
    const ReportBundle bundle = *_bundle;
    // The period of the bundle's rows: the engine's range when they were made.
    const QString subtitle = ReportBundle::subtitle(bundle.title, bundle.range);
    const QString baseName = ReportBundle::baseName(bundle.title);
    if (kind == ExportKind::print) {
        // Printing ends without a notice, so nothing of the screen is used after this wait and no
        // check of self is needed.
        co_await ReportsProvider::printReport(bundle.report, bundle.title, subtitle);
        co_return;
    }
    std::optional<QString> path;
    if (kind == ExportKind::pdf) {
        path = co_await ReportsProvider::exportPdf(baseName, bundle.report, bundle.title, subtitle);
    } else {
        path = co_await ReportsProvider::exportCsv(baseName, bundle.report);
    }
    if (!self) {
        co_return;
    }
    // An empty optional is reported as a failed export; otherwise the message is made from the
    // path returned.
    if (path) {
        AppNotifier::success(this, ReportsProvider::savedMessage(*path));
    } else {
        AppNotifier::error(this, builderText("Export failed."));
    }
}
