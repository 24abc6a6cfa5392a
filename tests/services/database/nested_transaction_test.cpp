#include "services/database/database_service.h"
#include "services/database/nested_transaction.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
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
};

QTEST_GUILESS_MAIN(NestedTransactionTest)
#include "nested_transaction_test.moc"
