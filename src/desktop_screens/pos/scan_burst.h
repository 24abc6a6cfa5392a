#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <algorithm>

class QEvent;
class QKeyEvent;

// Gathers what a barcode scanner may have typed: a scanner types a whole code, each key soon after
// the one before, and ends it with Enter (or Tab, or a Line Feed). ScanRule tells what was scanned.
// The times are the key events' own, stamped when the keys were pressed, so keys that waited while
// the till was busy keep their pace.
//
// The till feeds it every key press with the widget the key lands in, and tells it of every click.
// - A typing is the characters typed into one widget, each at most typingPause after the one
//   before, with no other key and no click between them (Shift and the other modifier keys aside: a
//   scanner holds Shift for capitals). A key without a time (one a program made) goes on with the
//   typing of its widget, as no pause can be measured.
// - Its run is its last characters, each at most ScanRule::slowestGap after the one before: a
//   scanner's keys. A key that came later than that (a late key: the machine was busy, the scanner
//   hesitated) starts the run again; so does a key without a time, or a held key's repeats. A held
//   key repeats only after the keyboard's repeat delay: a key the window system marks as a repeat
//   that comes at most ScanRule::slowestGap after the same key typed (X11 marks so a key pressed
//   again in the millisecond of its release, as a scanner types "00") is typed again, with its time.
// - An Enter or Tab with no modifier (or a Line Feed), at most typingPause after the typing's last
//   character, ends the typing: typing() and run() tell what was typed. The run includes that key
//   when it came at most ScanRule::slowestGap after the last character; a later one ended it late
//   (endedLate()). A key without a time, or after a character without one, ends no run: the run is
//   empty.
class ScanBurst {
public:
    // Characters typed into a widget less than this many milliseconds apart, whatever their pace,
    // are one typing: a run that comes that soon after characters typed there goes on with them.
    static constexpr quint64 typingPause = 1000;

    enum class Step {
        // A modifier key, or a key press already fed seen again: nothing changes.
        ignored,
        // A key that is neither a character of a typing nor the key that ends one: a typing under
        // way is over.
        other,
        // The first character of a typing, which begins its run.
        begins,
        // A further character of it, in its run.
        continues,
        // A further character of it that came late: the run begins again with it.
        restartsRun,
        // The Enter (or Tab, or Line Feed) that ends a typing; typing(), run() and slowestGap()
        // tell it.
        ends,
    };

    // A key press landing in the widget. The same press seen again on its way (passed up to a
    // parent, or sent on once more) is recognised and is "ignored".
    Step feed(const QKeyEvent& key, const QWidget* landsIn);
    // Any key release: the next press is a new one, wherever it lies in memory.
    void keyReleased() { _lastPress = nullptr; }
    // A click anywhere: the keys after it are a new typing.
    void clicked();

    // Whether a typing into the widget is under way: not ended by Enter or Tab, another key or a
    // click (its pause tells only the next key).
    bool isTypingInto(const QWidget* widget) const { return !_typing.isEmpty() && _field == widget; }
    // The characters of the typing under way (the character just fed included), or of the one the
    // last Enter or Tab ended.
    const QString& typing() const { return _typing; }
    // Its run: its last characters at a scanner's pace so far; once an Enter or Tab ended the typing,
    // with that key when it came as soon after them.
    QString run() const { return _typing.mid(_runStart); }
    // The longest pause between two keys of that run, its Enter or Tab included when it came in
    // time, in milliseconds.
    quint64 slowestGap() const { return _runGap; }
    // Whether the Enter or Tab came later than a scanner's key after the run (and not so late that
    // the typing was over).
    bool endedLate() const { return _endedLate; }
    // The longest pause between two characters typed before the run, in milliseconds (0 for fewer
    // than two; a pause that could not be measured counts as typingPause).
    quint64 headGap() const { return _headGap; }
    // Where the characters that came late are in the typing: each began a run again.
    const QList<qsizetype>& lateKeys() const { return _lateKeys; }
    // The longest pause between two keys of the typing, the Enter or Tab that ended it included, in
    // milliseconds (a pause that could not be measured counts as typingPause).
    quint64 typingGap() const { return std::max(_typingGap, _endGap); }
    // Whether a key pressed at the time (its own) comes after the typing is over by its pause: more
    // than typingPause after the typing's last character. A key or a character without a time tells
    // nothing, and does not.
    bool pausedBefore(quint64 time) const {
        return time != 0 && _lastTime != 0 && time > _lastTime + typingPause;
    }

    // A key that types a visible character: not a command (Ctrl, Alt), not a blank (Space still
    // presses a focused button), not Enter, Tab or an arrow.
    static bool typesACharacter(const QKeyEvent& key);
    // Enter, or Tab (many scanners are set to send it instead), with no modifier; or a Line Feed.
    static bool endsACode(const QKeyEvent& key);

private:
    bool _isRepeatOfLastPress(const QKeyEvent& key) const;
    // Whether a press is a held key's repeat, not the same key typed again.
    bool _isHeldKeyRepeat(const QKeyEvent& key) const;
    bool _goesOnWithTyping(quint64 time, const QWidget* landsIn) const;
    void _clear();

    // The typing under way: its characters, its widget, the time of its last character (0 when that
    // key had none).
    QString _typing;
    QPointer<const QWidget> _field;
    quint64 _lastTime = 0;
    // Where its run begins in its characters, and the run's longest pause so far.
    qsizetype _runStart = 0;
    quint64 _runGap = 0;
    // The longest pause between two of its characters so far, and between two before its run.
    quint64 _typingGap = 0;
    quint64 _headGap = 0;
    // The pause before the Enter or Tab that ended it.
    quint64 _endGap = 0;
    QList<qsizetype> _lateKeys;
    bool _endedLate = false;
    // The last press fed, to know it again on its way through the widgets, and whether it was a held
    // key's repeat.
    const QEvent* _lastPress = nullptr;
    quint64 _lastPressTime = 0;
    int _lastPressKey = 0;
    bool _lastPressHeld = false;
};
