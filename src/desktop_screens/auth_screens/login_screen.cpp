/*
 * Builds the sign-in form and carries a sign-in through to the account's first screen. The first
 * show starts a check for a PIN-only entry, unless the form was asked for; a click starts login(),
 * which awaits the provider, offers a cloud restore and then hands over to HomeLanding and
 * PinLockScreen. The form keeps no record of running work: the change signals of both providers
 * lead to one refresh that reads their state again. The screen can be destroyed while a coroutine
 * waits, so the coroutines test a guarded pointer before they touch it again.
 */
#include "desktop_screens/auth_screens/login_screen.h"

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_navigator.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/auth_illustration.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/icon_line_edit.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/auth_screens/auth_form.h"
#include "desktop_screens/auth_screens/auth_timings.h"
#include "desktop_screens/auth_screens/home_landing.h"
#include "desktop_screens/auth_screens/pin_lock_screen.h"
#include "desktop_screens/sync/restore_progress_dialog.h"
#include "desktop_screens/sync/restore_result_dialog.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// "Restore your data?": answers true for "Restore"; "Not now" and any other way out answer false.
QCoro::Task<bool> askRestore(QWidget* context) {
    MessageDialog::Question question;
    question.title = Lang::translate(QStringLiteral("Restore your data?"));
    question.text = Lang::translate(QStringLiteral("This device has no data yet. Your account has a cloud backup — "
                                                   "restore it now to get your products, sales and customers back."));
    question.objectName = QStringLiteral("restoreDialog");
    question.noLabel = Lang::translate(QStringLiteral("Not now"));
    question.noName = QStringLiteral("restoreNotNow");
    question.yesLabel = Lang::translate(QStringLiteral("Restore"));
    question.yesName = QStringLiteral("restoreAccept");
    co_return co_await MessageDialog::ask(context, question);
}

// What the page waits for while the cloud backup is looked at: how much of it has come when that is
// known.
QString backupLookText(const SyncProvider& sync) {
    const qint64 received = sync.lookReceived();
    const qint64 total = sync.lookTotal();
    // The total decides the wording and guards the division: with no total the megabytes so far
    // are shown, and before the first byte just the notice that the backup is being looked for.
    if (total > 0) {
        // Held within 0 and 100 should more arrive than was announced: 150 of 200 bytes gives 75,
        // while 210 of 200 gives 105 and shows as 100.
        const qint64 percent = std::clamp<qint64>(received * 100 / total, 0, 100);
        return Lang::translate(QStringLiteral("Downloading your cloud backup… %1 %")).arg(percent);
    }
    if (received > 0) {
        // One decimal, in units of 1024 × 1024 bytes: 1572864 bytes show as 1.5 MB.
        return Lang::translate(QStringLiteral("Downloading your cloud backup… %1 MB"))
            .arg(QString::number(static_cast<double>(received) / (1024.0 * 1024.0), 'f', 1));
    }
    return Lang::translate(QStringLiteral("Looking for your cloud backup…"));
}

} // namespace

