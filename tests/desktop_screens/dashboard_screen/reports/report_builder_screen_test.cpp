/*
 * Drives a real report builder window with clicks and direct calls, then checks its widgets, its
 * engine, the toasts and the files it writes. Each test gets a fresh environment, home folder and
 * engine from init(), stores its orders if it needs them, and only then opens the screen, which
 * borrows the engine by raw pointer. Results arrive through the event loop, so a test either runs
 * the screen's task to its end or polls with QTRY. Tests of the state in between hold the database
 * reader back, look at the screen, then let the reader go on.
 */
#include "core/widgets/app_notifier.h"
#include "core/widgets/date_range_filter.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/reports/report_builder_screen.h"
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"
#include "providers/app_providers.h"
#include "providers/reports/report_table.h"
#include "providers/reports_provider.h"
#include "support/held_reader.h"
#include "support/pdf_pages.h"
#include "support/report_shop.h"
#include "support/run_task.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <memory>

// Lets ExportKind be a column type in the data table of emptyExportWarns.
Q_DECLARE_METATYPE(ReportBuilderScreen::ExportKind)

namespace {

// Takes in ORD-1 (2 March) but not ORD-2 (20 March), so a total tells which range was read.
const DateRange builderWeek = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

// One product bought at 4 and sold at 10. The week holds 2 sold for 20, so its gross profit is 20
// - 2 * 4 = 12; the whole of March adds ORD-2 and sells 20 + 10 = 30. The sums expected in the
// tests follow from these numbers, so change them together.
void storeBuilderShop() {
    storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T-1"), QStringLiteral("Drinks"),
                       QStringLiteral("Sunrise"), 4, 30);
    storeReportOrder({QStringLiteral("ORD-1"),
                      QStringLiteral("2025-03-02T10:00:00.000"),
                      {ReportItem{QStringLiteral("Tea"), 2, 20}},
                      20});
    storeReportOrder({QStringLiteral("ORD-2"),
                      QStringLiteral("2025-03-20T10:00:00.000"),
                      {ReportItem{QStringLiteral("Tea"), 1, 10}},
                      10});
}

