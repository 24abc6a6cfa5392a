#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;
class QKeyEvent;

// Gathers the runs of keys that may be a barcode scanner's codes: a scanner types a whole code, each
// key soon after the one before, and ends it with Enter. ScanRule tells what a run was. The times are
// the key events' own, stamped when the keys were pressed, so keys that waited while the till was
// busy keep their pace; a key without a time (one a program made) is never part of a run.
//
// The till feeds it every key press with the widget the key lands in. Characters that follow each
// other within ScanRule::slowestGap into one widget make a run; a pause, another widget, a held key's
// repeats or a key that types nothing ends it (Shift and the other modifier keys aside: a scanner
// holds Shift for capitals). An Enter as soon after a run of at least ScanRule::shortestCode
// characters ends the run; so does a Tab.
class ScanBurst {
public:
    // Characters typed into a widget less than this many milliseconds apart, whatever their pace,
    // are one typing: a burst that comes that soon after a character typed there goes on with it.
    static constexpr quint64 typingPause = 1000;

    enum class Step {
        // A key that is not part of a burst, or a repeat of a key press already fed.
        other,
        // The first character of a possible scan.
        begins,
        // A further character of it.
        continues,
        // The Enter (or Tab) that ends a run; code() and slowestGap() tell it.
        endsRun,
    };

    // A key press landing in the widget. The same press seen again on its way (passed up to a
    // parent, or sent on once more) is recognised and is "other".
    Step feed(const QKeyEvent& key, const QWidget* landsIn);
    // Any key release: the next press is a new one, wherever it lies in memory.
    void keyReleased() { _lastPress = nullptr; }
    // The characters of the run the last Enter or Tab ended.
    const QString& code() const { return _code; }
    // The longest pause between two keys of that run, its Enter or Tab included, in milliseconds.
    quint64 slowestGap() const { return _slowestGap; }
    // Whether that run's first character went on with characters typed into the same widget, with no
    // other key and no pause of typingPause between: what the widget held before it is part of the
    // same typing, not an earlier one.
    bool followedTyping() const { return _followedTyping; }

    // A key that types a visible character: not a command (Ctrl, Alt), not a blank (Space still
    // presses a focused button), not Enter, Tab or an arrow.
    static bool typesACharacter(const QKeyEvent& key);

private:
    bool _isRepeatOfLastPress(const QKeyEvent& key) const;
    void _clear();

    QString _characters;
    QPointer<const QWidget> _field;
    quint64 _lastTime = 0;
    quint64 _gapSoFar = 0;
    QString _code;
    quint64 _slowestGap = 0;
    bool _followsTyping = false;
    bool _followedTyping = false;
    // The last character typed, and where, while no other key came after it.
    QPointer<const QWidget> _typedIn;
    quint64 _typedTime = 0;
    // The last press fed, to know it again on its way through the widgets.
    const QEvent* _lastPress = nullptr;
    quint64 _lastPressTime = 0;
    int _lastPressKey = 0;
};
