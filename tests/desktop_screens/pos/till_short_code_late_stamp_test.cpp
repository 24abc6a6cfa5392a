#include "core/values/money.h"
#include "support/late_stamp_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QtTest>
#include <utility>

// A product's code of 6 or 7 characters (Rice's SKU, Tea's label) typed at a scanner's pace into a
// field that takes an amount, with one of its keys held by the window system for more than a second
// (stamped that late): its first keys, left in the field as a figure, and the rest, which came at
// once, are one code. The product joins the sale once, the field and the sale's figures stay as they
// were, and the code's Enter completes nothing. A figure a person types after such a pause, at a
// person's pace or after a click, stays the figure.
class TillShortCodeLateStampTest : public QObject, public LateStampTillCase {
    Q_OBJECT

private slots:
    void initTestCase() { installFakes(); }

    void init() { startLateStampCase(); }

    void cleanup() { endLateStampCase(); }

    // The person's figure in the field, selected; a while later the product's code at 100 ms a key,
    // held after its 2nd, 3rd, 4th or 5th key (or not held), or at 20 ms a key held after its 2nd.
    void aProductsCodeHeldPartWay_data() {
        addHeldCodeColumns();
        for (const QString& field : {QStringLiteral("cash received"), QStringLiteral("cash in"),
                                     QStringLiteral("cash out"), QStringLiteral("opening cash"),
                                     QStringLiteral("line discount")}) {
            const QByteArray name = field.toUtf8();
            for (const auto& [code, product] : {std::pair{riceSku, QStringLiteral("Rice")},
                                                std::pair{teaLabel, QStringLiteral("Tea")}}) {
                const QByteArray codeName = name + ", " + product.toUtf8() + "'s " + QByteArray::number(code.size()) +
                                            "-character code";
                heldRow(codeName + " at 100 ms, not held", field, code, -1, PauseSeen::byTheStamp, product,
                        quickScannerPace);
                for (int held = 2; held <= 5; ++held) {
                    heldRow(codeName + " at 100 ms held after key " + QByteArray::number(held), field, code, held,
                            PauseSeen::byTheStamp, product, quickScannerPace);
                }
                heldRow(codeName + " at 20 ms held after key 2", field, code, 2, PauseSeen::byTheStamp, product,
                        quickestPace);
            }
        }
    }

    void aProductsCodeHeldPartWay() { checkHeldCode(); }

    // The first keys of a product's code, left in the field as a figure (Rice's), or a label kept out
    // of it that named a product (Eight Biscuit's), at a scanner's pace; more than a second later a
    // person types, at a person's pace or after a click into the field, and Enter: what was typed
    // stays the figure (after the first keys, when they were left in the field), and the Enter
    // completes what it is for. So do the rest of Rice's code at once after its first keys typed at
    // a person's pace, and keys at once after a pause that followed the label's own tail.
    void aFigureAfterACutCode_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<int>("cutPace");
        // Typings, each more than a second after the one before.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("joins");
        for (const QString& field : {QStringLiteral("cash received"), QStringLiteral("cash in"),
                                     QStringLiteral("cash out"), QStringLiteral("opening cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", Rice's first keys, the rest at a person's pace")
                << field << riceSku.left(2) << quickScannerPace << QStringList{riceSku.mid(2)}
                << TimedKeys::personGap << false << riceSku << "";
            QTest::newRow(name + ", Rice's first keys, the rest after a click")
                << field << riceSku.left(2) << quickScannerPace << QStringList{riceSku.mid(2)} << quickScannerPace
                << true << riceSku << "";
            QTest::newRow(name + ", Rice's first keys at a person's pace, the rest at once")
                << field << riceSku.left(2) << TimedKeys::personGap << QStringList{riceSku.mid(2)}
                << quickScannerPace << false << riceSku << "";
        }
        for (const QString& field : {QStringLiteral("cash received"), QStringLiteral("cash in"),
                                     QStringLiteral("cash out"), QStringLiteral("opening cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", a product's label, then a figure at a person's pace")
                << field << eightLabel << quickScannerPace << QStringList{figureFor(field)}
                << TimedKeys::personGap << false << figureFor(field) << "Eight Biscuit";
            QTest::newRow(name + ", a product's label, then a figure after a click")
                << field << eightLabel << quickScannerPace << QStringList{figureFor(field)} << quickScannerPace << true
                << figureFor(field) << "Eight Biscuit";
        }
        QTest::newRow("cash received, a product's label, its tail without Enter, then keys at once")
            << QStringLiteral("cash received") << eightLabel << quickScannerPace
            << QStringList{QStringLiteral("0003"), QStringLiteral("500")} << quickScannerPace << false
            << QStringLiteral("0003500") << "Eight Biscuit";
    }

    void aFigureAfterACutCode() {
        QFETCH(QString, field);
        QFETCH(QString, cut);
        QFETCH(int, cutPace);
        QFETCH(QStringList, typed);
        QFETCH(int, pace);
        QFETCH(bool, clickFirst);
        QFETCH(QString, stored);
        QFETCH(QString, joins);
        const QPointer<QLineEdit> typedIn = openFieldWithAlarm(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.typeCode(cut, cutPace);
        keys.wait(heldFor);
        if (clickFirst) {
            // At the field's end, after what it holds.
            clickInWindow(typedIn, QPoint(typedIn->width() - 4, typedIn->height() / 2));
            QCOMPARE(typedIn->cursorPosition(), typedIn->text().size());
        }

        for (const QString& typing : typed) {
            if (typing != typed.first()) {
                keys.wait(heldFor);
            }
            keys.typeCode(typing, pace);
        }
        keys.press(Qt::Key_Return, pace);

        QCOMPARE(toastTexts().filter(QStringLiteral("code")),
                 joins.isEmpty() ? QStringList() : QStringList{addedByCode(joins, cut)});
        const int extra = joins.isEmpty() ? 0 : 1;
        if (enterCompletes(field)) {
            checkStored(field, stored, extra);
        } else {
            QCOMPARE(Money::parse(shownIn(field, typedIn)), Money::parse(stored));
            finishAndCheck(field, stored, extra);
        }
    }
};

QTEST_MAIN(TillShortCodeLateStampTest)
#include "till_short_code_late_stamp_test.moc"
