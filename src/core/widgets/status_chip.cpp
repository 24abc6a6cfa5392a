/*
 * Shows an icon and a text in a pill whose colours follow _good. setState and setSizes store their
 * values and call _restyle, which rebuilds icon, sheet and margins from the members, so they may
 * be called in either order.
 */
#include "core/widgets/status_chip.h"

#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

StatusChip::StatusChip(const QString& objectName, QWidget* parent)
    : QFrame(parent)
    , _icon(new QLabel(this))
    , _text(new QLabel(this)) {
    // Set before _restyle runs, because the sheet selects the chip by this name.
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground, true);
    _text->setObjectName(objectName + QStringLiteral("Text"));
    // Text that looks like markup is shown as written.
    _text->setTextFormat(Qt::PlainText);
    auto* row = new QHBoxLayout(this);
    row->addWidget(_icon);
    row->addWidget(_text);
    _restyle();
}

void StatusChip::setState(const QString& iconName, const QString& text, bool good) {
    _iconName = iconName;
    _good = good;
    _text->setText(text);
    setProperty("good", good);
    _restyle();
}

void StatusChip::setSizes(int height, int iconSize, int textPixels, int sidePadding) {
    _height = height;
    _iconSize = iconSize;
    _textPixels = textPixels;
    _sidePadding = sidePadding;
    _restyle();
}

QString StatusChip::text() const {
    return _text->text();
}

void StatusChip::_restyle() {
    const QColor colour = _good ? AppTheme::success() : AppTheme::danger();
    const QColor tint = _good ? QColor(0xDC, 0xFC, 0xE7) : QColor(0xFE, 0xE2, 0xE2);
    // No icon is drawn before a state names one.
    if (!_iconName.isEmpty()) {
        _icon->setPixmap(AppIcons::pixmap(_iconName, colour, _iconSize));
    }
    // The name limits the background to the chip itself and the text rule to its labels. Half the
    // height as radius rounds the ends fully: height 36 gives 18.
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; min-height: %4px; max-height: %4px; }"
                                 "#%1 QLabel { color: %5; font-size: %6px; font-weight: 700; }")
                      .arg(objectName(), tint.name())
                      .arg(_height / 2)
                      .arg(_height)
                      .arg(colour.name())
                      .arg(_textPixels));
    layout()->setContentsMargins(_sidePadding, 0, _sidePadding + 2, 0);
    layout()->setSpacing(6);
}
