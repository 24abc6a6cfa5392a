#include "desktop_screens/pos/till_keys_to_search.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A control the cashier types text into. Item views answer the input method too (for their own
// search by first letters), so the question is asked of the kinds of field themselves.
bool isTextField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// A key that types a visible character: not a command (Ctrl, Alt), not a blank (Space still presses
// a focused button), not Enter, Tab or an arrow.
bool typesACharacter(const QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    const QString text = key.text();
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar character : text) {
        if (!character.isPrint() || character.isSpace()) {
            return false;
        }
    }
    return true;
}

} // namespace

TillKeysToSearch::TillKeysToSearch(QWidget* till, QLineEdit* search)
    : QObject(till)
    , _till(till)
    , _search(search) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TillKeysToSearch::_belongsToTheSearch(QWidget* receiver, const QKeyEvent& key) const {
    if (!_till || !_search || receiver == _search || !typesACharacter(key) || isTextField(receiver)) {
        return false;
    }
    if (receiver != _till && !_till->isAncestorOf(receiver)) {
        return false;
    }
    // A dialog or menu of the till (a window of its own, or shown inside the till's) keeps its keys.
    for (const QWidget* widget = receiver; widget != nullptr && widget != _till; widget = widget->parentWidget()) {
        if (widget->isWindow() || qobject_cast<const QDialog*>(widget) != nullptr) {
            return false;
        }
    }
    return _search->isVisible() && _search->isEnabled();
}

bool TillKeysToSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!_belongsToTheSearch(static_cast<QWidget*>(watched), *key)) {
        return false;
    }
    // The whole text selected, the key replaces it; the keys after it reach the field by the focus.
    _search->setFocus(Qt::OtherFocusReason);
    _search->selectAll();
    QCoreApplication::sendEvent(_search, key);
    return true;
}
