/*
 * Mirrors the state of the SyncManager in a button made of a ring, an icon and a text. The
 * manager's changed signal and every change of scale lead to redraw, which reads the manager
 * afresh and picks one of three looks. A click starts a push through the manager, whose own signal
 * then brings the new look; the button keeps no copy of the state.
 */
#include "core/widgets/sync_status_button.h"

#include "core/shell/detached_task.h"
#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"
#include "providers/app_providers.h"
#include "providers/sync_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

SyncStatusButton::SyncStatusButton(QWidget* parent)
    : QPushButton(parent)
    , _ring(new ProgressRing(AppTheme::primary(), 16, this))
    , _icon(new QLabel(this))
    , _text(new QLabel(this)) {
    setObjectName(QStringLiteral("syncStatusButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->addWidget(_ring);
    row->addWidget(_icon);
    row->addWidget(_text);
    // The parts lie on top of the button and would otherwise take the mouse from it, so presses
    // and hovering pass through them.
    for (QWidget* part :
         {static_cast<QWidget*>(_ring), static_cast<QWidget*>(_icon), static_cast<QWidget*>(_text)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    _text->setObjectName(QStringLiteral("syncStatusText"));
    // Without providers _manager stays null: the button then looks synced and a click does
    // nothing.
    if (AppProviders* providers = AppProviders::current()) {
        _manager = &providers->syncManager();
        connect(_manager, &SyncManager::changed, this, &SyncStatusButton::redraw);
    }
    connect(this, &QPushButton::clicked, this, [this] {
        // Checked at the time of the click, so a push already running is not started a second
        // time.
        if (_manager && !_manager->isRunning()) {
            DetachedTask::start(_manager->flush(), QStringLiteral("Sync"));
        }
    });
    DesignScale::bind(this, [this, row](const DesignScale& scale) {
        row->setContentsMargins(scale.w(12), 0, scale.w(14), 0);
        row->setSpacing(scale.w(6));
        const int height = scale.h(40);
        // Padding is zero because the row's margins already keep the space around the parts.
        setStyleSheet(QStringLiteral(
                          "QPushButton { min-height: %1px; max-height: %1px; padding: 0; border-radius: %2px;"
                          " background: #FFFFFF; border: 1px solid %3; }"
                          "QPushButton:hover { background: %4; }")
                          .arg(height)
                          .arg(scale.r(10))
                          .arg(AppTheme::border().name(), AppTheme::primaryLight().name()));
        _text->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600;").arg(scale.font(13)));
        // The icon is a pixmap drawn for one scale and the minimum width depends on the fonts, so
        // both are made again.
        redraw();
    });
}

QString SyncStatusButton::caption() const {
    return _text->text();
}

// Asks for the pending count on the first showing only. The zero timer puts it off until control
// is back in the event loop, after the show event is done.
void SyncStatusButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    if (_shown) {
        return;
    }
    _shown = true;
    QTimer::singleShot(0, this, [this] {
        if (_manager) {
            _manager->refreshPendingCount();
        }
    });
}

// A running push comes before the count, so the ring shows even with changes pending. With no push
// running, a count of 3 reads "Sync (3)" and a count of 0, or no manager, reads as synced.
void SyncStatusButton::redraw() {
    const DesignScale& scale = DesignScale::instance();
    const bool running = _manager && _manager->isRunning();
    const int pending = _manager ? _manager->pendingCount() : 0;
    // Ring and icon take turns in the row; hiding the ring also stops its animation.
    _ring->setVisible(running);
    _icon->setVisible(!running);
    if (running) {
        _text->setText(Lang::translate(QStringLiteral("Syncing")));
        setToolTip(Lang::translate(QStringLiteral("Syncing…")));
    } else if (pending == 0) {
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_done"), AppTheme::success(), scale.r(20)));
        _text->setText(Lang::translate(QStringLiteral("Synced")));
        setToolTip(Lang::translate(QStringLiteral("All synced")));
    } else {
        _icon->setPixmap(AppIcons::pixmap(QStringLiteral("cloud_upload"), AppTheme::warning(), scale.r(20)));
        _text->setText(QStringLiteral("Sync (%1)").arg(pending));
        setToolTip(QStringLiteral("%1 change(s) pending — tap to sync").arg(pending));
    }
    // The button's own text is empty and QPushButton takes its size hint from that, not from the
    // layout, so the width the parts need is set by hand after each change of text.
    setMinimumWidth(layout()->sizeHint().width());
}
