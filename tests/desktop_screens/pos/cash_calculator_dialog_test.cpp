/*
 * Drives the cash dialog through its own widgets: each test builds a dialog for one total, types
 * or clicks in it, then reads the change label, the confirm button and the dialog's result. The
 * table covers how typed text turns into change or a shortfall in both languages; the other two
 * tests cover clearing the field and pressing Return. The language is shared by the whole process,
 * so the table test sets it before it builds the dialog.
 */
#include "core/localization/app_language.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "support/language_rows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The cash taken for a cash sale: the change or the shortfall in minor units, and when the payment
// may be confirmed.
class CashCalculatorDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each row of the table and also after a failed check, so an Urdu row cannot leave
    // its language to the tests that compare English text.
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    // Each case in both languages: in Urdu a shortfall reads in Urdu around the amount.
    void takingTheCash_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("typed"); // "exact": the Exact button
        QTest::addColumn<QString>("changeText"); // in English
        QTest::addColumn<bool>("canConfirm");

        for (const bool urdu : {false, true}) {
            const char* language = urdu ? "Urdu" : "English";
            QTest::addRow("nothing typed yet, %s", language) << urdu << "450" << "" << "Rs 0.00" << false;
            QTest::addRow("more than the total, %s", language)
                << urdu << "450" << "500" << "Rs 50.00" << true;
            QTest::addRow("less than the total, %s", language)
                << urdu << "450" << "400" << "Rs 50.00 short" << false;
            QTest::addRow("exact, %s", language) << urdu << "450" << "exact" << "Rs 0.00" << true;
            QTest::addRow("exact in paisa, %s", language) << urdu << "0.30" << "exact" << "Rs 0.00" << true;
            // "0.3" has to be read as 30 paisa, not 3, for the change to come out at zero.
            QTest::addRow("tenths typed, %s", language) << urdu << "0.30" << "0.3" << "Rs 0.00" << true;
            // 10010 − 10009 leaves 1 paisa. Worked out in binary fractions the difference would
            // not be exactly 0.01.
            QTest::addRow("one paisa short, %s", language)
                << urdu << "100.10" << "100.09" << "Rs 0.01 short" << false;
            // If the comma were skipped, 1000 would cover 450. The text counts as no cash instead,
            // so the whole 450 is short and the payment stays blocked.
            QTest::addRow("grouping separator counts as nothing, %s", language)
                << urdu << "450" << "1,000" << "Rs 450.00 short" << false;
            QTest::addRow("letters count as nothing, %s", language)
                << urdu << "450" << "abc" << "Rs 450.00 short" << false;
            QTest::addRow("nothing to pay, %s", language) << urdu << "0" << "" << "Rs 0.00" << true;
        }
    }

    void takingTheCash() {
        QFETCH(bool, urdu);
        QFETCH(QString, total);
        QFETCH(QString, typed);
        QFETCH(QString, changeText);
        QFETCH(bool, canConfirm);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // The parsed total is used without a check, so each total in the table must be a readable
        // amount.
        CashCalculatorDialog dialog(*Money::parse(total));
        if (typed == QLatin1String("exact")) {
            QTest::mouseClick(dialog.exactButton(), Qt::LeftButton);
            QCOMPARE(dialog.cashField()->text(), Money::parse(total)->toString());
        } else if (!typed.isEmpty()) {
            QTest::keyClicks(dialog.cashField(), typed);
        }
        // A shortfall reads "%1 short" around the amount.
        const QString shortfall = QStringLiteral(" short");
        // "Rs 50.00 short" loses its last 6 characters and leaves "Rs 50.00", which then goes into
        // the translated sentence. The amount itself reads the same in both languages.
        const QString shown =
            changeText.endsWith(shortfall)
                ? inLanguage(urdu, QStringLiteral("%1 short")).arg(changeText.chopped(shortfall.size()))
                : changeText;
        QCOMPARE(dialog.changeLabel()->text(), shown);
        QCOMPARE(dialog.confirmButton()->isEnabled(), canConfirm);
        QCOMPARE(dialog.canConfirm(), canConfirm);
    }

    // Clearing the field after typing shows the whole amount as short again.
    void clearingTheFieldShowsTheWholeShortfall() {
        CashCalculatorDialog dialog(Money::fromWhole(450));
        QTest::keyClicks(dialog.cashField(), QStringLiteral("500"));
        dialog.cashField()->clear();
        QCOMPARE(dialog.changeLabel()->text(), QStringLiteral("Rs 450.00 short"));
        QVERIFY(!dialog.confirmButton()->isEnabled());
    }

    // Enter confirms only when the cash covers the total; the received cash is handed on.
    void enterConfirmsOnlyWhenCovered() {
        CashCalculatorDialog dialog(Money::fromWhole(450));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.cashField(), QStringLiteral("400"));
        QTest::keyClick(dialog.cashField(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that nobody has answered, so it is the
        // visibility check above that shows Return did nothing.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Three Backspaces take away "400"; without them the field would read 400500.
        QTest::keyClick(dialog.cashField(), Qt::Key_Backspace);
        QTest::keyClick(dialog.cashField(), Qt::Key_Backspace);
        QTest::keyClick(dialog.cashField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog.cashField(), QStringLiteral("500"));
        QTest::keyClick(dialog.cashField(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cashReceived(), Money::fromWhole(500));
        QCOMPARE(dialog.change(), Money::fromWhole(50));
    }
};

QTEST_MAIN(CashCalculatorDialogTest)
#include "cash_calculator_dialog_test.moc"
