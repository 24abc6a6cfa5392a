#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/scan_burst.h"
#include "desktop_screens/pos/till_keys_to_search.h"
#include "models/held_cart.h"
#include "providers/pos_provider.h"
#include "services/local_cash_transaction_service.h"
#include "services/order_service.h"
#include "support/amount_field_till_case.h"
#include "support/manual_run_alarm.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"
#include "support/window_clicks.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// The pace of a slow scanner's keys, of a quicker one, of the quickest, and the time the window
// system held one of them.
constexpr int scannerPace = 170;
constexpr int quickScannerPace = 100;
constexpr int quickestPace = 20;
constexpr int heldFor = 1200;

// Eight Biscuit's label, the first eight digits of a longer code the shop does not know.
const QString eightLabel = QStringLiteral("96385074");
const QString eightLabelAndMore = eightLabel + QStringLiteral("0003");

// How the till comes to see the held key's pause: by the key's own stamp, the till being busy until
// the key came; or by the pause's alarm, rung while the key was held (the till idle).
enum class PauseSeen { byTheStamp, byTheAlarm };

QString noProductHas(const QString& code) {
    return QStringLiteral("No product has the code ") + code;
}

// What the till says of keys that came at once after a code that named a product.
QString notTakenAfter(const QString& tail, const QString& code) {
    return QStringLiteral("%1 is not taken as an amount: it came right after the code %2").arg(tail, code);
}

} // namespace

Q_DECLARE_METATYPE(PauseSeen)

// A code typed into a field that takes an amount, with one of its keys held by the window system for
// more than a second (stamped that late), is still one code: the keys before the hold and those after
// it are looked up together, the product it names joins the sale (or the whole code is said to name
// none, once), the field and the sale's figures stay as they were, and the code's Enter completes
// nothing. A figure a person types there after a real pause stays the figure.
class TillLateStampTest : public QObject, public AmountFieldTillCase {
    Q_OBJECT

    ManualRunAlarm* _pause = nullptr;

    // The field named, opened with the pause's alarm in the test's hands.
    QLineEdit* openFieldWithAlarm(const QString& field) {
        QLineEdit* typedIn = openAmountField(field);
        auto* tillKeys = _screen != nullptr ? _screen->findChild<TillKeysToSearch*>() : nullptr;
        if (typedIn == nullptr || tillKeys == nullptr) {
            return nullptr;
        }
        _pause = new ManualRunAlarm;
        tillKeys->setPauseAlarm(std::unique_ptr<RunAlarm>(_pause));
        return typedIn;
    }

    // The pause's time comes: the alarm rings, waits for the keys the till had no time for, and rings
    // again.
    void letThePauseEnd() {
        while (_pause->ring()) {
        }
    }

    // The code's keys at the pace given, the `held`-th (its length: its Enter; none when -1) stamped
    // heldFor ms after the key before, and Enter.
    void sendHeldCode(TimedKeys& keys, const QString& code, int held, PauseSeen seen, int pace = scannerPace) {
        for (int key = 0; key <= code.size(); ++key) {
            int gap = pace;
            if (key == held) {
                gap = heldFor;
                if (seen == PauseSeen::byTheAlarm) {
                    letThePauseEnd();
                }
            }
            if (key < code.size()) {
                keys.typeCharacter(code.at(key), gap);
            } else {
                keys.press(Qt::Key_Return, gap);
            }
        }
    }

    // Whether the field's own Enter completes what it is for (pays, starts the shift, saves the
    // entry, adds the service line).
    static bool enterCompletes(const QString& field) {
        return field == QLatin1String("cash received") || field == QLatin1String("opening cash") ||
               field == QLatin1String("cash in") || field == QLatin1String("cash out") ||
               field == QLatin1String("service amount");
    }

