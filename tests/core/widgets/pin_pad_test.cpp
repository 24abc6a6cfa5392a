/*
 * Clicks the pad's buttons, found by object name, and checks the digits it holds and how often it
 * reports a finished entry. A spy on the completed signal counts the reports, and pin() shows what
 * is held between clicks. One test clears the pad from outside through a controller.
 */
#include "core/widgets/app_theme.h"
#include "core/widgets/pin_pad.h"
#include "core/widgets/pin_pad_controller.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A missing key is recorded as a failure and returns before the null button could be clicked.
void click(PinPad& pad, const QString& key) {
    auto* button = pad.findChild<QPushButton*>(key);
    QVERIFY2(button != nullptr, qPrintable(key));
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

class PinPadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::loadResources(); }

    void reportsFourDigitsOnceAndIgnoresAFifth() {
        PinPad pad(4);
        pad.show();
        QSignalSpy completed(&pad, &PinPad::completed);
        // The fifth key, 9, must neither change the entry nor report it again; the leading 0
        // survives because the PIN is text.
        for (const char* key : {"pinKey0", "pinKey4", "pinKey0", "pinKey7", "pinKey9"}) {
            click(pad, QString::fromLatin1(key));
        }
        QCOMPARE(completed.count(), 1);
        QCOMPARE(completed.first().first().toString(), QStringLiteral("0407"));
        QCOMPARE(pad.pin(), QStringLiteral("0407"));
    }

    void backspaceRemovesTheLastDigitAndNothingWhenEmpty() {
        PinPad pad(4);
        pad.show();
        // Nothing has been entered yet, so this click must leave the PIN empty.
        click(pad, QStringLiteral("pinBackspace"));
        QCOMPARE(pad.pin(), QString());
        click(pad, QStringLiteral("pinKey1"));
        click(pad, QStringLiteral("pinKey2"));
        click(pad, QStringLiteral("pinBackspace"));
        QCOMPARE(pad.pin(), QStringLiteral("1"));
    }

    void controllerClearsThePadForANewEntry() {
        PinPadController controller;
        // The controller is declared before the pad, so it outlives the pad that was given its
        // address.
        PinPad pad(4, &controller);
        pad.show();
        QSignalSpy completed(&pad, &PinPad::completed);
        for (const char* key : {"pinKey1", "pinKey2", "pinKey3", "pinKey4"}) {
            click(pad, QString::fromLatin1(key));
        }
        // Four digits fill the pad and a further one is ignored, so without this the next four
        // clicks would bring no second report.
        controller.clear();
        QCOMPARE(pad.pin(), QString());
        for (const char* key : {"pinKey5", "pinKey6", "pinKey7", "pinKey8"}) {
            click(pad, QString::fromLatin1(key));
        }
        QCOMPARE(completed.count(), 2);
        QCOMPARE(completed.last().first().toString(), QStringLiteral("5678"));
    }

    void keyboardIsNotRead() {
        PinPad pad(4);
        pad.show();
        QTest::keyClicks(&pad, QStringLiteral("1234"));
        QCOMPARE(pad.pin(), QString());
    }
};

QTEST_MAIN(PinPadTest)
#include "pin_pad_test.moc"
