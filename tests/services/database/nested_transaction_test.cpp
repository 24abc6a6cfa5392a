#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "support/full_disk.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace {
SQLite::Database& unitDb() {
    return DatabaseService::instance().database();
}

qint64 movementCount() {
    return SqlRows::scalar(unitDb(), QStringLiteral("SELECT COUNT(*) FROM stock_movements"));
}

bool outsideAnyTransaction() {
    return sqlite3_get_autocommit(unitDb().getHandle()) != 0;
}
} // namespace

// Units of writes nest: a store's own unit inside a caller's batch is a savepoint, and whatever is
// rolled back, the connection ends outside any transaction.
class NestedTransactionTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        LocalProductService::instance().init();
    }

    void cleanup() { QVERIFY(outsideAnyTransaction()); }

    void outcomes_data() {
        QTest::addColumn<bool>("commitInner");
        QTest::addColumn<bool>("commitOuter");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("movements");
        QTest::newRow("both kept") << true << true << 7 << 1;
        QTest::newRow("inner undone, outer kept") << false << true << 4 << 0;
        QTest::newRow("inner kept, outer undone") << true << false << 2 << 0;
        QTest::newRow("both undone") << false << false << 2 << 0;
    }

    // The outer unit raises the stock by 2; the inner one is the store's own unit of a purchase line.
    void outcomes() {
        QFETCH(bool, commitInner);
        QFETCH(bool, commitOuter);
        QFETCH(int, quantity);
        QFETCH(int, movements);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 2);
        {
            NestedTransaction outer(unitDb());
            SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET quantity = 4 WHERE id = ?"),
                             {tea});
            {
                NestedTransaction inner(unitDb());
                LocalProductService::instance().increaseStock(tea, 3, QStringLiteral("line"), std::nullopt);
                QVERIFY(!outsideAnyTransaction());
                if (commitInner) {
                    inner.commit();
                }
            }
            if (commitOuter) {
                outer.commit();
            }
        }
        QVERIFY(outsideAnyTransaction());
        QCOMPARE(quantityOf(tea), quantity);
        QCOMPARE(movementCount(), movements);
    }

    // A store's own one-transaction write (which used to refuse to start inside another) joins the
    // caller's unit and goes when it goes.
    void aStoreWriteInsideACallersUnit() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 2);
        {
            NestedTransaction batch(unitDb());
            LocalProductService::instance().increaseStock(tea, 5, QStringLiteral("CSV import"), 9);
        }
        QCOMPARE(quantityOf(tea), 2);
        QCOMPARE(movementCount(), 0);
    }

    void aFailureRollsBackAndRaises() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 2);
        try {
            NestedTransaction unit(unitDb());
            SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET quantity = 9 WHERE id = ?"),
                             {tea});
            SqlRows::execute(unitDb(), QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
            unit.commit();
            QFAIL("the insert must fail");
        } catch (const std::exception&) {
        }
        QCOMPARE(quantityOf(tea), 2);
        // The connection takes new work afterwards.
        NestedTransaction next(unitDb());
        SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET quantity = 3 WHERE id = ?"), {tea});
        next.commit();
        QCOMPARE(quantityOf(tea), 3);
    }

    // A write after which the database ended the whole transaction (the disk is full, a trigger
    // raises ROLLBACK) leaves nothing of the units around it, and nothing after it is written apart
    // from them: the catch that asks learns it, and a unit opened later and the outer commit refuse.
    // A write refused alone (a trigger raises FAIL or ABORT) keeps the transaction and the outer
    // unit's other writes.
    void aWriteThatEndsTheTransaction_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("lost");
        QTest::newRow("disk full") << "FULL" << true;
        QTest::newRow("trigger rolls back") << "ROLLBACK" << true;
        QTest::newRow("trigger fails the write") << "FAIL" << false;
        QTest::newRow("trigger aborts the write") << "ABORT" << false;
    }

    void aWriteThatEndsTheTransaction() {
        QFETCH(QString, fault);
        QFETCH(bool, lost);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 2);
        // A row over many pages: 127 takes less room in it than 128, so the update writes it anew.
        const qint64 sack = addProduct(QStringLiteral("Sack"), 128);
        SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET description = ? WHERE id = ?"),
                         {QString(64 * 1024, QLatin1Char('d')), sack});
        if (fault == QLatin1String("FULL")) {
            limitFileGrowth(unitDb(), 2);
        } else {
            unitDb().exec(QStringLiteral("CREATE TEMP TRIGGER refuse_sack BEFORE UPDATE ON products WHEN OLD.id = "
                                         "%1 BEGIN SELECT RAISE(%2, 'forced failure'); END")
                              .arg(sack)
                              .arg(fault)
                              .toStdString());
        }
        bool raised = false;
        {
            NestedTransaction outer(unitDb());
            SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET quantity = 4 WHERE id = ?"), {tea});
            try {
                NestedTransaction inner(unitDb());
                SqlRows::execute(unitDb(), QStringLiteral("UPDATE products SET quantity = 127 WHERE id = ?"),
                                 {sack});
                inner.commit();
                QFAIL("the update of the sack must fail");
            } catch (const std::exception& error) {
                try {
                    NestedTransaction::raiseIfLost(unitDb(), error);
                } catch (const TransactionLost& gone) {
                    raised = true;
                    QCOMPARE(gone.message(), AppError::messageOf(error));
                }
            }
            if (lost) {
                QVERIFY_THROWS_EXCEPTION(TransactionLost, NestedTransaction{unitDb()});
                QVERIFY_THROWS_EXCEPTION(TransactionLost, outer.commit());
            } else {
                outer.commit();
            }
        }
        liftFileLimit(unitDb());
        QCOMPARE(raised, lost);
        QCOMPARE(quantityOf(tea), lost ? 2 : 4);
        QCOMPARE(quantityOf(sack), 128);
    }

    // A unit that takes the file at once keeps other writers out from its start (what it reads is
    // still so when it writes); one that takes it at its first write lets them in until then.
    void whenTheFileIsTaken_data() {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("at once") << true;
        QTest::newRow("at the first write") << false;
    }

    void whenTheFileIsTaken() {
        QFETCH(bool, atOnce);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 2);
        SQLite::Database other(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        NestedTransaction unit(unitDb(), atOnce ? NestedTransaction::Lock::atOnce
                                                : NestedTransaction::Lock::atFirstWrite);
        bool keptOut = false;
        try {
            other.exec("UPDATE products SET quantity = 3");
        } catch (const SQLite::Exception&) {
            keptOut = true;
        }
        QCOMPARE(keptOut, atOnce);
        unit.commit();
        QCOMPARE(quantityOf(tea), atOnce ? 2 : 3);
    }
};

QTEST_GUILESS_MAIN(NestedTransactionTest)
#include "nested_transaction_test.moc"
