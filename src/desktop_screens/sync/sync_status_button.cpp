/*
 * Draws the state held by SyncStatus on a button and turns a click into the action that fits that
 * state. Each changed signal and each change of scale leads to redraw(), which sets ring, icon,
 * texts, width and visibility together. clicked() reads the state afresh and starts a sign-in, the
 * giving up of refused changes, or a push. The first two are coroutines run as detached tasks, so
 * the button can be gone before they end. The holders are kept as QPointers and belong to others.
 */
#include "desktop_screens/sync/sync_status_button.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "core/widgets/progress_ring.h"
#include "desktop_screens/auth_screens/sign_in_again_dialog.h"
#include "desktop_screens/dashboard_screen/widgets/sync_outcome.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_status.h"
#include "providers/user_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

SyncStatusButton::SyncStatusButton(SyncStatus& status, UserProvider& users, SyncManager& manager,
                                   QWidget* parent, Shown shown)
    : QPushButton(parent)
    , _status(&status)
    , _users(&users)
    , _manager(&manager)
    , _ring(new ProgressRing(AppTheme::primary(), 16, this))
    , _icon(new QLabel(this))
    , _text(new QLabel(this))
    , _when(shown) {
    setObjectName(QStringLiteral("syncStatusButton"));
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus in the field the user was working in.
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->addWidget(_ring);
    row->addWidget(_icon);
    row->addWidget(_text);
    // The child widgets cover the button's face. Transparent to the mouse, they let hover and
    // clicks through to the button itself.
    for (QWidget* part :
         {static_cast<QWidget*>(_ring), static_cast<QWidget*>(_icon), static_cast<QWidget*>(_text)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _text->setObjectName(QStringLiteral("syncStatusText"));
    connect(_status, &SyncStatus::changed, this, &SyncStatusButton::redraw);
    connect(this, &QPushButton::clicked, this, &SyncStatusButton::clicked);
    // The icon's pixmap is made for one scale and does not stretch, so a new scale needs redraw()
    // as well as new margins and a new style sheet.
    DesignScale::bind(this, [this, row](const DesignScale& scale) {
        row->setContentsMargins(scale.w(12), 0, scale.w(14), 0);
        row->setSpacing(scale.w(6));
        const int height = scale.h(40);
        // One arg(height) fills both places of %1. Minimum and maximum height are equal, which
        // fixes the height whatever the layout around the button offers.
        setStyleSheet(QStringLiteral(
                          "QPushButton { min-height: %1px; max-height: %1px; padding: 0; border-radius: %2px;"
                          " background: #FFFFFF; border: 1px solid %3; }"
                          "QPushButton:hover { background: %4; }")
                          .arg(height)
                          .arg(scale.r(10))
                          .arg(AppTheme::border().name(), AppTheme::primaryLight().name()));
        _text->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(scale.font(13)));
        redraw();
    });
}

// Read back from the label, so it is the text redraw() set last, already translated where that
// applies.
QString SyncStatusButton::caption() const {
    return _text->text();
}

void SyncStatusButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    if (_shown) {
        return;
    }
    // Set before the count is queued: a button hidden and shown again does not count a second
    // time.
    _shown = true;
    // Counted on the database reader: every screen change shows a new button, and a count of the
    // waiting rows of a large shop is no work for the interface thread.
    QTimer::singleShot(0, this, [this] {
        // The timer fires from the event loop, after the show is done; the manager may have gone
        // by then.
        if (_manager) {
            _manager->refreshPendingCountOnReader();
        }
    });
}

// The order of the checks decides the action. A running restore refuses the click before anything
// else; a missing sign-in comes before refused changes; what remains is an ordinary tap on the
// status holder.
void SyncStatusButton::clicked() {
    if (!_status || SyncOutcome::refusedWhileRestoring(this)) {
        return;
    }
    if (_status->face() == SyncStatus::Face::signInNeeded) {
        DetachedTask::start(SignInAgainDialog::signInAndSend(this, _users, _manager),
                            QStringLiteral("Sign in again"));
        return;
    }
    // When other changes wait beside the refused ones this is false, and the click goes on to
    // tap(), so the sendable changes are not held up by the question.
    if (_status->onlyRefusedWait()) {
        DetachedTask::start(offerToGiveUp(), QStringLiteral("Give up refused changes"));
        return;
    }
    _status->tap();
}

