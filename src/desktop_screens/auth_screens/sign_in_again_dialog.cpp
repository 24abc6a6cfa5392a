/*
 * Asks for the password in a dialog and lets the caller wait for the result as a coroutine.
 * signInAndSend opens the dialog and suspends until it finishes, while each submitted password
 * runs confirmInDialog as a task of its own. That task accepts the dialog only when the token was
 * renewed, and otherwise shows a refusal and leaves it open for another try. The accepted result
 * is what lets signInAndSend start the push.
 */
#include "desktop_screens/auth_screens/sign_in_again_dialog.h"

#include "core/localization/app_language.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/auth_screens/password_prompt.h"
#include "providers/session_password.h"
#include "providers/sync/sync_manager.h"
#include "providers/user_provider.h"

#include <QCoroSignal>
#include <QDebug>
#include <QLineEdit>
#include <QPointer>

namespace {
// The weak pointers and the password are taken by value, so the coroutine's frame holds its own
// copies while it is suspended. Cancelling can remove the dialog during the confirmation, so the
// pointers are tested again afterwards.
QCoro::Task<void> confirmInDialog(QPointer<MessageDialog> dialog, QPointer<PasswordPrompt> prompt,
                                  QPointer<UserProvider> users, QString password) {
    if (!users || !dialog || !prompt) {
        co_return;
    }
    prompt->setBusy(true);
    const SessionPassword::Outcome outcome = co_await SessionPassword::confirm(*users, password);
    if (!dialog || !prompt) {
        co_return;
    }
    prompt->setBusy(false);
    // Tested before accepted, because a renewed token is the one outcome that closes the dialog.
    if (outcome.tokenRenewed) {
        dialog->accept();
        co_return;
    }
    if (outcome.accepted) {
        // Right password, but only this computer could say so: still no token.
        prompt->showRefusal(Lang::translate(QStringLiteral(
            "The account server could not be reached. Try again when this computer is online.")));
        co_return;
    }
    prompt->showRefusal(Lang::translate(outcome.message));
}
} // namespace

QCoro::Task<bool> SignInAgainDialog::signInAndSend(QWidget* context, QPointer<UserProvider> users,
                                                   QPointer<SyncManager> manager) {
    if (!users || !context || !users->currentUser()) {
        co_return false;
    }
    QPointer<QWidget> caller(context);
    const User user = *users->currentUser();
    // The account is named by its email, or by the username when the email is empty; with neither,
    // the text is empty.
    const QString account = user.email.isEmpty() ? user.username.value_or(QString()) : user.email;
    auto* message = new MessageDialog(
        context->window(), Lang::translate(QStringLiteral("Sign in again")),
        Lang::translate(
            QStringLiteral("Changes made on this computer wait to be sent, and this session has no "
                           "sign-in to send them with. Enter the password of %1."))
            .arg(account),
        460);
    message->setObjectName(QStringLiteral("signInAgainDialog"));
    QPointer<MessageDialog> dialog(message);
    QPointer<PasswordPrompt> prompt(new PasswordPrompt(message));
    message->addContent(prompt);
    message->addButton(Lang::translate(QStringLiteral("Cancel")), QStringLiteral("signInAgainCancel"),
                       MessageDialog::Answer::reject, false);
    QObject::connect(prompt, &PasswordPrompt::submitted, message,
                     [dialog, prompt, users](const QString& password) {
                         DetachedTask::start(confirmInDialog(dialog, prompt, users, password),
                                             QStringLiteral("Sign in again"));
                     });
    // open returns at once, unlike exec, so the focus can be set and the coroutine can then wait
    // for finished without a nested event loop.
    dialog->open();
    prompt->field()->setFocus();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return false;
    }
    // The result is read before the dialog is handed over for deletion. Closing it in any way
    // other than accept counts as not signed in.
    const bool signedIn = dialog->result() == QDialog::Accepted;
    dialog->deleteLater();
    if (!signedIn) {
        co_return false;
    }
    qInfo().noquote() << "Signed in again → sending what waits";
    if (caller) {
        AppNotifier::success(caller,
                             Lang::translate(QStringLiteral("Signed in again. Sending the changes…")));
    }
    // The push is started and not awaited, so true means that the session can send, not that the
    // changes have arrived. If the calling screen has gone, only the notice above is left out.
    if (manager) {
        DetachedTask::start(manager->flush(false), QStringLiteral("Sync"));
    }
    co_return true;
}
