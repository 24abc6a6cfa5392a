/*
 * Reports the outcome of a restore, as a toast or as a dialog to be closed by hand. show() chooses
 * by whether the restore skipped rows, opens the dialog and suspends until it has finished. The
 * dialog's constructor reads what it needs from the SyncProvider and keeps no reference to it.
 */
#include "desktop_screens/sync/restore_result_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "providers/sync/sync_provider.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QStringList>

namespace {
QString resultText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}
} // namespace

RestoreResultDialog::RestoreResultDialog(QWidget* parent, const SyncProvider& restore, const QString& restoredText)
    : MessageDialog(parent, resultText("Restore Result"),
                    restoredText + QStringLiteral("\n\n") + resultText("These rows of the backup were not restored:"),
                    560) {
    setObjectName(QStringLiteral("restoreResultDialog"));
    QStringList lines;
    const QList<BackupRebuild::SkippedRow> named = restore.lastSkippedRows();
    lines.reserve(named.size());
    const QString line = resultText("%1: %2");
    for (const BackupRebuild::SkippedRow& row : named) {
        // Both texts go in with one arg() call: with two chained calls, a "%1" inside a row's name
        // would be replaced by the reason.
        lines.append(line.arg(row.name, row.reason));
    }
    if (!lines.isEmpty()) {
        addList(lines);
    }
    // With 25 rows skipped and 20 of them named, 5 are left for the summary below.
    const int unnamed = restore.lastSkippedTotal() - static_cast<int>(lines.size());
    if (unnamed > 0) {
        auto* rest = new QLabel(resultText("%1 more rows were not restored.").arg(unnamed) + QLatin1Char(' ') +
                                    resultText("Not restored (rows per table):") + QLatin1Char(' ') +
                                    restore.skippedSummary(),
                                this);
        rest->setObjectName(QStringLiteral("restoreResultRest"));
        rest->setWordWrap(true);
        rest->setProperty("role", "subtitle");
        addContent(rest);
    }
    addButton(resultText("OK"), QStringLiteral("restoreResultOk"), Answer::accept, true);
}

// restoredText is taken by value because a coroutine's frame keeps a copy; restore and context are
// used before the suspension and not after it.
QCoro::Task<void> RestoreResultDialog::show(QWidget* context, const SyncProvider& restore, QString restoredText) {
    if (restore.lastSkipped().isEmpty()) {
        AppNotifier::success(context, restoredText);
        co_return;
    }
    QPointer<QDialog> dialog = new RestoreResultDialog(context->window(), restore, restoredText);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog belongs to the window and may have been destroyed with it, hence the QPointer.
    // Closing does not delete it here, as WA_DeleteOnClose is not set.
    if (dialog) {
        dialog->deleteLater();
    }
}
