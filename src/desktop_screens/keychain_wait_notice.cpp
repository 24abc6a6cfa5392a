/*
 * Shows or hides a card over the window according to what KeychainWait reports. Each change of
 * waiting leads to follow(), which picks a sentence at once, arms an alarm to say one later, or
 * falls silent. The sentence in _said is the state shared by the rest: null means silent,
 * otherwise it is translated again on a language change and the card is placed anew.
 */
#include "desktop_screens/keychain_wait_notice.h"

#include "core/localization/app_language.h"
#include "core/security/keychain_wait.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/progress_ring.h"
#include "providers/locale_provider.h"
#include "providers/sync/run_alarm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Design units of a 1440-wide canvas.
constexpr double widest = 640;
constexpr double fromTop = 16;
} // namespace

KeychainWaitNotice::KeychainWaitNotice(QWidget* window, const LocaleProvider& locale)
    : QWidget(window)
    , _text(new QLabel(this))
    , _moment(RunAlarm::timer()) {
    setObjectName(QStringLiteral("keychainWaitNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#keychainWaitNotice { background: %1; border: 1px solid %2; border-radius: 10px; }"
                       " QLabel { color: %3; font-weight: 600; }")
            .arg(AppTheme::surface().name(), AppTheme::primary().name(), AppTheme::text().name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    row->addWidget(new ProgressRing(AppTheme::primary(), 22, this), 0, Qt::AlignVCenter);
    _text->setWordWrap(true);
    row->addWidget(_text, 1);
    hide();
    window->installEventFilter(this);
    connect(&KeychainWait::instance(), &KeychainWait::waitingChanged, this, &KeychainWaitNotice::follow);
    connect(&locale, &LocaleProvider::changed, this, &KeychainWaitNotice::retranslate);
    // Picks up a wait that began before this card existed and so sent no signal to it.
    follow();
}

KeychainWaitNotice::~KeychainWaitNotice() = default;

QString KeychainWaitNotice::text() const {
    return _said != nullptr ? _text->text() : QString();
}

void KeychainWaitNotice::setMomentAlarm(std::unique_ptr<RunAlarm> alarm) {
    // An armed alarm is carried over by letting follow() arm the new one, which starts the moment
    // afresh.
    const bool armed = _moment->isArmed();
    _moment->cancel();
    _moment = std::move(alarm);
    if (armed) {
        follow();
    }
}

// The prompt takes precedence over a waiting answer, and with neither the card is hidden.
void KeychainWaitNotice::follow() {
    const KeychainWait& wait = KeychainWait::instance();
    if (wait.waiting(KeychainWait::Kind::Prompt)) {
        // A person has the prompt in front of them: said at once.
        _moment->cancel();
        say(promptSentence);
        return;
    }
    if (!wait.waiting(KeychainWait::Kind::Answer)) {
        _moment->cancel();
        silence();
        return;
    }
    // Already said: going on would hide the card and start the delay again.
    if (_said == answerSentence) {
        return;
    }
    // A call waits: said once it has waited a moment without an answer.
    silence();
    // An alarm already running is left alone, so further changes do not push the sentence back.
    if (!_moment->isArmed()) {
        _moment->arm(moment, [this] {
            // The state is read again when the alarm rings, since it may have changed since
            // arming.
            const KeychainWait& now = KeychainWait::instance();
            if (now.waiting(KeychainWait::Kind::Answer) && !now.waiting(KeychainWait::Kind::Prompt)) {
                say(answerSentence);
            }
        });
    }
}

void KeychainWaitNotice::say(const char* sentence) {
    // Must be set before retranslate(), which does nothing while it is null.
    _said = sentence;
    retranslate();
    show();
    raise();
}

void KeychainWaitNotice::silence() {
    _said = nullptr;
    hide();
}

void KeychainWaitNotice::retranslate() {
    if (_said == nullptr) {
        return;
    }
    _text->setText(Lang::translate(QString::fromLatin1(_said)));
    place();
}

bool KeychainWaitNotice::eventFilter(QObject* watched, QEvent* event) {
    // A hidden card is skipped because say() places it again before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

// In a window 1440 wide the card is 640 wide at x 400, y 16; at 720 it is 320 wide at x 200, y 8.
// It keeps 16 pixels free on each side until the minimum width of 200 prevails.
void KeychainWaitNotice::place() {
    const QWidget* window = parentWidget();
    const double scale = window->width() > 0 ? window->width() / 1440.0 : 1.0;
    const int width = std::min(window->width() - 32, static_cast<int>(std::lround(widest * scale)));
    // The width comes before adjustSize() because the height of the wrapped text depends on it.
    setFixedWidth(std::max(width, 200));
    adjustSize();
    move((window->width() - this->width()) / 2, static_cast<int>(std::lround(fromTop * scale)));
}
