#include "services/product_places.h"

#include <QtTest>
#include <limits>

// Where an order line's product is found by the ids it carries, whether a shop's ids lie close
// together (kept in an array) or spread over a wide range, as server ids among other shops' ids are.
class ProductPlacesTest : public QObject {
    Q_OBJECT

    static QList<LocalReportService::ProductFacts> productsWith(const QList<qint64>& localIds,
                                                                 const QList<std::optional<qint64>>& serverIds) {
        QList<LocalReportService::ProductFacts> products;
        for (qsizetype i = 0; i < localIds.size(); ++i) {
            LocalReportService::ProductFacts product;
            product.id = localIds.at(i);
            product.serverId = serverIds.at(i);
            product.name = QStringLiteral("Product %1").arg(i);
            products.append(product);
        }
        return products;
    }

private slots:
    void linesFindTheirProduct_data() {
        QTest::addColumn<QList<qint64>>("serverIds");
        const qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("close together") << QList<qint64>{700002, 700003, 700005, 700010};
        QTest::newRow("spread among other shops' ids") << QList<qint64>{1, 5124, 700002, 800000, 9000000000};
        QTest::newRow("negative and extreme") << QList<qint64>{-5, 0, big, std::numeric_limits<qint64>::min() + 1};
        // Ids that share their low bits, as ids handed out in steps do.
        QList<qint64> stepped;
        for (qint64 i = 1; i <= 5000; ++i) {
            stepped.append(i << 20);
        }
        QTest::newRow("thousands in steps of 2^20") << stepped;
    }
    void linesFindTheirProduct() {
        QFETCH(QList<qint64>, serverIds);
        QList<qint64> localIds;
        QList<std::optional<qint64>> optionalServerIds;
        for (qsizetype i = 0; i < serverIds.size(); ++i) {
            localIds.append(i + 1);
            optionalServerIds.append(serverIds.at(i));
        }
        const ProductPlaces places(productsWith(localIds, optionalServerIds));
        for (qsizetype i = 0; i < serverIds.size(); ++i) {
            QCOMPARE(places.placeOfServerId(serverIds.at(i)), static_cast<qint32>(i));
            QCOMPARE(places.placeOf(serverIds.at(i), std::nullopt), static_cast<qint32>(i));
        }
        // Ids no product has: beside each known one, and far away.
        for (const qint64 id : serverIds) {
            QList<qint64> nearby;
            if (id > std::numeric_limits<qint64>::min()) {
                nearby.append(id - 1);
            }
            if (id < std::numeric_limits<qint64>::max()) {
                nearby.append(id + 1);
            }
            for (const qint64 near : std::as_const(nearby)) {
                if (!serverIds.contains(near)) {
                    QCOMPARE(places.placeOfServerId(near), ProductPlaces::none);
                }
            }
        }
        QCOMPARE(places.placeOfServerId(123456789012345), ProductPlaces::none);
    }

    // A line names its product by the server id first, then by the local id; one with neither is
    // looked up by name; of two products with one id the later one answers.
    void idRules_data() {
        QTest::addColumn<std::optional<qint64>>("productId");
        QTest::addColumn<std::optional<qint64>>("localProductId");
        QTest::addColumn<qint32>("place");
        QTest::newRow("server id") << std::optional<qint64>(9000000000) << std::optional<qint64>() << 1;
        QTest::newRow("server id before local id") << std::optional<qint64>(9000000000) << std::optional<qint64>(1)
                                                   << 1;
        QTest::newRow("unknown server id, known local id") << std::optional<qint64>(77) << std::optional<qint64>(3)
                                                           << 2;
        QTest::newRow("local id only") << std::optional<qint64>() << std::optional<qint64>(3) << 2;
        QTest::newRow("product deleted since") << std::optional<qint64>(77) << std::optional<qint64>()
                                               << ProductPlaces::none;
        QTest::newRow("no id at all") << std::optional<qint64>() << std::optional<qint64>() << ProductPlaces::byName;
        QTest::newRow("two products of one server id") << std::optional<qint64>(42) << std::optional<qint64>() << 3;
    }
    void idRules() {
        QFETCH(std::optional<qint64>, productId);
        QFETCH(std::optional<qint64>, localProductId);
        QFETCH(qint32, place);
        const ProductPlaces places(productsWith({1, 2, 3, 4}, {42, 9000000000, std::nullopt, 42}));
        QCOMPARE(places.placeOf(productId, localProductId), place);
    }
};

QTEST_GUILESS_MAIN(ProductPlacesTest)
#include "product_places_test.moc"
