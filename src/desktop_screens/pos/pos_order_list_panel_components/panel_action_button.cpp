/*
 * Puts a badge label and a progress ring over a push button as child widgets, which _place()
 * positions by hand. Ready and busy are kept as separate flags, and both setters enable the button
 * only when it is ready and not busy. A call to setReady() during the busy time therefore takes
 * effect when that time ends.
 */
#include "desktop_screens/pos/pos_order_list_panel_components/panel_action_button.h"

#include "core/widgets/design_scale.h"
#include "core/widgets/progress_ring.h"

#include <QLabel>
#include <QPixmap>

PanelActionButton::PanelActionButton(const QString& text, const QString& badge, QWidget* parent)
    : QPushButton(text, parent)
    , _badge(new QLabel(badge, this))
    , _ring(new ProgressRing(QColor(Qt::white), DesignScale::instance().r(16), this))
    , _text(text) {
    setCursor(Qt::PointingHandCursor);
    _badge->setObjectName(QStringLiteral("keyBadge"));
    _badge->setTextFormat(Qt::PlainText);
    _badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    _badge->setVisible(!badge.isEmpty());
    _ring->hide();
}

void PanelActionButton::setReady(bool ready) {
    _ready = ready;
    setEnabled(_ready && !_busy);
}

void PanelActionButton::setBusy(bool busy, const QString& busyText) {
    // A repeated call stops here; otherwise a second busy call would save the blank picture over
    // the real icon.
    if (busy == _busy) {
        return;
    }
    _busy = busy;
    if (busy) {
        _icon = icon();
        // A clear picture keeps the text where it was; the ring turns over it.
        QPixmap blank(iconSize());
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
        setText(busyText);
    } else {
        setIcon(_icon);
        setText(_text);
    }
    _badge->setVisible(!busy && !_badge->text().isEmpty());
    _ring->setVisible(busy);
    setEnabled(_ready && !_busy);
    _place();
}

void PanelActionButton::setIconLeft(int pixels) {
    _iconLeft = pixels;
    _place();
}

// Counts the badge by its text, not its visibility, so the badge's share of the width stays while
// it is hidden for the busy time.
QSize PanelActionButton::sizeHint() const {
    QSize size = QPushButton::sizeHint();
    if (!_badge->text().isEmpty()) {
        size.rwidth() += _badge->sizeHint().width() + DesignScale::instance().w(8);
    }
    return size;
}

QSize PanelActionButton::minimumSizeHint() const {
    return sizeHint();
}

void PanelActionButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    _place();
}

void PanelActionButton::_place() {
    const DesignScale& scale = DesignScale::instance();
    const QSize badge = _badge->sizeHint();
    _badge->setGeometry(width() - badge.width() - scale.w(8), (height() - badge.height()) / 2, badge.width(),
                        badge.height());
    // Centres the ring on the icon: an icon 20 px wide starting at 12 and a ring of 16 give x = 12
    // + 2 = 14.
    _ring->move(_iconLeft + (iconSize().width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}
