/*
 * Turns events of the window, the application and a timer into calls on SyncStatus, without
 * deciding itself whether to push. The window is watched through an event filter, placed when the
 * widget is first shown and moved if its top-level window changes. One minimising can arrive both
 * through the filter and through the application's state, so SyncStatus may be told of it twice.
 */
#include "desktop_screens/sync/sync_trigger.h"

#include "providers/app_providers.h"
#include "providers/sync/sync_status.h"

#include <QEvent>
#include <QGuiApplication>
#include <QVBoxLayout>

SyncTrigger::SyncTrigger(AppProviders& providers, QWidget* pageArea, QWidget* parent)
    : QWidget(parent)
    , _status(&providers.syncStatus())
    , _pageArea(pageArea) {
    setObjectName(QStringLiteral("syncTrigger"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (pageArea != nullptr) {
        layout->addWidget(pageArea);
    }

    // The interval is in milliseconds: 300 seconds give 300000.
    _timer.setInterval(SyncStatus::periodSeconds * 1000);
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (_status) {
            _status->timerFired();
        }
    });
    _timer.start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SyncTrigger::applicationStateChanged);
}

SyncTrigger::~SyncTrigger() {
    // The window can outlive this widget or go before it, hence the QPointer.
    if (_window) {
        _window->removeEventFilter(this);
    }
}

void SyncTrigger::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    if (!_firstFrameSeen) {
        _firstFrameSeen = true;
        // showEvent() runs before the window is painted; the zero timer puts the call off until
        // the event loop runs again.
        QTimer::singleShot(0, this, [this] {
            if (_status) {
                _status->firstFrame();
            }
        });
    }
}

// window() gives the real top-level window only once this widget has been placed in it, so this
// runs at each show and not in the constructor. The old window loses the filter before the new one
// gets it.
void SyncTrigger::watchWindow() {
    QWidget* top = window();
    if (top == _window) {
        return;
    }
    if (_window) {
        _window->removeEventFilter(this);
    }
    _window = top;
    _window->installEventFilter(this);
}

bool SyncTrigger::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && _status) {
        if (event->type() == QEvent::WindowStateChange && _window->isMinimized()) {
            _status->windowMinimizedOrHidden();
        } else if (event->type() == QEvent::Hide && event->spontaneous()) {
            // Hidden by the system (not closed by the program, which hides it on its way out).
            _status->windowMinimizedOrHidden();
        } else if (event->type() == QEvent::WindowActivate) {
            _status->windowActivated();
        }
    }
    // The events are observed and passed on, not swallowed.
    return QWidget::eventFilter(watched, event);
}

void SyncTrigger::applicationStateChanged(Qt::ApplicationState state) {
    if (!_status) {
        return;
    }
    switch (state) {
    case Qt::ApplicationActive:
        _status->windowActivated();
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        _status->windowMinimizedOrHidden();
        break;
    case Qt::ApplicationInactive:
        // Minimised windows report this too; only the window's own state tells them apart.
        if (_window && _window->isMinimized()) {
            _status->windowMinimizedOrHidden();
        } else {
            _status->focusLost();
        }
        break;
    }
}
