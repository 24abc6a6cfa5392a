/*
 * Calls the finance clients against the server of the fixture and checks both sides of a call: the
 * request that the server recorded and the value or error that the client makes of the answer.
 * Where a test needs an answer the server would not give by itself, it plants one with
 * server.faults() for a method and route before the call. One account is made for the whole run
 * and its token goes with the calls. Stored rows are not cleared between tests, so a test finds
 * its own row as the last one listed or by its id.
 */
#include "core/shell/app_error.h"
#include "services/server_side_services/remote_digital_banking_service.h"
#include "services/server_side_services/remote_service_module_service.h"
#include "support/dev_server_fixture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QJsonDocument>
#include <QtTest>

// The finance endpoints: SIMs, packages, digital accounts and transfers.
class RemoteServiceModuleServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Members are constructed in the order of declaration and destroyed in reverse, so the server
    // starts after env and ends before it.
    DevServerFixture server;
    QString token;

    // A body that does not parse as a JSON object gives an empty object, so a key missing from it
    // reads as undefined, not as null.
    static QJsonObject sentBody(const DevRecordedRequest& request) {
        return QJsonDocument::fromJson(request.body).object();
    }

private slots:
    // QtTest runs this once, before the first test, so the token stays the same for the whole run.
    void initTestCase() {
        token = server.createAccount(QStringLiteral("finance@shop.pk"), QStringLiteral("secret123")).token;
    }

    // Runs before each test and each data row. Answers planted for one row do not reach the next,
    // and server.requests().last() can be only a request of the current test.
    void init() {
        server.faults().clear();
        server.clearRequests();
    }

    // Follows one SIM through create, list, update and delete. The steps depend on each other: the
    // id answered by the create is the one updated and deleted.
    void simRoundTrip() {
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.number = QStringLiteral("03001234567");
        sim.balance = Money::fromWhole(500);
        sim.loadAmount = Money::fromWhole(500);
        // The sale price is the load plus the margin, 500 + 12.5 = 512.5. The half makes a loss of
        // the decimals show up in the body and in the row read back.
        sim.salePrice = Money::fromDouble(512.5);
        sim.margin = Money::fromDouble(12.5);
        const QJsonObject created = runTask(RemoteServiceModuleService::createSim(sim, token));
        // The id has to be a JSON number, because toInteger() below would turn a text into its
        // default of 0.
        QVERIFY(created.value(QStringLiteral("id")).isDouble());
        const DevRecordedRequest sent = server.requests().last();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Money goes out as text with a decimal even when it is whole: 500 becomes "500.0". A JSON
        // number 500 would not compare equal here.
        QCOMPARE(sentBody(sent).value(QStringLiteral("balance")), QJsonValue(QStringLiteral("500.0")));
        QCOMPARE(sentBody(sent).value(QStringLiteral("salePrice")), QJsonValue(QStringLiteral("512.5")));

        const QJsonArray listed = runTask(RemoteServiceModuleService::getSims(token));
        // The list request has no body and carries no Content-Type, unlike the create above.
        QVERIFY(server.requests().last().header("Content-Type").isEmpty());
        const Sim read = Sim::fromMap(listed.last().toObject().toVariantMap());
        QCOMPARE(read.name, QStringLiteral("Jazz"));
        QCOMPARE(read.salePrice, Money::fromDouble(512.5));

        // updateSim raises for a SIM without a server id, so the id has to be set before the
        // update.
        sim.serverId = created.value(QStringLiteral("id")).toInteger();
        sim.balance = Money::fromWhole(400);
        QVERIFY(runTask(RemoteServiceModuleService::updateSim(sim, token)));
        QCOMPARE(server.requests().last().path, QStringLiteral("/finance/sims/%1").arg(*sim.serverId));
        QVERIFY(runTask(RemoteServiceModuleService::deleteSim(*sim.serverId, token)));
        // Deleting the same id again answers false and does not raise, so a caller learns from the
        // result that nothing was deleted.
        QVERIFY(!runTask(RemoteServiceModuleService::deleteSim(*sim.serverId, token)));
    }

    // A create that is not answered 200 raises with its status, so that the push can tell a refusal
    // (a new key next time) from a failure of the server (the same key again).
    void aCreateNotTakenRaisesItsStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // What refusesTheRequest() must answer: true for the 422, false for the 500 and the 502.
        QTest::addColumn<bool>("refused");
        QTest::newRow("server error with a message") << 500 << QByteArray(R"({"success":false,"message":"down"})") << false;
        // The body is not JSON here, yet the error must still carry the status 502.
        QTest::newRow("gateway page") << 502 << QByteArray("<html>bad</html>") << false;
        QTest::newRow("refused") << 422 << QByteArray(R"({"message":"The name has already been taken."})") << true;
    }

    void aCreateNotTakenRaisesItsStatus() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"), fault(status, body));
        try {
            // An empty Sim is enough, since the planted answer decides the outcome and not the
            // content sent.
            runTask(RemoteServiceModuleService::createSim(Sim(), token));
            QFAIL("a create that was not taken returned");
        } catch (const ServerRefusal& refusal) {
            // Only ServerRefusal is caught, so an error that lost its status on the way would not
            // pass as a success.
            QCOMPARE(refusal.status(), status);
            QCOMPARE(refusal.refusesTheRequest(), refused);
        }
    }

    // Each row gives the whole error text. The text for accounts ends with the body of the answer,
    // while those for SIMs and packages are fixed.
    void listFailuresRaiseTheirText_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("message");
        QTest::newRow("sims") << QStringLiteral("/finance/sims") << QStringLiteral("Failed to fetch sims");
        QTest::newRow("packages") << QStringLiteral("/finance/sim-packages")
                                  << QStringLiteral("Failed to fetch packages");
        QTest::newRow("accounts") << QStringLiteral("/finance/accounts")
                                  << QStringLiteral("Failed to fetch accounts: {\"message\":\"nope\"}");
    }

    void listFailuresRaiseTheirText() {
        QFETCH(QString, route);
        QFETCH(QString, message);
        server.faults().set(QStringLiteral("GET"), route, fault(500, R"({"message":"nope"})"));
        try {
            // The end of the route chooses the client. "/finance/sim-packages" ends with neither
            // "accounts" nor "sims", so it falls through to getPackages.
            if (route.endsWith(QLatin1String("accounts"))) {
                runTask(RemoteDigitalBankingService::getAccounts(token));
            } else if (route.endsWith(QLatin1String("sims"))) {
                runTask(RemoteServiceModuleService::getSims(token));
            } else {
                runTask(RemoteServiceModuleService::getPackages(token));
            }
            QFAIL("the list must fail");
        } catch (const AppError& error) {
            // The texts are compared whole, so a body appended to the message for SIMs or packages
            // would fail the row.
            QCOMPARE(error.message(), message);
        }
    }

    // Numbers of a package leave as texts, the price 180 as "180.0" and the SIM id 3 as "3", and
    // fromMap must turn the listed id back into the number 3.
    void packagesTravelAsTexts() {
        SimPackage package;
        package.name = QStringLiteral("Weekly");
        package.price = Money::fromWhole(180);
        package.simId = 3;
        const QJsonObject created = runTask(RemoteServiceModuleService::createPackage(package, token));
        const QJsonObject body = sentBody(server.requests().last());
        QCOMPARE(body.value(QStringLiteral("price")), QJsonValue(QStringLiteral("180.0")));
        QCOMPARE(body.value(QStringLiteral("simId")), QJsonValue(QStringLiteral("3")));
        // isNull() is false for a missing key, so this proves that the unset description is sent
        // as an explicit null.
        QVERIFY(body.value(QStringLiteral("description")).isNull());
        const QJsonArray listed = runTask(RemoteServiceModuleService::getPackages(token));
        QCOMPARE(SimPackage::fromMap(listed.last().toObject().toVariantMap()).simId, 3);
        package.serverId = created.value(QStringLiteral("id")).toInteger();
        QVERIFY(runTask(RemoteServiceModuleService::updatePackage(package, token)));
        QVERIFY(runTask(RemoteServiceModuleService::deletePackage(*package.serverId, token)));
    }

    // Takes an account from create to delete, with one transfer that goes through and one that
    // fails in between. The server id ties the steps together.
    void accountsAndTransfers() {
        DigitalAccount account;
        account.bankName = QStringLiteral("Easypaisa");
        account.accountTitle = QStringLiteral("Shop");
        account.accountNumber = QStringLiteral("0345");
        account.balance = Money::fromWhole(1000);
        const QJsonObject created = runTask(RemoteDigitalBankingService::createAccount(account, token));
        // The create leaves the status out of the body, while the update below sends it, as the
        // text "0".
        QVERIFY(!sentBody(server.requests().last()).contains(QStringLiteral("status")));
        const qint64 serverId = created.value(QStringLiteral("id")).toInteger();
        account.serverId = serverId;
        account.status = 0;
        QVERIFY(runTask(RemoteDigitalBankingService::updateAccount(account, token)));
        QCOMPARE(sentBody(server.requests().last()).value(QStringLiteral("status")),
                 QJsonValue(QStringLiteral("0")));

        DigitalTransaction transfer;
        transfer.type = QStringLiteral("Cash In");
        transfer.amount = Money::fromWhole(300);
        transfer.fee = Money::fromWhole(6);
        transfer.totalAmount = Money::fromWhole(306);
        transfer.feePaymentMethod = QStringLiteral("Account");
        runTask(RemoteDigitalBankingService::createTransaction(transfer, serverId, token));
        const QJsonObject body = sentBody(server.requests().last());
        QCOMPARE(body.value(QStringLiteral("accountId")), QJsonValue(QString::number(serverId)));
        // The fee payment method is set to "Account" above, yet the body carries null for it, just
        // as it does for the payment mode that was not set.
        QVERIFY(body.value(QStringLiteral("feePaymentMethod")).isNull());
        QVERIFY(body.value(QStringLiteral("paymentMode")).isNull());
        const QJsonArray accounts = runTask(RemoteDigitalBankingService::getAccounts(token));
        // The balance moves by the amount without the fee: 1000 + 300 = 1300, not 1306 as the
        // total of 306 would give.
        QCOMPARE(DigitalAccount::fromMap(accounts.last().toObject().toVariantMap()).balance,
                 Money::fromWhole(1300));

        try {
            runTask(RemoteDigitalBankingService::createTransaction(transfer, serverId + 1000, token));
            QFAIL("a transfer for an unknown account must fail");
        } catch (const AppError& error) {
            // Only the start of the text is fixed here; what follows the prefix is left open.
            QVERIFY(error.message().startsWith(QStringLiteral("Transaction failed: ")));
        }
        QVERIFY(runTask(RemoteDigitalBankingService::deleteAccount(serverId, token)));
    }

    // As REALs, 10.10 + 20.20 + 30.30 is 60.599999999999994; the server keeps the balance in money.
    void serverBalanceMovesInMoney() {
        // No opening balance is set, so the sum expected at the end consists of the three
        // transfers alone.
        DigitalAccount account;
        account.bankName = QStringLiteral("JazzCash");
        account.accountTitle = QStringLiteral("Shop");
        account.accountNumber = QStringLiteral("0300");
        const qint64 serverId = runTask(RemoteDigitalBankingService::createAccount(account, token))
                                    .value(QStringLiteral("id"))
                                    .toInteger();
        for (const double amount : {10.10, 20.20, 30.30}) {
            DigitalTransaction transfer;
            transfer.type = QStringLiteral("Cash In");
            transfer.amount = Money::fromDouble(amount);
            transfer.totalAmount = Money::fromDouble(amount);
            runTask(RemoteDigitalBankingService::createTransaction(transfer, serverId, token));
        }
        // No sum of these transfers can be -1, so the comparison also fails when the account is
        // missing from the list.
        double balance = -1;
        for (const QJsonValue& row : runTask(RemoteDigitalBankingService::getAccounts(token))) {
            if (row.toObject().value(QStringLiteral("id")).toInteger() == serverId) {
                balance = row.toObject().value(QStringLiteral("balance")).toDouble();
            }
        }
        // QCOMPARE on doubles allows a small relative difference and would let 60.599999999999994
        // pass. QCOMPARE_EQ uses plain equality, which is what this test depends on.
        QCOMPARE_EQ(balance, 60.60);
    }

    // A create counts as done only when the status and the success flag agree: a 200 with false
    // fails, and so does a 422 with true. Both texts end with the body as it was received.
    void refusedAccountCreation_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("200 without success") << 200 << QByteArray(R"({"success":false})")
                                             << QStringLiteral("Create account failed: {\"success\":false}");
        QTest::newRow("422") << 422 << QByteArray(R"({"success":true})")
                             << QStringLiteral("Create account failed: {\"success\":true}");
    }

    void refusedAccountCreation() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"), fault(status, body));
        try {
            runTask(RemoteDigitalBankingService::createAccount(DigitalAccount(), token));
            QFAIL("the create must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
    }

    // The missing id must be noticed before anything is sent, hence the request count taken before
    // and after the call.
    void updateWithoutServerIdIsNotSent() {
        const int before = server.requests().size();
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteServiceModuleService::updateSim(Sim(), token)));
        QCOMPARE(server.requests().size(), before);
    }
};

// Runs the tests with a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RemoteServiceModuleServiceTest)
#include "remote_service_module_service_test.moc"
