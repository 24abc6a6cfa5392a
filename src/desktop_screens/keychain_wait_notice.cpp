#include "desktop_screens/keychain_wait_notice.h"

#include "core/localization/app_language.h"
#include "core/security/keychain_prompt_wait.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/progress_ring.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {
// Design units of a 1440-wide canvas.
constexpr double widest = 640;
constexpr double fromTop = 16;
} // namespace

KeychainWaitNotice::KeychainWaitNotice(QWidget* window)
    : QWidget(window)
    , _text(new QLabel(this)) {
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
    window->installEventFilter(this);
    connect(&KeychainPromptWait::instance(), &KeychainPromptWait::waitingChanged, this,
            &KeychainWaitNotice::follow);
    follow(KeychainPromptWait::instance().waiting());
}

QString KeychainWaitNotice::text() const {
    return _text->text();
}

void KeychainWaitNotice::follow(bool waiting) {
    if (!waiting) {
        hide();
        return;
    }
    // In the language of the moment.
    _text->setText(Lang::translate(QString::fromLatin1(sentence)));
    place();
    show();
    raise();
}

bool KeychainWaitNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void KeychainWaitNotice::place() {
    const QWidget* window = parentWidget();
    const double scale = window->width() > 0 ? window->width() / 1440.0 : 1.0;
    const int width = std::min(window->width() - 32, static_cast<int>(std::lround(widest * scale)));
    setFixedWidth(std::max(width, 200));
    adjustSize();
    move((window->width() - this->width()) / 2, static_cast<int>(std::lround(fromTop * scale)));
}
