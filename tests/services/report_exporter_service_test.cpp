/*
 * Checks report exports from the cells handed in to the bytes that come out. CSV is compared as
 * exact text and as file bytes, while a PDF is read back into page sizes and page texts, because
 * its raw bytes say little to a test. Tests that write a file or look up the folder first hold an
 * ExportFolders, which points the environment into the test's own directory for as long as it
 * lives. The PDF and print tests share numberedRows, whose fixed-width numbers let a row be found
 * in the extracted text.
 */
#include "services/report_exporter_service.h"
#include "support/pdf_pages.h"
#include "support/recording_document_printer.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The environment variables the export folder is found by, set for one test and put back after.
class ExportFolders {
public:
    // The old values are read in the initialiser list, before the body overwrites them. A null
    // string for either folder means the variable is to be missing.
    ExportFolders(const QString& profile, const QString& home)
        : _profile(qgetenv("USERPROFILE"))
        , _home(qgetenv("HOME"))
        , _hadProfile(qEnvironmentVariableIsSet("USERPROFILE")) {
        set("USERPROFILE", profile);
        set("HOME", home);
    }
    ~ExportFolders() {
        // qgetenv gives an empty array both for a missing variable and for an empty one, so the
        // flag decides between putting the value back and removing the variable.
        if (_hadProfile) {
            qputenv("USERPROFILE", _profile);
        } else {
            qunsetenv("USERPROFILE");
        }
        qputenv("HOME", _home);
    }

private:
    static void set(const char* name, const QString& value) {
        // Null, not empty, is what removes the variable: a QString() takes it out, while an empty
        // but non-null string would still set it.
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toLocal8Bit());
        }
    }

    QByteArray _profile;
    QByteArray _home;
    bool _hadProfile;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with the expected content fails
    // instead of crashing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ReportExport numberedRows(int count) {
    ReportExport report;
    report.headers = QStringList{QStringLiteral("Invoice No"), QStringLiteral("Customer"), QStringLiteral("Amount")};
    report.rowCount = count;
    // The function captures nothing, so the report stays usable after numberedRows has returned.
    report.rowAt = [](qsizetype index) {
        // Index 0 gives INV-00001 and index 999 gives INV-01000. With five digits throughout, no
        // number is part of another, which the search through the PDF text relies on. Every
        // seventh row, from index 0, has the long name, so tall and ordinary rows are mixed.
        return QStringList{QStringLiteral("INV-%1").arg(index + 1, 5, 10, QLatin1Char('0')),
                           index % 7 == 0 ? QStringLiteral("A customer whose name is long enough to wrap inside its cell")
                                          : QStringLiteral("Walk in Customer"),
                           QStringLiteral("1,234.50")};
    };
    return report;
}

} // namespace

