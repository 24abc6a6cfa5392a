/*
 * Turns a report's headers and rows into CSV text or painted pages, then saves or prints the
 * result. Both file exports take the same path: the name is fixed from the current time, a worker
 * thread builds the bytes, save writes them into the export folder, and the coroutine resumes with
 * the path. Rows are fetched one at a time through rowAt, which a PDF calls twice for its first
 * 2000 rows, once to size the columns and once to draw. Printing uses the same layout without a
 * file. A std::exception is logged and becomes an empty path, or a plain return when printing.
 */
#include "services/report_exporter_service.h"

#include "core/shell/app_error.h"
#include "core/values/csv_text.h"
#include "core/documents/document_printer.h"

#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

// The layout of the document, in points.
constexpr double titleSize = 18;
constexpr double subtitleSize = 10;
constexpr double subtitleGap = 4;
constexpr double ruleBelowText = 72.0 / 25.4;      // 1 mm
constexpr double spaceAfterRule = 5 * 72.0 / 25.4; // 5 mm
constexpr double blockGap = 12;
constexpr double headerSize = 9;
constexpr double cellSize = 8;
constexpr double totalSize = 9;
// Padding on each side of a cell's text. Measuring and drawing must use the same values, or a text
// is wrapped to one width and drawn in another.
constexpr double padX = 4;
constexpr double padY = 3;
// Columns are sized by what this many rows hold (and their headers): a larger report is laid out
// the same way without measuring every cell twice.
constexpr qsizetype measuredRows = 2000;

const QColor reportTeal(0x00, 0x89, 0x7B);
const QColor reportGrey(0x61, 0x61, 0x61);
const QColor reportBorder(0xBD, 0xBD, 0xBD);
const QColor reportShade(0xF5, 0xF5, 0xF5);

