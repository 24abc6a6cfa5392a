#include "desktop_screens/pos/till_keys_to_search.h"

#include "desktop_screens/pos/scan_rule.h"
#include "providers/pos_provider.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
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

} // namespace

TillKeysToSearch::TillKeysToSearch(QWidget* till, QLineEdit* search, PosProvider& pos)
    : QObject(till)
    , _till(till)
    , _search(search)
    , _pos(&pos) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool TillKeysToSearch::_isTillControl(const QWidget* widget) const {
    if (widget != _till && !_till->isAncestorOf(widget)) {
        return false;
    }
    // A dialog or menu of the till (a window of its own, or shown inside the till's) keeps its keys.
    for (const QWidget* inner = widget; inner != nullptr && inner != _till; inner = inner->parentWidget()) {
        if (inner->isWindow() || qobject_cast<const QDialog*>(inner) != nullptr) {
            return false;
        }
    }
    return _search->isVisible() && _search->isEnabled();
}

bool TillKeysToSearch::_belongsToTheSearch(QWidget* receiver, const QKeyEvent& key) const {
    return receiver != _search && ScanBurst::typesACharacter(key) && !isTextField(receiver) &&
           _isTillControl(receiver);
}

QLineEdit* TillKeysToSearch::_tillField(QWidget* widget) const {
    auto* field = qobject_cast<QLineEdit*>(widget);
    return field != nullptr && field != _search && isTextField(field) && _isTillControl(field) ? field : nullptr;
}

QLineEdit* TillKeysToSearch::_dialogAmountField(QWidget* widget) const {
    auto* field = qobject_cast<QLineEdit*>(widget);
    if (field == nullptr || field == _search || !isTextField(field) || !_till->isVisible() ||
        field->window() != _till->window() || !field->inputMethodHints().testFlag(Qt::ImhFormattedNumbersOnly)) {
        return nullptr;
    }
    for (const QWidget* inner = field->parentWidget(); inner != nullptr; inner = inner->parentWidget()) {
        if (qobject_cast<const QDialog*>(inner) != nullptr) {
            return field;
        }
    }
    return nullptr;
}

const std::optional<Product>& TillKeysToSearch::ScannedProduct::get() {
    if (!_lookedFor) {
        _lookedFor = true;
        // While the products load there are none to look in; the code is looked up once they are.
        if (!_pos.isLoading()) {
            _product = _pos.productForCode(_code);
        }
    }
    return _product;
}

bool TillKeysToSearch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        _burst.keyReleased();
        return false;
    case QEvent::FocusIn: {
        // The focus back in the search from anywhere but a click into it (or the field's own menu):
        // the next code replaces the text.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == _search && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) {
            _search->selectAll();
        }
        return false;
    }
    case QEvent::KeyPress:
        return watched->isWidgetType() && _keyPressed(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
    default:
        return false;
    }
}

bool TillKeysToSearch::_keyPressed(QWidget* receiver, QKeyEvent* key) {
    if (!_till || !_search || !_pos) {
        return false;
    }
    if (_belongsToTheSearch(receiver, *key)) {
        _burst.feed(*key, _search);
        // The whole text selected, the key replaces it; the keys after it reach the field by the focus.
        _search->setFocus(Qt::OtherFocusReason);
        _search->selectAll();
        QCoreApplication::sendEvent(_search, key);
        return true;
    }
    QLineEdit* field = _tillField(receiver);
    if (field == nullptr) {
        field = _dialogAmountField(receiver);
    }
    switch (_burst.feed(*key, receiver)) {
    case ScanBurst::Step::begins:
        _before.reset();
        if (field != nullptr) {
            _before = FieldBefore{field, field->text(), _pos->heldCart()};
        }
        return false;
    case ScanBurst::Step::endsRun: {
        const ScanRule::Run run{_burst.code(), _burst.slowestGap()};
        ScannedProduct product(*_pos, run.code);
        const ScanRule::NamesProduct namesProduct = [&product] { return product.found(); };
        if (receiver == _search) {
            // A scan replaces the text (typed into the field after a click into it, say) and names a
            // product by its whole label or SKU alone; its Enter goes no further. A code that goes
            // on with what was just typed there is that typing, and Enter searches it.
            if (_burst.followedTyping() || !ScanRule::scannedIntoSearch(run, namesProduct)) {
                return false;
            }
            _before.reset();
            emit scanned(run.code, product.get());
            return true;
        }
        if (field == nullptr || !_before || _before->field != field ||
            !ScanRule::scannedIntoAmount(run, namesProduct)) {
            return false;
        }
        _putBack(field);
        emit scanned(run.code, product.get());
        return true;
    }
    case ScanBurst::Step::continues:
    case ScanBurst::Step::other:
        return false;
    }
    return false;
}

void TillKeysToSearch::_putBack(QLineEdit* field) {
    const FieldBefore before = *_before;
    _before.reset();
    if (!_tillField(field)) {
        field->setText(before.text);
        return;
    }
    // The text goes back as an edit of the field, so that what the panel keeps as typed is that text
    // again; then the sale's own figures, whatever the field's rules made of the scan's keys.
    field->selectAll();
    field->insert(before.text);
    _search->setFocus(Qt::OtherFocusReason);
    _pos->takeHeldCart(before.sale);
}