// Gives bare file names, sorted, so a caller that opens one must put the folder back in front. A
// Downloads folder that does not exist yet gives an empty list, which the tests read as "nothing
// exported".
QStringList builderExports(const QString& home) {
    return QDir(home + QStringLiteral("/Downloads")).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The report builder on screen: generating, the result kept until the next "Generate", a new range
// applied at once, and the exports of the bundle shown.
class ReportBuilderScreenTest : public QObject {
    Q_OBJECT

    std::optional<TestEnvironment> environment;
    // The variables as they were before the run. qgetenv gives an empty value both for an unset
    // variable and for an empty one, hence the separate flag for USERPROFILE.
    QByteArray home;
    bool hadProfile = false;
    QByteArray profile;
    std::unique_ptr<AppProviders> providers;
    // The screen under test reads from this engine, which the test can also question directly. The
    // screen holds only a raw pointer to it, so the engine has to outlive every screen; the
    // screens are locals of the test methods and are gone before cleanup() runs.
    std::unique_ptr<ReportsProvider> engine;

    // The folder that stands for the user's home, not Downloads itself. It needs a live
    // environment, so it may be called only between init() and cleanup().
    QString downloadsHome() const { return environment->path(QStringLiteral("home")); }

    // Returns once the engine has finished its first load, so that a test's own "Generate" is not
    // mixed up with it. Orders must be stored before this call if that load is to see them.
    std::unique_ptr<ReportBuilderScreen> openBuilder() {
        auto screen = std::make_unique<ReportBuilderScreen>(FrameHolders::of(*providers), engine.get());
        screen->resize(1440, 1024);
        screen->show();
        // A timeout does not fail here; the checks of the calling test would then fail instead.
        const bool loaded =
            QTest::qWaitFor([this] { return !engine->isLoading() && engine->isInitialized(); }, 10000);
        Q_UNUSED(loaded);
        return screen;
    }

private slots:
    // With USERPROFILE out of the way the exports land under HOME, which init() points at a new
    // folder for each test.
    void initTestCase() {
        home = qgetenv("HOME");
        hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
        profile = qgetenv("USERPROFILE");
        qunsetenv("USERPROFILE");
    }

    void cleanupTestCase() {
        qputenv("HOME", home);
        if (hadProfile) {
            qputenv("USERPROFILE", profile);
        }
    }

    // The order matters: the environment must exist before downloadsHome() can ask it for a path,
    // and the engine gets its range before a screen opens on it. Clearing the notifier lets a test
    // compare the whole list of toasts.
    void init() {
        environment.emplace();
        QDir().mkpath(downloadsHome());
        qputenv("HOME", downloadsHome().toLocal8Bit());
        AppNotifier::reset();
        providers = std::make_unique<AppProviders>(nullptr);
        engine = std::make_unique<ReportsProvider>();
        engine->setDateRange(builderWeek);
    }

    // Takes things down in the reverse order of init(), so the engine and the providers go while
    // their environment still stands.
    void cleanup() {
        engine.reset();
        providers.reset();
        environment.reset();
    }

    void opensOnThePlaceholder() {
        auto screen = openBuilder();
        QVERIFY(engine->isInitialized());
        QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::placeholderArea));
        QCOMPARE(screen->reportType(), ReportType::sales);
        QCOMPARE(screen->kindBox()->count(), 8);
        QCOMPARE(screen->rangeFilter()->text(), QStringLiteral("01-03-2025 - 09-03-2025"));
        QVERIFY(screen->generateButton()->isEnabled());
    }

    void generateShowsTheResult() {
        storeBuilderShop();
        auto screen = openBuilder();
        QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
        // The click only starts the generation; this runs the event loop until the result is
        // there.
        QTRY_VERIFY(screen->generated());
        QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::resultArea));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultTitle"))->text(),
                 QStringLiteral("Sales Report"));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultSummary"))->text(),
                 QStringLiteral("1 products \u2022 Sales 20.00"));
        QCOMPARE(screen->table()->model()->rowCount(), 1);
        QCOMPARE(screen->table()->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("SKU"));
        // The record count is that of the table's rows, one product here, not of the orders.
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Sales Report generated \u2022 1 records")});
    }

    // "Generate" waits while the engine loads.
    void generateDisabledWhileLoading() {
        auto screen = openBuilder();
        // Made after openBuilder(), whose first load would otherwise be held too. It lives on the
        // heap so that the test can end the hold halfway through. No orders are stored: an empty
        // report counts as generated as well.
        auto held = std::make_unique<HeldReader>();
        QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(engine->isLoading());
        QVERIFY(!screen->generateButton()->isEnabled());
        QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::loadingArea));
        held.reset();
        QTRY_VERIFY(screen->generated());
        QVERIFY(screen->generateButton()->isEnabled());
    }

    // Another kind chosen after generating leaves the sales result, and its export, until "Generate".
    void keepsTheResultAfterTheKindChanges() {
        storeBuilderShop();
        auto screen = openBuilder();
        runTask(screen->generate());
        screen->kindBox()->setCurrentIndex(screen->kindBox()->findText(QStringLiteral("Supplier Report")));
        QCOMPARE(screen->reportType(), ReportType::supplier);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultTitle"))->text(),
                 QStringLiteral("Sales Report"));
        QCOMPARE(screen->bundle()->title, QStringLiteral("Sales Report"));
        // The file takes its name from the bundle kept, so it starts with "sales_report_" although
        // the box now says supplier.
        runTask(screen->exportAs(ReportBuilderScreen::ExportKind::csv));
        const QStringList files = builderExports(downloadsHome());
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.first().startsWith(QStringLiteral("sales_report_")), qPrintable(files.first()));
        runTask(screen->generate());
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultTitle"))->text(),
                 QStringLiteral("Supplier Report"));
    }

    // A new range applies to the engine at once and, after a first "Generate", regenerates.
    void newRangeRegenerates() {
        storeBuilderShop();
        auto screen = openBuilder();
        const DateRange march = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
        screen->pickRange(march);
        QCOMPARE(*engine->dateRange(), march);
        QVERIFY(!screen->generated());
        // Back to the week, so that the first result shows 20.00 and the later change to March is
        // visible as 30.00.
        screen->pickRange(builderWeek);
        runTask(screen->generate());
        AppNotifier::reset();
        screen->pickRange(march);
        QTRY_COMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultSummary"))->text(),
                     QStringLiteral("1 products \u2022 Sales 30.00"));
        QCOMPARE(screen->rangeFilter()->text(), QStringLiteral("01-03-2025 - 31-03-2025"));
    }

    // While a new range regenerates the result, the spinner stands in for the result of the range
    // before, and an export waits for the new one: its rows and its period line agree.
    void exportDuringARegenerationWaitsForIt() {
        storeBuilderShop();
        auto screen = openBuilder();
        runTask(screen->generate());
        const DateRange march = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31));
        {
            // Nothing of the new range can be read until this scope ends, which keeps the screen
            // in its loading state for the checks inside.
            HeldReader held;
            screen->pickRange(march);
            QVERIFY(screen->isGenerating());
            QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::loadingArea));
            QTest::mouseClick(screen->exportButton(ReportBuilderScreen::ExportKind::pdf), Qt::LeftButton);
            // Gives an export that did not wait the time to write its file, which the next check
            // would then find.
            QTest::qWait(50);
            QVERIFY(builderExports(downloadsHome()).isEmpty());
        }
        // The export asked for during the hold finishes by itself, with no second click.
        QTRY_COMPARE(builderExports(downloadsHome()).size(), 1);
        QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::resultArea));
        QFile file(downloadsHome() + QStringLiteral("/Downloads/") + builderExports(downloadsHome()).first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = readPdf(file.readAll()).allText();
        QVERIFY2(text.contains(QStringLiteral("01-03-2025 - 31-03-2025")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("30.00")), qPrintable(text));
    }

    // A generation lets go of the result shown before anything of the next is read (the spinner stands
    // in for it meanwhile): the builder keeps no rows of it, and a result of another range is freed
    // with the engine's report of that range once the reader has run what was asked before the next
    // report's first read. A result of the same range but another kind leaves the engine's report of
    // that range standing.
    void generationLetsGoOfTheResultBefore_data() {
        QTest::addColumn<bool>("newRange");
        QTest::newRow("another range") << true;
        QTest::newRow("another kind") << false;
    }

    void generationLetsGoOfTheResultBefore() {
        QFETCH(bool, newRange);
        storeBuilderShop();
        auto screen = openBuilder();
        runTask(screen->generate());
        QCOMPARE(screen->table()->model()->rowCount(), 1);
        // A weak pointer, since a shared one held by the test would itself keep the table alive
        // and hide whether the screen and the engine let go of it.
        const std::weak_ptr<const ReportTable> earlier = engine->view(ReportType::sales).table;
        QVERIFY(!earlier.expired());
        {
            HeldReader held;
            if (newRange) {
                screen->pickRange(DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 31)));
            } else {
                screen->kindBox()->setCurrentIndex(
                    screen->kindBox()->findText(QStringLiteral("Profit & Loss")));
                QTest::mouseClick(screen->generateButton(), Qt::LeftButton);
            }
            QVERIFY(screen->isGenerating());
            QVERIFY(!screen->bundle().has_value());
            QCOMPARE(screen->table()->model()->rowCount(), 0);
            held.release();
            // Waits for the reader without letting the new report finish: the reader's answer
            // still has to come through the event loop, so the builder is still generating below.
            waitForTheReader();
            // Another range must have freed the sales table; another kind over the same range must
            // have left it with the engine.
            QCOMPARE(earlier.expired(), newRange);
            QVERIFY(screen->isGenerating());
        }
        QTRY_VERIFY(!screen->isGenerating());
        QCOMPARE(screen->area()->currentIndex(), int(ReportBuilderScreen::resultArea));
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderResultSummary"))->text(),
                 newRange ? QStringLiteral("1 products \u2022 Sales 30.00")
                          : QStringLiteral("Revenue 20.00 \u2022 Gross profit 12.00"));
        QCOMPARE(screen->table()->model()->rowCount(), 1);
    }

    // Covers both ways of having nothing to export: no bundle at all, and a bundle without rows.
    // Both end in the same warning.
    void emptyExportWarns_data() {
        QTest::addColumn<ReportBuilderScreen::ExportKind>("kind");
        QTest::addColumn<bool>("generateFirst");
        QTest::newRow("PDF, nothing generated") << ReportBuilderScreen::ExportKind::pdf << false;
        QTest::newRow("PDF, no rows") << ReportBuilderScreen::ExportKind::pdf << true;
        QTest::newRow("CSV, no rows") << ReportBuilderScreen::ExportKind::csv << true;
        QTest::newRow("print, no rows") << ReportBuilderScreen::ExportKind::print << true;
    }

    // No orders are stored, so generating first gives a bundle that exists but is empty.
    void emptyExportWarns() {
        QFETCH(ReportBuilderScreen::ExportKind, kind);
        QFETCH(bool, generateFirst);
        auto screen = openBuilder();
        if (generateFirst) {
            runTask(screen->generate());
            QVERIFY(screen->bundle()->isEmpty());
            QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("builderEmptyText"))->isVisible(), true);
        }
        // Drops whatever toast generating left, as the warning must be the only one in the list.
        AppNotifier::reset();
        QTest::mouseClick(screen->exportButton(kind), Qt::LeftButton);
        QTRY_COMPARE(toastTexts(),
                     QStringList{QStringLiteral("Nothing to export. Generate a report first.")});
        QVERIFY(builderExports(downloadsHome()).isEmpty());
    }

    // A profit and loss PDF is named after its title and carries the range under it.
    void profitAndLossPdf() {
        storeBuilderShop();
        auto screen = openBuilder();
        screen->kindBox()->setCurrentIndex(screen->kindBox()->findText(QStringLiteral("Profit & Loss")));
        runTask(screen->generate());
        runTask(screen->exportAs(ReportBuilderScreen::ExportKind::pdf));
        const QStringList files = builderExports(downloadsHome());
        QCOMPARE(files.size(), 1);
        // The title "Profit & Loss" becomes "profit_loss", followed by the date and time, as in
        // "profit_loss_2025-03-09 14-05-00.pdf".
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^profit_loss_\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}\\.pdf$"))
                     .match(files.first())
                     .hasMatch(),
                 qPrintable(files.first()));
        QFile file(downloadsHome() + QStringLiteral("/Downloads/") + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PdfPages pages = readPdf(file.readAll());
        QVERIFY(pages.count() >= 1);
        const QString text = pages.allText();
        QVERIFY2(text.contains(QStringLiteral("Profit & Loss")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("01-03-2025 - 09-03-2025")), qPrintable(text));
        // Looks at the last toast only, since generating may have shown one before it.
        QVERIFY(toastTexts().last().startsWith(QStringLiteral("Saved to Downloads")));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(ReportBuilderScreenTest)
#include "report_builder_screen_test.moc"
