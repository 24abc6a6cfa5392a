#pragma once

#include "core/documents/paged_document.h"
#include "core/documents/report_export.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Turns one report (a title, an optional subtitle, its headers and its rows of texts) into a CSV
// file or an A4 landscape PDF in the user's Downloads folder, or prints it. Files are named after
// the report and the time of the export ("sales_report_2025-03-05 14-07-09.csv"); an export within
// the same second replaces the one before. The exporter shows nothing: it answers the file's path,
// or nothing when anything failed, and the screens show the toast. Large reports are written on a
// worker thread; their rows are made one at a time as they are written.
//
// CSV: the header line and one line per row, fields by the program's one CSV field writer
// (CsvText: quoted when they hold a comma, a line feed, a carriage return or a quote; a text a
// spreadsheet would run as a formula gets a leading "'"), every line ended by a line feed, UTF-8
// without byte-order mark.
//
// PDF: A4 turned to landscape (841.89 x 595.28 pt) with 24 pt margins. The first page starts with
// the title (18 pt bold) and the subtitle when there is one (10 pt grey), ruled off below; then the
// table as wide as the page, its columns sized by their content, the header row (9 pt bold white on
// teal) at the top of every page it reaches, the rows (8 pt, every second one shaded) each whole on
// one page and each exactly once, and after the last "Total records: " and the number of rows.
// Texts in characters the standard face lacks (Urdu names) are drawn in a face that has them.
class ReportExporterService {
public:
    static constexpr double pageWidth = 841.89;
    static constexpr double pageHeight = 595.28;
    static constexpr double margin = 24;

    static QCoro::Task<std::optional<QString>> exportCsv(QString baseName, ReportExport report);
    static QCoro::Task<std::optional<QString>> exportCsv(QString baseName, QStringList headers, QList<QStringList> rows);
    static QCoro::Task<std::optional<QString>> exportPdf(QString baseName, ReportExport report, QString title,
                                                         QString subtitle = QString());
    static QCoro::Task<std::optional<QString>> exportPdf(QString baseName, QStringList headers, QList<QStringList> rows,
                                                         QString title, QString subtitle = QString());
    // Lays out the same document and hands it to the print dialog (the job is named "Document"),
    // in its landscape pages whatever paper the printer proposes. Never fails: a failure is logged.
    static QCoro::Task<void> printReport(ReportExport report, QString title, QString subtitle = QString());

    // "Saved to Downloads\" and the file's name (the path cut at every slash and backslash), whatever
    // folder was used.
    static QString savedMessage(const QString& path);

    // The whole text of the CSV file.
    static QString csvText(const ReportExport& report);
    // The PDF document; printing gives it the job name "Document", a file the report's title.
    static std::shared_ptr<const PagedDocument> document(const ReportExport& report, const QString& title,
                                                         const QString& subtitle, bool forPrinting = false);

    // The folder of the exports: USERPROFILE's "Downloads", else HOME's (made when missing), else the
    // user's documents folder; nothing when there is none.
    static std::optional<QString> downloadsDirectory();
    // "2025-03-05 14-07-09".
    static QString timestamp(const QDateTime& moment);
    // The base name, "_", the time stamp and the extension (".csv" or ".pdf").
    static QString fileName(const QString& baseName, const QString& extension, const QDateTime& moment);

    // Writes the bytes as the file of that name in the export folder; its path, or nothing.
    static std::optional<QString> save(const QString& fileName, const QByteArray& bytes);

    // A list of rows as the exporter reads them.
    static ReportExport exportOf(const QStringList& headers, const QList<QStringList>& rows);
};
