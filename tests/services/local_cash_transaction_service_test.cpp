#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_cash_transaction_service.h"
#include "support/forced_failure.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalCashTransactionService& store() {
    return LocalCashTransactionService::instance();
}

CashTransaction entry(const QString& type, double amount, const QDateTime& at) {
    CashTransaction e;
    e.type = type;
    e.amount = amount;
    e.note = QStringLiteral("float");
    e.createdOn = at;
    return e;
}

qint64 rows() {
    return SqlRows::scalar(DatabaseService::instance().database(),
                           QStringLiteral("SELECT COUNT(*) FROM cash_transactions"));
}
} // namespace

class LocalCashTransactionServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void addIgnoresIdAndFlag() {
        store().init();
        const QDateTime morning(QDate(2026, 6, 1), QTime(9, 0));
        CashTransaction first = entry(QStringLiteral("cash_in"), 500, morning);
        first.id = 77;
        first.isSynced = 1;
        const qint64 id = store().addTransaction(first);
        QVERIFY(id != 77);
        store().addTransaction(entry(QStringLiteral("cash_out"), 120.25, morning.addSecs(60)));
        const QList<CashTransaction> all = store().getAll();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().type, QStringLiteral("cash_out")); // newest first
        QCOMPARE(all.last().isSynced, 0);
        QCOMPARE(all.last().createdOn, morning);
        QCOMPARE(store().getUnsynced().size(), 2);
        store().updateServerId(id, 31);
        store().updateSync(id);
        QCOMPARE(store().getUnsynced().size(), 1);
        QCOMPARE(store().getAll().last().serverId, 31);
    }

    void pullIsAllOrNothing() {
        const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0));
        CashTransaction pulled = entry(QStringLiteral("cash_in"), 10, noon);
        pulled.id = 5; // not written: every pulled row gets a new key
        pulled.serverId = 300;
        store().insertFull({pulled, pulled});
        QCOMPARE(rows(), 2);
        QVERIFY(store().getUnsynced().isEmpty());
        store().insertFull({});
        QCOMPARE(rows(), 2);

        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("cash_transactions"),
                        QStringLiteral("NEW.serverId = 301"));
        CashTransaction bad = pulled;
        bad.serverId = 301;
        QVERIFY_THROWS_EXCEPTION(AppError, store().insertFull({pulled, bad}));
        QCOMPARE(rows(), 2);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalCashTransactionServiceTest)
#include "local_cash_transaction_service_test.moc"
