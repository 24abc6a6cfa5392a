#pragma once

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestspontaneevent.h>

namespace test_support {

// Keys pressed at a set pace, each stamped with the time it was pressed (as the window system stamps
// them), so that a scanner's burst and a person's typing can be told apart the same way on every
// run. Each press and release goes to the widget that has the focus at that moment, as the window
// system delivers it, and the events it leads to are handled before the next key.
class TimedKeys {
public:
    // A scanner's pace and a person's, in milliseconds between two keys.
    static constexpr int scannerGap = 6;
    static constexpr int personGap = 180;
    // The Linefeed key, which some scanners end a code with: it has no name of its own, the window
    // system gives it its character.
    static constexpr Qt::Key lineFeed = Qt::Key(0x0a);

    // How the window system hands a scanner's keys over: each as typed, or each key typed again right
    // after itself marked as a held key's repeat, as X11 marks a key pressed again in the millisecond
    // of its release.
    enum class Repeats { asTyped, marked };

    explicit TimedKeys(QWidget* window)
        : _window(window) {}

    // The code's characters and Enter (or the key the scanner is set to end a code with), as a
    // scanner sends them.
    void scan(const QString& code, int gap = scannerGap, Qt::Key ending = Qt::Key_Return,
              Repeats repeats = Repeats::asTyped) {
        typeCode(code, gap, repeats);
        press(ending, gap, ending == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }

    // The code's characters alone.
    void typeCode(const QString& code, int gap = scannerGap, Repeats repeats = Repeats::asTyped) {
        QChar before;
        for (const QChar character : code) {
            typeCharacter(character, gap, repeats == Repeats::marked && character == before);
            before = character;
        }
    }

    // Words as a person types them: a named key ("Return", "Escape", "F2", "F10", "Tab"), or any other
    // word letter by letter.
    void type(const QString& words, int gap = personGap) {
        static const QHash<QString, Qt::Key> named{
            {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("Escape"), Qt::Key_Escape},
            {QStringLiteral("F2"), Qt::Key_F2},         {QStringLiteral("F3"), Qt::Key_F3},
            {QStringLiteral("F10"), Qt::Key_F10},       {QStringLiteral("Tab"), Qt::Key_Tab}};
        for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (named.contains(word)) {
                press(named.value(word), gap);
            } else {
                for (const QChar character : word) {
                    typeCharacter(character, gap);
                }
            }
        }
    }

    // One key without text (the Linefeed key's own aside), the given time after the key before, maybe
    // with Ctrl or Shift held.
    void press(Qt::Key key, int gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(key, key == lineFeed ? QStringLiteral("\n") : QString(), gap, modifiers);
    }

    // Time passing before the next key.
    void wait(int milliseconds) { _time += static_cast<quint64>(milliseconds); }

    // One character's key, the given time after the key before, maybe marked as a held key's repeat.
    void typeCharacter(QChar character, int gap, bool markedAsRepeat = false) {
        const QChar upper = character.toUpper();
        const bool letterOrDigit = (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) ||
                                   (upper >= QLatin1Char('0') && upper <= QLatin1Char('9'));
        send(letterOrDigit ? Qt::Key(upper.unicode()) : Qt::Key_unknown, QString(character), gap,
             Qt::NoModifier, markedAsRepeat);
    }

private:
    void send(Qt::Key key, const QString& text, int gap, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              bool markedAsRepeat = false) {
        _time += static_cast<quint64>(gap);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWidget* target = QApplication::focusWidget();
            if (target == nullptr) {
                target = _window;
            }
            if (target == nullptr) {
                return;
            }
            if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(target, _time, key, modifiers, text)) {
                continue;
            }
            QKeyEvent event(type, key, modifiers, text, markedAsRepeat);
            event.setTimestamp(_time);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QApplication::instance()->notify(target, &event);
            QCoreApplication::processEvents();
        }
    }

    QPointer<QWidget> _window;
    // Far from 0, which stands for a key without a time.
    quint64 _time = 100000;
};

} // namespace test_support

using test_support::TimedKeys;
