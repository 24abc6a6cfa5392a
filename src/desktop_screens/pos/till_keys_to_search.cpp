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
#include <algorithm>
#include <utility>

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

// The field's text once the key's text is typed where its cursor is, over its selected text.
QString textWithKey(const QLineEdit& field, const QString& typed) {
    QString text = field.text();
    if (field.hasSelectedText()) {
        text.replace(field.selectionStart(), field.selectionLength(), typed);
    } else {
        text.insert(field.cursorPosition(), typed);
    }
    return text;
}

} // namespace

TillKeysToSearch::TillKeysToSearch(QWidget* till, QLineEdit* search, PosProvider& pos)
    : QObject(till)
    , _till(till)
    , _search(search)
    , _pos(&pos)
    , _pause(RunAlarm::timer()) {
    QCoreApplication::instance()->installEventFilter(this);
}

void TillKeysToSearch::setPauseAlarm(std::unique_ptr<RunAlarm> alarm) {
    _pause = std::move(alarm);
    if (_kept) {
        _armPause();
    }
}

void TillKeysToSearch::_armPause() {
    _pause->arm(std::chrono::milliseconds(ScanBurst::typingPause), [this] {
        // Keys the program had no time for yet were typed before the pause came: they are taken first.
        _pause->arm(std::chrono::milliseconds(0), [this] { _endKeptTyping(KeptEnd::byItsPause); });
    });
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

std::optional<Product> TillKeysToSearch::ScannedProducts::of(const QString& code) {
    const auto looked = _looked.constFind(code);
    if (looked != _looked.cend()) {
        return *looked;
    }
    // While the products load there are none to look in; the code is looked up once they are.
    std::optional<Product> product = _pos.isLoading() ? std::nullopt : _pos.productForCode(code);
    _looked.insert(code, product);
    return product;
}

bool TillKeysToSearch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease:
        _burst.keyReleased();
        return false;
    case QEvent::MouseButtonPress:
        // A click ends a typing: what is typed after it is new.
        _burst.clicked();
        _endKeptTyping();
        _paused.reset();
        return false;
    case QEvent::FocusOut:
        if (_kept && !_before.isEmpty() && watched == _before.first().field) {
            _endKeptTyping();
        }
        if (_paused && watched == _paused->before.field) {
            _paused.reset();
        }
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
    const bool toTheSearch = _belongsToTheSearch(receiver, *key);
    QWidget* landsIn = toTheSearch ? _search.data() : receiver;
    if (_kept && !key->isAutoRepeat() && _burst.pausedBefore(key->timestamp())) {
        // The kept typing was over before this key, by its pause.
        _endKeptTyping(KeptEnd::byItsPause);
    }
    // The keys typed into the field so far, when their typing is still under way there.
    const QString typedHere = _burst.isTypingInto(landsIn) ? _burst.typing() : QString();
    const quint64 typedHerePace = _burst.typingGap();
    const ScanBurst::Step step = _burst.feed(*key, landsIn);
    if (_paused && _followPausedTyping(step, *key, landsIn)) {
        return true;
    }
    if (_kept && step == ScanBurst::Step::other) {
        // Another key (Esc, an arrow, a function key) ends the kept typing, as its Enter would, and
        // does nothing else: it was pressed while the code was being typed.
        _endKeptTyping(KeptEnd::byAKey);
        return true;
    }
    if (_kept && step == ScanBurst::Step::begins) {
        // A character into another field: the kept typing is over, and the key is that field's.
        _endKeptTyping();
    }
    if (toTheSearch) {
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
    switch (step) {
    case ScanBurst::Step::begins:
        if (!_paused && !_keptOut && !typedHere.isEmpty() && _typingInto(field)) {
            // The typing there before this key ended by its pause alone: its keys stay the field's
            // figure, unless this typing turns out to be the rest of their code.
            _paused = PausedTyping{_before.first(), typedHere, false, false, typedHerePace, true};
        }
        _keptOut = false;
        _before.clear();
        if (field == nullptr) {
            return false;
        }
        _before.append(_fieldNow(field, 0));
        break;
    case ScanBurst::Step::restartsRun:
        // The keys typed before a late key stay the field's if the code turns out to begin with it;
        // none stays of a typing kept out of the field.
        if (_typingInto(field)) {
            const qsizetype late = _burst.lateKeys().last();
            FieldBefore before = _kept ? _before.first() : _fieldNow(field, late);
            before.typed = late;
            _before.append(before);
        }
        break;
    case ScanBurst::Step::continues:
        break;
    case ScanBurst::Step::ends: {
        const bool taken = _typingEnded(receiver, field);
        _paused.reset();
        return taken;
    }
    case ScanBurst::Step::ignored:
    case ScanBurst::Step::other:
        return false;
    }
    if (_kept) {
        _kept = _typing();
        _armPause();
        return true;
    }
    if (_typingInto(field) && (ScanRule::isLabelLongNumber(_burst.typing()) ||
                               ScanRule::isLabelLongNumber(textWithKey(*field, key->text())))) {
        // No amount is that long: the typing is a code (also where the field cuts what is typed to
        // a bound, as the order discount does). The field and the sale go back as they were before
        // it, and its keys stay out of the field until it ends.
        _kept = _typing();
        _keptOut = true;
        _armPause();
        _putBack(_before.first(), false);
        return true;
    }
    return false;
}

bool TillKeysToSearch::_typingEnded(QWidget* receiver, QLineEdit* field) {
    ScannedProducts products(*_pos);
    const ScanRule::NamesProduct namesProduct = [&products](const QString& code) { return products.found(code); };
    const ScanRule::Typing typing = _typing();
    if (receiver == _search) {
        // A scan replaces the text (typed into the field after a click into it, say) and names a
        // product by its whole label or SKU alone; its Enter goes no further. Typing that a code
        // does not end is searched by its Enter.
        const std::optional<QString> code = ScanRule::scannedIntoSearch(typing, namesProduct);
        if (!code) {
            return false;
        }
        _handOn(*code, products, false);
        return true;
    }
    if (!_typingInto(field)) {
        return false;
    }
    std::optional<QString> code = ScanRule::scannedIntoAmount(typing, namesProduct);
    // A code by itself, not only as long as a label with what the field held before it.
    const bool ownCode = code || ScanRule::isLabelLongNumber(typing.whole);
    _pause->cancel();
    if (std::exchange(_kept, std::nullopt) && !code) {
        // A figure as long as a label's is a code, whatever its pace: the Enter or Tab completes
        // nothing.
        code = typing.whole;
    }
    const PausedTail tail = _tailOfPausedTyping(field, typing, ownCode, products);
    if (tail != PausedTail::none) {
        const PausedTyping paused = *std::exchange(_paused, std::nullopt);
        if (tail == PausedTail::refused) {
            // The field as it was before these keys; the product the code named stays in the sale.
            _putBack(_before.first(), _tillField(field) != nullptr);
            emit tailRefused(typing.whole, paused.typed);
            return true;
        }
        _putBack(paused.before, _tillField(field) != nullptr);
        if (paused.kept) {
            emit cutCodeJoined(paused.typed);
        }
        _handOn(paused.typed + typing.whole, products, true);
        return true;
    }
    if (!code) {
        return false;
    }
    _putBack(_beforeCode(*code, typing), _tillField(field) != nullptr);
    _handOn(*code, products, true);
    return true;
}

bool TillKeysToSearch::_followPausedTyping(ScanBurst::Step step, const QKeyEvent& key, const QWidget* landsIn) {
    const bool inItsField = landsIn == _paused->before.field;
    switch (step) {
    case ScanBurst::Step::ignored:
        return false;
    case ScanBurst::Step::other: {
        const bool codesEnd = inItsField && _paused->kept && !_paused->tailBegun && ScanBurst::endsACode(key);
        _paused.reset();
        // The Enter, Tab or Line Feed of the code, stamped late: it completes nothing.
        return codesEnd;
    }
    case ScanBurst::Step::begins:
        // A typing into its field may be its tail: that is told at the typing's end. One that began
        // after the tail's own pause is not.
        if (inItsField && !_paused->tailBegun) {
            _paused->tailBegun = true;
        } else {
            _paused.reset();
        }
        return false;
    case ScanBurst::Step::continues:
    case ScanBurst::Step::restartsRun:
    case ScanBurst::Step::ends:
        if (_paused->tailBegun) {
            return false;
        }
        // The typing of a code ended by the pause's alarm goes on: by the keys' own times no pause
        // came (they reached the program late). Its Enter completes nothing (the code was handed
        // on); its characters make it longer, and it is handed on whole when it ends: what was said
        // of its first keys no longer holds.
        if (step == ScanBurst::Step::ends) {
            _paused.reset();
            return inItsField;
        }
        if (inItsField && !_paused->namedAProduct) {
            emit cutCodeJoined(_paused->typed);
        }
        _paused.reset();
        return false;
    }
    return false;
}

TillKeysToSearch::PausedTail TillKeysToSearch::_tailOfPausedTyping(const QLineEdit* field,
                                                                   const ScanRule::Typing& typing, bool ownCode,
                                                                   ScannedProducts& products) {
    if (!_paused || !_paused->tailBegun || _paused->before.field != field) {
        return PausedTail::none;
    }
    const QString whole = _paused->typed + typing.whole;
    // Keys a person types after a pause come at a person's pace; what the window system held and
    // handed on comes at once, or at the pace of the code's own keys.
    const bool atOnce = _burst.typingGap() <= std::max<quint64>(ScanRule::slowestGap, _paused->pace);
    if (!_paused->kept) {
        // Keys left in the field as a figure stay the person's, unless with this typing they are a
        // product's label, or a product's code all typed at a scanner's pace.
        const bool scannersPace = _paused->pace <= ScanRule::slowestGap && atOnce;
        const bool codeLike = ScanRule::isLabelLongNumber(whole) ||
                              (scannersPace && whole.size() >= ScanRule::productCodeChars);
        return codeLike && products.found(whole) ? PausedTail::joined : PausedTail::none;
    }
    if (ownCode) {
        // A code of its own (a label-long number, a scan by its pace), unless with the keys before
        // the pause it is a product's.
        return !_paused->namedAProduct && products.found(whole) ? PausedTail::joined : PausedTail::none;
    }
    if (_paused->namedAProduct) {
        // The code before the pause was a product's and was added: what came at once after it was
        // typed with it, and is no figure.
        return atOnce ? PausedTail::refused : PausedTail::none;
    }
    return atOnce || products.found(whole) ? PausedTail::joined : PausedTail::none;
}

void TillKeysToSearch::_endKeptTyping(KeptEnd end) {
    _pause->cancel();
    if (!_kept) {
        return;
    }
    const ScanRule::Typing typing = *std::exchange(_kept, std::nullopt);
    ScannedProducts products(*_pos);
    const std::optional<QString> scanned = ScanRule::scannedIntoAmount(
        typing, [&products](const QString& code) { return products.found(code); });
    const QString code = scanned.value_or(typing.whole);
    if (!_before.isEmpty()) {
        const FieldBefore& before = _beforeCode(code, typing);
        if (end == KeptEnd::byItsPause) {
            _paused = PausedTyping{before, code, true, products.found(code),
                                   std::min(_burst.typingGap(), ScanBurst::typingPause), false};
        }
        _putBack(before, end == KeptEnd::byAKey && _tillField(before.field) != nullptr);
    }
    _handOn(code, products, true);
}

ScanRule::Typing TillKeysToSearch::_typing() const {
    return ScanRule::Typing{_burst.typing(), {_burst.run(), _burst.slowestGap()}, _burst.headGap(),
                            _burst.lateKeys(), _burst.endedLate()};
}

const TillKeysToSearch::FieldBefore& TillKeysToSearch::_beforeCode(const QString& code,
                                                                   const ScanRule::Typing& typing) const {
    const qsizetype typed = typing.whole.size() - code.size();
    for (const FieldBefore& before : _before) {
        if (before.typed == typed) {
            return before;
        }
    }
    return _before.first();
}

bool TillKeysToSearch::_typingInto(const QLineEdit* field) const {
    return field != nullptr && !_before.isEmpty() && _before.first().field == field;
}

void TillKeysToSearch::_handOn(const QString& code, ScannedProducts& products, bool intoAmount) {
    emit scanned(code, products.of(code), intoAmount);
}

TillKeysToSearch::FieldBefore TillKeysToSearch::_fieldNow(QLineEdit* field, qsizetype typed) const {
    return FieldBefore{field, typed, field->text(), _pos->heldCart()};
}

void TillKeysToSearch::_putBack(const FieldBefore& before, bool focusTheSearch) {
    // Kept apart: what the field's and the sale's changes set off may start another typing.
    const FieldBefore was = before;
    QLineEdit* field = was.field;
    if (field == nullptr) {
        return;
    }
    if (!_tillField(field)) {
        field->setText(was.text);
        return;
    }
    emit fieldTakenBack(field);
    // The text goes back as an edit of the field, so that what the panel keeps as typed is that text
    // again; then the sale's own figures, whatever the field's rules made of the typing's keys.
    field->selectAll();
    field->insert(was.text);
    if (focusTheSearch) {
        _search->setFocus(Qt::OtherFocusReason);
    }
    _pos->takeHeldCart(was.sale);
}
