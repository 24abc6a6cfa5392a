/*
 * Writes sheets of barcode labels as PDF files and reads them back with QtPdf to check pages, card
 * positions, copies, cut texts and bars. Most tests build rows with sheetRow or cards, pass them
 * to LabelSheet::write, and let readSheet collect the SKU lines, each of which stands for one
 * card. The last tests go through LocalBarcodeService, which chooses the file itself in the
 * Downloads folder and gives back a path or nothing. That folder follows HOME, so initTestCase has
 * to point HOME at a temporary folder before anything is written.
 */
#include "services/label_sheet.h"
#include "services/local_barcode_service.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The product name is made from the SKU, so T1 gives "Tea T1". shownTexts searches for that name
// and for the fixed company and price, so changing them here breaks it.
GeneratedBarcode sheetRow(const QString& sku, qint64 quantity = 1, const QString& value = QStringLiteral("200000000001"),
                          const QString& format = QStringLiteral("Code128")) {
    GeneratedBarcode row;
    row.productId = 1;
    row.productName = QStringLiteral("Tea ") + sku;
    row.sku = sku;
    row.barcodeValue = value;
    row.barcodeFormat = format;
    row.price = Money::fromWhole(150);
    row.companyName = QStringLiteral("Corner Shop");
    row.sequenceNumber = 1700000000000;
    row.quantity = quantity;
    row.generatedAt = QStringLiteral("2026-01-01T10:00:00.000");
    return row;
}

// Gives S001, S002 and so on, padded to three digits; layout builds the texts it expects in the
// same form. A count of 0 gives an empty list, which is the blank-page case.
QList<GeneratedBarcode> cards(int count) {
    QList<GeneratedBarcode> rows;
    for (int n = 1; n <= count; ++n) {
        rows.append(sheetRow(QStringLiteral("S%1").arg(n, 3, 10, QLatin1Char('0'))));
    }
    return rows;
}

// One SKU line as the PDF holds it: its text and where it stands on its page.
struct SkuLine {
    // The text includes the "SKU: " in front. The bounds are in points from the top left of the
    // page, and stay an empty rectangle when positions were not asked for.
    QString text;
    QRectF bounds;
};

// A written sheet read back: the size of each page and the SKU lines on it, in reading order.
struct SheetReading {
    // The three lists run in step, one entry for each page, so a page number indexes all of them.
    QList<QSizeF> pageSizes;
    QList<QList<SkuLine>> skuLines;
    QStringList pageTexts;

    int cardCount() const {
        int total = 0;
        for (const auto& page : skuLines) {
            total += static_cast<int>(page.size());
        }
        return total;
    }
    QStringList skus() const {
        QStringList all;
        for (const auto& page : skuLines) {
            for (const SkuLine& line : page) {
                all.append(line.text);
            }
        }
        return all;
    }
};

// Whether anything is drawn on the page: what is not drawn on renders transparent.
bool showsAnything(QPdfDocument& document, int page) {
    // Half a pixel to the point is enough to see whether anything is there: an A4 page becomes
    // about 298 by 421 pixels. The fixed 32-bit format is what makes it valid to read a line as
    // QRgb values below.
    const QImage image = document.render(page, (document.pagePointSize(page) / 2).toSize())
                             .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                return true;
            }
        }
    }
    return false;
}

// Finding where each SKU line stands is slow on long pages; a count needs no positions.
// QtPdf never frees the text it prepared for a page without a single character, so the text of a
// page is read only when something is drawn on it; a blank page reads as no text.
SheetReading readSheet(const QString& path, bool withPositions = true) {
    // A file that does not load gives a reading with no pages, so the callers' checks on pages or
    // SKUs fail instead of reading past a list's end.
    SheetReading reading;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None) {
        return reading;
    }
    // The SKU ends at the first blank or line break, so this finds a whole SKU only when it has no
    // blanks in it.
    static const QRegularExpression skuLine(QStringLiteral("SKU: \\S+"));
    for (int page = 0; page < document.pageCount(); ++page) {
        reading.pageSizes.append(document.pagePointSize(page));
        // A blank page still adds an empty text and an empty list of lines, which keeps the page
        // numbers in step.
        const QString text = showsAnything(document, page) ? document.getAllText(page).text() : QString();
        reading.pageTexts.append(text);
        QList<SkuLine> lines;
        for (const QRegularExpressionMatch& match : skuLine.globalMatch(text)) {
            QRectF bounds;
            // The match positions can serve as character indexes of the page because the text
            // searched is the page's whole text, unchanged.
            if (withPositions) {
                bounds = document
                             .getSelectionAtIndex(page, static_cast<int>(match.capturedStart()),
                                                  static_cast<int>(match.capturedLength()))
                             .boundingRectangle();
            }
            lines.append({match.captured(), bounds});
        }
        reading.skuLines.append(lines);
    }
    return reading;
}

