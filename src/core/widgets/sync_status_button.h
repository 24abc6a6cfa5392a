#pragma once

#include <QPointer>
#include <QPushButton>

class ProgressRing;
class SyncManager;
class QLabel;

// The header's synchronisation button. While a push runs it shows a small ring and "Syncing" and
// ignores clicks; with nothing waiting a cloud-done sign and "Synced"; otherwise a cloud-upload sign
// and "Sync (n)". A click starts a push.
class SyncStatusButton : public QPushButton {
    Q_OBJECT
public:
    explicit SyncStatusButton(QWidget* parent = nullptr);

    QString caption() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    QPointer<SyncManager> _manager;
    ProgressRing* _ring;
    QLabel* _icon;
    QLabel* _text;
    bool _shown = false;
};
