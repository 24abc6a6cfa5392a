#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AppProviders;
class SyncStatus;

// The wrapper inside the offline gate. It shows the page area and passes the events that may start
// an automatic push to the sync status holder (which decides): the first frame, the 300-second
// timer, the window minimised or hidden, and the program active again.
class SyncTrigger : public QWidget {
    Q_OBJECT
public:
    SyncTrigger(AppProviders& providers, QWidget* pageArea, QWidget* parent = nullptr);
    ~SyncTrigger() override;

    QWidget* pageArea() const { return _pageArea; }
    const QTimer& periodicTimer() const { return _timer; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void watchWindow();

    QPointer<SyncStatus> _status;
    QWidget* _pageArea;
    QPointer<QWidget> _window;
    QTimer _timer;
    bool _firstFrameSeen = false;
};