// The writer's default sans-serif face, as the receipts use.
QFont reportFont(double size, bool bold = false) {
    QFont font;
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// The report as a document of landscape A4 pages, painted alike on the PDF writer and the printer.
class ReportDocument : public PagedDocument {
public:
    ReportDocument(ReportExport report, QString title, QString subtitle, bool forPrinting)
        : _report(std::move(report))
        , _title(std::move(title))
        , _subtitle(std::move(subtitle))
        , _forPrinting(forPrinting) {}

    // Only the document's name changes for printing; the heading on the page is painted from
    // _title in both cases.
    QString title() const override { return _forPrinting ? QStringLiteral("Document") : _title; }
    QSizeF pageSize(QPaintDevice&) const override {
        return {ReportExporterService::pageWidth, ReportExporterService::pageHeight};
    }

    // Lays out and draws in one pass: y is the top of the next free space, and each drawing helper
    // answers the height it used. Without rows the page still gets the heading, the header row and
    // "Total records: 0".
    void paint(QPainter& painter, QPagedPaintDevice& device) const override {
        const double left = ReportExporterService::margin;
        const double width = ReportExporterService::pageWidth - 2 * ReportExporterService::margin;
        const double bottom = ReportExporterService::pageHeight - ReportExporterService::margin;
        double y = ReportExporterService::margin;

        // The heading block, on the first page only.
        const QFont titleFont = reportFont(titleSize, true);
        y += drawText(painter, device, QRectF(left, y, width, 0), titleFont, _title, Qt::AlignLeft, Qt::black);
        if (!_subtitle.isEmpty()) {
            y += subtitleGap;
            y += drawText(painter, device, QRectF(left, y, width, 0), reportFont(subtitleSize), _subtitle,
                          Qt::AlignLeft, reportGrey);
        }
        y += ruleBelowText;
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(QPointF(left, y), QPointF(left + width, y));
        y += spaceAfterRule + blockGap;

        const QList<double> widths = columnWidths(device, width);
        const QFont headerFont = reportFont(headerSize, true);
        const QFont cellFont = reportFont(cellSize);
        const auto headerHeight = rowHeight(device, widths, _report.headers, headerFont);
        y += drawRow(painter, widths, left, y, headerHeight, _report.headers, headerFont, true, false);
        for (qsizetype index = 0; index < _report.rowCount; ++index) {
            // The cap is the room below a repeated header: with bottom at 571.28, a margin of 24
            // and a header 17 points high, it is 530.28. A capped row therefore fits on a fresh
            // page.
            const QStringList cells = _report.rowAt(index);
            // A row taller than a page is cut at the page's foot rather than lost.
            const double height = std::min(rowHeight(device, widths, cells, cellFont), bottom - ReportExporterService::margin - headerHeight);
            // The room is checked before drawing, so a row moves to the next page instead of being
            // split. A row 15 points high at y 560 would end at 575, past 571.28, so it is drawn
            // on a new page under a repeated header.
            if (y + height > bottom) {
                device.newPage();
                y = ReportExporterService::margin;
                y += drawRow(painter, widths, left, y, headerHeight, _report.headers, headerFont, true, false);
            }
            // Shading follows the row's number in the report, counted from 0, so rows 1 and 3 are
            // shaded and a page break does not restart the pattern.
            y += drawRow(painter, widths, left, y, height, cells, cellFont, false, index % 2 == 1);
        }
        y += blockGap;
        const QFont totalFont = reportFont(totalSize);
        const QString total = QStringLiteral("Total records: ") + QString::number(_report.rowCount);
        // When one more line does not fit, the total goes on a further page, without the header
        // row.
        if (y + QFontMetricsF(totalFont, &device).height() > bottom) {
            device.newPage();
            y = ReportExporterService::margin;
        }
        drawText(painter, device, QRectF(left, y, width, 0), totalFont, total, Qt::AlignLeft, reportGrey);
    }

private:
    // Draws wrapped text from the box's top; answers its height.
    static double drawText(QPainter& painter, QPaintDevice& device, const QRectF& box, const QFont& font,
                           const QString& text, Qt::Alignment align, const QColor& colour) {
        // Only the box's position and width count; callers pass a height of 0, which the measured
        // height replaces.
        const double height = textHeight(device, font, box.width(), text);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(box.x(), box.y(), box.width(), height), static_cast<int>(align) | Qt::TextWordWrap, text);
        return height;
    }

    static double textHeight(QPaintDevice& device, const QFont& font, double width, const QString& text) {
        const QFontMetricsF metrics(font, &device);
        if (text.isEmpty()) {
            return metrics.height();
        }
        // The width is held to at least 1, since a column narrower than its padding would give a
        // negative one. The height of 1e6 leaves room for as many lines as the text needs.
        return metrics
            .boundingRect(QRectF(0, 0, std::max(1.0, width), 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, text)
            .height();
    }

    // Each column's share of the width follows the widest text it holds (header or cell).
    QList<double> columnWidths(QPaintDevice& device, double width) const {
        // The headers decide the number of columns: cells beyond the last header are neither
        // measured nor drawn.
        const qsizetype columns = _report.headers.size();
        QList<double> natural(columns, 0.0);
        const QFontMetricsF header(reportFont(headerSize, true), &device);
        const QFontMetricsF cell(reportFont(cellSize), &device);
        for (qsizetype column = 0; column < columns; ++column) {
            natural[column] = header.horizontalAdvance(_report.headers.at(column));
        }
        // A wider text after the measured rows does not widen its column; it wraps, because
        // rowHeight measures each row as it is drawn.
        for (qsizetype index = 0; index < std::min(_report.rowCount, measuredRows); ++index) {
            const QStringList cells = _report.rowAt(index);
            for (qsizetype column = 0; column < columns && column < cells.size(); ++column) {
                natural[column] = std::max(natural[column], cell.horizontalAdvance(cells.at(column)));
            }
        }
        // Each column gets 8 points of padding, then all are scaled to fill the table's width.
        // Widest texts of 92 and 192 points become 100 and 200, and at a width of 793.89 the
        // columns come out as 264.63 and 529.26. The same step shrinks columns that are too wide
        // together.
        double sum = 0;
        for (double& value : natural) {
            value += 2 * padX;
            sum += value;
        }
        for (double& value : natural) {
            value = sum > 0 ? value * width / sum : width / static_cast<double>(columns);
        }
        return natural;
    }

    static double rowHeight(QPaintDevice& device, const QList<double>& widths, const QStringList& cells,
                            const QFont& font) {
        // Starts from one line, so a row of blank cells keeps its height; the tallest wrapped cell
        // then decides. value() answers an empty text for a cell that a short row lacks.
        double height = QFontMetricsF(font, &device).height();
        for (qsizetype column = 0; column < widths.size(); ++column) {
            height = std::max(height, textHeight(device, font, widths.at(column) - 2 * padX, cells.value(column)));
        }
        return height + 2 * padY;
    }

    static double drawRow(QPainter& painter, const QList<double>& widths, double left, double top, double height,
                          const QStringList& cells, const QFont& font, bool header, bool shaded) {
        double x = left;
        painter.setFont(font);
        for (qsizetype column = 0; column < widths.size(); ++column) {
            const QRectF box(x, top, widths.at(column), height);
            if (header) {
                painter.fillRect(box, reportTeal);
            } else if (shaded) {
                painter.fillRect(box, reportShade);
            }
            painter.setPen(QPen(reportBorder, 1));
            painter.drawRect(box);
            painter.setPen(header ? QColor(Qt::white) : QColor(Qt::black));
            const int align = (header ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
            // The clip keeps a text taller than a capped row from running over its neighbours.
            // Saving and restoring the painter ends the clip with this cell; otherwise the next
            // one would be clipped to this box.
            painter.save();
            painter.setClipRect(box);
            painter.drawText(box.adjusted(padX, padY, -padX, -padY), align | Qt::TextWordWrap | Qt::TextWrapAnywhere,
                             cells.value(column));
            painter.restore();
            x += widths.at(column);
        }
        return height;
    }

    ReportExport _report;
    QString _title;
    QString _subtitle;
    bool _forPrinting;
};

// mkpath also makes missing parent folders. A plain file named Downloads fails both tests, and the
// answer is then nothing.
std::optional<QString> exportFolderUnder(const QString& base) {
    const QString folder = QDir(base).filePath(QStringLiteral("Downloads"));
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        return folder;
    }
    return std::nullopt;
}

} // namespace

