#pragma once

#include "core/csv_import_service.h"
#include "providers/sync_report.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QObject;
class QWidget;

// What the "Sync" and "Import CSV" buttons of a list screen do alike, given the state holder's own
// steps. Each step is called only while the screen and the holder exist.
namespace ListScreenActions {

using Push = std::function<QCoro::Task<SyncReport>()>;
using Reload = std::function<QCoro::Task<void>()>;
using Import = std::function<QCoro::Task<CsvImportResult>()>;
using ResultText = std::function<QString(const CsvImportResult&)>;

// Sends the holder's unsent rows, reads the list again and tells how it went (SyncOutcome). A push
// that fails shows its cause as an error and reads nothing.
QCoro::Task<void> syncAndReload(QWidget* screen, QObject* holder, Push push, Reload reload);

// Reads a CSV file behind an "Importing..." dialog, reads the list again and shows "Import Result"
// with the summary's text; the dialog and its button take the names given. A failure shows
// "Import failed: " and the cause.
QCoro::Task<void> importAndReload(QWidget* screen, QObject* holder, Import import, Reload reload,
                                  ResultText resultText, QString resultName, QString okName);

} // namespace ListScreenActions
