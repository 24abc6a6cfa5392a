/*
 * Drives the till's cash dialog through its widgets and checks what it leaves behind: rows in the
 * local cash table, toasts, and the entry on a development server. Each case builds its own
 * provider and dialog, while the database, token, connectivity monitor, server faults and client
 * time limit are shared by the class, so init() puts them back before every data row. The earlier
 * cases run offline and look no further than the till. The last one goes online and follows one
 * entry from the dialog through the background push to the server's list.
 */
#include "core/localization/app_language.h"
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "providers/cash_transaction_provider.h"
#include "services/local_cash_transaction_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/language_rows.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class CashTransactionDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any provider is built. Later cases call setConnected() on this same object
    // to steer what the code under test takes for the connection.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    // Qt Test calls this before each data row, not once per test function, so every row of
    // amounts() starts without stored entries or toasts. The service's init() comes after
    // resetDatabase(), so it works on the database the case will use.
    void init() {
        env.resetDatabase();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        server.faults().clear();
        server.clearRequests();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        AppNotifier::reset();
        LocalCashTransactionService::instance().init();
    }

    // It opens on "Cash In" with both fields empty, their hints in the language chosen.
    void opensWithCashInAndEmptyFields_data() { addLanguageRows(); }

    void opensWithCashInAndEmptyFields() {
        QFETCH(bool, urdu);
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        CashTransactionProvider cash;
        CashTransactionDialog dialog(cash);
        QCOMPARE(dialog.type(), QStringLiteral("cash_in"));
        QVERIFY(dialog.amountField()->text().isEmpty());
        QVERIFY(dialog.noteField()->text().isEmpty());
        QCOMPARE(dialog.amountField()->placeholderText(), inLanguage(urdu, QStringLiteral("Enter amount")));
        QCOMPARE(dialog.noteField()->placeholderText(), inLanguage(urdu, QStringLiteral("Enter note")));
        QVERIFY(!dialog.isSaving());
    }

    // The "stored" column is read for accepted rows alone; in the refused rows its 0.0 is filler.
    void amounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<double>("stored");
        QTest::newRow("zero") << QStringLiteral("0") << false << 0.0;
        QTest::newRow("negative") << QStringLiteral("-5") << false << 0.0;
        QTest::newRow("a word") << QStringLiteral("five") << false << 0.0;
        // With an empty string keyClicks() sends no keys, so this row saves an untouched field.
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
        // The dialog opens on "cash_in", so picking the other type shows below whether the choice
        // reaches the stored row.
        QTest::mouseClick(dialog.cashOutButton(), Qt::LeftButton);
        QTest::keyClicks(dialog.amountField(), typed);
        runTask(dialog.save());
        const QList<CashTransaction> rows = LocalCashTransactionService::instance().getAll();
        if (!taken) {
            QVERIFY(rows.isEmpty());
            QVERIFY(dialog.isVisible());
            QCOMPARE(AppNotifier::queue().toasts().size(), 1);
            QCOMPARE(AppNotifier::queue().toasts().first().message, QStringLiteral("Enter valid amount"));
            // Refused rows must end here: the list is empty, and rows[0] below needs an element.
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].type, QStringLiteral("cash_out"));
        QCOMPARE(rows[0].amount, Money::fromDouble(stored));
        // A note left blank is stored as an empty text, not as an absent value: an empty optional
        // would not compare equal here.
        QCOMPARE(rows[0].note, std::optional<QString>(QString()));
        QCOMPARE(rows[0].isSynced, 0);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A refused entry shows the holder's reason and keeps what was typed.
    void refusalKeepsTheDialogOpen() {
        CashTransactionProvider cash;
        // A text returned by the gate refuses the entry and becomes the toast's message.
        cash.setEntryGate([] { return std::optional<QString>(QStringLiteral("Please start a shift first")); });
        CashTransactionDialog dialog(cash);
        dialog.show();
        QTest::keyClicks(dialog.amountField(), QStringLiteral("30"));
        QTest::keyClicks(dialog.noteField(), QStringLiteral("change"));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
        // The click gives no task to wait on, unlike save() run through runTask(), so the end of
        // the save is polled for.
        QTRY_VERIFY(!dialog.isSaving());
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.amountField()->text(), QStringLiteral("30"));
        QCOMPARE(AppNotifier::queue().toasts().first().message, QStringLiteral("Please start a shift first"));
        QVERIFY(dialog.saveButton()->isEnabled());
    }

    // Runs after every row, failed ones too. The wait keeps a request of one row from reaching
    // into the next. QTRY_COMPARE_WITH_TIMEOUT returns from the function when it fails, so the
    // language is put back before it.
    void cleanup() {
        Lang::setCurrent(AppLanguage::en);
        QTRY_COMPARE_WITH_TIMEOUT(ApiClient::requestsInFlight(), 0, 10000);
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    void savedBeforeTheServerAnswers_data() {
        QTest::addColumn<bool>(
            "answered"); // the server's held answer arrives, late, or after the client gave up
        QTest::newRow("slow server") << true;
        QTest::newRow("unanswering server") << false;
    }

    // Online, the dialog closes as soon as the entry is stored, while the server has not answered;
    // the entry is sent behind it and reaches the server once, also when its first send got no
    // answer and the next push sends it again.
    void savedBeforeTheServerAnswers() {
        QFETCH(bool, answered);
        // The server lives as long as the class, so each row signs up under a new number. The list
        // read by owner.id at the end then holds this row's entry alone.
        const DevServerFixture::SignedIn owner =
            server.createAccount(QStringLiteral("cash-dialog%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        monitor->setConnected(true);
        HeldAnswer late;
        // Has to be set before the save, or the first send could be answered at once.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/cash"), late.on());
        if (!answered) {
            // Makes the client give up after 200 ms, while the server is still holding its answer.
            ApiClient::setTimeLimit(std::chrono::milliseconds(200));
        }
        CashTransactionProvider cash;
        CashTransactionDialog dialog(cash);
        dialog.show();
        QTest::keyClicks(dialog.amountField(), QStringLiteral("250"));
        // The answer is still held at this point, so a save() that waited for the server would be
        // stuck here until the client's time limit.
        runTask(dialog.save());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isSaving());
        const QList<CashTransaction> stored = LocalCashTransactionService::instance().getAll();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().amount, Money::fromWhole(250));
        QCOMPARE(stored.first().isSynced, 0);

        if (answered) {
            late.release(server);
        } else {
            // The first push must have given up before the entry is counted as unsynced and before
            // the time limit is raised again.
            QTRY_VERIFY_WITH_TIMEOUT(!cash.isPushing(), 10000);
            QCOMPARE(LocalCashTransactionService::instance().getUnsynced().size(), 1);
            late.release(server); // the server stored what it got, and answered nobody
            // Both are undone before the second push, which would otherwise be held and cut off
            // like the first.
            ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
            server.faults().clear();
            runTask(cash.syncUnsynced());
        }
        QTRY_VERIFY_WITH_TIMEOUT(LocalCashTransactionService::instance().getUnsynced().isEmpty(), 10000);
        QVERIFY(LocalCashTransactionService::instance().getAll().first().serverId.has_value());
        QJsonArray onServer;
        // The lambda fills onServer by reference and it is read straight after, so this relies on
        // inServer() returning once the lambda has run.
        server.inServer([&](DevAccountServer& dev) {
            onServer = dev.store().list(owner.id, QStringLiteral("cash_transactions"));
        });
        // In the "unanswering server" row the entry was sent twice, so a size of 1 means the
        // repeat was not added as a second 250.
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().toObject().value(QStringLiteral("amount")).toDouble(), 250.0);
    }

private:
    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the server and outlives it.
    TestEnvironment env;
    DevServerFixture server;
    // Counts on across rows; init() leaves it alone so that no account name comes up twice.
    int accounts = 0;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
};

QTEST_MAIN(CashTransactionDialogTest)
#include "cash_transaction_dialog_test.moc"