QString ReportExporterService::csvText(const ReportExport& report) {
    QString text;
    text.append(CsvText::row(report.headers));
    for (qsizetype index = 0; index < report.rowCount; ++index) {
        text.append(CsvText::row(report.rowAt(index)));
    }
    return text;
}

std::shared_ptr<const PagedDocument> ReportExporterService::document(const ReportExport& report, const QString& title,
                                                                     const QString& subtitle, bool forPrinting) {
    return std::make_shared<ReportDocument>(report, title, subtitle, forPrinting);
}

std::optional<QString> ReportExporterService::downloadsDirectory() {
    // The profile folder first, then the home folder; when the one that is set cannot give a
    // Downloads folder, the documents folder (the next variable is not tried).
    for (const char* variable : {"USERPROFILE", "HOME"}) {
        const QString base = qEnvironmentVariable(variable);
        // A variable that is unset or holds only spaces passes the turn to the next one.
        if (base.trimmed().isEmpty()) {
            continue;
        }
        if (const std::optional<QString> folder = exportFolderUnder(base)) {
            return folder;
        }
        break;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !(QFileInfo(documents).isDir() || QDir().mkpath(documents))) {
        return std::nullopt;
    }
    return documents;
}

QString ReportExporterService::timestamp(const QDateTime& moment) {
    // The fixed locale keeps the digits the same whatever the system's language, and the time has
    // hyphens because Windows allows no colon in a file name.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QString ReportExporterService::fileName(const QString& baseName, const QString& extension, const QDateTime& moment) {
    return baseName + QLatin1Char('_') + timestamp(moment) + extension;
}

QString ReportExporterService::savedMessage(const QString& path) {
    QString name = path;
    // The later of the two separators wins: in "D:/a\b.csv" they stand at 2 and 4, so the name is
    // "b.csv". Without either, both searches give -1 and the path stays whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) {
        name = name.mid(cut + 1);
    }
    return QStringLiteral("Saved to Downloads\\") + name;
}

