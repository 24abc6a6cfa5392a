/*
 * Checks how cash movements are totalled, listed, marked as synced and stored in bulk. Each test
 * writes through the one service instance and reads back through it; the bulk test also counts
 * rows in plain SQL, so its proof does not rest on the service's own listing. Qt Test calls init
 * before every test function, and the reset there is needed because the tests share one database
 * and compare absolute row counts.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_cash_transaction_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalCashTransactionService& cashTransactionStore() {
    return LocalCashTransactionService::instance();
}

// Sets no id, server id or sync flag; a test that needs one sets it on the returned record.
CashTransaction entry(const QString& type, double amount, const QDateTime& at) {
    CashTransaction e;
    e.type = type;
    e.amount = Money::fromDouble(amount);
    e.note = QStringLiteral("float");
    e.createdOn = at;
    return e;
}

qint64 cashTransactionRows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM cash_transactions"));
}
} // namespace

class LocalCashTransactionServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    // The drawer's cash in and out of a window, both ends included, added as money.
    void totalsOfAWindow() {
        // The window runs from 9:00:00 to 11:00:00. One entry lies exactly on each end, and the
        // 900 and the 800 lie one second outside, so an end taken as exclusive or too wide changes
        // a sum.
        const QDateTime start(QDate(2026, 6, 1), QTime(9, 0));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_in"), 0.1, start));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_in"), 0.2, start.addSecs(60)));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_out"), 50, start.addSecs(3600)));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_out"), 25.25, start.addSecs(7200)));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_in"), 900, start.addSecs(-1)));
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_in"), 800, start.addSecs(7201)));

        const CashMovementTotals window = cashTransactionStore().getTotals(start, start.addSecs(7200));
        // As doubles 0.1 + 0.2 is not exactly 0.3; each amount becomes Money before the sum, so
        // the total must equal 0.30.
        QCOMPARE(window.cashIn, *Money::parse(QStringLiteral("0.30")));
        QCOMPARE(window.cashOut, *Money::parse(QStringLiteral("75.25")));
        // With no end given the 800 is counted as well, 0.30 + 800 = 800.30, while the 900 from
        // before the start stays out.
        const CashMovementTotals untilNow = cashTransactionStore().getTotals(start);
        QCOMPARE(untilNow.cashIn, *Money::parse(QStringLiteral("800.30")));
        const CashMovementTotals none = cashTransactionStore().getTotals(start.addDays(1), start.addDays(2));
        QVERIFY(none.cashIn.isZero() && none.cashOut.isZero());
    }

    void addIgnoresIdAndFlag() {
        cashTransactionStore().init();
        const QDateTime morning(QDate(2026, 6, 1), QTime(9, 0));
        CashTransaction first = entry(QStringLiteral("cash_in"), 500, morning);
        // Both values must be dropped on insert: the row gets another id and still counts as
        // unsynced.
        first.id = 77;
        first.isSynced = 1;
        const qint64 id = cashTransactionStore().addTransaction(first);
        QVERIFY(id != 77);
        cashTransactionStore().addTransaction(entry(QStringLiteral("cash_out"), 120.25, morning.addSecs(60)));
        const QList<CashTransaction> all = cashTransactionStore().getAll();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().type, QStringLiteral("cash_out")); // newest first
        QCOMPARE(all.last().isSynced, 0);
        QCOMPARE(all.last().createdOn, morning);
        QCOMPARE(cashTransactionStore().getUnsynced().size(), 2);
        // The returned id addresses the row here, not the 77 set on the record.
        cashTransactionStore().updateServerId(id, 31);
        cashTransactionStore().updateSync(id);
        QCOMPARE(cashTransactionStore().getUnsynced().size(), 1);
        QCOMPARE(cashTransactionStore().getAll().last().serverId, 31);
    }

    void pullIsAllOrNothing() {
        const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0));
        CashTransaction pulled = entry(QStringLiteral("cash_in"), 10, noon);
        pulled.id = 5; // not written: every pulled row gets a new key
        pulled.serverId = 300;
        // The same record twice makes two rows, so neither the repeated id 5 nor the repeated
        // server id 300 is a clash.
        cashTransactionStore().insertFull({pulled, pulled});
        QCOMPARE(cashTransactionRows(), 2);
        QVERIFY(cashTransactionStore().getUnsynced().isEmpty());
        cashTransactionStore().insertFull({});
        QCOMPARE(cashTransactionRows(), 2);

        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("cash_transactions"),
                        QStringLiteral("NEW.serverId = 301"));
        // The acceptable row goes first, so a count of 3 would show that it outlived the failure
        // of the second.
        CashTransaction bad = pulled;
        bad.serverId = 301;
        QVERIFY_THROWS_EXCEPTION(AppError, cashTransactionStore().insertFull({pulled, bad}));
        QCOMPARE(cashTransactionRows(), 2);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalCashTransactionServiceTest)
#include "local_cash_transaction_service_test.moc"
