#pragma once

#include "core/shell/toast_queue.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QMouseEvent;
class QToolButton;
class QVBoxLayout;
class ToastCard;

// The layer above the pages that shows the toast column at the top right corner of its window, one
// card per toast, oldest at the top. It only covers the cards, and takes no click meant for what lies
// under them: a click on a card reaches the control under it (the header's buttons, say) as if no
// toast were there. A card's cross closes it where the click would reach no control (a page's
// background, a label); over a button the button wins. The cross is found by where the press lands,
// before the widget under it gets the press.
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
    // A press on a card's cross over no control (and its release) is the cross's: it closes the card
    // on the release.
    bool _crossTakes(QObject* receiver, const QMouseEvent& mouse);
    // Design units of a 1440-wide canvas to pixels of this window.
    double scale() const;
    void place();

    QVBoxLayout* _column = nullptr;
    QHash<quint64, QPointer<ToastCard>> _cards;
    // The cross a press landed on, until its release.
    QPointer<QToolButton> _pressedCross;
};
