#pragma once

#include "models/csv_import_result.h"
#include "providers/sync/sync_report.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class MessageDialog;
class QObject;
class QPushButton;
class QWidget;

// What the "Sync", "Import CSV" and delete actions of a list screen, and its first showing, do alike,
// given the state holder's own steps. Each step is called only while the screen and the holder exist.
namespace ListScreenActions {

using Push = std::function<QCoro::Task<SyncReport>()>;
using Reload = std::function<QCoro::Task<void>()>;
using Import = std::function<QCoro::Task<CsvImportResult>()>;
using ResultText = std::function<QString(const CsvImportResult&)>;

// Sends the holder's unsent rows, reads the list again and tells how it went (SyncOutcome). A push
// that fails shows its cause as an error and reads nothing. While a restore runs nothing is sent, and
// the error says why.
QCoro::Task<void> syncAndReload(QWidget* screen, QObject* holder, Push push, Reload reload);

// Reads a CSV file behind an "Importing..." dialog and, as soon as the import ends, shows "Import
// Result" with the summary's text; the dialog and its button take the names given. Then the list is
// read again (reload: a read that waits for no push). An import that ended early (CsvImportStopped)
// shows there too: what it stored, then "Import failed: " and the cause, which says how far the file
// got. Any other failure shows "Import failed: " and the cause.
QCoro::Task<void> importAndReload(QWidget* screen, QObject* holder, Import import, Reload reload,
                                  ResultText resultText, QString resultName, QString okName);

using Load = std::function<QCoro::Task<void>()>;

// A "Sync" button's push: the button is disabled while the holder sends, the list is read again and
// the button comes back while the screen exists. Then the toast of every list's Sync button
// (SyncOutcome); a push that fails says failedText (translated, ending in ": ") and the cause. While a
// restore runs nothing is sent, and the error says why.
QCoro::Task<void> sendThenReload(QWidget* screen, QObject* holder, QPushButton* button, Push push, Load reload,
                                 QString failedText);
using Remove = std::function<QCoro::Task<bool>()>;
using ErrorText = std::function<std::optional<QString>()>;

// The first showing of a list: reads the list, sends the unsent rows (only when the machine is online,
// with onlyOnline) and reads the list again. A failure of the send is logged after logLabel
// ("Suppliers: ") and the list stays as read.
QCoro::Task<void> loadAndPush(QWidget* screen, QObject* holder, Load load, Push push, bool onlyOnline,
                              QString logLabel);

// Asks "Delete <thing>" with the question; the dialog and its buttons are named "<name>Dialog",
// "<name>Cancel" and "<name>Confirm". confirmed runs when the user confirms, while the screen exists.
void askToDelete(QWidget* screen, const QString& title, const QString& question, const QString& name,
                 std::function<void()> confirmed);

// Asks before a row is deleted, in a dialog over the screen: Cancel ("cancelDelete") and Delete in
// red ("confirmDelete"). It deletes itself when closed; the caller connects accepted() and opens it.
// The texts arrive translated.
MessageDialog* deleteQuestion(QWidget* screen, const QString& title, const QString& question,
                              const QString& objectName);

// Deletes through the holder, then tells doneText, or the holder's error text (failedText when it
// has none).
QCoro::Task<void> deleteAndTell(QWidget* screen, QObject* holder, Remove remove, ErrorText errorText,
                                QString doneText, QString failedText);

} // namespace ListScreenActions
