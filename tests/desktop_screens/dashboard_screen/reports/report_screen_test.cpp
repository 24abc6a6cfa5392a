#include "core/values/date_range.h"
#include "core/widgets/card_shadow.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/date_range_filter.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/reports/inventory_report_screen.h"
#include "desktop_screens/dashboard_screen/reports/report_stat_card.h"
#include "desktop_screens/dashboard_screen/reports/report_table_model.h"
#include "providers/app_providers.h"
#include "providers/reports/report_table.h"
#include "providers/reports_provider.h"
#include "services/database/database_service.h"
#include "support/held_reader.h"
#include "support/pdf_pages.h"
#include "support/recording_document_printer.h"
#include "support/report_screens.h"
#include "support/report_shop.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

const DateRange reportWeek = DateRange::ofDays(QDate(2025, 3, 1), QDate(2025, 3, 9));

// Two sales in the week (one in the last second of its last day, without a customer name), one before
// it; two products; a customer, a supplier, a purchase in the week and one before it.
void storeReportScreenShop() {
    storeReportProduct(QStringLiteral("Tea"), QStringLiteral("T1"), QStringLiteral("Drinks"),
                       QStringLiteral("Tapal"), 50, 10);
    storeReportProduct(QStringLiteral("Soap"), QStringLiteral("S1"), QStringLiteral("Care"),
                       QStringLiteral("Lux"), 20, 3);
    ReportOrder before(QStringLiteral("ORD-0"), QStringLiteral("2025-02-20T10:00:00.000"),
                       {ReportItem{QStringLiteral("Tea"), 1, 120}}, 120);
    before.customerName = QStringLiteral("Sana Mir");
    storeReportOrder(before);
    ReportOrder tea(QStringLiteral("ORD-1"), QStringLiteral("2025-03-05T10:00:00.000"),
                    {ReportItem{QStringLiteral("Tea"), 2, 240}}, 240);
    tea.customerName = QStringLiteral("Sana Mir");
    storeReportOrder(tea);
    ReportOrder soap(QStringLiteral("ORD-2"), QStringLiteral("2025-03-09T23:59:59.600"),
                     {ReportItem{QStringLiteral("Soap"), 1, 60}}, 60);
    soap.paymentMethod = QStringLiteral("Card");
    soap.status = QStringLiteral("pending");
    storeReportOrder(soap);
    storeReportContact(QStringLiteral("customers"), QStringLiteral("Sana"), QStringLiteral("Mir"),
                       QStringLiteral("0300-1111111"), QStringLiteral("Lahore"));
    const qint64 supplier =
        storeReportContact(QStringLiteral("suppliers"), QStringLiteral("Ali"), QStringLiteral("Traders"),
                           QStringLiteral("0321-2222222"), QStringLiteral("Karachi"));
    storeReportPurchase({QStringLiteral("P-0"), supplier, QStringLiteral("Ali Traders"),
                         QStringLiteral("2025-01-10T09:00:00.000"), 100, 100, 0, QStringLiteral("Received")});
    storeReportPurchase({QStringLiteral("P-1"), supplier, QStringLiteral("Ali Traders"),
                         QStringLiteral("2025-03-02T09:00:00.000"), 500, 200, 300,
                         QStringLiteral("Pending")});
}

using ScreenMaker = std::function<ReportScreen*(AppProviders&)>;

ScreenMaker reportScreenMaker(const QString& which) {
    return [which](AppProviders& holders) {
        return newReportScreen(holders, which);
    };
}

QStringList cardValues(const ReportScreen& screen) {
    QStringList values;
    for (const ReportStatCard* card : screen.cards()) {
        values << card->value();
    }
    return values;
}

QStringList rowTexts(const ReportScreen& screen, int row) {
    QStringList texts;
    for (int column = 0; column < screen.model()->columnCount(); ++column) {
        texts << screen.model()->index(row, column).data().toString();
    }
    return texts;
}

