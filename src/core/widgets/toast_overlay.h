#pragma once

#include "core/shell/toast_queue.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class ToastCard;

// The layer above the pages that shows the toast column at the top right corner of its window, one
// card per toast, oldest at the top. It only covers the cards, so the page stays usable around them.
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ToastOverlay(QWidget* window);

    ToastCard* addCard(const ToastQueue::Toast& toast);
    ToastCard* card(quint64 id) const;
    QList<ToastCard*> cards() const;

signals:
    void cardLeaving(quint64 id);
    void cardDismissed(quint64 id);

public slots:
    void removeCard(quint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Design units of a 1440-wide canvas to pixels of this window.
    double scale() const;
    void place();

    QVBoxLayout* _column = nullptr;
    QHash<quint64, QPointer<ToastCard>> _cards;
};