// Report exports: the CSV text and its guard against formulas, the PDF read back page by page, the
// print job, and the folder and names of the files.
class ReportExporterServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void csvText_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("line");
        // An empty last cell still gets its comma, so the number of columns can be read from the
        // line.
        QTest::newRow("plain") << QStringList{"Walk in Customer", "12", ""} << "Walk in Customer,12,\n";
        QTest::newRow("comma") << QStringList{"a,b"} << "\"a,b\"\n";
        QTest::newRow("quote") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"\n";
        QTest::newRow("line feed") << QStringList{"one\ntwo"} << "\"one\ntwo\"\n";
        QTest::newRow("carriage return") << QStringList{"one\rtwo"} << "\"one\rtwo\"\n";
        QTest::newRow("blanks kept") << QStringList{" Tea "} << " Tea \n";
        QTest::newRow("a formula") << QStringList{"=1+1"} << "'=1+1\n";
        // The apostrophe goes in front of the formula and inside the quotes; the quotes within the
        // cell are then doubled as in any other cell.
        QTest::newRow("a hyperlink") << QStringList{"=HYPERLINK(\"x\")"} << "\"'=HYPERLINK(\"\"x\"\")\"\n";
        QTest::newRow("plus, minus, at, tab") << QStringList{"+cmd", "-x", "@SUM(A1)", "\tx"} << "'+cmd,'-x,'@SUM(A1),'\tx\n";
        // What the reports write for "none" (no SKU, no last order) stays a plain dash.
        QTest::newRow("lone signs") << QStringList{"-", "+", "@"} << "-,+,@\n";
        // These begin with a minus but read as numbers, so they get no apostrophe, unlike -x
        // above. The last is quoted only for its thousands comma.
        QTest::newRow("negative amount and margin") << QStringList{"-12.00", "-12.5%", "-1,234.50"} << "-12.00,-12.5%,\"-1,234.50\"\n";
    }

    void csvText() {
        QFETCH(QStringList, cells);
        QFETCH(QString, line);
        const ReportExport report = ReportExporterService::exportOf({QStringLiteral("Name")}, {cells});
        QCOMPARE(ReportExporterService::csvText(report), QStringLiteral("Name\n") + line);
    }

    // The file: UTF-8 without a byte-order mark, every line ended by a line feed, in HOME's
    // Downloads folder made when missing, named after the report and the second of the export.
    void csvFileInTheHomeDownloads() {
        const QString home = env.path(QStringLiteral("home"));
        // Only the home folder is made here; Downloads is left for the export to create.
        QVERIFY(QDir().mkpath(home));
        ExportFolders folders(QString(), home);
        // Taken before the export starts, as the lower bound for the time in the file name.
        const QDateTime before = QDateTime::currentDateTime();
        const std::optional<QString> path = runTask(ReportExporterService::exportCsv(
            QStringLiteral("sales_report"), QStringList{QStringLiteral("Product Name"), QStringLiteral("Sold Qty")},
            QList<QStringList>{{QStringLiteral("چائے"), QStringLiteral("2")}}));
        QVERIFY(path.has_value());
        QCOMPARE(QFileInfo(*path).absolutePath(), QDir(home).filePath(QStringLiteral("Downloads")));
        const QString name = QFileInfo(*path).fileName();
        QVERIFY2(QRegularExpression(QStringLiteral("^sales_report_\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.csv$")).match(name).hasMatch(),
                 qPrintable(name));
        // "sales_report_" is 13 characters and a time such as "2025-03-05 14-07-09" is 19. Year
        // first and padded with zeros, such times sort as text in order of time. Equality is
        // allowed because both may fall in the same second.
        QVERIFY(name.mid(13, 19) >= ReportExporterService::timestamp(before));
        // Raw bytes are compared, so a byte-order mark or a carriage return would show; the Urdu
        // cell proves the encoding.
        QCOMPARE(fileBytes(*path), QStringLiteral("Product Name,Sold Qty\nچائے,2\n").toUtf8());
        QCOMPARE(ReportExporterService::savedMessage(*path), QStringLiteral("Saved to Downloads\\") + name);
    }

    void exportFolder_data() {
        QTest::addColumn<bool>("profileSet");
        QTest::addColumn<bool>("homeSet");
        QTest::addColumn<QString>("expected");
        // The expected value is a path below the test's directory, except "documents", which
        // stands for the system's own documents folder.
        QTest::newRow("the profile comes first") << true << true << "profile/Downloads";
        QTest::newRow("then the home") << false << true << "home/Downloads";
        QTest::newRow("then the documents") << false << false << "documents";
    }

    void exportFolder() {
        QFETCH(bool, profileSet);
        QFETCH(bool, homeSet);
        QFETCH(QString, expected);
        ExportFolders folders(profileSet ? env.path(QStringLiteral("profile")) : QString(),
                              homeSet ? env.path(QStringLiteral("home")) : QString());
        const std::optional<QString> folder = ReportExporterService::downloadsDirectory();
        QVERIFY(folder.has_value());
        if (expected == QLatin1String("documents")) {
            // Asked while the changed environment is still in force, so both sides are worked out
            // from the same variables.
            QCOMPARE(*folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        } else {
            QCOMPARE(*folder, env.path(expected));
            QVERIFY(QFileInfo(*folder).isDir());
        }
    }

    void savedMessageNamesTheFileOnly_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("slashes") << "/home/shop/Downloads/sales_report_2025-03-05 14-07-09.csv";
        // Backslashes must count as separators on every platform, though outside Windows Qt's own
        // file classes take them as part of the name.
        QTest::newRow("backslashes") << "C:\\Users\\shop\\Downloads\\sales_report_2025-03-05 14-07-09.csv";
        QTest::newRow("name alone") << "sales_report_2025-03-05 14-07-09.csv";
    }

    void savedMessageNamesTheFileOnly() {
        QFETCH(QString, path);
        QCOMPARE(ReportExporterService::savedMessage(path),
                 QStringLiteral("Saved to Downloads\\sales_report_2025-03-05 14-07-09.csv"));
    }

    // A thousand rows over many landscape pages: a header row on each page, every row exactly once
    // and in order, and the count after the last one.
    void pdfHoldsEveryRowUnderAHeaderOnEachPage() {
        const QString home = env.path(QStringLiteral("pdf"));
        ExportFolders folders(QString(), home);
        const std::optional<QString> path = runTask(ReportExporterService::exportPdf(
            QStringLiteral("invoice_report"), numberedRows(1000), QStringLiteral("Invoice Report"),
            QStringLiteral("Period: 01-03-2025 - 31-03-2025")));
        QVERIFY(path.has_value());
        QVERIFY(path->endsWith(QLatin1String(".pdf")));
        const PdfPages pages = readPdf(fileBytes(*path));
        // Guards the test itself: with few pages, the repeated header and the page breaks would
        // hardly be tried.
        QVERIFY2(pages.count() > 10, qPrintable(QString::number(pages.count())));
        QString all;
        for (int page = 0; page < pages.count(); ++page) {
            // A4 on its side in points: 297 mm / 25.4 * 72 = 841.89 wide and 210 mm gives 595.28
            // high.
            QVERIFY(qAbs(pages.sizes.at(page).width() - 841.89) < 0.01);
            QVERIFY(qAbs(pages.sizes.at(page).height() - 595.28) < 0.01);
            const QString text = pages.texts.at(page);
            for (const char* header : {"Invoice No", "Customer", "Amount"}) {
                QVERIFY2(text.contains(QLatin1String(header)), qPrintable(QStringLiteral("page %1").arg(page + 1)));
            }
            // Comparing with page == 0 checks both ways: the title must be on the first page and
            // must be absent from the others.
            QCOMPARE(text.contains(QLatin1String("Invoice Report")), page == 0);
            QCOMPARE(text.contains(QLatin1String("Period: 01-03-2025")), page == 0);
            all += text + QLatin1Char('\n');
        }
        qsizetype previous = -1;
        for (int row = 1; row <= 1000; ++row) {
            const QString number = QStringLiteral("INV-%1").arg(row, 5, 10, QLatin1Char('0'));
            // A count of 0 would be a row lost at a page break, and 2 a row drawn on both sides of
            // it.
            QCOMPARE(all.count(number), 1);
            const qsizetype place = all.indexOf(number);
            // Starting from -1 lets the first row stand at position 0; after the loop, previous
            // holds the place of the last row for the check on the total.
            QVERIFY(place > previous);
            previous = place;
        }
        QVERIFY(pages.texts.last().contains(QLatin1String("Total records: 1000")));
        QVERIFY(all.indexOf(QLatin1String("Total records: 1000")) > previous);
    }

    void pdfOfNoRowsHasItsHeaderAndCount() {
        // Built in memory without a file, so no export folder has to be set.
        const QByteArray pdf = ReportExporterService::document(numberedRows(0), QStringLiteral("Supplier Report"), QString())->toPdf();
        const PdfPages pages = readPdf(pdf);
        QCOMPARE(pages.count(), 1);
        // The reader splits so sparse a page letter by letter: compared without the blanks.
        QString text = pages.texts.first();
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(QLatin1String("SupplierReport")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("InvoiceNo")));
        QVERIFY(text.contains(QLatin1String("Totalrecords:0")));
        QVERIFY(!text.contains(QLatin1String("Period")));
    }

    // The print job is named "Document" and carries the landscape pages; a failing printer is
    // only logged.
    void printing() {
        auto printer = RecordingDocumentPrinter::install();
        runTask(ReportExporterService::printReport(numberedRows(40), QStringLiteral("Sales Report"), QString()));
        QCOMPARE(printer->printed.size(), 1);
        const PdfPages pages = readPdf(printer->printed.first());
        QVERIFY(qAbs(pages.sizes.first().width() - 841.89) < 0.01);
        QVERIFY(qAbs(pages.sizes.first().height() - 595.28) < 0.01);
        QVERIFY(pages.texts.first().contains(QLatin1String("Sales Report")));
        QCOMPARE(ReportExporterService::document(numberedRows(1), QStringLiteral("Sales Report"), QString(), true)->title(),
                 QStringLiteral("Document"));

        printer->failure = QStringLiteral("out of paper");
        runTask(ReportExporterService::printReport(numberedRows(1), QStringLiteral("Sales Report"), QString()));
        // One job that succeeded and one that failed: the second did reach the printer, and its
        // failure did not come out of printReport.
        QCOMPARE(printer->asked, 2);
        DocumentPrinter::install(nullptr);
    }
};

// Unlike the guiless main, this one creates a GUI application object, which Qt needs for fonts and
// text layout.
QTEST_MAIN(ReportExporterServiceTest)
#include "report_exporter_service_test.moc"