// A4 is 210 by 297 mm and the margin 20 mm, at 72 points to 25.4 mm: 210 / 25.4 * 72 = 595.28.
constexpr double a4Width = 595.28;
constexpr double a4Height = 841.89;
constexpr double a4Margin = 56.69;

} // namespace

class LabelSheetTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. If the check fails, Qt Test skips the rest, so no sheet is
    // written to the real Downloads folder.
    void initTestCase() {
        // Sheets go to the Downloads folder of the home folder: a temporary one here.
        qputenv("HOME", home.path().toUtf8());
        QCOMPARE(LocalBarcodeService::getDownloadPath(), home.filePath(QStringLiteral("Downloads")));
    }

    // Each card gives up 10 pt to spacing, a single card too. For A4 with three cards: 595.28 less
    // two margins of 56.69 is about 481.89, less 30 is 451.89, and a third of that is 150.63. One
    // card gets 481.89 - 10 = 471.89.
    void cardWidths_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("perRow");
        QTest::addColumn<double>("width");
        QTest::newRow("A4") << "A4" << 3 << 150.63;
        QTest::newRow("A5") << "A5" << 3 << 92.05;
        // The roll is 226.77 pt wide with margins of 14.17 pt: 198.42 - 30 = 168.42, and a third
        // of that is 56.14.
        QTest::newRow("Label") << "Label" << 3 << 56.14;
        QTest::newRow("lower-case a4 is A4") << "a4" << 3 << 150.63;
        QTest::newRow("Letter is A4") << "Letter" << 3 << 150.63;
        QTest::newRow("one per row") << "A4" << 1 << 471.89;
        QTest::newRow("no cards per row counts as one") << "A4" << 0 << 471.89;
    }

    void cardWidths() {
        QFETCH(QString, paper);
        QFETCH(int, perRow);
        QFETCH(double, width);
        // The expected widths are rounded to two decimals, hence the tolerance.
        QVERIFY(qAbs(LabelSheet::cardWidth(LabelSheet::paperFormat(paper), perRow) - width) < 0.01);
    }

    // Pages, their size and the cards on each, read back from the file.
    void layout_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<int>("cardCount");
        QTest::addColumn<QList<int>>("cardsPerPage");
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("pageHeight"); // 0: as tall as the cards
        QTest::newRow("A4, 1 card") << "A4" << 1 << QList<int>{1} << a4Width << a4Height;
        QTest::newRow("A4, 3 cards") << "A4" << 3 << QList<int>{3} << a4Width << a4Height;
        QTest::newRow("A4, 40 cards") << "A4" << 40 << QList<int>{18, 18, 4} << a4Width << a4Height;
        QTest::newRow("A5, 1 card") << "A5" << 1 << QList<int>{1} << 419.53 << 595.28;
        QTest::newRow("A5, 3 cards") << "A5" << 3 << QList<int>{3} << 419.53 << 595.28;
        QTest::newRow("A5, 40 cards") << "A5" << 40 << QList<int>{12, 12, 12, 4} << 419.53 << 595.28;
        QTest::newRow("Label, 1 card") << "Label" << 1 << QList<int>{1} << 226.77 << 0.0;
        QTest::newRow("Label, 3 cards") << "Label" << 3 << QList<int>{3} << 226.77 << 0.0;
        QTest::newRow("Label, 40 cards") << "Label" << 40 << QList<int>{40} << 226.77 << 0.0;
        // The list holds one page with no cards, not an empty list: even without cards a file with
        // one page is written.
        QTest::newRow("no cards: one blank page") << "A4" << 0 << QList<int>{0} << a4Width << a4Height;
    }

    void layout() {
        QFETCH(QString, paper);
        QFETCH(int, cardCount);
        QFETCH(QList<int>, cardsPerPage);
        QFETCH(double, pageWidth);
        QFETCH(double, pageHeight);
        LabelSheetOptions options;
        options.paperSize = paper;
        const QString path = home.filePath(QStringLiteral("layout.pdf"));
        const LabelSheet::Outcome outcome = LabelSheet::write(cards(cardCount), options, path);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        const SheetReading sheet = readSheet(path);
        // The page count the writer reports and the one read from the file are both checked, and
        // the second also keeps the indexes in the loop within range.
        QCOMPARE(outcome.pages, cardsPerPage.size());
        QCOMPARE(sheet.pageSizes.size(), cardsPerPage.size());
        for (qsizetype page = 0; page < cardsPerPage.size(); ++page) {
            QCOMPARE(sheet.skuLines.at(page).size(), cardsPerPage.at(page));
            QVERIFY(qAbs(sheet.pageSizes.at(page).width() - pageWidth) <= 1);
            if (pageHeight > 0) {
                QVERIFY(qAbs(sheet.pageSizes.at(page).height() - pageHeight) <= 1);
            } else {
                // A label roll: the last card ends a margin (5 mm) above the page's end.
                const double lastSku =
                    sheet.skuLines.at(page).isEmpty() ? 0 : sheet.skuLines.at(page).last().bounds.bottom();
                // 14.17 pt is 5 mm. The page must leave at least that margin below the last SKU
                // line, and at most 12 pt more, so the roll neither cuts off the last card nor
                // runs on blank.
                QVERIFY(sheet.pageSizes.at(page).height() > lastSku + 14.17);
                QVERIFY(sheet.pageSizes.at(page).height() < lastSku + 14.17 + 12);
            }
        }
        // Comparing the whole list in order shows that no card is lost, doubled or moved where a
        // page ends.
        QCOMPARE(sheet.skus(), [&] {
            QStringList expected;
            for (int n = 1; n <= cardCount; ++n) {
                expected.append(QStringLiteral("SKU: S%1").arg(n, 3, 10, QLatin1Char('0')));
            }
            return expected;
        }());
    }

    // 100 rows of two copies: 200 cards of 150.63 pt in three columns, inside 20 mm margins.
    void cardsStayInTheirColumns() {
        QList<GeneratedBarcode> rows;
        for (int n = 0; n < 100; ++n) {
            rows.append(sheetRow(QStringLiteral("P%1").arg(n), 2));
        }
        const QString path = home.filePath(QStringLiteral("columns.pdf"));
        QVERIFY(LabelSheet::write(rows, LabelSheetOptions(), path).failure.isEmpty());
        const SheetReading sheet = readSheet(path);
        QCOMPARE(sheet.cardCount(), 200);
        QVERIFY(sheet.pageSizes.size() > 1);
        const double width = 150.63;
        for (const auto& page : sheet.skuLines) {
            for (qsizetype card = 0; card < page.size(); ++card) {
                const QRectF bounds = page.at(card).bounds;
                // The column comes from the card's place on its page, which works because every
                // page but the last holds full rows of three. Columns are 160.63 pt apart, so the
                // centres lie at about 132.0, 292.6 and 453.3.
                const double centre = a4Margin + (card % 3) * (width + 10) + width / 2;
                QVERIFY2(qAbs(bounds.center().x() - centre) < 1.5,
                         qPrintable(QStringLiteral("%1 centred at %2").arg(page.at(card).text).arg(bounds.center().x())));
                // The SKU line must lie wholly between the top and bottom margins, so no card runs
                // over the page's end.
                QVERIFY(bounds.top() > a4Margin && bounds.bottom() < a4Height - a4Margin);
            }
        }
    }

    // Three rows of quantity 1, 2 and 0: four cards, the copies of a row side by side.
    void quantitiesGiveCopies() {
        // A quantity of 0 still prints one card, so the rows give 1 + 2 + 1 cards.
        const QString path = home.filePath(QStringLiteral("copies.pdf"));
        QVERIFY(LabelSheet::write({sheetRow(QStringLiteral("R1"), 1), sheetRow(QStringLiteral("R2"), 2),
                                   sheetRow(QStringLiteral("R3"), 0)},
                                  LabelSheetOptions(), path)
                    .failure.isEmpty());
        QCOMPARE(readSheet(path).skus(),
                 (QStringList{"SKU: R1", "SKU: R2", "SKU: R2", "SKU: R3"}));
    }

    // A roll of labels grows with its cards up to the 14,400 pt a PDF page may have, then goes on on
    // a new page.
    void labelRollStartsNewPagesAtThePdfLimit() {
        LabelSheetOptions options;
        options.paperSize = QStringLiteral("Label");
        const QString path = home.filePath(QStringLiteral("roll.pdf"));
        // 450 cards make 150 rows of three, more than one page can hold. Only counts are needed
        // from the file, so it is read without positions.
        const LabelSheet::Outcome outcome = LabelSheet::write(cards(450), options, path);
        QVERIFY(outcome.failure.isEmpty());
        const SheetReading sheet = readSheet(path, false);
        QVERIFY(sheet.pageSizes.size() >= 2);
        QCOMPARE(sheet.cardCount(), 450);
        for (const QSizeF& size : sheet.pageSizes) {
            QVERIFY(size.height() <= LabelSheet::maxPageHeight);
        }
        // The first page must be nearly full: a roll that broke much earlier would also pass the
        // checks above.
        QVERIFY(sheet.pageSizes.first().height() > 14000);
    }

    void shownTexts_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("company, name and price") << true;
        QTest::newRow("symbol and SKU only") << false;
    }

    void shownTexts() {
        QFETCH(bool, shown);
        LabelSheetOptions options;
        // The three texts are switched together, while the SKU line has to stay in both cases.
        options.showCompanyName = shown;
        options.showProductName = shown;
        options.showPrice = shown;
        const QString path = home.filePath(QStringLiteral("texts.pdf"));
        QVERIFY(LabelSheet::write({sheetRow(QStringLiteral("T1"))}, options, path).failure.isEmpty());
        // If the file gave no pages this is an empty text, and the last check, which wants the SKU
        // whatever is shown, fails.
        const QString text = readSheet(path).pageTexts.value(0);
        QCOMPARE(text.contains(QStringLiteral("Corner Shop")), shown);
        QCOMPARE(text.contains(QStringLiteral("Tea T1")), shown);
        QCOMPARE(text.contains(QStringLiteral("Rs 150.00")), shown);
        QVERIFY(text.contains(QStringLiteral("SKU: T1")));
    }

    // However long its texts, a card keeps its bars and its SKU line on its page: a long text is cut
    // and ends in "…".
    void longTextsKeepTheBarsAndTheSku_data() {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Both texts are 5,000 characters long. The first can break at its blanks, while the
        // second has nowhere to break, so cutting only between words would not be enough for it.
        const QString words = QStringLiteral("Tea ").repeated(1250);
        const QString oneWord = QStringLiteral("T").repeated(5000);
        QTest::newRow("a name of 5,000 characters, A4") << "A4"
                                                        << "name" << words;
        QTest::newRow("a name of 5,000 letters without a blank, A4") << "A4"
                                                                     << "name" << oneWord;
        QTest::newRow("a name of 5,000 characters, A5") << "A5"
                                                        << "name" << words;
        QTest::newRow("a name of 5,000 characters, label roll") << "Label"
                                                                << "name" << words;
        QTest::newRow("a company of 5,000 characters") << "A4"
                                                       << "company" << words;
        QTest::newRow("a SKU of 300 characters") << "A4"
                                                 << "sku" << QStringLiteral("X").repeated(300);
    }

    void longTextsKeepTheBarsAndTheSku() {
        QFETCH(QString, paper);
        QFETCH(QString, field);
        QFETCH(QString, text);
        // Only the field named by the data row becomes long; a row that keeps its short SKU shows
        // that another text cannot push the SKU line away.
        GeneratedBarcode row = sheetRow(QStringLiteral("LONG-1"));
        if (field == QLatin1String("name")) {
            row.productName = text;
        } else if (field == QLatin1String("company")) {
            row.companyName = text;
        } else {
            row.sku = text;
        }
        LabelSheetOptions options;
        options.paperSize = paper;
        const QString path = home.filePath(QStringLiteral("long.pdf"));
        const LabelSheet::Outcome outcome = LabelSheet::write({row}, options, path);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        QCOMPARE(outcome.pages, 1);

        // The document is opened here directly because the test also needs the rendered page,
        // which readSheet does not give.
        QPdfDocument document;
        QCOMPARE(document.load(path), QPdfDocument::Error::None);
        const QSizeF page = document.pagePointSize(0);
        const QString shown = document.getAllText(0).text();
        // Only the four characters "SKU:" are searched for and measured, since the SKU after them
        // may itself be cut.
        const qsizetype skuAt = shown.indexOf(QStringLiteral("SKU:"));
        QVERIFY(skuAt >= 0);
        const QRectF sku = document.getSelectionAtIndex(0, static_cast<int>(skuAt), 4).boundingRectangle();
        const LabelSheet::PaperFormat format = LabelSheet::paperFormat(paper);
        QVERIFY(sku.top() > format.margin);
        QVERIFY2(sku.bottom() < page.height() - format.margin,
                 qPrintable(
                     QStringLiteral("SKU line at %1 on a page of %2").arg(sku.bottom()).arg(page.height())));

        // The bars: 40 pt high, 4 pt above the SKU line, across the card: a line through their middle
        // crosses many of them.
        constexpr int scale = 4;
        // Four pixels to the point, so that narrow bars are wide enough to be told apart from the
        // gaps between them.
        const QImage image = document.render(0, (page * scale).toSize());
        // A card has 7 pt of padding on each side. On A4 that leaves 150.63 - 14 = 136.63 pt,
        // starting at 56.69 + 7 = 63.69, so the scan runs from pixel 254 up to 801.
        const double inner = LabelSheet::cardWidth(format, options.labelsPerRow) - 14;
        const double left = format.margin + 7;
        // Going up from the top of the SKU line, 4 pt is the gap and 20 pt is half the height of
        // the bars.
        const int y = static_cast<int>((sku.top() - 4 - 20) * scale);
        int dark = 0;
        int changes = 0;
        bool wasDark = false;
        for (int x = static_cast<int>(left * scale); x < static_cast<int>((left + inner) * scale); ++x) {
            const QRgb pixel = image.pixel(x, y); // what is not drawn on is transparent
            const bool isDark = qAlpha(pixel) > 128 && qGray(pixel) < 128;
            // Each bar counts as two changes, one going in and one coming out, so 20 changes mean
            // about ten bars.
            dark += isDark ? 1 : 0;
            changes += isDark != wasDark ? 1 : 0;
            wasDark = isDark;
        }
        // Both conditions are needed: a solid block has plenty of dark pixels but at most two
        // changes, and a few hairlines change often but stay light. On A4 a fifth of the scanned
        // width is about 109 pixels.
        QVERIFY2(changes >= 20 && dark > inner * scale / 5,
                 qPrintable(QStringLiteral("%1 changes, %2 dark pixels").arg(changes).arg(dark)));
        // The long text was cut.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown.left(200)));
        // For the texts of 5,000 characters this shows that most of the text is really gone from
        // the page. The SKU of 300 would pass uncut, so there the "…" is what tells.
        QVERIFY(shown.size() < 1000);
    }

    // Every value gives a sheet; one its symbology cannot encode draws a stand-in and is logged.
    void valuesOnTheSheet_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("logged");
        QTest::newRow("letters as EAN-13") << "AB-12345" << "EAN13" << false;
        QTest::newRow("15 digits as EAN-13") << "123456789012345" << "EAN13" << false;
        QTest::newRow("QR code") << "AB-12345" << "QR Code" << false;
        QTest::newRow("Urdu as Code 128") << "چائے" << "Code128" << true;
        QTest::newRow("empty Code 128") << "" << "Code128" << true;
    }

    void valuesOnTheSheet() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(bool, logged);
        // The capture has to be in place before the sheet is made in order to see its log lines.
        LogCapture log;
        // A second, ordinary card follows the one under test, to show that a value which cannot be
        // drawn costs neither the sheet nor its neighbour.
        const std::optional<QString> path = runTask(LocalBarcodeService::instance().generateBarcodePDF(
            {sheetRow(QStringLiteral("V1"), 1, value, format), sheetRow(QStringLiteral("V2"))}, 3,
            QStringLiteral("A4"), true, true, true));
        QVERIFY(path.has_value());
        // The folder's path is escaped because it goes into a regular expression, where a dot or
        // plus in it would have a meaning of its own.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/barcodes_\\d{13}\\.pdf$")
                                        .arg(QRegularExpression::escape(home.filePath(QStringLiteral("Downloads")))))
                     .match(*path)
                     .hasMatch(),
                 qPrintable(*path));
        QCOMPARE(readSheet(*path).skus(), (QStringList{"SKU: V1", "SKU: V2"}));
        QCOMPARE(log.mentions(QStringLiteral("PDF error: ")), logged);
        QFile::remove(*path);
    }

    // An ordinary file takes the name Downloads, so the folder can be neither used nor made. The
    // service then has to give no path and log the error, not throw.
    void noFolderNoSheet() {
        QTemporaryDir otherHome;
        qputenv("HOME", otherHome.path().toUtf8());
        QFile blocker(otherHome.filePath(QStringLiteral("Downloads")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        LogCapture log;
        const std::optional<QString> path = runTask(LocalBarcodeService::instance().generateBarcodePDF(
            {sheetRow(QStringLiteral("F1"))}, 3, QStringLiteral("A4"), true, true, true));
        // HOME goes back before the checks below: a check that fails returns at once, and later
        // tests would be left with a folder that is already removed.
        qputenv("HOME", home.path().toUtf8());
        QVERIFY(!path.has_value());
        QVERIFY(log.mentions(QStringLiteral("PDF error: ")));
    }

private:
    TestEnvironment env;
    // Removed with everything in it when the test object goes. Tests reuse fixed file names here,
    // so each data row of layout writes over the sheet of the one before.
    QTemporaryDir home;
};

// Drawing and rendering text needs the GUI application object this macro makes; QTEST_GUILESS_MAIN
// would give only a core one.
QTEST_MAIN(LabelSheetTest)
#include "label_sheet_test.moc"
