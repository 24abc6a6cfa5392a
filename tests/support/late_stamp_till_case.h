#pragma once

#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/till_keys_to_search.h"
#include "models/held_cart.h"
#include "support/amount_field_till_case.h"
#include "support/manual_run_alarm.h"
#include "support/product_rows.h"
#include "support/till_cart.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"

#include <QLineEdit>
#include <QMetaType>
#include <QPointer>
#include <QtTest>
#include <memory>
#include <optional>

namespace test_support {

// How the till comes to see a held key's pause: by the key's own stamp, the till being busy until the
// key came; or by the pause's alarm, rung while the key was held (the till idle).
enum class PauseSeen { byTheStamp, byTheAlarm };

} // namespace test_support

Q_DECLARE_METATYPE(test_support::PauseSeen)

namespace test_support {

// The pace of a slow scanner's keys, of a quicker one, of the quickest, and the time the window
// system held one of them.
inline constexpr int scannerPace = 170;
inline constexpr int quickScannerPace = 100;
inline constexpr int quickestPace = 20;
inline constexpr int heldFor = 1200;

// Eight Biscuit's label, the first eight digits of a longer code the shop does not know.
inline const QString eightLabel = QStringLiteral("96385074");
inline const QString eightLabelAndMore = eightLabel + QStringLiteral("0003");

inline QString noProductHas(const QString& code) {
    return QStringLiteral("No product has the code ") + code;
}

// What the till says of keys that came at once after a code that named a product.
inline QString notTakenAfter(const QString& tail, const QString& code) {
    return QStringLiteral("%1 is not taken as an amount: it came right after the code %2").arg(tail, code);
}

// The till's amount fields with codes typed into them while the window system holds one of their keys
// for more than a second (stamps it that late), the pause's alarm in the test's hands. The shop also
// sells Eight Biscuit, by an 8-digit label. A test class derives from it beside QObject, calls
// installFakes() from initTestCase(), startLateStampCase() from init() and endLateStampCase() from
// cleanup().
class LateStampTillCase : public AmountFieldTillCase {
protected:
    ManualRunAlarm* _pause = nullptr;

    void startLateStampCase() {
        startCase();
        storeBarcodeLabel(*storeShopProduct(QStringLiteral("Eight Biscuit")).id, eightLabel);
    }

    void endLateStampCase() {
        _screen = nullptr;
        _pause = nullptr;
        endCase();
    }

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
    void sendHeldCode(TimedKeys& keys, const QString& code, int held, PauseSeen seen, int pace) {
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

    // The columns of a table of held codes (heldRow), checked by checkHeldCode.
    static void addHeldCodeColumns() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("held");
        QTest::addColumn<PauseSeen>("seen");
        QTest::addColumn<QString>("joins");
        QTest::addColumn<int>("pace");
        QTest::addColumn<QStringList>("said");
    }

    // A row of such a table: the code's keys at the pace given, one held, end in `joins` joining the
    // sale (or in nothing), and in what the till says of them (by default, that product added with
    // the code, or that no product has the code).
    static void heldRow(const QByteArray& name, const QString& field, const QString& code, int held,
                        PauseSeen seen, const QString& joins, int pace = scannerPace, QStringList said = {}) {
        if (said.isEmpty()) {
            said << (joins.isEmpty() ? noProductHas(code) : addedByCode(joins, code));
        }
        QTest::newRow(name.constData()) << field << code << held << seen << joins << pace << said;
    }

    // The person's figure in the field, selected; a while later the row's code, one key held, and
    // Enter: the field and the sale's figures are as they were, the product named joins the sale
    // once, what is said is the row's, the Enter completed nothing, and what the cashier then
    // finishes stores the figure.
    void checkHeldCode() {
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
};

} // namespace test_support

using test_support::eightLabel;
using test_support::eightLabelAndMore;
using test_support::heldFor;
using test_support::LateStampTillCase;
using test_support::noProductHas;
using test_support::notTakenAfter;
using test_support::PauseSeen;
using test_support::quickestPace;
using test_support::quickScannerPace;
using test_support::scannerPace;