std::optional<QString> ReportExporterService::save(const QString& fileName, const QByteArray& bytes) {
    try {
        const std::optional<QString> folder = downloadsDirectory();
        if (!folder) {
            throw AppError(QStringLiteral("there is no folder for the exports"));
        }
        const QString path = QDir(*folder).filePath(fileName);
        // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed
        // write leaves an earlier file of that name as it was. The tests stop at the first
        // failure, and a short write counts as one.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            throw AppError(file.errorString());
        }
        if (!QFileInfo::exists(path)) {
            throw AppError(QStringLiteral("the file is missing after writing"));
        }
        return path;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Report export failed: " + AppError::messageOf(error);
    }
    return std::nullopt;
}

ReportExport ReportExporterService::exportOf(const QStringList& headers, const QList<QStringList>& rows) {
    ReportExport report;
    report.headers = headers;
    report.rowCount = rows.size();
    // The rows are captured by value, because rowAt is called on the worker thread after the
    // caller's list may be gone.
    report.rowAt = [rows](qsizetype index) { return rows.at(index); };
    return report;
}

namespace {

// The file written on a worker thread; its path, or nothing.
std::optional<QString> writeReportFile(const ReportExport& report, const QString& name, const QString& title,
                                       const QString& subtitle, bool pdf) {
    // Runs off the interface thread, so rowAt must not use anything that belongs to that thread
    // alone. Catching here gives the future an empty path to hold; otherwise result() would raise
    // the error in the waiting coroutine.
    try {
        const QByteArray bytes = pdf ? ReportExporterService::document(report, title, subtitle)->toPdf()
                                     : ReportExporterService::csvText(report).toUtf8();
        return ReportExporterService::save(name, bytes);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Report export failed: " + AppError::messageOf(error);
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> ReportExporterService::exportCsv(QString baseName, ReportExport report) {
    // The name is made before the worker starts, so it carries the time of the request, not of the
    // finished file.
    const QString name = fileName(baseName, QStringLiteral(".csv"), QDateTime::currentDateTime());
    QFuture<std::optional<QString>> written = QtConcurrent::run(&writeReportFile, report, name, QString(), QString(), false);
    co_await written;
    co_return written.result();
}

QCoro::Task<std::optional<QString>> ReportExporterService::exportCsv(QString baseName, QStringList headers,
                                                                     QList<QStringList> rows) {
    // Passing a ReportExport picks the overload above, so both forms share one way of writing.
    ReportExport report = exportOf(headers, rows);
    std::optional<QString> path = co_await exportCsv(std::move(baseName), std::move(report));
    co_return path;
}

QCoro::Task<std::optional<QString>> ReportExporterService::exportPdf(QString baseName, ReportExport report, QString title,
                                                                     QString subtitle) {
    const QString name = fileName(baseName, QStringLiteral(".pdf"), QDateTime::currentDateTime());
    QFuture<std::optional<QString>> written = QtConcurrent::run(&writeReportFile, report, name, title, subtitle, true);
    co_await written;
    co_return written.result();
}

QCoro::Task<std::optional<QString>> ReportExporterService::exportPdf(QString baseName, QStringList headers,
                                                                     QList<QStringList> rows, QString title,
                                                                     QString subtitle) {
    ReportExport report = exportOf(headers, rows);
    std::optional<QString> path =
        co_await exportPdf(std::move(baseName), std::move(report), std::move(title), std::move(subtitle));
    co_return path;
}

QCoro::Task<void> ReportExporterService::printReport(ReportExport report, QString title, QString subtitle) {
    try {
        // The coroutine's own pointer keeps the document alive while the printing is awaited.
        const std::shared_ptr<const PagedDocument> printed = document(report, title, subtitle, true);
        co_await DocumentPrinter::printWithInstalled(printed);
    } catch (const std::exception& error) {
        qWarning().noquote() << "Report print failed: " + AppError::messageOf(error);
    }
}
