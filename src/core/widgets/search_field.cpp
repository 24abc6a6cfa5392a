/*
 * Restarts a single-shot timer on each text change and, when it runs out, emits the text the field
 * holds at that moment.
 */
#include "core/widgets/search_field.h"

#include <QTimer>

SearchField::SearchField(const QString& hint, QWidget* parent)
    : IconLineEdit(hint, QStringLiteral("search"), parent)
    , _pause(new QTimer(this)) {
    _pause->setSingleShot(true);
    _pause->setInterval(pauseMs);
    connect(this, &QLineEdit::textChanged, _pause, qOverload<>(&QTimer::start));
    connect(_pause, &QTimer::timeout, this, [this] { emit searchRequested(text()); });
}

void SearchField::cancelPendingSearch() {
    _pause->stop();
}
