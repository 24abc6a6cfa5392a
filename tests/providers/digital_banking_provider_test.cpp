/*
 * Runs the digital banking provider against a development server and the local database, then
 * checks what is left in the local rows, the delete queue and the server's own tables. A case
 * first decides how the server behaves (a normal answer, an injected fault, a closed origin or a
 * missing token), then runs the provider's task to its end with runTask and reads the result. The
 * helpers at the top write rows straight to the local store, which gives a case accounts and
 * transfers that were never sent. Faults and addresses have to be set before the provider call
 * they should affect, and after the calls they should not.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "providers/digital_banking_provider.h"
#include "services/local_digital_banking_service.h"
#include "services/local_pending_delete_service.h"
#include "services/server_side_services/remote_digital_banking_service.h"
#include "support/closed_origin.h"
#include "support/dev_server_fixture.h"
#include "support/held_answer.h"
#include "support/holder_server_case.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The cases share this one store with the provider: a row written through it is there for the next
// push, and a provider's write can be checked here without asking the provider.
LocalDigitalBankingService& accountRows() {
    return LocalDigitalBankingService::instance();
}

// Throws std::bad_optional_access when there is no such row, so it suits accounts that must exist;
// a case that expects the row to be gone asks getAccountById itself.
DigitalAccount storedAccount(qint64 id) {
    return accountRows().getAccountById(id).value();
}

// Goes past the provider, so no request is made and the row starts without a server id. The result
// is the local id, not the server's.
qint64 unsentAccount(const QString& bankName, double balance = 5000) {
    DigitalAccount account;
    account.bankName = bankName;
    account.accountTitle = QStringLiteral("Corner Shop");
    account.accountNumber = QStringLiteral("03001234567");
    account.balance = Money::fromDouble(balance);
    return accountRows().addAccount(account);
}

// Records a transfer in the local store and returns its local id; nothing is sent until a case
// runs syncTransactions.
qint64 transfer(qint64 accountId, double amount, const QString& type = QStringLiteral("Cash In")) {
    DigitalTransaction transaction;
    transaction.accountId = accountId;
    transaction.type = type;
    transaction.amount = Money::fromDouble(amount);
    transaction.fee = Money::fromWhole(20);
    // The fee is added on top: an amount of 1000 with the fee of 20 gives a total of 1020.
    transaction.totalAmount = transaction.amount + transaction.fee;
    transaction.paymentMode = QStringLiteral("Account");
    transaction.feePaymentMethod = QStringLiteral("Cash");
    accountRows().processTransaction(transaction);
    // The id is read back from the end of the unsynced list, so this relies on the newest transfer
    // being listed last.
    return accountRows().getUnsyncedTransactions().last().id.value();
}

// Being absent from the unsynced list counts as synced. An id that was never stored would
// therefore also answer true, so pass only ids that came from transfer().
bool transactionSynced(qint64 id) {
    for (const DigitalTransaction& transaction : accountRows().getUnsyncedTransactions()) {
        if (transaction.id == id) {
            return false;
        }
    }
    return true;
}

} // namespace

// QObject has to stay the first base class, because moc requires it.
class DigitalBankingProviderTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    DigitalBankingProviderTest() : HolderServerCase(QStringLiteral("bank")) {}

private slots:
    // Qt Test runs init and cleanup around each data row, not once per function, so every
    // situation in a table gets its own startCase and endCase.
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // An account is stored whatever the server does; it is synced only when the server took it and
    // answered its id.
    void addAccountByServerState_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("isSynced");
        QTest::newRow("online") << "online" << 1;
        QTest::newRow("token but offline") << "offline" << 0;
        QTest::newRow("200 without id") << "no id" << 0;
        QTest::newRow("success false") << "success false" << 0;
        QTest::newRow("refused with 422") << "422" << 0;
        QTest::newRow("signed out") << "signed out" << 0;
    }

    void addAccountByServerState() {
        QFETCH(QString, situation);
        QFETCH(int, isSynced);
        // The signed-out row just skips this step; the other rows hold a token, so that what
        // differs between them is the server's answer.
        if (situation != QLatin1String("signed out")) {
            signIn();
        }
        // The token is already stored when the address changes, which keeps this situation apart
        // from being signed out.
        if (situation == QLatin1String("offline")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        } else if (situation == QLatin1String("no id")) {
            // A success without an id gives the local row nothing to be linked to, so it must not
            // count as sent.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"),
                                fault(200, R"({"success":true})"));
        } else if (situation == QLatin1String("success false")) {
            // The id is there on purpose: the refusal in the body has to win over both the status
            // 200 and the id 4, so the row must end without a server id.
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"),
                                fault(200, R"({"success":false,"id":4})"));
        } else if (situation == QLatin1String("422")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"), fault(422));
        }
        DigitalBankingProvider banking;
        // The answer tells whether the account was stored locally, so it has to be true in all six
        // situations.
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Corner Shop"),
                                           QStringLiteral("03001234567"), Money::fromDouble(1234.56))));
        QCOMPARE(banking.accounts().size(), 1);
        const DigitalAccount account = banking.accounts().first();
        QCOMPARE(account.isSynced, isSynced);
        // The flag and the server id must agree: 1 comes with an id, 0 comes without one.
        QCOMPARE(account.serverId.has_value(), isSynced == 1);
        QCOMPARE(account.balance, Money::fromDouble(1234.56));
        QCOMPARE(account.status, 1);
        // A send that failed is not an error for the user, as the row is kept; the message stays
        // empty even after the 422.
        QVERIFY(!banking.errorMessage().has_value());
        if (isSynced == 1) {
            const QJsonArray rows = serverRows(QStringLiteral("digital_accounts"));
            QCOMPARE(rows.size(), 1);
            // Compares with the key of the row the server really holds, so a made-up or local id
            // would not pass.
            QCOMPARE(rows.first().toObject().value(QStringLiteral("id")).toInteger(), *account.serverId);
        }
    }

    // The push goes on past a refused account and stops at a request that gets no answer.
    void pushOutcomes_data() {
        QTest::addColumn<QString>("firstAnswer");
        // Expected isSynced values, in the order in which the accounts are added.
        QTest::addColumn<QList<int>>("synced");
        QTest::newRow("all taken") << "ok" << QList<int>{1, 1};
        QTest::newRow("first refused") << "422" << QList<int>{0, 1};
        QTest::newRow("first times out") << "timeout" << QList<int>{0, 0};
    }

    void pushOutcomes() {
        QFETCH(QString, firstAnswer);
        QFETCH(QList<int>, synced);
        signIn();
        // The fault below hits the first POST, so the expected values fit only if the push sends
        // the accounts in this order.
        const QList<qint64> ids{unsentAccount(QStringLiteral("EasyPaisa")), unsentAccount(QStringLiteral("JazzCash"))};
        DevFault first = fault(422);
        // Declared outside the branch so that it is still alive while the push runs.
        HeldAnswer late;
        if (firstAnswer == QLatin1String("timeout")) {
            // A short limit lets the client give up on the held answer after 300 ms instead of
            // waiting out the normal limit.
            ApiClient::setTimeLimit(std::chrono::milliseconds(300));
            first = late.on();
        }
        // Used up by the first POST. After a 422 the second account is accepted, giving 0 and 1.
        // After a time-out the second would be accepted too if it were sent, so 0 and 0 shows that
        // the push stopped.
        first.times = 1;
        if (firstAnswer != QLatin1String("ok")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"), first);
        }
        DigitalBankingProvider banking;
        runTask(banking.syncAccounts());
        for (int index = 0; index < ids.size(); ++index) {
            QCOMPARE(storedAccount(ids.at(index)).isSynced, synced.at(index));
        }
    }

    // An update the server refuses stays unsynced; an edited balance reaches the server and no
    // transfer is recorded for it.
    void updatesOnlyCountWhenTaken() {
        signIn();
        DigitalBankingProvider banking;
        QVERIFY(runTask(banking.addAccount(QStringLiteral("Meezan"), QStringLiteral("Corner Shop"),
                                           QStringLiteral("0101"), Money::fromWhole(1000))));
        DigitalAccount edited = banking.accounts().first();
        const qint64 id = *edited.id;
        edited.balance = Money::fromDouble(1234.56);
        // The caller's copy loses its server id here, but the stored row must keep its own, or the
        // later push could not address the server's row.
        edited.serverId.reset();
        server.faults().set(QStringLiteral("PUT"), QStringLiteral("/finance/accounts/{id}"), fault(422));
        // True although the server answers 422, because the local row was updated; the refusal
        // shows in isSynced alone.
        QVERIFY(runTask(banking.updateAccount(edited)));
        QCOMPARE(storedAccount(id).isSynced, 0);
        QVERIFY(storedAccount(id).serverId.has_value());

        server.faults().clear();
        // With the fault cleared, the same row goes out again without another edit, so the refused
        // change was not lost.
        runTask(banking.syncAccounts());
        QCOMPARE(storedAccount(id).isSynced, 1);
        // QCOMPARE allows doubles a small relative difference, so the amount needs no rounding
        // after its way through JSON.
        QCOMPARE(serverRows(QStringLiteral("digital_accounts")).first().toObject().value("balance").toDouble(), 1234.56);
        QVERIFY(accountRows().getUnsyncedTransactions().isEmpty());
    }

    void updateWithATokenButNoNetworkSucceedsLocally() {
        signIn();
        // This row has no server id yet. The edit must still succeed locally and leave the row
        // unsynced for a later push.
        const qint64 id = unsentAccount(QStringLiteral("JazzCash"));
        AppConfig::instance().setServerUrl(closedOrigin());
        DigitalBankingProvider banking;
        DigitalAccount edited = storedAccount(id);
        edited.accountTitle = QStringLiteral("New Title");
        QVERIFY(runTask(banking.updateAccount(edited)));
        QCOMPARE(storedAccount(id).accountTitle, QStringLiteral("New Title"));
        QCOMPARE(storedAccount(id).isSynced, 0);
    }

    // An account deleted offline is queued, and an empty table does not pull it back.
    void accountDeletedOfflineStaysDeleted() {
        signIn();
        DigitalBankingProvider banking;
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Corner Shop"),
                                           QStringLiteral("0300"), Money::fromWhole(100))));
        // Copied before the delete, since the server id is needed afterwards to check the queue
        // entry.
        const DigitalAccount account = banking.accounts().first();
        AppConfig::instance().setServerUrl(closedOrigin());
        QVERIFY(runTask(banking.deleteAccount(*account.id)));
        const QList<PendingDelete> queued = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, QStringLiteral("digital_account"));
        QCOMPARE(queued.first().serverId, *account.serverId);

        // The server still holds the account when this load starts, because the delete never
        // reached it. With the local table empty, the queued delete is what has to keep the
        // account from coming back.
        AppConfig::instance().setServerUrl(server.origin());
        runTask(banking.loadAccounts());
        QVERIFY(banking.accounts().isEmpty());
        QVERIFY(accountRows().getAllAccounts().isEmpty());
    }

    void deleteByServerState_data() {
        QTest::addColumn<QString>("situation");
        // Whether an entry must be left in the delete queue afterwards.
        QTest::addColumn<bool>("queued");
        QTest::newRow("online") << "online" << false;
        // Even a 404 counts as a delete that was not done, so the entry stays queued.
        QTest::newRow("refused") << "404" << true;
        QTest::newRow("signed out") << "signed out" << true;
        QTest::newRow("never sent") << "never sent" << false;
    }

    void deleteByServerState() {
        QFETCH(QString, situation);
        QFETCH(bool, queued);
        signIn();
        // Closed before the add, so the account never gets a server id and its deletion leaves
        // nothing to tell the server.
        if (situation == QLatin1String("never sent")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        }
        DigitalBankingProvider banking;
        QVERIFY(runTask(banking.addAccount(QStringLiteral("Meezan"), QStringLiteral("Shop"),
                                           QStringLiteral("1"), Money::fromWhole(0))));
        const qint64 id = *banking.accounts().first().id;
        if (situation == QLatin1String("404")) {
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/finance/accounts/{id}"), fault(404));
        } else if (situation == QLatin1String("signed out")) {
            // Cleared after the add: the account has a server id by now, but there is no token
            // left to send its deletion with.
            runTask(TokenStore::clear());
        }
        QVERIFY(runTask(banking.deleteAccount(id)));
        // The local row goes in all four situations; the server's state decides just whether a
        // queue entry remains.
        QVERIFY(!accountRows().getAccountById(id).has_value());
        QCOMPARE(LocalPendingDeleteService::instance().getAll().size(), queued ? 1 : 0);
        if (situation == QLatin1String("online")) {
            QVERIFY(serverRows(QStringLiteral("digital_accounts")).isEmpty());
        }
    }

    // The first-run pull reads the server's key from "id" and stores the list once for two loads.
    void firstRunPullTakesTheServersId() {
        signIn();
        DigitalAccount remote;
        remote.bankName = QStringLiteral("JazzCash");
        remote.accountTitle = QStringLiteral("Corner Shop");
        remote.accountNumber = QStringLiteral("0300");
        remote.balance = Money::fromDouble(250.75);
        // Created through the remote service directly, so the server has an account of which the
        // local store knows nothing.
        const qint64 serverId =
            runTask(RemoteDigitalBankingService::createAccount(remote, owner.token)).value("id").toInteger();
        DevFault slow;
        // Keeps the first GET unanswered for 150 ms, long enough for the second load to start
        // while the first is running.
        slow.delayMs = 150;
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/accounts"), slow);
        DigitalBankingProvider banking;
        // Both loads are started before either is waited for; running them one after the other
        // would not test the overlap.
        auto first = banking.loadAccounts();
        auto second = banking.loadAccounts();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(accountRows().getAllAccounts().size(), 1);
        const DigitalAccount pulled = accountRows().getAllAccounts().first();
        QCOMPARE(pulled.serverId, std::optional<qint64>(serverId));
        QCOMPARE(pulled.isSynced, 1);
        QCOMPARE(pulled.balance, Money::fromDouble(250.75));
        QCOMPARE(banking.accounts().size(), 1);
        QVERIFY(!banking.isLoading());
        // One GET for two loads means that the second shared the first one's pull instead of
        // making its own.
        QCOMPARE(requestsTo(QStringLiteral("GET"), QStringLiteral("/finance/accounts")), 1);
    }

    // Transfers are sent under their account's server id, the account read from the store even when
    // the holder has not loaded its list; a transfer whose account is gone or not yet sent waits, and
    // the others go.
    void transactionsFindTheirAccountInTheStore() {
        signIn();
        DigitalBankingProvider loader;
        QVERIFY(runTask(loader.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Shop"),
                                          QStringLiteral("1"), Money::fromWhole(5000))));
        const qint64 sent = *loader.accounts().first().id;
        // The second account is added with the server out of reach, so it is stored without a
        // server id.
        AppConfig::instance().setServerUrl(closedOrigin());
        QVERIFY(runTask(loader.addAccount(QStringLiteral("JazzCash"), QStringLiteral("Shop"),
                                          QStringLiteral("2"), Money::fromWhole(5000))));
        AppConfig::instance().setServerUrl(server.origin());
        // JazzCash is the one unsynced account at this point. The next line adds another, so the
        // id has to be taken first.
        const qint64 unsent = accountRows().getUnsyncedAccounts().first().id.value();
        const qint64 gone = unsentAccount(QStringLiteral("Closed"));

        // The two transfers that must wait are recorded ahead of the two that can go, so a push
        // that gave up at the first obstacle would fail the checks below.
        const qint64 ofGone = transfer(gone, 300);
        const qint64 ofUnsent = transfer(unsent, 200);
        const qint64 ofSent = transfer(sent, 1000);
        const qint64 alsoOfSent = transfer(sent, 500, QStringLiteral("Cash Out"));
        // Deleted only now, because the transfer had to be recorded while its account still
        // existed.
        accountRows().deleteAccount(gone);

        DigitalBankingProvider fresh; // right after start-up: nothing loaded
        runTask(fresh.syncTransactions());
        QVERIFY(!transactionSynced(ofGone));
        QVERIFY(!transactionSynced(ofUnsent));
        QVERIFY(transactionSynced(ofSent));
        QVERIFY(transactionSynced(alsoOfSent));
        // Two requests for four transfers: the waiting ones are not even tried.
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/finance/digital-transactions")), 2);
        const QJsonArray posted = serverRows(QStringLiteral("digital_transactions"));
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.first().toObject().value(QStringLiteral("accountId")).toInteger(),
                 *storedAccount(sent).serverId);

        // Once the account has reached the server, its transfer goes too.
        runTask(fresh.syncAccounts());
        // Accounts have to go first, since this push needs the server id that the account push has
        // just stored.
        runTask(fresh.syncTransactions());
        QVERIFY(transactionSynced(ofUnsent));
        QVERIFY(!transactionSynced(ofGone));
    }

    void refusedTransferStaysUnsentAndTheRestGo() {
        signIn();
        DigitalBankingProvider banking;
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Shop"),
                                           QStringLiteral("1"), Money::fromWhole(5000))));
        const qint64 account = *banking.accounts().first().id;
        const qint64 first = transfer(account, 100);
        const qint64 second = transfer(account, 200);
        DevFault refuse = fault(422);
        // Refuses one POST, so the transfer of 100 stays unsent and the one of 200 must still get
        // through.
        refuse.times = 1;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/digital-transactions"), refuse);
        runTask(banking.syncTransactions());
        QVERIFY(!transactionSynced(first));
        QVERIFY(transactionSynced(second));
    }

    // The log names rows by their ids: no account number, title, balance or server answer.
    void logsHoldIdsOnly() {
        signIn();
        // The answer repeats the number and the title, so logging the server's text would be
        // caught as well as logging the row.
        const QByteArray answer = R"({"success":false,"message":"Account 03331234567 of Secret Title exists"})";
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"), fault(422, answer));
        LogCapture log;
        DigitalBankingProvider banking;
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Secret Title"),
                                           QStringLiteral("03331234567"), Money::fromDouble(98765.43))));
        const qint64 id = *banking.accounts().first().id;
        // The account was refused and has no server id, so this transfer has to wait; its amount
        // is among the texts searched for below.
        transfer(id, 4321);
        runTask(banking.syncTransactions());
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/finance/accounts"),
                            fault(500, R"({"message":"03331234567"})"));
        // Empties the local store so that the load turns to the server, where the 500 is waiting.
        env.resetDatabase();
        runTask(banking.loadAccounts());
        QVERIFY(banking.errorMessage().has_value());
        // The balance is searched for without its decimals, so both 98765.43 and 98765.4 would be
        // found.
        for (const QString& secret : {QStringLiteral("03331234567"), QStringLiteral("Secret Title"),
                                      QStringLiteral("98765"), QStringLiteral("4321")}) {
            QVERIFY2(!log.mentions(secret), qPrintable(log.lines().join(QLatin1Char('\n'))));
        }
        // Proves that the log was written at all; an empty one would pass the checks above.
        QVERIFY(log.mentions(QStringLiteral("Account %1").arg(id)));
    }
};

// Runs with a QCoreApplication, as no case needs a GUI. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DigitalBankingProviderTest)
#include "digital_banking_provider_test.moc"
