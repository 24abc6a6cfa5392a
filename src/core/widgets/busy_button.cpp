/*
 * Swaps the text for a ring child while work runs and puts it back afterwards; setBusy() makes the
 * swap, and every resize centres the ring again.
 */
#include "core/widgets/busy_button.h"

#include "core/widgets/progress_ring.h"

#include <QResizeEvent>

BusyButton::BusyButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , _ring(new ProgressRing(Qt::white, 20, this))
    , _text(text) {
    setProperty("variant", "primary");
    setCursor(Qt::PointingHandCursor);
    _ring->hide();
}

void BusyButton::setBusy(bool busy) {
    // Needed for more than speed: a second setBusy(true) would save the text already emptied
    // below, and the real one would be lost.
    if (busy == _busy) {
        return;
    }
    if (busy) {
        // Read now rather than at construction, so a text set in the meantime comes back too.
        _text = text();
    }
    _busy = busy;
    setEnabled(!busy);
    setText(busy ? QString() : _text);
    _ring->setVisible(busy);
    placeRing();
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    placeRing();
}

void BusyButton::placeRing() {
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}
