#include "core/widgets/dialog_outcome.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <memory>

void DialogOutcome::tell(int code, bool finished) {
    // The first end counts: a dialog deleted after it finished ends nothing more.
    if (!_told) {
        _told = true;
        emit ended(code, finished);
    }
}

QCoro::Task<std::optional<int>> DialogOutcome::of(QDialog* dialog) {
    QPointer<QDialog> watched(dialog);
    // The relay belongs to this wait, not to the dialog, so its signal reaches the wait whatever
    // becomes of the dialog.
    std::unique_ptr<DialogOutcome> relay(new DialogOutcome);
    DialogOutcome* raw = relay.get();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(dialog, &QDialog::finished, raw, [raw](int code) { raw->tell(code, true); });
    connect(dialog, &QObject::destroyed, raw, [raw] { raw->tell(0, false); });
    dialog->open();
    const auto ending = co_await qCoro(raw, &DialogOutcome::ended);
    const auto [code, finished] = ending;
    if (watched) {
        watched->deleteLater();
    }
    if (!finished) {
        co_return std::nullopt;
    }
    co_return code;
}
