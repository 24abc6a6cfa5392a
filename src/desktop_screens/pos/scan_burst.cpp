#include "desktop_screens/pos/scan_burst.h"

#include "desktop_screens/pos/scan_rule.h"

#include <QKeyEvent>
#include <algorithm>

namespace {

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

// Enter, or Tab (many scanners are set to send it instead), with no modifier.
bool endsACode(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Tab) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool ScanBurst::typesACharacter(const QKeyEvent& key) {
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

bool ScanBurst::_isRepeatOfLastPress(const QKeyEvent& key) const {
    return &key == _lastPress && key.timestamp() == _lastPressTime && key.key() == _lastPressKey;
}

void ScanBurst::_clear() {
    _characters.clear();
    _field = nullptr;
    _lastTime = 0;
    _gapSoFar = 0;
}

ScanBurst::Step ScanBurst::feed(const QKeyEvent& key, const QWidget* landsIn) {
    if (_isRepeatOfLastPress(key)) {
        return Step::other;
    }
    _lastPress = &key;
    _lastPressTime = key.timestamp();
    _lastPressKey = key.key();
    if (isModifierKey(key.key())) {
        return Step::other;
    }
    const quint64 time = key.timestamp();
    const bool timed = time != 0 && !key.isAutoRepeat();
    const bool soon = timed && !_characters.isEmpty() && _field == landsIn && time >= _lastTime &&
                      time - _lastTime <= ScanRule::slowestGap;
    const quint64 gap = soon ? std::max(_gapSoFar, time - _lastTime) : 0;
    if (timed && typesACharacter(key)) {
        const Step step = soon ? Step::continues : Step::begins;
        if (!soon) {
            _characters.clear();
            _field = landsIn;
            _followsTyping = _typedIn == landsIn && time >= _typedTime && time - _typedTime <= typingPause;
        }
        _characters += key.text();
        _lastTime = time;
        _gapSoFar = gap;
        _typedIn = landsIn;
        _typedTime = time;
        return step;
    }
    const bool ended = soon && endsACode(key) && _characters.size() >= ScanRule::shortestCode;
    _code = ended ? _characters : QString();
    _slowestGap = ended ? gap : 0;
    _followedTyping = ended && _followsTyping;
    _clear();
    _typedIn = nullptr;
    return ended ? Step::endsRun : Step::other;
}
