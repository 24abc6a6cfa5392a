/*
 * Keeps a left text margin as wide as the prefix and paints the prefix into that margin, so the
 * typed text begins after it. The margin is measured again whenever the prefix, font or style
 * changes.
 */
#include "core/widgets/prefixed_line_edit.h"

#include "core/widgets/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

PrefixedLineEdit::PrefixedLineEdit(const QString& prefix, QWidget* parent)
    : QLineEdit(parent)
    , _prefix(prefix) {
    _reserveRoom();
}

void PrefixedLineEdit::setPrefix(const QString& prefix) {
    _prefix = prefix;
    _reserveRoom();
    update();
}

void PrefixedLineEdit::_reserveRoom() {
    setTextMargins(fontMetrics().horizontalAdvance(_prefix), 0, 0, 0);
}

// The base class handles the change first; the width is then measured with the font now in force.
void PrefixedLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _reserveRoom();
    }
}

void PrefixedLineEdit::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Where the field's text area begins, before the room kept for the prefix.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    QPainter painter(this);
    painter.setPen(isEnabled() ? AppTheme::textMuted() : palette().color(QPalette::Disabled, QPalette::Text));
    // The width is the margin set by _reserveRoom, so the drawn prefix and the room kept for it
    // agree.
    const QRect room(contents.left(), contents.top(), textMargins().left(), contents.height());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, _prefix);
}
