#include "core/localization/app_language.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The cash taken for a cash sale: the change or the shortfall in minor units, and when the payment
// may be confirmed.
class CashCalculatorDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Lang::setCurrent(AppLanguage::en); }

    void takingTheCash_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("typed"); // "exact": the Exact button
        QTest::addColumn<QString>("changeText");
        QTest::addColumn<bool>("canConfirm");

        QTest::newRow("nothing typed yet") << "450" << "" << "Rs 0.00" << false;
        QTest::newRow("more than the total") << "450" << "500" << "Rs 50.00" << true;
        QTest::newRow("less than the total") << "450" << "400" << "Rs 50.00 short" << false;
        QTest::newRow("exact") << "450" << "exact" << "Rs 0.00" << true;
        QTest::newRow("exact in paisa") << "0.30" << "exact" << "Rs 0.00" << true;
        QTest::newRow("tenths typed") << "0.30" << "0.3" << "Rs 0.00" << true;
        QTest::newRow("one paisa short") << "100.10" << "100.09" << "Rs 0.01 short" << false;
        QTest::newRow("grouping separator counts as nothing") << "450" << "1,000" << "Rs 450.00 short" << false;
        QTest::newRow("letters count as nothing") << "450" << "abc" << "Rs 450.00 short" << false;
        QTest::newRow("nothing to pay") << "0" << "" << "Rs 0.00" << true;
    }

    void takingTheCash() {
        QFETCH(QString, total);
        QFETCH(QString, typed);
        QFETCH(QString, changeText);
        QFETCH(bool, canConfirm);
        CashCalculatorDialog dialog(*Money::parse(total));
        if (typed == QLatin1String("exact")) {
            QTest::mouseClick(dialog.exactButton(), Qt::LeftButton);
            QCOMPARE(dialog.cashField()->text(), Money::parse(total)->toString());
        } else if (!typed.isEmpty()) {
            QTest::keyClicks(dialog.cashField(), typed);
        }
        QCOMPARE(dialog.changeLabel()->text(), changeText);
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

    // In Urdu the shortfall reads in Urdu around the amount.
    void shortfallInUrdu() {
        Lang::setCurrent(AppLanguage::ur);
        CashCalculatorDialog dialog(Money::fromWhole(450));
        QTest::keyClicks(dialog.cashField(), QStringLiteral("400"));
        const QString text = Lang::urduTable().value(QStringLiteral("%1 short"));
        QVERIFY(text.contains(QStringLiteral("%1")));
        QCOMPARE(dialog.changeLabel()->text(), text.arg(QStringLiteral("Rs 50.00")));
    }

    // Enter confirms only when the cash covers the total; the received cash is handed on.
    void enterConfirmsOnlyWhenCovered() {
        CashCalculatorDialog dialog(Money::fromWhole(450));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.cashField(), QStringLiteral("400"));
        QTest::keyClick(dialog.cashField(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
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
