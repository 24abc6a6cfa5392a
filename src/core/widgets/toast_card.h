#pragma once

#include "core/shell/toast_queue.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QToolButton;
class QVariantAnimation;

// The card of one toast: it fades and slides in, stays for its kind's time, then leaves the same way
// (or earlier, by its close button) and reports that it is gone.
class ToastCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int animationMs = 260;

    ToastCard(const ToastQueue::Toast& toast, double scale, QWidget* parent = nullptr);

    quint64 toastId() const { return _id; }
    AppNotifType type() const { return _type; }
    QString message() const;
    bool isLeaving() const { return _leaving; }
    // The cross that dismisses it.
    QToolButton* closeButton() const { return _close; }

    // Starts the exit; further calls do nothing.
    void dismiss();

signals:
    // The exit has begun.
    void leaving(quint64 id);
    // The exit is over; the card can go.
    void dismissed(quint64 id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyProgress(double progress);

    quint64 _id;
    AppNotifType _type;
    QWidget* _body = nullptr;
    QToolButton* _close = nullptr;
    QGraphicsOpacityEffect* _opacity = nullptr;
    QVariantAnimation* _animation = nullptr;
    QTimer _timer;
    bool _leaving = false;
    double _slide = 0.0;
};
