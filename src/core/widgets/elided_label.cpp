/*
 * Keeps the whole text apart from the shown one, and cuts it afresh from the whole whenever the
 * text, width, font or style changes, so a widened label regains what it had lost.
 */
#include "core/widgets/elided_label.h"

#include <QEvent>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    _full = text;
    setToolTip(text);
    _cut();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    _cut();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        _cut();
    }
}

void ElidedLabel::_cut() {
    const int room = contentsRect().width();
    const QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, room);
    // Setting a text makes the layout measure again, so an unchanged one is left alone.
    if (shown != text()) {
        setText(shown);
    }
}
