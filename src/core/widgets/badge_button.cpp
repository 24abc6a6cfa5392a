/*
 * Builds a button from child widgets in a row, leaving the text and icon of QPushButton itself
 * unset, so its looks and size come from the children. The setters store their values and pass
 * them on through three helpers: one for the icon, one for the style of the label and badge, one
 * for whether the badge shows. The icon and the ring take turns at the same place in the row,
 * depending on the busy state.
 */
#include "core/widgets/badge_button.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>

BadgeButton::BadgeButton(const QString& iconName, const QString& text, const QString& badge, QWidget* parent)
    : QPushButton(parent)
    , _iconName(iconName)
    , _text(text)
    , _icon(new QLabel(this))
    , _ring(new ProgressRing(AppTheme::primary(), 16, this))
    , _label(new QLabel(text, this))
    , _badge(new QLabel(badge, this))
    , _iconColour(AppTheme::primary())
    , _textColour(AppTheme::text())
    , _badgeText(AppTheme::textMuted())
    , _badgeFill(AppTheme::border()) {
    setCursor(Qt::PointingHandCursor);
    // The button's own text is empty, so screen readers need the name from here. It keeps the
    // original text while the button is busy.
    setAccessibleName(text);
    _label->setObjectName(QStringLiteral("badgeButtonLabel"));
    _badge->setObjectName(QStringLiteral("badgeButtonBadge"));
    for (QWidget* part : {static_cast<QWidget*>(_icon), static_cast<QWidget*>(_ring), static_cast<QWidget*>(_label),
                          static_cast<QWidget*>(_badge)}) {
        // Lets presses and hovering pass through the parts to the button beneath them.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Without this a label guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    _label->setTextFormat(Qt::PlainText);
    _badge->setTextFormat(Qt::PlainText);
    _badge->setVisible(!badge.isEmpty());
    _ring->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    // Together with the stretch at the end this keeps the parts centred; hidden parts take no room
    // in the row.
    row->addStretch();
    row->addWidget(_icon);
    row->addWidget(_ring);
    row->addWidget(_label);
    row->addWidget(_badge);
    row->addStretch();
    _paintIcon();
    _restyle();
}

void BadgeButton::setColours(const QColor& icon, const QColor& text, const QColor& badgeText, const QColor& badgeFill) {
    _iconColour = icon;
    _textColour = text;
    _badgeText = badgeText;
    _badgeFill = badgeFill;
    _ring->setColour(icon);
    _paintIcon();
    _restyle();
}

void BadgeButton::setSizes(int iconSize, int textPixels, int badgePixels) {
    _iconSize = iconSize;
    _textPixels = textPixels;
    _badgePixels = badgePixels;
    _paintIcon();
    _restyle();
}

// There is no early return, so a second call while busy can change the busy text. An empty busy
// text leaves the ring alone in the button. Ending the busy state enables the button, so a caller
// that wants it disabled for another reason must do that afterwards.
void BadgeButton::setBusy(bool busy, const QString& busyText) {
    _busy = busy;
    setEnabled(!busy);
    _icon->setVisible(!busy);
    _ring->setVisible(busy);
    _label->setText(busy ? busyText : _text);
    _showBadge();
}

void BadgeButton::setBadgeShown(bool shown) {
    if (shown == _badgeShown) {
        return;
    }
    _badgeShown = shown;
    _showBadge();
}

void BadgeButton::_showBadge() {
    // The wish set by setBadgeShown() is kept apart from the busy state: a change made while busy
    // takes effect when the work ends. A badge without text stays hidden whatever the flags say.
    _badge->setVisible(!_busy && _badgeShown && !_badge->text().isEmpty());
    // The size it asks for follows at once, for a layout that measures it right away.
    layout()->invalidate();
    updateGeometry();
}

QString BadgeButton::labelText() const {
    return _label->text();
}

QString BadgeButton::badgeText() const {
    return _badge->text();
}

bool BadgeButton::showsBadge() const {
    // isHidden() looks at this part's own flag, so the answer also holds before the window is
    // shown, when isVisible() would be false.
    return !_badge->isHidden();
}

bool BadgeButton::showsSpinner() const {
    return !_ring->isHidden();
}

QSize BadgeButton::sizeHint() const {
    // The size comes from the row, as the base class would measure its own empty text. The height
    // is at least the icon plus 16, so 34 for the default icon of 18.
    return layout()->sizeHint().expandedTo(QSize(0, _iconSize + 16));
}

QSize BadgeButton::minimumSizeHint() const {
    // The same as the preferred size, so that a layout doesn't squeeze the button until its label
    // is cut.
    return sizeHint();
}

void BadgeButton::_paintIcon() {
    _icon->setPixmap(AppIcons::pixmap(_iconName, _iconColour, _iconSize));
    _icon->setFixedSize(_iconSize, _iconSize);
}

void BadgeButton::_restyle() {
    _label->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: 600;").arg(_textColour.name()).arg(_textPixels));
    // HexArgb writes the alpha first, as Qt style sheets read it, so the badge may be translucent;
    // the label's colour above is written without its alpha.
    _badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px;"
                                         " font-size: %3px; font-weight: 600;")
                              .arg(_badgeText.name(QColor::HexArgb), _badgeFill.name(QColor::HexArgb))
                              .arg(_badgePixels));
    updateGeometry();
}
