/*
 * Runs the sync, import, first load and delete flows of a list screen, mostly as coroutines. The
 * screen or the holder may be destroyed while a flow is suspended, so each coroutine keeps both in
 * QPointers and tests them after waiting: messages need the screen, reading the list needs the
 * holder. The steps come in as functions taken by value, so the coroutine owns its copies across
 * suspensions. The two delete dialogs are built by plain functions, apart from the deletion
 * itself.
 */
#include "desktop_screens/dashboard_screen/widgets/list_screen_actions.h"

#include "core/shell/app_error.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "desktop_screens/dashboard_screen/widgets/working_dialog.h"
#include "models/csv_import_stopped.h"

#include "core/network/network_helper.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

// "Import failed: " and its cause, in the window's language.
QString failedImport(const QString& cause) {
    return Lang::translate(QStringLiteral("Import failed:")) + QLatin1Char(' ') + cause;
}

} // namespace

QCoro::Task<void> ListScreenActions::syncAndReload(QWidget* screen, QObject* holder, Push push,
                                                   Reload reload) {
    QPointer<QWidget> self(screen);
    QPointer<QObject> rows(holder);
    if (!rows || SyncOutcome::refusedWhileRestoring(screen)) {
        co_return;
    }
    SyncReport report;
    try {
        report = co_await push();
    } catch (const std::exception& error) {
        // The cause is told only if the screen is still there, and the flow ends without a reload;
        // sendThenReload differs, as it reads the list even after a failed push.
        if (self) {
            AppNotifier::error(self, AppError::messageOf(error));
        }
        co_return;
    }
    if (!self || !rows) {
        co_return;
    }
    // The list is read before the outcome is told, and the screen is tested again since this wait
    // may outlast it.
    co_await reload();
    if (self) {
        SyncOutcome::notify(self, report);
    }
}

QCoro::Task<void> ListScreenActions::importAndReload(QWidget* screen, QObject* holder, Import import,
                                                     Reload reload, ResultText resultText, QString resultName,
                                                     QString okName) {
    QPointer<QWidget> self(screen);
    QPointer<QObject> rows(holder);
    // The dialog deletes itself on close and may also go with its window, so it is held weakly and
    // tested before finish is called.
    QPointer<WorkingDialog> working(
        new WorkingDialog(Lang::translate(QStringLiteral("Importing...")), screen->window()));
    working->setAttribute(Qt::WA_DeleteOnClose);
    working->open();
    CsvImportResult summary;
    // An import that ended early keeps what it stored: the list is read again and the result shows
    // with the failure, which says how far the file got.
    QString stoppedBy;
    try {
        summary = co_await import();
    } catch (const CsvImportStopped& stopped) {
        summary = stopped.kept();
        stoppedBy = failedImport(stopped.message());
    } catch (const std::exception& error) {
        if (working) {
            working->finish();
        }
        if (self) {
            AppNotifier::error(self, failedImport(AppError::messageOf(error)));
        }
        // Nothing was summarised here, so there is no result dialog and no new read of the list.
        co_return;
    }
    if (working) {
        working->finish();
    }
    if (!self) {
        co_return;
    }
    // The result shows as soon as the import ends; the list is read again beneath it.
    QString text = resultText(summary);
    // An empty stoppedBy means the import ran to its end. Otherwise the dialog shows the summary,
    // a blank line and then the failure.
    if (!stoppedBy.isEmpty()) {
        text += QStringLiteral("\n\n") + stoppedBy;
    }
    auto* result =
        new MessageDialog(self->window(), Lang::translate(QStringLiteral("Import Result")), text, 460);
    result->setObjectName(resultName);
    result->setAttribute(Qt::WA_DeleteOnClose);
    result->addButton(Lang::translate(QStringLiteral("OK")), okName, MessageDialog::Answer::accept, true);
    // open() returns at once, unlike exec(), which is what lets the reload below start while the
    // dialog is still up.
    result->open();
    if (rows) {
        co_await reload();
    }
}