QCoro::Task<void> SyncStatusButton::offerToGiveUp() {
    // The button may be deleted while the question is open, for example by a change of screen. A
    // member must not be touched after the wait until self has been checked.
    QPointer<SyncStatusButton> self(this);
    // Taken once: the rows the user reads in the question, the rows the right to delete is checked
    // for, and the rows handed to giveUpRefused() are the same list, even if more are refused
    // meanwhile.
    const QList<RefusedRows::Row> listed = _status->refusedChanges();
    MessageDialog::Question question;
    question.title = Lang::translate(QStringLiteral("Changes the server refused"));
    question.text =
        Lang::translate(QStringLiteral("The server refused these changes for good; they cannot be sent as they are:"));
    // One row of the "orders" table is enough to choose the longer warning: for a customer, an
    // order and a product the flag goes false, true, true.
    bool salesListed = false;
    for (const RefusedRows::Row& row : listed) {
        question.listed.append(row.name);
        salesListed = salesListed || row.table == QLatin1String("orders");
    }
    question.objectName = QStringLiteral("giveUpRefusedDialog");
    question.designWidth = 560;
    // Giving up deletes them: without the right to delete every kind listed, the list is only told.
    if (const std::optional<QString> refusal = _status->giveUpRefusal(listed)) {
        question.textAfterList =
            *refusal + QLatin1Char(' ') +
            Lang::translate(QStringLiteral("An account with the right to delete them can give them up."));
        // No yes button is given a label in this case, and the answer is not looked at: nothing is
        // deleted on this path.
        question.noLabel = Lang::translate(QStringLiteral("Close"));
        question.noName = QStringLiteral("giveUpRefusedClose");
        co_await MessageDialog::ask(this, question);
        co_return;
    }
    if (salesListed) {
        question.textAfterList =
            Lang::translate(
                QStringLiteral("Give them up? Everything listed is deleted on this computer, sales included, "
                               "and leaves the reports; the stock stays as it is, and nothing that is not "
                               "listed changes.")) +
            QLatin1Char(' ') +
            Lang::translate(
                QStringLiteral("A sale given up also leaves the figures of its shift: while that shift is "
                               "open, the cash taken for it counts as over when the shift is closed."));
    } else {
        question.textAfterList = Lang::translate(
            QStringLiteral("Give them up? Everything listed is deleted on this computer and leaves the "
                           "reports; the stock stays as it is, and nothing that is not listed changes."));
    }
    question.noLabel = Lang::translate(QStringLiteral("Keep them"));
    question.noName = QStringLiteral("giveUpRefusedKeep");
    question.yesLabel = Lang::translate(QStringLiteral("Give them up"));
    question.yesName = QStringLiteral("giveUpRefusedConfirm");
    const bool givenUp = co_await MessageDialog::ask(this, question);
    // self comes first, since _status is a member of the button and can be read only while the
    // button exists. From here to the end nothing suspends, so the check holds for the rest.
    if (!self || !givenUp || !_status) {
        co_return;
    }
    // A failure is shown as a toast with its reason; the exception does not leave the coroutine.
    try {
        const int gone = _status->giveUpRefused(listed);
        AppNotifier::success(window(), Lang::translate(QStringLiteral("%1 change(s) given up")).arg(gone));
    } catch (const std::exception& error) {
        AppNotifier::error(window(), Lang::translate(QStringLiteral("The changes were not given up: %1"))
                                         .arg(AppError::messageOf(error)));
    }
}

// Safe to repeat at any time, as it sets each part from the current state and keeps nothing from
// the previous one. A status holder that has gone is drawn as synced.
void SyncStatusButton::redraw() {
    const DesignScale& scale = DesignScale::instance();
    const SyncStatus::Face face = _status ? _status->face() : SyncStatus::Face::synced;
    const bool syncing = face == SyncStatus::Face::syncing;
    _ring->setVisible(syncing);
    _icon->setVisible(!syncing);
    setEnabled(!_status || _status->canTap());
    // The syncing face has no branch here because its icon is hidden behind the ring.
    if (face == SyncStatus::Face::synced) {
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_done"), AppTheme::success(), scale.r(20)));
    } else if (face == SyncStatus::Face::pending) {
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_upload"), AppTheme::warning(), scale.r(20)));
    } else if (face == SyncStatus::Face::signInNeeded) {
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("lock"), AppTheme::warning(), scale.r(20)));
    }
    if (!_status) {
        _text->setText(Lang::translate(QStringLiteral("Synced")));
        setToolTip(Lang::translate(QStringLiteral("All synced")));
    } else if (_status->labelIsTranslated()) {
        _text->setText(Lang::translate(_status->label()));
        setToolTip(Lang::translate(_status->tooltip()));
    } else {
        // The texts that carry the count stay as they are.
        _text->setText(_status->label());
        setToolTip(_status->tooltip());
    }
    // QPushButton works out its size from its own text and icon, which are empty here, and ignores
    // a layout placed inside it. Without this width a longer caption, such as the one asking to
    // sign in again, would be cut off.
    setMinimumWidth(layout()->sizeHint().width());
    // Shown with its caption and width already set: the bar it appears in makes room for that.
    if (_when == Shown::onlyWhenSignInNeeded) {
        setVisible(face == SyncStatus::Face::signInNeeded);
    }
}
