#pragma once

#include <QPointer>
#include <QPushButton>

class ProgressRing;
class SyncStatus;
class QLabel;

// The header's synchronisation button; it shows what the sync status holder says. While a push runs
// a small ring and "Syncing", and it is disabled; with nothing waiting a cloud-done sign and
// "Synced"; otherwise a cloud-upload sign and "Sync (n)". A click starts a push.
class SyncStatusButton : public QPushButton {
    Q_OBJECT
public:
    explicit SyncStatusButton(QWidget* parent = nullptr);

    QString caption() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    QPointer<SyncStatus> _status;
    ProgressRing* _ring;
    QLabel* _icon;
    QLabel* _text;
    bool _shown = false;
};
