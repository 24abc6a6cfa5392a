#pragma once

#include <QTimer>
#include <QWidget>

class AppProviders;

// The wrapper inside the offline gate. It shows the page area and starts the automatic pushes of the
// synchronisation manager: after the first frame, every 300 seconds, when the network comes back,
// and when the application is resumed, paused or hidden; each only while a user is signed in and
// the machine is online.
class SyncTrigger : public QWidget {
    Q_OBJECT
public:
    static constexpr int periodSeconds = 300;

    SyncTrigger(AppProviders& providers, QWidget* pageArea, QWidget* parent = nullptr);

    QWidget* pageArea() const { return _pageArea; }
    const QTimer& periodicTimer() const { return _timer; }

    // Starts an automatic push when a user is signed in and the machine is online; true when started.
    bool pushIfReady(const QString& reason);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void networkChanged();
    void applicationStateChanged(Qt::ApplicationState state);

    AppProviders& _providers;
    QWidget* _pageArea;
    QTimer _timer;
    bool _firstFrameSeen = false;
    bool _wasOnline = true;
    Qt::ApplicationState _lastState;
};