LoginScreen::LoginScreen(const SignInHolders& holders, QWidget* parent)
    : QWidget(parent)
    , _holders(holders) {
    setObjectName(QStringLiteral("LoginScreen"));
    auto* form = new AuthForm(this);
    form->addTitle(Lang::translate(QStringLiteral("Sign In")));
    form->addSubtitle(
        Lang::translate(QStringLiteral("Access the Vazurir POS panel using your email and passcode.")));

    _identifier = new IconLineEdit(Lang::translate(QStringLiteral("Enter your email or username")),
                                   QStringLiteral("person"));
    _identifier->setObjectName(QStringLiteral("identifierField"));
    form->addField(Lang::translate(QStringLiteral("Email or Username *")), _identifier);

    _password = IconLineEdit::password(Lang::translate(QStringLiteral("Enter your password")));
    _password->setObjectName(QStringLiteral("passwordField"));
    form->addField(Lang::translate(QStringLiteral("Password *")), _password);

    _rememberMe = new QCheckBox(Lang::translate(QStringLiteral("Remember Me")));
    _rememberMe->setObjectName(QStringLiteral("rememberMe"));
    _rememberMe->setCursor(Qt::PointingHandCursor);
    form->addSpacing(16);
    form->addWidget(_rememberMe);

    _signIn = new BusyButton(Lang::translate(QStringLiteral("Sign In")));
    _signIn->setObjectName(QStringLiteral("signInButton"));
    form->addSpacing(20);
    form->addWidget(_signIn);
    DesignScale::bind(_signIn, [this](const DesignScale& scale) { _signIn->setFixedHeight(scale.h(50)); });
    // After a sign-in that may be offered a restore, the page says that it looks at the cloud
    // backup, and how much of it has come, until it asks.
    _backupLook = new QLabel;
    _backupLook->setObjectName(QStringLiteral("backupLookStatus"));
    _backupLook->setProperty("role", "muted");
    _backupLook->setAlignment(Qt::AlignCenter);
    _backupLook->setWordWrap(true);
    _backupLook->hide();
    form->addSpacing(10);
    form->addWidget(_backupLook);

    form->addLinkLine(Lang::translate(QStringLiteral("Don't have an account? ")),
                      Lang::translate(QStringLiteral("Register")), QStringLiteral("registerLink"), [this] {
                          if (AppNavigator* navigator = AppNavigator::of(this)) {
                              navigator->pushReplacementNamed(AppRoutes::remoteRegister);
                          }
                      });
    form->addFooter();
    form->finish();

    auto* illustration = new AuthIllustration(
        Lang::translate(QStringLiteral("Welcome back 👋")),
        Lang::translate(
            QStringLiteral("Sign in to manage sales, inventory, shifts and reports — all in one place.")),
        {Lang::translate(QStringLiteral("Inventory")), Lang::translate(QStringLiteral("Reports")),
         Lang::translate(QStringLiteral("Receipts"))},
        this);
    AuthForm::splitScreen(this, form, illustration);

    // The holders may lack a provider. The form is built all the same, but without the user
    // provider login() returns at once.
    if (UserProvider* users = _holders.user) {
        // A remembered e-mail fills the form again, as long as remember-me was left on.
        const QString savedEmail = users->rememberedEmail();
        if (!savedEmail.isEmpty()) {
            _identifier->setText(savedEmail);
            _rememberMe->setChecked(true);
        }
        connect(users, &UserProvider::changed, this, &LoginScreen::showWhatRuns);
    }
    if (SyncProvider* sync = _holders.sync) {
        connect(sync, &SyncProvider::changed, this, &LoginScreen::showWhatRuns);
    }
    // The signals report later changes only, so work that already runs when the form opens has to
    // be picked up here.
    showWhatRuns();
    connect(_signIn, &QPushButton::clicked, this,
            [this] { DetachedTask::start(login(), QStringLiteral("Login")); });
}

// Reads the whole state afresh on each call, so it does not matter which provider changed or how
// often. The busy state set here is also what login() tests to turn away a second start.
void LoginScreen::showWhatRuns() {
    const bool looking = _holders.sync && _holders.sync->isLookingAtBackup();
    _signIn->setBusy((_holders.user && _holders.user->isLoading()) || looking);
    if (looking) {
        _backupLook->setText(backupLookText(*_holders.sync));
    }
    _backupLook->setVisible(looking);
}

void LoginScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget is shown again; the flag keeps the PIN-only check
    // to the first one.
    if (_shown) {
        return;
    }
    _shown = true;
    // After the first frame: the arguments of the push are known by then.
    QTimer::singleShot(0, this,
                       [this] { DetachedTask::start(pinOnlyRedirect(), QStringLiteral("PIN-only entry")); });
}

QCoro::Task<void> LoginScreen::pinOnlyRedirect() {
    // Callers that have just signed an account out pass forceForm. Without it the new form would
    // try at once to resume a remembered user by PIN.
    if (AppNavigator::argumentsOf(this).value(QStringLiteral("forceForm")).toBool()) {
        _redirectDecided = true;
        co_return;
    }
    // The PIN-only entry may replace this screen while it is awaited, so the flag is written only
    // if the screen is still there.
    QPointer<LoginScreen> self(this);
    co_await PinLockScreen::tryPinOnlyEntry(this, _holders);
    if (self) {
        _redirectDecided = true;
    }
}