    // A row of aCodeHeldPartWay: the code's keys at the pace given, one held, end in `joins` joining
    // the sale (or in nothing), and in what the till says of them (by default, that product added
    // with the code, or that no product has the code).
    static void heldRow(const QByteArray& name, const QString& field, const QString& code, int held, PauseSeen seen,
                        const QString& joins, int pace = scannerPace, QStringList said = {}) {
        if (said.isEmpty()) {
            said << (joins.isEmpty() ? noProductHas(code) : addedByCode(joins, code));
        }
        QTest::newRow(name.constData()) << field << code << held << seen << joins << pace << said;
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() {
        startCase();
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Eight Biscuit")).id, eightLabel);
    }

    void cleanup() {
        _screen = nullptr;
        _pause = nullptr;
        endCase();
    }

    // The person's figure in the field, selected; a while later a label at 170 ms a key, one key
    // held 1.2 s: after the label's eighth key (the code kept out of the field, then cut by the
    // pause), before it (its first keys left in the field as a figure), or its Enter. A product's
    // 6- or 7-character code at a scanner's pace, held after its 2nd to 5th key (its first keys left
    // in the field as a figure), or not held. A code whose first eight digits are another product's
    // label, held after them: that product joins, and the rest of the code is no amount.
    void aCodeHeldPartWay_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("held");
        QTest::addColumn<PauseSeen>("seen");
        QTest::addColumn<QString>("joins");
        QTest::addColumn<int>("pace");
        QTest::addColumn<QStringList>("said");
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
            const QStringList eightAndRefused{addedByCode(QStringLiteral("Eight Biscuit"), eightLabel),
                                              notTakenAfter(QStringLiteral("0003"), eightLabel)};
            heldRow(name + ", a code held after another product's label, seen by its stamp", field, eightLabelAndMore,
                    8, PauseSeen::byTheStamp, "Eight Biscuit", quickScannerPace, eightAndRefused);
            heldRow(name + ", a code held after another product's label, seen by the alarm", field, eightLabelAndMore,
                    8, PauseSeen::byTheAlarm, "Eight Biscuit", quickScannerPace, eightAndRefused);
        }
    }

    void aCodeHeldPartWay() {
        QFETCH(QString, field);
        QFETCH(QString, code);
        QFETCH(int, held);
        QFETCH(PauseSeen, seen);
        QFETCH(QString, joins);
        QFETCH(int, pace);
        QFETCH(QStringList, said);
        const QPointer<QLineEdit> typedIn = openFieldWithAlarm(field);
        QVERIFY(typedIn);
        TimedKeys keys(_screen->window());
        const QString figure = figureFor(field);
        const std::optional<HeldCart> before = typeTheFigureSelected(keys, field, *typedIn);
        QVERIFY(before);

        sendHeldCode(keys, code, held, seen, pace);

        QCOMPARE(shownIn(field, typedIn), figure);
        const QStringList cart =
            joins.isEmpty() ? QStringList{"Sugar x1"} : QStringList{"Sugar x1", joins + " x1"};
        QCOMPARE(tillCartLines(till()), cart);
        QCOMPARE(toastTexts(), said);
        checkTheSalesFiguresAre(*before);
        checkNothingCompleted(field);
        finishAndCheck(field, figure, joins.isEmpty() ? 0 : 1);
    }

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
                << field << riceSku.left(2) << quickScannerPace << QStringList{riceSku.mid(2)} << TimedKeys::personGap << false
                << riceSku << "";
            QTest::newRow(name + ", Rice's first keys, the rest after a click")
                << field << riceSku.left(2) << quickScannerPace << QStringList{riceSku.mid(2)} << quickScannerPace << true
                << riceSku << "";
            QTest::newRow(name + ", Rice's first keys at a person's pace, the rest at once")
                << field << riceSku.left(2) << TimedKeys::personGap << QStringList{riceSku.mid(2)} << quickScannerPace << false
                << riceSku << "";
        }
        for (const QString& field : {QStringLiteral("cash received"), QStringLiteral("cash in"),
                                     QStringLiteral("cash out"), QStringLiteral("opening cash")}) {
            const QByteArray name = field.toUtf8();
            QTest::newRow(name + ", a product's label, then a figure at a person's pace")
                << field << eightLabel << quickScannerPace << QStringList{figureFor(field)} << TimedKeys::personGap << false
                << figureFor(field) << "Eight Biscuit";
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
