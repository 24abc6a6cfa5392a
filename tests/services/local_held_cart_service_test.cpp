/*
 * Walks one sequence through the held-cart store: two carts are parked, listed, read back and one
 * is removed, with the count checked along the way. The steps build on each other, so their order
 * matters.
 */
#include "services/local_held_cart_service.h"
#include "support/test_environment.h"

#include <QtTest>

class LocalHeldCartServiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    void parkListResumeAndDelete() {
        LocalHeldCartService& store = LocalHeldCartService::instance();
        QCOMPARE(store.count(), 0);
        // The cart with nothing optional: no customer, no name and no label, just an empty item
        // list and zeros.
        const qint64 first =
            store.insert(QStringLiteral("[]"), std::nullopt, std::nullopt, 0, std::nullopt, 0);
        const qint64 second = store.insert(QStringLiteral("[{\"q\":1}]"), 4, QStringLiteral("Ali Raza"), 1,
                                           QStringLiteral("Table 2"), 99.5);
        QCOMPARE(store.count(), 2);
        const QList<RowMap> all = store.getAll();
        QCOMPARE(all.first().value(QStringLiteral("id")).toLongLong(), second); // parked last, listed first
        QCOMPARE(all.first().value(QStringLiteral("total")).toDouble(), 99.5);
        QCOMPARE(all.first().value(QStringLiteral("customerName")).toString(), QStringLiteral("Ali Raza"));

        const RowMap plain = *store.getById(first);
        // Absent values must come back as invalid variants, so that a reader can tell "no label"
        // from an empty one.
        QVERIFY(!plain.value(QStringLiteral("label")).isValid());
        QVERIFY(!plain.value(QStringLiteral("customerId")).isValid());
        QVERIFY(!plain.value(QStringLiteral("customerName")).isValid());
        // insert is given no time, so the creation time has to be filled in on storing.
        QVERIFY(!plain.value(QStringLiteral("createdOn")).toString().isEmpty());

        store.remove(first);
        store.remove(first); // no row: no error
        QVERIFY(!store.getById(first));
        QCOMPARE(store.count(), 1);
    }

private:
    TestEnvironment env;
};

QTEST_GUILESS_MAIN(LocalHeldCartServiceTest)
#include "local_held_cart_service_test.moc"
