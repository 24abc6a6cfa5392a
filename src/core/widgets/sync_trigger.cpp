/*
 * Starts automatic pushes on four occasions: a repeating timer, the first showing, the network
 * coming back and a change of the application's state. All of them go through pushIfReady, which
 * needs a signed-in user and a connection. An occasion missed for lack of either is not queued;
 * the next one tries again.
 */
#include "core/widgets/sync_trigger.h"

#include "core/shell/detached_task.h"
#include "providers/app_providers.h"
#include "providers/network_provider.h"
#include "providers/sync_manager.h"
#include "providers/user_provider.h"

#include <QDebug>
#include <QGuiApplication>
#include <QVBoxLayout>

SyncTrigger::SyncTrigger(AppProviders& providers, QWidget* pageArea, QWidget* parent)
    : QWidget(parent)
    , _providers(providers)
    , _pageArea(pageArea)
    , _lastState(QGuiApplication::applicationState()) {
    setObjectName(QStringLiteral("syncTrigger"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (pageArea != nullptr) {
        layout->addWidget(pageArea);
    }

    _timer.setInterval(periodSeconds * 1000);
    connect(&_timer, &QTimer::timeout, this, [this] { pushIfReady(QStringLiteral("timer")); });
    _timer.start();

    NetworkProvider& network = providers.network();
    // Recorded at the start so that the first change signal is not taken for a return when the
    // network was online all along.
    _wasOnline = network.isOnline();
    connect(&network, &NetworkProvider::changed, this, &SyncTrigger::networkChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SyncTrigger::applicationStateChanged);
}

// Answers whether a push was started, not whether it succeeded: the task runs detached and is not
// waited for.
bool SyncTrigger::pushIfReady(const QString& reason) {
    if (!_providers.user().currentUser() || !_providers.network().isOnline()) {
        return false;
    }
    qInfo().noquote() << "🔄 Automatic sync (" + reason + ")";
    DetachedTask::start(_providers.syncManager().flush(true), QStringLiteral("Automatic sync"));
    return true;
}

void SyncTrigger::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_firstFrameSeen) {
        _firstFrameSeen = true;
        // Runs from the event loop, once the show event has been handled.
        QTimer::singleShot(0, this, [this] { pushIfReady(QStringLiteral("first frame")); });
    }
}

// Pushes only on the step from offline to online; changed signals that leave the network online do
// nothing.
void SyncTrigger::networkChanged() {
    const bool online = _providers.network().isOnline();
    const bool cameBack = online && !_wasOnline;
    _wasOnline = online;
    if (cameBack) {
        pushIfReady(QStringLiteral("back online"));
    }
}

// Leaving and returning both push. Going from active to inactive and then to hidden gives two
// "paused" pushes, since each is a new state.
void SyncTrigger::applicationStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState previous = _lastState;
    _lastState = state;
    if (state == previous) {
        return;
    }
    // Resumed (active again), paused (inactive) or hidden (suspended, hidden).
    pushIfReady(state == Qt::ApplicationActive ? QStringLiteral("resumed") : QStringLiteral("paused"));
}
