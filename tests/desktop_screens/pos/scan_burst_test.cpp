#include "desktop_screens/pos/scan_burst.h"

#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

// Gathering the runs of keys that may be a scanner's codes, by the keys' own times.
class ScanBurstTest : public QObject {
    Q_OBJECT

private slots:
    // Key presses written "key/ms after the one before", each released before the next; "Enter",
    // "Tab", "ShiftTab", "Shift" and "Right" are those keys, "LineFeed" the Linefeed key and "CtrlJ"
    // Ctrl+J (each types a Line Feed), "Click" a click anywhere, any other word a character; "*" after
    // a press means the window system marks it as a held key's repeat, "^" before it that it lands in
    // another widget. What the last Enter or Tab ended, if any: the typing, its run at a
    // scanner's pace, the run's longest pause, and whether the Enter or Tab came late after it.
    void scans_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("timed");     // false: every event without a time (made by a program)
        QTest::addColumn<bool>("seenTwice"); // every press also seen again on its way to the widget
        QTest::addColumn<QString>("typing");
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("slowest"); // ms
        QTest::addColumn<bool>("late");
        QTest::newRow("a scanner's code")
            << "M/0 L/6 K/6 1/6 Enter/6" << true << false << "MLK1" << "MLK1" << 6 << false;
        QTest::newRow("a code ended by Tab") << "8/0 9/6 6/6 4/6 0/6 0/6 Tab/6" << true << false << "896400"
                                             << "896400" << 6 << false;
        QTest::newRow("a slow scanner's code ended by Tab")
            << "8/0 9/120 6/100 4/150 Tab/150" << true << false << "8964" << "8964" << 150 << false;
        QTest::newRow("Tab after a person's figure")
            << "1/0 2/160 0/170 Tab/200" << true << false << "120" << "0" << 0 << true;
        QTest::newRow("a code and Shift+Tab")
            << "8/0 9/6 6/6 4/6 ShiftTab/6" << true << false << "" << "" << 0 << false;
        QTest::newRow("a code ended by a Line Feed")
            << "8/0 9/6 6/6 4/6 LineFeed/6" << true << false << "8964" << "8964" << 6 << false;
        QTest::newRow("a code ended by Ctrl+J")
            << "8/0 9/6 6/6 4/6 CtrlJ/6" << true << false << "8964" << "8964" << 6 << false;
        QTest::newRow("a wireless scanner") << "8/0 9/50 6/48 4/52 Enter/50" << true << false << "8964" << "8964"
                                            << 52 << false;
        QTest::newRow("the slowest scanner") << "8/0 9/150 6/40 4/150 Enter/150" << true << false << "8964"
                                             << "8964" << 150 << false;
        QTest::newRow("a person's word")
            << "t/0 e/140 a/120 Enter/160" << true << false << "tea" << "tea" << 140 << true;
        QTest::newRow("just slower than a scanner")
            << "8/0 9/151 6/151 4/151 Enter/151" << true << false << "8964" << "4" << 0 << true;
        QTest::newRow("a person's figure, Enter at once")
            << "1/0 2/200 5/200 0/200 Enter/100" << true << false << "1250" << "0" << 100 << false;
        QTest::newRow("a late key near the start") << "8/0 9/200 6/6 1/6 2/6 Enter/6" << true << false << "89612"
                                                   << "9612" << 6 << false;
        QTest::newRow("a late key in the middle") << "8/0 9/6 6/6 1/200 2/6 3/6 Enter/6" << true << false
                                                  << "896123" << "123" << 6 << false;
        QTest::newRow("two late keys") << "8/0 9/300 6/6 1/400 2/6 3/6 Enter/6" << true << false << "896123"
                                       << "123" << 6 << false;
        QTest::newRow("a key a pause later") << "8/0 9/6 6/6 1/1001 2/6 3/6 Enter/6" << true << false << "123"
                                             << "123" << 6 << false;
        QTest::newRow("Enter after a pause")
            << "M/0 L/6 K/6 1/6 Enter/300" << true << false << "MLK1" << "MLK1" << 6 << true;
        QTest::newRow("Enter a pause later") << "M/0 L/6 K/6 1/6 Enter/1001" << true << false << "" << "" << 0 << false;
        QTest::newRow("two keys") << "1/0 2/6 Enter/6" << true << false << "12" << "12" << 6 << false;
        QTest::newRow("capitals with Shift held")
            << "Shift/0 M/2 Shift/4 l/2 Shift/4 K/2 Enter/6" << true << false << "MlK" << "MlK" << 6 << false;
        // A held key repeats after the keyboard's repeat delay (half a second, say), then every 33 ms.
        QTest::newRow("a held key's repeats") << "0/0 0*/500 0*/33 0*/33 Enter/6" << true << false << "0000"
                                              << "" << 0 << false;
        QTest::newRow("a key held a little longer than a scanner's key")
            << "0/0 0*/151 0*/33 Enter/6" << true << false << "000" << "" << 0 << false;
        // X11 marks a key pressed again in the millisecond of its release as a repeat.
        QTest::newRow("the same digit typed again, marked as a repeat")
            << "8/0 0/3 0*/2 Enter/3" << true << false << "800" << "800" << 3 << false;
        QTest::newRow("the same digit typed thrice, marked as repeats")
            << "9/0 0/3 0*/2 0*/2 1/3 Enter/3" << true << false << "90001" << "90001" << 3 << false;
        QTest::newRow("the slowest scanner's digit typed again, marked as a repeat")
            << "8/0 0/150 0*/150 Enter/150" << true << false << "800" << "800" << 150 << false;
        QTest::newRow("keys without a time")
            << "M/0 L/6 K/6 1/6 Enter/6" << false << false << "MLK1" << "" << 0 << false;
        QTest::newRow("an arrow in between") << "M/0 L/6 Right/6 K/6 1/6 2/6 Enter/6" << true << false << "K12"
                                             << "K12" << 6 << false;
        QTest::newRow("a click in between") << "M/0 L/6 Click/3 K/3 1/6 2/6 Enter/6" << true << false << "K12"
                                            << "K12" << 6 << false;
        QTest::newRow("another widget in between") << "M/0 L/6 ^K/6 1/6 Enter/6" << true << false << "1" << "1"
                                                   << 6 << false;
        QTest::newRow("the same digit again and again") << "0/0 0/6 0/6 0/6 Enter/6" << true << false << "0000"
                                                        << "0000" << 6 << false;
        QTest::newRow("the same digit twice in a millisecond")
            << "8/0 0/3 0/0 1/3 Enter/3" << true << false << "8001" << "8001" << 3 << false;
        QTest::newRow("each press seen twice") << "8/0 9/6 0/6 0/6 Enter/6" << true << true << "8900" << "8900"
                                               << 6 << false;
        QTest::newRow("right after typing there")
            << "B/0 i/150 s/150 T/200 e/6 a/6 Enter/6" << true << false << "BisTea" << "Tea" << 6 << false;
        QTest::newRow("a while after typing there")
            << "B/0 i/150 s/150 T/1500 e/6 a/6 Enter/6" << true << false << "Tea" << "Tea" << 6 << false;
        QTest::newRow("right after typing elsewhere")
            << "^B/0 ^i/150 T/200 e/6 a/6 Enter/6" << true << false << "Tea" << "Tea" << 6 << false;
        QTest::newRow("right after typing and an arrow")
            << "B/0 i/150 Right/100 T/100 e/6 a/6 Enter/6" << true << false << "Tea" << "Tea" << 6 << false;
    }

    void scans() {
        QFETCH(QString, keys);
        QFETCH(bool, timed);
        QFETCH(bool, seenTwice);
        QFETCH(QString, typing);
        QFETCH(QString, run);
        QFETCH(int, slowest);
        QFETCH(bool, late);
        QWidget field;
        QWidget other;
        ScanBurst burst;
        quint64 time = 50000;
        QString ended;
        QString endedRun;
        quint64 gap = 0;
        bool endedLate = false;
        for (QString word : keys.split(QLatin1Char(' '))) {
            const qsizetype slash = word.indexOf(QLatin1Char('/'));
            time += word.mid(slash + 1).toULongLong();
            word.truncate(slash);
            if (word == QLatin1String("Click")) {
                burst.clicked();
                continue;
            }
            const bool elsewhere = word.startsWith(QLatin1Char('^'));
            const bool repeats = word.endsWith(QLatin1Char('*'));
            word.remove(QLatin1Char('^')).remove(QLatin1Char('*'));
            Qt::Key key = Qt::Key(word.at(0).toUpper().unicode());
            QString text = word;
            if (word == QLatin1String("Enter") || word == QLatin1String("Shift") || word == QLatin1String("Right")) {
                key = word == QLatin1String("Enter") ? Qt::Key_Return
                                                     : (word == QLatin1String("Shift") ? Qt::Key_Shift : Qt::Key_Right);
                text = word == QLatin1String("Enter") ? QStringLiteral("\r") : QString();
            } else if (word == QLatin1String("Tab") || word == QLatin1String("ShiftTab")) {
                key = word == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Backtab;
                text = word == QLatin1String("Tab") ? QStringLiteral("\t") : QString();
            } else if (word == QLatin1String("LineFeed") || word == QLatin1String("CtrlJ")) {
                // The Linefeed key has no name of its own: the window system gives it its character.
                key = word == QLatin1String("CtrlJ") ? Qt::Key_J : Qt::Key(0x0a);
                text = QStringLiteral("\n");
            }
            const Qt::KeyboardModifiers modifiers =
                word == QLatin1String("CtrlJ") ? Qt::ControlModifier : Qt::NoModifier;
            // One event object for every press, as the window system's delivery reuses its place.
            QKeyEvent press(QEvent::KeyPress, key, modifiers, text, repeats);
            press.setTimestamp(timed ? time : 0);
            const QWidget* landsIn = elsewhere ? &other : &field;
            for (int sight = 0; sight < (seenTwice ? 2 : 1); ++sight) {
                if (burst.feed(press, landsIn) == ScanBurst::Step::ends) {
                    ended = burst.typing();
                    endedRun = burst.run();
                    gap = burst.slowestGap();
                    endedLate = burst.endedLate();
                }
            }
            burst.keyReleased();
        }
        QCOMPARE(ended, typing);
        QCOMPARE(endedRun, run);
        QCOMPARE(gap, quint64(slowest));
        QCOMPARE(endedLate, late);
    }

    // A typing of three characters at a scanner's pace, then a key some time after its last: the
    // typing is over by its pause for that key exactly when a character at that time would begin a
    // new typing. A key or a last character without a time tells no pause.
    void aKeyAfterThePause_data() {
        QTest::addColumn<int>("after"); // ms after the last character; -1: the key has no time
        QTest::addColumn<bool>("lastTimed");
        QTest::addColumn<bool>("paused");
        QTest::newRow("just before the pause is over") << 999 << true << false;
        QTest::newRow("as the pause is over") << 1000 << true << false;
        QTest::newRow("just after the pause") << 1001 << true << true;
        QTest::newRow("long after") << 5000 << true << true;
        QTest::newRow("a key without a time") << -1 << true << false;
        QTest::newRow("after a last character without a time") << 5000 << false << false;
    }

    void aKeyAfterThePause() {
        QFETCH(int, after);
        QFETCH(bool, lastTimed);
        QFETCH(bool, paused);
        QWidget field;
        ScanBurst burst;
        quint64 time = 50000;
        for (const QChar character : QStringLiteral("896")) {
            time += 6;
            QKeyEvent press(QEvent::KeyPress, Qt::Key(character.unicode()), Qt::NoModifier,
                            QString(character));
            press.setTimestamp(lastTimed || character != QLatin1Char('6') ? time : 0);
            burst.feed(press, &field);
            burst.keyReleased();
        }
        const quint64 keyTime = after < 0 ? 0 : time + quint64(after);

        QCOMPARE(burst.pausedBefore(keyTime), paused);

        QKeyEvent next(QEvent::KeyPress, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
        next.setTimestamp(keyTime);
        QCOMPARE(burst.feed(next, &field) == ScanBurst::Step::begins, paused);
    }
};

QTEST_MAIN(ScanBurstTest)
#include "scan_burst_test.moc"