QCoro::Task<void> ListScreenActions::loadAndPush(QWidget* screen, QObject* holder, Load load, Push push,
                                                 bool onlyOnline, QString logLabel) {
    QPointer<QWidget> self(screen);
    QPointer<QObject> rows(holder);
    if (!rows) {
        co_return;
    }
    // This first read needs no network, so when onlyOnline stops the flow below, the list has
    // already been loaded.
    co_await load();
    if (!self || !rows) {
        co_return;
    }
    if (onlyOnline && !NetworkHelper::isConnected()) {
        co_return;
    }
    try {
        // The report is dropped, so a first showing tells the user nothing about the send. A
        // failure is only logged, and the second read still runs after it.
        co_await push();
    } catch (const std::exception& error) {
        qWarning().noquote() << logLabel + AppError::messageOf(error);
    }
    if (self && rows) {
        co_await load();
    }
}

void ListScreenActions::askToDelete(QWidget* screen, const QString& title, const QString& question,
                                    const QString& name, std::function<void()> confirmed) {
    auto* message = new MessageDialog(screen->window(), title, question, 440);
    message->setObjectName(name + QStringLiteral("Dialog"));
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->addButton(Lang::translate(QStringLiteral("Cancel")), name + QStringLiteral("Cancel"),
                       MessageDialog::Answer::reject, false);
    QPushButton* confirm = message->addButton(Lang::translate(QStringLiteral("Delete")), name + QStringLiteral("Confirm"),
                                              MessageDialog::Answer::accept, false);
    confirm->setStyleSheet(QStringLiteral("background: #EF4444; color: #FFFFFF; font-weight: 700; border: none;"));
    // The screen is the connection's context: the dialog hangs on the window and could outlive the
    // screen, but once the screen is gone the connection is too. confirmed must hold a function,
    // as calling an empty one throws.
    QObject::connect(message, &QDialog::accepted, screen, [confirmed] { confirmed(); });
    message->open();
}

// Unlike askToDelete, this neither connects nor opens the dialog. Because it deletes itself on
// close, the returned pointer must not be used after that.
MessageDialog* ListScreenActions::deleteQuestion(QWidget* screen, const QString& title,
                                                 const QString& question, const QString& objectName) {
    auto* dialog = new MessageDialog(screen, title, question, 420);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("cancelDelete"),
                      MessageDialog::Answer::reject, false);
    QPushButton* remove =
        dialog->addButton(Lang::translate(QStringLiteral("Delete")), QStringLiteral("confirmDelete"),
                          MessageDialog::Answer::accept, false);
    remove->setProperty("variant", "destructive");
    return dialog;
}

QCoro::Task<void> ListScreenActions::deleteAndTell(QWidget* screen, QObject* holder, Remove remove,
                                                   ErrorText errorText, QString doneText, QString failedText) {
    QPointer<QWidget> self(screen);
    QPointer<QObject> rows(holder);
    if (!rows) {
        co_return;
    }
    bool deleted = false;
    deleted = co_await remove();
    if (!self || !rows) {
        co_return;
    }
    if (deleted) {
        AppNotifier::success(self, doneText);
    } else {
        // The error text is asked for only now, after the removal has ended, and needs the holder
        // alive. failedText steps in when there is no value; a present but empty text would be
        // shown as it is.
        AppNotifier::error(self, errorText().value_or(failedText));
    }
}

QCoro::Task<void> ListScreenActions::sendThenReload(QWidget* screen, QObject* holder, QPushButton* button, Push push,
                                                    Load reload, QString failedText) {
    QPointer<QWidget> self(screen);
    QPointer<QObject> rows(holder);
    QPointer<QPushButton> pressed(button);
    if (!rows || SyncOutcome::refusedWhileRestoring(screen)) {
        co_return;
    }
    // The button must not be null here. After the first wait it is reached only through the
    // QPointer.
    button->setEnabled(false);
    // Stays empty when the push throws, and that decides between the outcome and the error at the
    // end.
    std::optional<SyncReport> report;
    QString failure;
    try {
        report = co_await push();
    } catch (const std::exception& error) {
        failure = AppError::messageOf(error);
        qWarning().noquote() << failedText + failure;
    }
    // Runs after success and failure alike, and even when the screen has gone, as long as the
    // holder exists. It stands after the handler because co_await is not allowed inside a catch
    // block.
    if (rows) {
        co_await reload();
    }
    if (!self) {
        co_return;
    }
    // Enabled again only after the reload, so the button cannot start a second send while the
    // first flow is still running.
    if (pressed) {
        pressed->setEnabled(true);
    }
    if (report) {
        SyncOutcome::notify(self, *report);
    } else {
        AppNotifier::error(self, failedText + failure);
    }
}
