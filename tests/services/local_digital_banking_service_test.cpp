/*
 * Drives the digital-accounts store against a SQLite database that is reset before each test and
 * data row. The transfer tests add an account, send transfers through processTransaction and read
 * back the balance, often with the stored transfers, because both have to change together or not
 * at all. Failures are forced with temporary triggers that abort one of the two writes, both
 * outside and inside a caller's transaction. The remaining tests cover editing, deleting and
 * bulk-inserting accounts, with the sync marks and server ids that go with them.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace {
LocalDigitalBankingService& digitalBankingStore() {
    return LocalDigitalBankingService::instance();
}


// The balance passes through Money::fromDouble here, which is why a test that needs a particular
// REAL in the row writes the column with SQL instead.
qint64 addAccount(double balance) {
    DigitalAccount account;
    account.bankName = QStringLiteral("Easypaisa");
    account.accountTitle = QStringLiteral("Corner Shop");
    account.accountNumber = QStringLiteral("03001234567");
    account.balance = Money::fromDouble(balance);
    return digitalBankingStore().addAccount(account);
}

// The id must belong to a stored account, as the optional is dereferenced without a check.
Money balanceOf(qint64 id) {
    return digitalBankingStore().getAccountById(id)->balance;
}

// The REAL the row holds, not the money it reads as.
double storedBalance(qint64 id) {
    return SqlRows::queryOne(DatabaseService::db(),
                             QStringLiteral("SELECT balance FROM digital_accounts WHERE id = ?"), {id})
        ->value(QStringLiteral("balance"))
        .toDouble();
}

// Counts the table's rows directly, so synced and unsynced transfers both count and a row left
// behind by a failed transfer would show.
qint64 transferCount() {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM digital_transactions"));
}

// The total is amount plus fee however the fee is paid: 1000 with a fee of 20 gives 1020. A
// feeMethod of nullopt stands for a transfer with no fee payment method, which is not the same as
// "Cash".
DigitalTransaction transfer(qint64 accountId, const QString& type, double amount, double fee,
                            const std::optional<QString>& feeMethod) {
    DigitalTransaction transaction;
    transaction.accountId = accountId;
    transaction.type = type;
    transaction.amount = Money::fromDouble(amount);
    transaction.fee = Money::fromDouble(fee);
    transaction.totalAmount = transaction.amount + transaction.fee;
    transaction.paymentMode = QStringLiteral("Account");
    transaction.feePaymentMethod = feeMethod;
    transaction.customerPhone = QStringLiteral("03111234567");
    return transaction;
}
} // namespace

class LocalDigitalBankingServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        // Comes after the reset so that the store is set up on the fresh database.
        digitalBankingStore().init();
    }

    void transferMovesTheBalance_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("feeMethod");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("change");
        // The lower-case "cash in" pins down that types are matched exactly. It is not "Cash In",
        // so the principal leaves the account, and it is not "Cash Out", so a fee paid from the
        // account lowers the balance too.
        const QStringList types{QStringLiteral("Cash In"), QStringLiteral("Cash Out"),
                                QStringLiteral("cash in")};
        // The null QString stands for no fee method, because the data column holds a plain
        // QString. The test turns it back into nullopt.
        const QStringList methods{QStringLiteral("Account"), QStringLiteral("Cash"), QString()};
        for (const QString& type : types) {
            const double principal = type == QLatin1String("Cash In") ? 1000 : -1000;
            const double feePart = type == QLatin1String("Cash Out") ? 20 : -20;
            for (const QString& method : methods) {
                for (const double fee : {20.0, 0.0}) {
                    // The fee touches the balance only when it is paid from the account and is
                    // above zero. With "Cash" or no method, the change is the principal alone.
                    const bool feeFromAccount = method == QLatin1String("Account") && fee > 0;
                    // For a fee of 20 from the account, "Cash In" changes the balance by 1000 - 20
                    // = 980, "Cash Out" by -1000 + 20 = -980 and "cash in" by -1000 - 20 = -1020.
                    // Three types, three methods and two fees make 18 rows.
                    QTest::addRow("%s, fee %g via %s", qPrintable(type), fee,
                                  method.isNull() ? "nothing" : qPrintable(method))
                        << type << method << fee << principal + (feeFromAccount ? feePart : 0.0);
                }
            }
        }
    }

    void transferMovesTheBalance() {
        QFETCH(QString, type);
        QFETCH(QString, feeMethod);
        QFETCH(double, fee);
        QFETCH(double, change);
        const qint64 account = addAccount(5000);
        const std::optional<QString> method =
            feeMethod.isNull() ? std::nullopt : std::optional<QString>(feeMethod);
        QVERIFY(digitalBankingStore().processTransaction(transfer(account, type, 1000, fee, method)));
        QCOMPARE(balanceOf(account), Money::fromDouble(5000 + change));
        // A new transfer starts out unsynced, so this list serves to read it back. Type, fee and
        // method must be stored as given, even where the fee left the balance alone.
        const QList<DigitalTransaction> stored = digitalBankingStore().getUnsyncedTransactions();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().type, type);
        QCOMPARE(stored.first().fee, Money::fromDouble(fee));
        QCOMPARE(stored.first().feePaymentMethod, method);
    }

    // The balance stays an exact amount: as REALs, 10.10 + 20.20 + 30.30 is 60.599999999999994,
    // 0.30 − 0.10 is 0.19999999999999998 and 30.299999999999997 + 0.02 is 30.319999999999997.
    void balanceMovesByExactAmounts_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("balance");
        QTest::newRow("three cash-ins from 0")
            << 0.0 << QStringLiteral("Cash In") << QList<double>{10.10, 20.20, 30.30} << 0.0 << 60.60;
        // 0 + 0.30 - 0.10: principal and fee both move the balance, and the result must be the
        // REAL nearest to 0.20.
        QTest::newRow("cash-in with its fee from the account")
            << 0.0 << QStringLiteral("Cash In") << QList<double>{0.30} << 0.10 << 0.20;
        // 0.10 - 0.30 = -0.20, so exactness holds for negative balances as well.
        QTest::newRow("cash-out below zero")
            << 0.10 << QStringLiteral("Cash Out") << QList<double>{0.30} << 0.0 << -0.20;
        // The stored start has to be read as 30.30 before the 0.02 is added. Adding to the raw
        // REAL would carry the old error on.
        QTest::newRow("a balance left inexact by earlier sums")
            << 30.299999999999997 << QStringLiteral("Cash In") << QList<double>{0.02} << 0.0 << 30.32;
    }

    void balanceMovesByExactAmounts() {
        QFETCH(double, start);
        QFETCH(QString, type);
        QFETCH(QList<double>, amounts);
        QFETCH(double, fee);
        QFETCH(double, balance);
        const qint64 account = addAccount(0);
        // The start as the row holds it, however earlier writes left it.
        SqlRows::execute(DatabaseService::db(),
                         QStringLiteral("UPDATE digital_accounts SET balance = ? WHERE id = ?"),
                         {start, account});
        // The transfers run one after another on the same row, so an error left by one would be
        // carried into the next.
        for (const double amount : amounts) {
            digitalBankingStore().processTransaction(
                transfer(account, type, amount, fee, QStringLiteral("Account")));
        }
        // QCOMPARE_EQ compares with ==. Plain QCOMPARE is fuzzy for doubles and would accept
        // 60.599999999999994 as 60.60, hiding what this test looks for.
        QCOMPARE_EQ(storedBalance(account), balance);
    }

    // There is no check against the funds: 300 - 1000 is stored as -700 and the transfer goes
    // through.
    void cashOutBeyondTheBalanceGoesNegative() {
        const qint64 account = addAccount(300);
        digitalBankingStore().processTransaction(transfer(account, QStringLiteral("Cash Out"), 1000, 0, std::nullopt));
        QCOMPARE(balanceOf(account), Money::fromWhole(-700));
    }

    void unknownAccountIsRefusedAndNothingIsStored() {
        const qint64 account = addAccount(5000);
        // The database holds a single account, so its id plus 40 matches no row. The error must
        // come without a transfer row left behind and without touching the account that does
        // exist.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 digitalBankingStore().processTransaction(transfer(account + 40, QStringLiteral("Cash In"),
                                                                     1000, 0, std::nullopt)));
        QCOMPARE(transferCount(), 0);
        QCOMPARE(balanceOf(account), Money::fromWhole(5000));
    }

    void failedBalanceChangeRollsTheTransferBack() {
        const qint64 account = addAccount(5000);
        // RAISE(ABORT) undoes only the statement that fired the trigger. That no transfer row
        // remains afterwards therefore shows that the store itself rolls back the pair of writes.
        // The trigger is temporary and belongs to this connection, the one the store must write
        // through for it to fire.
        DatabaseService::db().exec("CREATE TEMP TRIGGER refuse_balance BEFORE UPDATE OF balance ON digital_accounts "
                  "BEGIN SELECT RAISE(ABORT, 'balance locked'); END");
        try {
            digitalBankingStore().processTransaction(
                transfer(account, QStringLiteral("Cash In"), 1000, 20, QStringLiteral("Account")));
            QFAIL("the transfer must fail");
        } catch (const AppError& error) {
            // The text raised in the database has to reach the caller inside the AppError.
            QVERIFY(error.message().contains(QStringLiteral("balance locked")));
        }
        DatabaseService::db().exec("DROP TRIGGER refuse_balance");
        QCOMPARE(transferCount(), 0);
        QCOMPARE(balanceOf(account), Money::fromWhole(5000));
    }

    // The reverse of the previous case: here the transfer row is refused, and the balance must
    // stay at 5000, not drop to 4000.
    void failedTransferRowLeavesTheBalance() {
        const qint64 account = addAccount(5000);
        DatabaseService::db().exec("CREATE TEMP TRIGGER refuse_transfer BEFORE INSERT ON digital_transactions "
                  "BEGIN SELECT RAISE(ABORT, 'journal full'); END");
        QVERIFY_THROWS_EXCEPTION(AppError, digitalBankingStore().processTransaction(transfer(
                                               account, QStringLiteral("Cash Out"), 1000, 0, std::nullopt)));
        DatabaseService::db().exec("DROP TRIGGER refuse_transfer");
        QCOMPARE(balanceOf(account), Money::fromWhole(5000));
    }

    // Inside a caller's transaction the transfer is a savepoint: its failure undoes only itself, and
    // the caller's rollback undoes it with the rest.
    void transferNestsInTheCallersTransaction() {
        const qint64 account = addAccount(5000);
        SQLite::Database& db = DatabaseService::db();
        {
            // The destructor rolls back unless commit was called, and the two blocks here rely on
            // one outcome each.
            SQLite::Transaction outer(db);
            digitalBankingStore().processTransaction(
                transfer(account, QStringLiteral("Cash In"), 1000, 0, std::nullopt));
            db.exec("CREATE TEMP TRIGGER refuse_second BEFORE INSERT ON digital_transactions "
                    "BEGIN SELECT RAISE(ABORT, 'journal full'); END");
            // The 700 must vanish alone. If the failure rolled back the outer transaction, the
            // first 1000 would go with it and the balance would read 5000.
            QVERIFY_THROWS_EXCEPTION(AppError, digitalBankingStore().processTransaction(transfer(
                                                   account, QStringLiteral("Cash In"), 700, 0, std::nullopt)));
            db.exec("DROP TRIGGER refuse_second");
            QCOMPARE(balanceOf(account),
                     Money::fromWhole(6000)); // the first stands, the failed one left nothing
            QCOMPARE(transferCount(), 1);
            outer.commit();
        }
        QCOMPARE(balanceOf(account), Money::fromWhole(6000));
        {
            SQLite::Transaction outer(db);
            // If the transfer committed by itself, its 500 would survive the end of this block and
            // the balance would read 5500.
            digitalBankingStore().processTransaction(
                transfer(account, QStringLiteral("Cash Out"), 500, 0, std::nullopt));
            // Not committed: the caller gives the sale up.
        }
        QCOMPARE(balanceOf(account), Money::fromWhole(6000));
        QCOMPARE(transferCount(), 1);
        QVERIFY(db.getHandle() != nullptr);
        // SQLite reports 1 here when the connection is outside any transaction, so a savepoint
        // that was not released would be noticed.
        QCOMPARE(sqlite3_get_autocommit(db.getHandle()), 1); // no transaction left open
    }

    void updateKeepsTheServerIdAndMarksUnsynced() {
        const qint64 id = addAccount(100);
        digitalBankingStore().updateAccountServerId(id, 31);
        digitalBankingStore().updateAccountSyncStatus(id);
        DigitalAccount edited = digitalBankingStore().getAccountById(id).value();
        // The edit arrives without a server id, as from a form that does not know it. The update
        // must not write that gap over the stored 31, or the account would lose its link to the
        // server.
        edited.serverId.reset();
        edited.accountTitle = QStringLiteral("Main till");
        QCOMPARE(digitalBankingStore().updateAccount(edited.copyWith(0)), 1);
        const DigitalAccount stored = digitalBankingStore().getAccountById(id).value();
        QCOMPARE(stored.serverId, 31);
        QCOMPARE(stored.accountTitle, QStringLiteral("Main till"));
        QCOMPARE(stored.isSynced, 0);
        // Without an id there is no row to address, so the update throws where it could have
        // answered 0 changed rows.
        DigitalAccount noId;
        QVERIFY_THROWS_EXCEPTION(AppError, digitalBankingStore().updateAccount(noId));
    }

    void deletingAnAccountKeepsItsTransfers() {
        const qint64 id = addAccount(100);
        digitalBankingStore().processTransaction(transfer(id, QStringLiteral("Cash In"), 50, 0, std::nullopt));
        QCOMPARE(digitalBankingStore().deleteAccount(id), 1);
        QCOMPARE(transferCount(), 1);
        // The transfer outlives its account and is still listed as unsynced, so it can be sent and
        // marked afterwards.
        digitalBankingStore().updateTransactionSyncStatus(digitalBankingStore().getUnsyncedTransactions().first().id.value());
        QVERIFY(digitalBankingStore().getUnsyncedTransactions().isEmpty());
    }

    void pullingTwiceStoresEveryAccountTwice() {
        DigitalAccount pulled;
        pulled.id = 900;
        pulled.serverId = 4;
        pulled.bankName = QStringLiteral("Meezan");
        pulled.accountTitle = QStringLiteral("Shop");
        pulled.accountNumber = QStringLiteral("0101");
        // Inserting pulled accounts matches nothing by server id: the same account given twice
        // becomes two rows with different ids. Both count as synced, as they came from the server,
        // so neither is offered for sending.
        digitalBankingStore().insertFullAccounts({pulled});
        digitalBankingStore().insertFullAccounts({pulled});
        const QList<DigitalAccount> accounts = digitalBankingStore().getAllAccounts();
        QCOMPARE(accounts.size(), 2);
        QVERIFY(accounts.at(0).id != accounts.at(1).id);
        QVERIFY(digitalBankingStore().getUnsyncedAccounts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LocalDigitalBankingServiceTest)
#include "local_digital_banking_service_test.moc"