QStringList headerTexts(const ReportScreen& screen) {
    QStringList texts;
    for (int column = 0; column < screen.model()->columnCount(); ++column) {
        texts << screen.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return texts;
}

int sortOf(const ReportScreen& screen, int column) {
    return screen.model()->headerData(column, Qt::Horizontal, ReportTableModel::SortRole).toInt();
}

void clickHeader(ReportScreen& screen, int column) {
    QHeaderView* header = screen.table()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

bool areaShows(const ReportScreen& screen, ReportScreen::Area area) {
    return screen.area()->currentIndex() == area;
}

} // namespace

// The report screens over a small shop: each report's cards and cells, the range held until
// "Generate Report", the sort by the headers, the search box and the exports.
class ReportScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<AppProviders> providers;
    std::unique_ptr<ReportScreen> screen;
    QTemporaryDir profile;
    QByteArray savedProfile;
    bool hadProfile = false;

    ReportsProvider& engine() { return providers->reports(); }

    ReportScreen& open(const ScreenMaker& make) {
        screen.reset(make(*providers));
        screen->resize(1440, 1024);
        screen->show();
        // The cases check what shows; a screen still loading fails them.
        (void)QTest::qWaitFor(
            [this] {
                return !engine().isLoading() && (engine().isReady(screen->spec().type) || engine().error()) &&
                       screen->area()->currentIndex() != ReportScreen::loadingArea;
            },
            10000);
        return *screen;
    }

    QStringList downloads() const {
        return QDir(profile.filePath(QStringLiteral("Downloads"))).entryList(QDir::Files);
    }

private slots:
    void initTestCase() {
        savedProfile = qgetenv("USERPROFILE");
        hadProfile = qEnvironmentVariableIsSet("USERPROFILE");
        qputenv("USERPROFILE", profile.path().toUtf8());
    }

    void cleanupTestCase() {
        if (hadProfile) {
            qputenv("USERPROFILE", savedProfile);
        } else {
            qunsetenv("USERPROFILE");
        }
    }

    void init() {
        env.resetDatabase();
        storeReportScreenShop();
        AppNotifier::reset();
        providers = std::make_unique<AppProviders>(nullptr);
        engine().setDateRange(reportWeek);
        QDir(profile.filePath(QStringLiteral("Downloads"))).removeRecursively();
    }

    void cleanup() {
        screen.reset();
        providers.reset();
        DocumentPrinter::install(nullptr);
    }

    // Each screen's cards come from its own figures and its first row from its own rows, for the
    // week: the sale in the last second of the week counts, the one before it does not.
    void eachReportShowsItsFigures_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("firstRow");

        QTest::newRow("sales") << "sales" << QStringList{"300.00", "2", "2", "3"}
                               << QStringList{"SKU",      "Product Name", "Brand",      "Category",
                                              "Sold Qty", "Sold Amount",  "Instock Qty"}
                               << QStringList{"S1", "Soap", "Lux", "Care", "1", "60.00", "3"};
        QTest::newRow("customers") << "customers" << QStringList{"1", "240.00", "Sana Mir"}
                                   << QStringList{"Name",         "Phone",       "City",
                                                  "Total Orders", "Total Spent", "Last Order"}
                                   << QStringList{"Sana Mir", "0300-1111111", "Lahore",
                                                  "1",        "240.00",       "05 Mar 2025"};
        QTest::newRow("daily") << "daily" << QStringList{"2", "05 Mar 2025", "150.00"}
                               << QStringList{"Date", "Orders", "Total Sales", "Cash", "Card"}
                               << QStringList{"09 Mar 2025", "1", "60.00", "0.00", "60.00"};
        QTest::newRow("inventory") << "inventory" << QStringList{"2", "1", "560.00"}
                                   << QStringList{"SKU",      "Product Name", "Category",    "Brand",
                                                  "Quantity", "Sale Price",   "Stock Value", "Status"}
                                   << QStringList{"T1", "Tea",   "Drinks", "Tapal",
                                                  "10", "50.00", "500.00", "In Stock"};
        QTest::newRow("invoice") << "invoice" << QStringList{"2", "240.00", "60.00"}
                                 << QStringList{"Invoice No", "Customer", "Date",
                                                "Amount",     "Payment",  "Status"}
                                 << QStringList{"ORD-2", "Walk in Customer", "09 Mar 2025", "60.00",
                                                "Card",  "pending"};
        QTest::newRow("profit and loss")
            << "profitLoss" << QStringList{"300.00", "120.00", "180.00", "60.0%"}
            << QStringList{"Product Name", "Qty Sold", "Revenue", "Cost (COGS)", "Profit", "Margin %"}
            << QStringList{"Soap", "1", "60.00", "20.00", "40.00", "66.7%"};
        QTest::newRow("purchase") << "purchase" << QStringList{"1", "500.00", "300.00"}
                                  << QStringList{"Reference", "Supplier", "Date",  "Total Amount",
                                                 "Paid",      "Due",      "Status"}
                                  << QStringList{"P-1",    "Ali Traders", "02 Mar 2025", "500.00",
                                                 "200.00", "300.00",      "Pending"};
        QTest::newRow("supplier") << "supplier" << QStringList{"1", "600.00"}
                                  << QStringList{"Name", "Phone",           "Email",
                                                 "City", "Total Purchased", "Due Amount"}
                                  << QStringList{"Ali Traders", "0321-2222222", "",
                                                 "Karachi",     "600.00",       "300.00"};
    }

    void eachReportShowsItsFigures() {
        QFETCH(QString, which);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, firstRow);
        ReportScreen& shown = open(reportScreenMaker(which));
        QCOMPARE(cardValues(shown), cards);
        QCOMPARE(headerTexts(shown), headers);
        QVERIFY(areaShows(shown, ReportScreen::tableArea));
        QCOMPARE(rowTexts(shown, 0), firstRow);
    }

    // The cards' spinners turn while a report loads: no card is drawn through a graphics effect (which
    // would blur it again at each frame); its shadow stands beside it instead.
    void cardsCastTheirShadowBeside() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        for (ReportStatCard* card : shown.cards()) {
            QVERIFY(card->graphicsEffect() == nullptr);
            bool shadowed = false;
            for (const CardShadow* shadow : card->parentWidget()->findChildren<CardShadow*>(Qt::FindDirectChildrenOnly)) {
                shadowed = shadowed || (shadow->isVisible() && shadow->geometry().contains(card->geometry()) &&
                                        shadow->geometry().center() == card->geometry().center());
            }
            QVERIFY2(shadowed, qPrintable(card->label()));
        }
    }

    // The profit and loss report: the period's purchases under the table's heading, and a gross
    // profit below zero in red.
    void profitAndLossNoteAndLossColour() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("profitLoss")));
        const auto* note = shown.findChild<QLabel*>(QStringLiteral("reportTableNote"));
        QVERIFY(note != nullptr && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("Period Purchases (info): 500.00"));
        QCOMPARE(shown.cards().at(2)->colour(), ReportColours::green);

        // Tea now costs more than it sold for.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE products SET purchasePrice = 200 WHERE sku = 'T1'"), {});
        QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("reportRefreshButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(shown.cards().at(2)->value(), QStringLiteral("-120.00"));
        QCOMPARE(shown.cards().at(2)->colour(), ReportColours::red);
    }

    // The purchases line is of the profit and loss report's own period, also after the purchase
    // report was shown for another.
    void profitAndLossPurchasesAreOfItsOwnPeriod() {
        engine().setDateRange(DateRange::ofDays(QDate(2025, 1, 1), QDate(2025, 1, 31)));
        ReportScreen& purchases = open(reportScreenMaker(QStringLiteral("purchase")));
        QCOMPARE(cardValues(purchases).at(1), QStringLiteral("100.00"));
        engine().setDateRange(reportWeek);
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("profitLoss")));
        const auto* note = shown.findChild<QLabel*>(QStringLiteral("reportTableNote"));
        QVERIFY(note != nullptr);
        QCOMPARE(note->text(), QStringLiteral("Period Purchases (info): 500.00"));
    }

    // Generating another period lets go of the report shown, and of the reports other screens made
    // for the period before, before anything of the new period is read: while the new period's first
    // read waits, the table holds no rows and the engine no table of the period before, and once the
    // reader has run what was asked before that read, those tables are freed. A report of the whole
    // file (the inventory) keeps its rows: they still hold for the new period.
    void earlierPeriodIsLetGoBeforeTheNextIsRead_data() {
        QTest::addColumn<QString>("before"); // a report screen shown and closed first, or none
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("followsRange");
        QTest::newRow("sales") << "" << "sales" << true;
        QTest::newRow("profit and loss after sales") << "sales" << "profitLoss" << true;
        QTest::newRow("invoice after profit and loss") << "profitLoss" << "invoice" << true;
        QTest::newRow("customers after daily sales") << "daily" << "customers" << true;
        QTest::newRow("inventory after sales") << "sales" << "inventory" << false;
    }

    void earlierPeriodIsLetGoBeforeTheNextIsRead() {
        QFETCH(QString, before);
        QFETCH(QString, which);
        QFETCH(bool, followsRange);
        std::weak_ptr<const ReportTable> beforeTable;
        if (!before.isEmpty()) {
            const ReportType type = open(reportScreenMaker(before)).spec().type;
            beforeTable = engine().view(type).table;
            QVERIFY(!beforeTable.expired());
            screen.reset();
        }
        ReportScreen& shown = open(reportScreenMaker(which));
        const ReportType type = shown.spec().type;
        QVERIFY(shown.model()->rowCount() > 0);
        const std::weak_ptr<const ReportTable> earlier = engine().view(type).table;
        QVERIFY(!earlier.expired());
        {
            HeldReader held;
            shown.pickRange(DateRange::ofDays(QDate(2025, 2, 1), QDate(2025, 3, 9)));
            QTest::mouseClick(shown.generateButton(), Qt::LeftButton);
            QVERIFY(engine().isLoading());
            QCOMPARE(shown.model()->rowCount() > 0, !followsRange);
            QCOMPARE(engine().view(type).table != nullptr, !followsRange);
            held.release();
            // What was asked before the new period's first read has run; that read's answer waits
            // for the event loop, so nothing of the new period is made yet.
            waitForTheReader();
            QCOMPARE(earlier.expired(), followsRange);
            QVERIFY(beforeTable.expired());
            QVERIFY(engine().isLoading());
        }
        QVERIFY(QTest::qWaitFor([&] { return !engine().isLoading() && engine().isReady(type); }, 10000));
        QTRY_VERIFY(areaShows(shown, ReportScreen::tableArea));
        QVERIFY(shown.model()->rowCount() > 0);
    }

    // The invoice's status words: green, orange or red by the word, whatever its case.
    void invoiceStatusColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("completed") << "completed" << ReportColours::green;
        QTest::newRow("Completed") << "Completed" << ReportColours::green;
        QTest::newRow("paid") << "paid" << ReportColours::green;
        QTest::newRow("pending") << "pending" << ReportColours::orange;
        QTest::newRow("HOLD") << "HOLD" << ReportColours::orange;
        QTest::newRow("cancelled") << "cancelled" << ReportColours::red;
        QTest::newRow("empty") << "" << ReportColours::red;
    }

    void invoiceStatusColours() {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE orders SET status = ? WHERE orderNumber = 'ORD-2'"),
                         {status});
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("invoice")));
        QCOMPARE(shown.model()->index(0, 0).data().toString(), QStringLiteral("ORD-2"));
        QCOMPARE(shown.model()->index(0, 5).data(ListCell::ColourRole).value<QColor>(), colour);
    }

    // A range picked in the control shows there but changes nothing until "Generate Report" applies
    // it; Generate then says so.
    void pickedRangeWaitsForGenerate() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("invoice")));
        auto* field = shown.rangeFilter()->findChild<QWidget*>(QStringLiteral("dateRangeField"));
        QVERIFY(field != nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        QMenu* menu = shown.rangeFilter()->findChild<QMenu*>(QStringLiteral("dateRangeMenu"));
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->actions().size(), 6);
        menu->actions().at(0)->trigger(); // Today
        const DateRange today = DateRange::ofDays(QDate::currentDate(), QDate::currentDate());
        QCOMPARE(shown.rangeFilter()->text(), today.text());
        QCOMPARE(engine().dateRange(), std::optional<DateRange>(reportWeek));
        QCOMPARE(cardValues(shown).first(), QStringLiteral("2"));
        QCOMPARE(shown.rangeSubtitle(), QStringLiteral("Period: 01-03-2025 - 09-03-2025"));

        QTest::mouseClick(shown.generateButton(), Qt::LeftButton);
        QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("Report generated for the selected range.")});
        QCOMPARE(engine().dateRange(), std::optional<DateRange>(today));
        QTRY_COMPARE(cardValues(shown).first(), QStringLiteral("0"));
        QTRY_VERIFY(areaShows(shown, ReportScreen::emptyArea));
        QCOMPARE(shown.rangeFilter()->text(), today.text());
    }

    // While a new period is being computed the cards show no figures (never those of the period
    // before under the new dates), the table waits, and an export waits for the new rows: its period
    // line and its rows are of the same period.
    void aNewPeriodShowsNothingOfTheOneBefore() {
        const std::shared_ptr<RecordingDocumentPrinter> printer = RecordingDocumentPrinter::install();
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        QCOMPARE(cardValues(shown), (QStringList{"300.00", "2", "2", "3"}));
        const DateRange february = DateRange::ofDays(QDate(2025, 2, 1), QDate(2025, 2, 28));
        {
            HeldReader held;
            shown.pickRange(february);
            QTest::mouseClick(shown.generateButton(), Qt::LeftButton);
            QCOMPARE(engine().dateRange(), std::optional<DateRange>(february));
            for (const ReportStatCard* card : shown.cards()) {
                QVERIFY(card->isPending());
            }
            QCOMPARE(cardValues(shown), (QStringList{"", "", "", ""}));
            QVERIFY(areaShows(shown, ReportScreen::loadingArea));
            QTest::mouseClick(shown.exportButton(ReportScreen::ExportKind::pdf), Qt::LeftButton);
            QTest::mouseClick(shown.exportButton(ReportScreen::ExportKind::print), Qt::LeftButton);
            QTest::qWait(50);
            QCOMPARE(downloads(), QStringList());
            QCOMPARE(printer->printed.size(), 0);
        }
        QTRY_COMPARE(cardValues(shown), (QStringList{"120.00", "1", "1", "1"}));
        QTRY_COMPARE(downloads().size(), 1);
        QTRY_COMPARE(printer->printed.size(), 1);
        for (const QByteArray& bytes :
             {printer->printed.first(), [this] {
                  QFile pdf(
                      QDir(profile.filePath(QStringLiteral("Downloads"))).filePath(downloads().first()));
                  return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
              }()}) {
            const QString text = readPdf(bytes).allText();
            QVERIFY2(text.contains(QStringLiteral("Period: 01-02-2025 - 28-02-2025")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("120.00")) && !text.contains(QStringLiteral("Soap")),
                     qPrintable(text));
        }
    }

    // Generate without a picked range reloads the applied range (a sale stored meanwhile appears)
    // and still says so.
    void generateWithoutAPickReloads() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("invoice")));
        storeReportOrder({QStringLiteral("ORD-3"),
                          QStringLiteral("2025-03-01T00:00:00.000"),
                          {ReportItem{QStringLiteral("Tea"), 1, 120}},
                          120});
        QTest::mouseClick(shown.generateButton(), Qt::LeftButton);
        QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("Report generated for the selected range.")});
        QTRY_COMPARE(cardValues(shown).first(), QStringLiteral("3"));
        QCOMPARE(engine().dateRange(), std::optional<DateRange>(reportWeek));
    }

    // A click on a header sorts by its column ascending, the next descending, the third ascending
    // again; another column starts ascending. The arrow follows the sorted column.
    void headerClicksSort() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        const int soldQty = 4;
        const int name = 1;
        QCOMPARE(sortOf(shown, soldQty), int(ReportTableModel::SortNone));

        clickHeader(shown, soldQty);
        QTRY_COMPARE(rowTexts(shown, 0).at(name), QStringLiteral("Soap"));
        QCOMPARE(engine().sortKey(), QStringLiteral("soldQty"));
        QCOMPARE(sortOf(shown, soldQty), int(ReportTableModel::SortUp));

        clickHeader(shown, soldQty);
        QTRY_COMPARE(rowTexts(shown, 0).at(name), QStringLiteral("Tea"));
        QCOMPARE(sortOf(shown, soldQty), int(ReportTableModel::SortDown));

        clickHeader(shown, soldQty);
        QTRY_COMPARE(rowTexts(shown, 0).at(name), QStringLiteral("Soap"));
        QCOMPARE(sortOf(shown, soldQty), int(ReportTableModel::SortUp));

        clickHeader(shown, name);
        QTRY_COMPARE(sortOf(shown, name), int(ReportTableModel::SortUp));
        QCOMPARE(sortOf(shown, soldQty), int(ReportTableModel::SortNone));
        QTRY_COMPARE(rowTexts(shown, 0).at(name), QStringLiteral("Soap"));
        QVERIFY(engine().sortAscending());
    }

    // A search typed on one report still filters the next one opened, and shows in its box.
    void carriedOverSearchShowsInTheBox() {
        ReportScreen& first = open(reportScreenMaker(QStringLiteral("sales")));
        QTest::keyClicks(first.searchField(), QStringLiteral("tea"));
        QTRY_COMPARE(engine().searchQuery(), QStringLiteral("tea"));
        QTRY_COMPARE(first.model()->rowCount(), 1);

        ReportScreen& next = open(reportScreenMaker(QStringLiteral("inventory")));
        QCOMPARE(next.searchField()->text(), QStringLiteral("tea"));
        QCOMPARE(next.model()->rowCount(), 1);
        QCOMPARE(rowTexts(next, 0).at(1), QStringLiteral("Tea"));
    }

    // With nothing to export, each export warns and writes or prints nothing.
    void emptyExportWarns_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("csv") << int(ReportScreen::ExportKind::csv);
        QTest::newRow("pdf") << int(ReportScreen::ExportKind::pdf);
        QTest::newRow("print") << int(ReportScreen::ExportKind::print);
    }

    void emptyExportWarns() {
        QFETCH(int, kind);
        const std::shared_ptr<RecordingDocumentPrinter> printer = RecordingDocumentPrinter::install();
        engine().setDateRange(DateRange::ofDays(QDate(2030, 1, 1), QDate(2030, 1, 31)));
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        QVERIFY(areaShows(shown, ReportScreen::emptyArea));
        QTest::mouseClick(shown.exportButton(static_cast<ReportScreen::ExportKind>(kind)), Qt::LeftButton);
        QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("No records to export.")});
        QCOMPARE(downloads(), QStringList());
        QCOMPARE(printer->asked, 0);
    }

    // The CSV holds the rows shown (after the search), under the report's headers, with no title or
    // period line; the toast names the file.
    void csvExportsTheShownRows() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        QTest::keyClicks(shown.searchField(), QStringLiteral("soap"));
        QTRY_COMPARE(shown.model()->rowCount(), 1);
        QTest::mouseClick(shown.exportButton(ReportScreen::ExportKind::csv), Qt::LeftButton);
        QTRY_COMPARE(downloads().size(), 1);
        const QString file = downloads().first();
        QVERIFY(file.startsWith(QStringLiteral("sales_report_")) && file.endsWith(QStringLiteral(".csv")));
        QTRY_COMPARE(toastTexts(), QStringList{QStringLiteral("Saved to Downloads\\") + file});
        QFile csv(QDir(profile.filePath(QStringLiteral("Downloads"))).filePath(file));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll(),
                 QByteArray("SKU,Product Name,Brand,Category,Sold Qty,Sold Amount,Instock Qty\n"
                            "S1,Soap,Lux,Care,1,60.00,3\n"));
    }

    // Print hands the printer the report's document; no toast follows.
    void printHandsOverTheDocument() {
        const std::shared_ptr<RecordingDocumentPrinter> printer = RecordingDocumentPrinter::install();
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("purchase")));
        QTest::mouseClick(shown.exportButton(ReportScreen::ExportKind::print), Qt::LeftButton);
        QTRY_COMPARE(printer->printed.size(), 1);
        QVERIFY(printer->printed.first().startsWith("%PDF"));
        QCOMPARE(toastTexts(), QStringList());
        QCOMPARE(downloads(), QStringList());
    }

    // The category narrows the inventory's rows, not its cards; the engine keeps it for the next
    // opening.
    void inventoryCategoryNarrowsRows() {
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("inventory")));
        auto* box = static_cast<InventoryReportScreen&>(shown).categoryBox();
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("All"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QTRY_COMPARE(engine().inventoryCategory(), QStringLiteral("Drinks"));
        QTRY_COMPARE(shown.model()->rowCount(), 1);
        QCOMPARE(rowTexts(shown, 0).at(1), QStringLiteral("Tea"));
        QCOMPARE(cardValues(shown), (QStringList{"2", "1", "560.00"}));

        ReportScreen& again = open(reportScreenMaker(QStringLiteral("inventory")));
        QCOMPARE(static_cast<InventoryReportScreen&>(again).categoryBox()->currentText(),
                 QStringLiteral("Drinks"));
        QCOMPARE(again.model()->rowCount(), 1);
    }

    // A report whose orders cannot be read shows the error over the empty state, not a spinner for
    // ever; the cards of the lists that loaded still show.
    void unreadableOrdersShowTheError() {
        DatabaseService::db().exec("DROP TABLE order_lines");
        DatabaseService::db().exec("DROP TABLE orders");
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("sales")));
        QTRY_VERIFY(areaShows(shown, ReportScreen::emptyArea));
        QVERIFY(shown.errorText()->isVisibleTo(&shown));
        QCOMPARE(shown.errorText()->text(), QStringLiteral("Could not load: orders. Please try again."));

        ReportScreen& inventory = open(reportScreenMaker(QStringLiteral("inventory")));
        QTRY_COMPARE(cardValues(inventory), (QStringList{"2", "1", "560.00"}));
    }

    // Stored names are shown as they are written, never read as markup.
    void namesShowAsPlainText() {
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE customers SET firstName = '<b>Sana</b>'"), {});
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE orders SET customerName = '<b>Sana</b> Mir'"), {});
        ReportScreen& shown = open(reportScreenMaker(QStringLiteral("customers")));
        QCOMPARE(shown.cards().at(2)->value(), QStringLiteral("<b>Sana</b> Mir"));
        const auto* value = shown.cards().at(2)->findChild<QLabel*>(QStringLiteral("reportStatValue"));
        QVERIFY(value != nullptr);
        QCOMPARE(value->textFormat(), Qt::PlainText);
        QCOMPARE(rowTexts(shown, 0).first(), QStringLiteral("<b>Sana</b> Mir"));
    }
};

QTEST_MAIN(ReportScreenTest)
#include "report_screen_test.moc"
