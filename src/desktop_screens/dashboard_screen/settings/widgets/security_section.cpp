/*
 * Shows whether the edit copy holds a PIN and leads the user through setting one. A click starts
 * changePin, which wraps runPinFlow so that its many early ends all reach the same signal. The
 * flow passes through up to three dialogs, and after each wait it makes sure that the card and the
 * provider still exist. Only a confirmed PIN reaches updateSecurity and then saveSecurity; refresh
 * follows the provider's changed signal.
 */
#include "desktop_screens/dashboard_screen/settings/widgets/security_section.h"

#include "core/shell/detached_task.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/pin_pad_dialog.h"
#include "desktop_screens/dashboard_screen/settings/widgets/settings_controls.h"
#include "providers/settings_provider.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// An absent PIN and an empty one both count as none set.
bool draftHasPin(const SettingsProvider& settings) {
    const std::optional<QString>& pin = settings.editCopy().posPin;
    return pin.has_value() && !pin->isEmpty();
}
} // namespace

SecuritySection::SecuritySection(SettingsProvider& settings, std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent)
    , _settings(&settings)
    , _onSaved(std::move(onSaved))
    , _restoresTaken(settings.restoresTaken()) {
    QVBoxLayout* content = SettingsControls::cardOf(this, QStringLiteral("securitySection"), "Security & PIN",
                                                    QStringLiteral("shield"));

    _statusIcon = new QLabel;
    _status = new QLabel;
    _status->setObjectName(QStringLiteral("pinStatus"));
    _status->setWordWrap(true);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(_statusIcon, 0, Qt::AlignTop);
    statusRow->addWidget(_status, 1);
    content->addLayout(statusRow);
    _button = new QPushButton;
    _button->setObjectName(QStringLiteral("changePinButton"));
    _button->setProperty("variant", "primary");
    _button->setCursor(Qt::PointingHandCursor);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_button);
    buttons->addStretch();
    content->addLayout(buttons);
    DesignScale::bind(this, [statusRow](const DesignScale& scale) { statusRow->setSpacing(scale.w(10)); });

    connect(_button, &QPushButton::clicked, this,
            [this] { DetachedTask::start(changePin(), QStringLiteral("Change PIN")); });
    connect(&settings, &SettingsProvider::changed, this, &SecuritySection::refresh);
    refresh();
}

void SecuritySection::refresh() {
    if (!_settings) {
        return;
    }
    // Only whether a PIN is set is shown.
    const bool hasPin = draftHasPin(*_settings);
    // Skips the redraw when the answer is the same as before. _shownOnce is needed because _hadPin
    // starts as false: without it, a first refresh with no PIN would return here and leave the
    // card blank.
    if (_shownOnce && hasPin == _hadPin) {
        return;
    }
    _shownOnce = true;
    _hadPin = hasPin;
    const int size = DesignScale::instance().r(20);
    _statusIcon->setPixmap(hasPin
                               ? AppIcons::pixmap(QStringLiteral("check_circle"), AppTheme::success(), size)
                               : AppIcons::pixmap(QStringLiteral("error"), AppTheme::danger(), size));
    _status->setText(
        hasPin ? SettingsControls::text("POS PIN is set. It's required every time the app opens.")
               : SettingsControls::text("No PIN set yet. A 4-digit PIN is required to finish setup."));
    _button->setText(hasPin ? SettingsControls::text("Change PIN") : SettingsControls::text("Set PIN"));
    _button->setIcon(AppIcons::icon(QStringLiteral("lock"), Qt::white));
}

// Emits the signal here, once runPinFlow has returned by whichever path; only a card destroyed
// meanwhile emits nothing.
QCoro::Task<void> SecuritySection::changePin() {
    QPointer<SecuritySection> self(this);
    co_await runPinFlow();
    if (self) {
        emit pinFlowEnded();
    }
}

QCoro::Task<void> SecuritySection::runPinFlow() {
    QPointer<SecuritySection> self(this);
    QPointer<SettingsProvider> settings = _settings;
    if (!settings) {
        co_return;
    }
    // Read once for the whole flow: it decides whether the current PIN is asked and which title
    // the next dialog has.
    const bool hadPin = draftHasPin(*settings);
    if (hadPin) {
        PinAttempts& attempts = settings->pinAttempts();
        if (attempts.isWaiting()) {
            // The number goes in after the translation, so a translated text has to keep its %1.
            AppNotifier::error(this, SettingsControls::text("Too many wrong PINs. Try again in %1 s.")
                                         .arg(attempts.remainingWaitSeconds()));
            co_return;
        }
        const std::optional<QString> current = co_await showPinPadDialog(
            this, QStringLiteral("Enter current PIN"),
            SettingsControls::text("Confirm the PIN you use today before setting a new one."));
        // An empty answer ends the flow quietly and does not count as a wrong PIN.
        if (!self || !settings || !current) {
            co_return;
        }
        // Compares with the PIN in the edit copy as it is now, after the dialog, not as it was
        // when the flow began.
        if (*current != settings->editCopy().posPin.value_or(QString())) {
            settings->pinAttempts().recordWrong();
            AppNotifier::error(this, SettingsControls::text("Current PIN is incorrect."));
            co_return;
        }
        // Recorded as soon as the current PIN matches, even if the user then gives up choosing a
        // new one.
        settings->pinAttempts().recordRight();
    }
    const std::optional<QString> chosen = co_await showPinPadDialog(
        this, hadPin ? QStringLiteral("Change POS PIN") : QStringLiteral("Set your POS PIN"),
        SettingsControls::text("Enter a 4-digit PIN. You'll use it to unlock the app."));
    // An answer shorter than 4 characters ends the flow without a message, just as a closed dialog
    // does.
    if (!self || !settings || !chosen || chosen->size() < 4) {
        co_return;
    }
    const std::optional<QString> confirmed = co_await showPinPadDialog(
        this, QStringLiteral("Re-enter to confirm"), SettingsControls::text("Enter the same PIN again."));
    if (!self || !settings || !confirmed) {
        co_return;
    }
    // A mismatch ends the whole flow: the next try starts from the button, with the current PIN
    // again if one is set.
    if (*confirmed != *chosen) {
        AppNotifier::error(this, SettingsControls::text("PINs did not match. Try again."));
        co_return;
    }
    // Checked after the last dialog, because a restore may replace the settings while one is open;
    // nothing has been written up to here.
    if (SettingsControls::refusedAfterRestore(this, *settings, _restoresTaken)) {
        co_return;
    }
    settings->updateSecurity(*chosen);
    const bool saved = co_await settings->saveSecurity();
    if (self && settings) {
        SettingsControls::reportSave(this, saved, *settings, "PIN saved", _onSaved);
    }
}
