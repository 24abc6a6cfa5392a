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

} // namespace

// A Line Feed is what other scanners send (the Linefeed key, or Ctrl+J); no field of the till takes it.
bool ScanBurst::endsACode(const QKeyEvent& key) {
    if (key.text() == QLatin1String("\n")) {
        return (key.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
    }
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Tab) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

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

bool ScanBurst::_isHeldKeyRepeat(const QKeyEvent& key) const {
    if (!key.isAutoRepeat()) {
        return false;
    }
    // X11 marks a key pressed again in the millisecond of its release as a repeat: a scanner typing
    // the same character twice ("00") may come so. A held key repeats only after the keyboard's
    // repeat delay, later than a scanner's next key, and its next repeats follow a repeat.
    const quint64 time = key.timestamp();
    const bool typedAgain = key.key() == _lastPressKey && !_lastPressHeld && time != 0 &&
                            _lastPressTime != 0 && time >= _lastPressTime &&
                            time - _lastPressTime <= ScanRule::slowestGap;
    return !typedAgain;
}

bool ScanBurst::_goesOnWithTyping(quint64 time, const QWidget* landsIn) const {
    // Without a time on either key, no pause can be told.
    return !_typing.isEmpty() && _field != nullptr && _field == landsIn &&
           (time == 0 || _lastTime == 0 || time <= _lastTime + typingPause);
}

void ScanBurst::_clear() {
    _typing.clear();
    _field = nullptr;
    _lastTime = 0;
    _runStart = 0;
    _runGap = 0;
    _typingGap = 0;
    _headGap = 0;
    _endGap = 0;
    _lateKeys.clear();
    _endedLate = false;
}

void ScanBurst::clicked() {
    _clear();
}

ScanBurst::Step ScanBurst::feed(const QKeyEvent& key, const QWidget* landsIn) {
    if (_isRepeatOfLastPress(key)) {
        return Step::ignored;
    }
    const bool heldRepeat = _isHeldKeyRepeat(key);
    _lastPress = &key;
    _lastPressTime = key.timestamp();
    _lastPressKey = key.key();
    _lastPressHeld = heldRepeat;
    if (isModifierKey(key.key())) {
        return Step::ignored;
    }
    // A held key's repeats come at the keyboard's rate, not a scanner's: they are never part of a run.
    const quint64 time = heldRepeat ? 0 : key.timestamp();
    const bool goesOn = _goesOnWithTyping(time, landsIn);
    const bool timed = goesOn && time != 0 && _lastTime != 0 && time >= _lastTime;
    // A pause that cannot be measured counts as a person's.
    const quint64 gap = timed ? time - _lastTime : typingPause;
    const bool inRun = goesOn && gap <= ScanRule::slowestGap;
    if (typesACharacter(key)) {
        Step step = Step::continues;
        if (!goesOn) {
            _clear();
            _field = landsIn;
            step = Step::begins;
        } else if (inRun) {
            _runGap = std::max(_runGap, gap);
        } else {
            _runStart = _typing.size();
            _runGap = 0;
            _headGap = _typingGap;
            _lateKeys.append(_runStart);
            step = Step::restartsRun;
        }
        if (step != Step::begins) {
            _typingGap = std::max(_typingGap, gap);
        }
        _typing += key.text();
        _lastTime = time;
        return step;
    }
    if (goesOn && endsACode(key)) {
        _endedLate = !inRun && timed;
        _endGap = gap;
        if (inRun) {
            _runGap = std::max(_runGap, gap);
        } else if (!timed) {
            // Without its pause, the key ends no run.
            _runStart = _typing.size();
            _runGap = 0;
            _headGap = _typingGap;
        }
        // The typing is over; what it was stays readable until the next key.
        _field = nullptr;
        return Step::ends;
    }
    _clear();
    return Step::other;
}
