#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/pos_screen.h"
#include "models/held_cart.h"
#include "providers/pos_provider.h"
#include "services/order_service.h"
#include "support/late_stamp_till_case.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

// A code typed into a field that takes an amount, with one of its keys held by the window system for
// more than a second (stamped that late), is still one code: the keys before the hold and those after
// it are looked up together, the product it names joins the sale (or the whole code is said to name
// none, once), the field and the sale's figures stay as they were, and the code's Enter completes
// nothing. A figure a person types there after a real pause stays the figure.
class TillLateStampTest : public QObject, public LateStampTillCase {
    Q_OBJECT

private slots:
    void initTestCase() { installFakes(); }

    void init() { startLateStampCase(); }

    void cleanup() { endLateStampCase(); }

    // The person's figure in the field, selected; a while later a label at 170 ms a key, one key
    // held 1.2 s: after the label's eighth key (the code kept out of the field, then cut by the
    // pause), before it (its first keys left in the field as a figure), or its Enter. A code whose
    // first eight digits are another product's label, at 100 ms a key, held after them: that product
    // joins, and the rest of the code, which came at once, is no amount.
    void aCodeHeldPartWay_data() {
        addHeldCodeColumns();
        for (const QString& field : amountFields()) {
            const QByteArray name = field.toUtf8();
            heldRow(name + ", the 13th key held, seen by its stamp", field, biscuitLabel, 12, PauseSeen::byTheStamp,
                    "Biscuit");
            heldRow(name + ", the 13th key held, seen by the alarm", field, biscuitLabel, 12, PauseSeen::byTheAlarm,
                    "Biscuit");
            heldRow(name + ", an unknown label's 13th key held", field, unknownLabel, 12, PauseSeen::byTheAlarm, "");
        }
        for (const QString& field : {QStringLiteral("line discount"), QStringLiteral("order discount"),
                                     QStringLiteral("cash received"), QStringLiteral("opening cash")}) {
            const QByteArray name = field.toUtf8();
            heldRow(name + ", the 9th key held", field, biscuitLabel, 8, PauseSeen::byTheStamp, "Biscuit");
            heldRow(name + ", the 5th key held", field, biscuitLabel, 4, PauseSeen::byTheStamp, "Biscuit");
            heldRow(name + ", the 2nd key held", field, biscuitLabel, 1, PauseSeen::byTheStamp, "Biscuit");
            heldRow(name + ", its Enter held, seen by its stamp", field, biscuitLabel, 13, PauseSeen::byTheStamp,
                    "Biscuit");
            heldRow(name + ", its Enter held, seen by the alarm", field, biscuitLabel, 13, PauseSeen::byTheAlarm,
                    "Biscuit");
            heldRow(name + ", an unknown label's 9th key held", field, unknownLabel, 8, PauseSeen::byTheStamp, "");
            heldRow(name + ", an unknown label's Enter held", field, unknownLabel, 13, PauseSeen::byTheAlarm, "");
        }
        for (const QString& field : {QStringLiteral("cash received"), QStringLiteral("cash in"),
                                     QStringLiteral("cash out"), QStringLiteral("opening cash"),
                                     QStringLiteral("line discount")}) {
            const QByteArray name = field.toUtf8();
            const QStringList eightAndRefused{addedByCode(QStringLiteral("Eight Biscuit"), eightLabel),
                                              notTakenAfter(QStringLiteral("0003"), eightLabel)};
            heldRow(name + ", a code held after another product's label, seen by its stamp", field, eightLabelAndMore,
                    8, PauseSeen::byTheStamp, "Eight Biscuit", quickScannerPace, eightAndRefused);
            heldRow(name + ", a code held after another product's label, seen by the alarm", field, eightLabelAndMore,
                    8, PauseSeen::byTheAlarm, "Eight Biscuit", quickScannerPace, eightAndRefused);
        }
    }

    void aCodeHeldPartWay() { checkHeldCode(); }

    // An unknown label kept out of the field without Enter, and its pause over (what it is said);
    // then a person types a figure there, at a person's pace, and Enter: the figure stays, and is
    // what is stored. The same keys at the pace of the label's own keys are its tail, held: the
    // whole code is said instead of its first part, and the field keeps what it held; but not after
    // a click into the field.
    void aFigureAfterACodesPause_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<bool>("aFigure");
        // The price field holds the line's price, after which the figure would be typed.
        for (const QString& field : amountFields().mid(1)) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", at a person's pace") << field << TimedKeys::personGap << false << true;
        }
        for (const char* field : {"line discount", "order discount", "opening cash", "counted cash"}) {
            QTest::newRow(QByteArray(field) + ", at the label's pace") << field << scannerPace << false << false;
        }
        for (const char* field : {"opening cash", "counted cash"}) {
            QTest::newRow(QByteArray(field) + ", at the label's pace after a click")
                << field << scannerPace << true << true;
        }
    }

    void aFigureAfterACodesPause() {
        QFETCH(QString, field);
        QFETCH(int, pace);
        QFETCH(bool, clickFirst);
        QFETCH(bool, aFigure);
        const QPointer<QLineEdit> typedIn = openFieldWithAlarm(field);
        QVERIFY(typedIn);
        const QString before = shownIn(field, typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.typeCode(unknownLabel, scannerPace);
        letThePauseEnd();
        QCOMPARE(toastTexts(), QStringList{noProductHas(unknownLabel)});
        keys.wait(3000);
        if (clickFirst) {
            clickInWindow(typedIn);
        }

        const QString figure = figureFor(field);
        keys.typeCode(figure, pace);
        keys.press(Qt::Key_Return, pace);

        if (!aFigure) {
            QCOMPARE(shownIn(field, typedIn), before);
            QCOMPARE(toastTexts(), QStringList{noProductHas(unknownLabel + figure)});
            QCOMPARE(tillCartLines(till()), QStringList{"Sugar x1"});
            checkNothingCompleted(field);
            return;
        }
        QCOMPARE(toastTexts().filter(QStringLiteral("No product has the code")),
                 QStringList{noProductHas(unknownLabel)});
        if (enterCompletes(field)) {
            checkStored(field, figure, 0);
        } else {
            // The order discount's field showed 0, before which the figure was typed.
            QCOMPARE(Money::parse(shownIn(field, typedIn)), Money::parse(figure));
            finishAndCheck(field, figure, 0);
        }
    }

    // A label kept out of the cash received without Enter, and its pause over: Biscuit joins the
    // sale. A figure the cashier then types there, and Enter, pay the sale.
    void keysAfterAFoundCodesPause() {
        const QPointer<QLineEdit> typedIn = openFieldWithAlarm(QStringLiteral("cash received"));
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        keys.wait(2000);
        keys.typeCode(biscuitLabel, scannerPace);
        letThePauseEnd();
        QCOMPARE(tillCartLines(till()), (QStringList{"Sugar x1", "Biscuit x1"}));
        keys.wait(3000);

        keys.type(QStringLiteral("500"));
        keys.press(Qt::Key_Return, TimedKeys::personGap);

        QTRY_COMPARE(OrderService::instance().getAllOrders().size(), 1);
        QCOMPARE(OrderService::instance().getAllOrders().first().cashReceived, Money::fromWhole(500));
        QCOMPARE(OrderService::instance().getAllOrders().first().totalAmount, Money::fromWhole(200));
    }
};

QTEST_MAIN(TillLateStampTest)
#include "till_late_stamp_test.moc"
