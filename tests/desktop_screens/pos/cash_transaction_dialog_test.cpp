#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "providers/cash_transaction_provider.h"
#include "services/local_cash_transaction_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class CashTransactionDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        AppNotifier::reset();
        LocalCashTransactionService::instance().init();
    }

    void opensWithCashInAndEmptyFields() {
        CashTransactionProvider cash;
        CashTransactionDialog dialog(cash);
        QCOMPARE(dialog.type(), QStringLiteral("cash_in"));
        QVERIFY(dialog.amountField()->text().isEmpty());
        QVERIFY(dialog.noteField()->text().isEmpty());
        QCOMPARE(dialog.amountField()->placeholderText(), QStringLiteral("Enter amount"));
        QVERIFY(!dialog.isSaving());
    }

    void amounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("stored");
        QTest::newRow("zero") << QStringLiteral("0") << false << 0.0;
        QTest::newRow("negative") << QStringLiteral("-5") << false << 0.0;
        QTest::newRow("a word") << QStringLiteral("five") << false << 0.0;
        QTest::newRow("nothing") << QString() << false << 0.0;
        QTest::newRow("blanks around") << QStringLiteral("  12.5 ") << true << 12.5;
    }

    // A bad amount is refused with a warning and the dialog stays; a good one is stored with the
    // chosen type and the note as typed, and the dialog closes.
    void amounts() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(double, stored);
        CashTransactionProvider cash;
        CashTransactionDialog dialog(cash);
        dialog.show();
        QTest::mouseClick(dialog.cashOutButton(), Qt::LeftButton);
        QTest::keyClicks(dialog.amountField(), typed);
        runTask(dialog.save());
        const QList<CashTransaction> rows = LocalCashTransactionService::instance().getAll();
        if (!taken) {
            QVERIFY(rows.isEmpty());
            QVERIFY(dialog.isVisible());
            QCOMPARE(AppNotifier::queue().toasts().size(), 1);
            QCOMPARE(AppNotifier::queue().toasts().first().message, QStringLiteral("Enter valid amount"));
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].type, QStringLiteral("cash_out"));
        QCOMPARE(rows[0].amount, Money::fromDouble(stored));
        QCOMPARE(rows[0].note, std::optional<QString>(QString()));
        QCOMPARE(rows[0].isSynced, 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A refused entry shows the holder's reason and keeps what was typed.
    void refusalKeepsTheDialogOpen() {
        CashTransactionProvider cash;
        cash.setEntryGate([] { return std::optional<QString>(QStringLiteral("Please start a shift first")); });
        CashTransactionDialog dialog(cash);
        dialog.show();
        QTest::keyClicks(dialog.amountField(), QStringLiteral("30"));
        QTest::keyClicks(dialog.noteField(), QStringLiteral("change"));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog.isSaving());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.amountField()->text(), QStringLiteral("30"));
        QCOMPARE(AppNotifier::queue().toasts().first().message, QStringLiteral("Please start a shift first"));
        QVERIFY(dialog.saveButton()->isEnabled());
    }

private:
    TestEnvironment env;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

QTEST_MAIN(CashTransactionDialogTest)
#include "cash_transaction_dialog_test.moc"