QCoro::Task<void> LoginScreen::login() {
    // The button is busy during the sign-in and during the look at the backup, so a second click
    // in either phase ends here.
    if (!_holders.user || _signIn->isBusy()) {
        co_return;
    }
    if (_identifier->text().isEmpty() || _password->text().isEmpty()) {
        AppNotifier::warning(this, Lang::translate(QStringLiteral("Please fill all fields")));
        co_return;
    }
    QPointer<LoginScreen> self(this);
    UserProvider& users = *_holders.user;
    // The identifier loses its surrounding blanks, while the password goes exactly as typed. The
    // arguments are read from the fields before the wait, so later typing does not change this
    // attempt.
    const bool signedIn =
        co_await users.loginUser(_identifier->text().trimmed(), _password->text(), _rememberMe->isChecked());
    if (!self) {
        co_return;
    }
    // Success needs both the provider's answer and a current user, because the steps below read
    // the user's role. Otherwise the provider's own message is shown, with a general one when it
    // has none.
    if (!signedIn || !users.currentUser()) {
        AppNotifier::error(this,
                           Lang::translate(users.errorMessage().value_or(QStringLiteral("Login failed"))));
        co_return;
    }
    // Started on its own and not awaited, so a slow or failing push of local changes does not hold
    // up the sign-in.
    if (_holders.syncManager) {
        DetachedTask::start(_holders.syncManager->flush(), QStringLiteral("Sync after login"));
    }
    // The offer comes before the home screen opens, since it needs this page for its dialogs.
    // Whether it restores, is declined or fails, the sign-in goes on.
    co_await offerCloudRestore();
    if (!self) {
        co_return;
    }
    AppNotifier::success(this, Lang::translate(QStringLiteral("Login successful!")));
    co_await QCoro::sleepFor(AuthTimings::afterSuccess);
    // The user is tested again because the session may have ended during the pause, and the next
    // line dereferences it.
    if (!self || !users.currentUser()) {
        co_return;
    }
    const HomeRoute home = HomeLanding::of(*users.currentUser(), users);
    if (!home.route.isEmpty()) {
        co_await PinLockScreen::route(this, _holders, home.route);
    } else if (home.refusal) {
        co_await HomeLanding::turnAway(this, _holders.user, *home.refusal);
    }
}

QCoro::Task<void> LoginScreen::offerCloudRestore() {
    // Only an owner is offered the restore; for other roles the sign-in goes on without a look at
    // the backup.
    if (!_holders.user || !_holders.sync || !_holders.user->currentUser() ||
        _holders.user->currentUser()->role != QLatin1String("owner")) {
        co_return;
    }
    SyncProvider& sync = *_holders.sync;
    // Comes before the look because a computer that already holds business data gets no offer,
    // which spares it the download.
    if (!sync.holdsNoBusinessData()) {
        co_return;
    }
    QPointer<LoginScreen> self(this);
    // The screen and the provider can go away independently, so each has its own guard; the plain
    // reference may be used only after the guard has been tested.
    QPointer<SyncProvider> holder(&sync);
    // A new account has nothing to restore: offered only when the backup holds the shop's rows.
    const bool worthRestoring = co_await sync.backupHoldsBusinessRows();
    if (!self || !holder) {
        co_return;
    }
    // A false answer covers both a backup with nothing to offer and a look that failed. Only the
    // failure is reported, as the user can still restore from Settings.
    if (!worthRestoring) {
        if (const std::optional<QString> failure = sync.lookError()) {
            AppNotifier::error(this, Lang::translate(QStringLiteral("Your cloud backup could not be checked (%1). "
                                                                    "You can restore it from Settings."))
                                         .arg(Lang::translate(*failure)));
        }
        co_return;
    }
    const bool restore = co_await askRestore(this);
    // The provider is tested first and by itself: when the page has gone during the question, the
    // received backup still has to be dropped below.
    if (!holder) {
        co_return;
    }
    if (!self || !restore) {
        // The backup the offer looked at is not wanted.
        holder->forgetReceivedBackup();
        co_return;
    }
    // A QCoro task runs as soon as it is called, up to its first suspension. The restore is
    // therefore under way when the progress dialog is attached, and it is awaited only afterwards;
    // awaiting it here would show the dialog too late.
    QCoro::Task<bool> restoring = sync.restoreFromCloud();
    // The restore of a big shop takes minutes: its steps show over the window meanwhile.
    RestoreProgressDialog::showWhileRestoring(this, sync);
    const bool restored = co_await std::move(restoring);
    if (!self) {
        co_return;
    }
    if (restored) {
        // The count stands between two separately translated words: 1250 rows read "Restored 1250
        // records".
        const QString restoredText = Lang::translate(QStringLiteral("Restored")) + QLatin1Char(' ') +
                                     QString::number(sync.lastTotalRows()) + QLatin1Char(' ') +
                                     Lang::translate(QStringLiteral("records"));
        co_await RestoreResultDialog::show(this, sync, restoredText);
    } else {
        AppNotifier::error(this, Lang::translate(sync.errorText().value_or(
                                     QStringLiteral("Restore failed. You can retry from Settings."))));
    }
}
