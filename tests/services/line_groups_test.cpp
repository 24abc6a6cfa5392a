#include "services/line_groups.h"
#include "services/product_places.h"

#include <QtTest>
#include <optional>
#include <string>

namespace {

// A line as the walk over the orders, newest first, meets it: "order" is the order's rank (the
// higher the newer), "line" its place among that order's items.
struct SoldLine {
    std::optional<qint64> productId;
    std::optional<qint64> localProductId;
    QString name;
    qint64 quantity = 1;
    qint64 amountMinor = 0;
    qint64 order = 0;
    qint64 line = 0;
};

// The shop's products: local ids 1, 2, 3 with server ids 501, 502 and none.
QList<LocalReportService::ProductFacts> shopProducts() {
    QList<LocalReportService::ProductFacts> products;
    const QList<std::pair<std::optional<qint64>, QString>> rows{{501, QStringLiteral("Green Tea")},
                                                                {502, QStringLiteral("Milk")},
                                                                {std::nullopt, QStringLiteral("Sugar")}};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LocalReportService::ProductFacts product;
        product.id = i + 1;
        product.serverId = rows.at(i).first;
        product.name = rows.at(i).second;
        products.append(product);
    }
    return products;
}

QString textOf(const std::optional<qint64>& id) {
    return id ? QString::number(*id) : QStringLiteral("-");
}

// Each total as "name place productId localProductId quantity amount newestOrder line".
QStringList totalsOf(const std::vector<LocalReportService::LineTotal>& totals) {
    QStringList texts;
    for (const LocalReportService::LineTotal& total : totals) {
        texts.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                         .arg(total.name, QString::number(total.place), textOf(total.productId),
                              textOf(total.localProductId), QString::number(total.quantity),
                              total.amount.toString(), QString::number(total.newestOrder),
                              QString::number(total.line)));
    }
    return texts;
}

// The lines added through addAll, size at a time.
void addInBatches(LineGroups& groups, const QList<SoldLine>& lines, qsizetype size) {
    std::vector<LineGroups::Line> batch;
    std::string names;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const SoldLine& sold = lines.at(at);
        const std::string name = sold.name.toStdString();
        batch.push_back({sold.productId, sold.localProductId, static_cast<quint32>(names.size()),
                         static_cast<quint32>(name.size()), sold.quantity,
                         Money::fromMinorUnits(sold.amountMinor), sold.order, sold.line});
        names += name;
        if (static_cast<qsizetype>(batch.size()) == size || at + 1 == lines.size()) {
            groups.addAll(batch, names);
            batch.clear();
            names.clear();
        }
    }
}

// The totals of the lines added every way, each with its name: one by one and in batches of the
// given size, with the products known while the lines are added or grouped first and joined after.
QList<std::pair<QString, QStringList>> totalsEveryWay(const ProductPlaces& places,
                                                      const QList<SoldLine>& lines, qsizetype batch) {
    QList<std::pair<QString, QStringList>> totals;
    for (const bool known : {true, false}) {
        const QString products = known ? QStringLiteral("products known") : QStringLiteral("joined after");
        LineGroups oneByOne(known ? &places : nullptr);
        addInBatches(oneByOne, lines, 1);
        totals.append({QStringLiteral("one by one, ") + products, totalsOf(oneByOne.totalsWith(places))});
        LineGroups inBatches(known ? &places : nullptr);
        addInBatches(inBatches, lines, batch);
        totals.append({QStringLiteral("in batches, ") + products, totalsOf(inBatches.totalsWith(places))});
    }
    return totals;
}

} // namespace

Q_DECLARE_METATYPE(QList<SoldLine>)

// A period's lines added up per product, whether the products are known while the lines are read or
// the lines are grouped first and joined to the products afterwards, and whether the lines come one
// by one or in batches: every way gives the same totals.
class LineGroupsTest : public QObject {
    Q_OBJECT

private slots:
    void everyWayGivesTheSameTotals_data() {
        QTest::addColumn<QList<SoldLine>>("lines");
        QTest::addColumn<QStringList>("totals");

        QTest::newRow("a product under its own name in two orders")
            << QList<SoldLine>{{501, std::nullopt, "Green Tea", 2, 24100, 0, 0},
                               {501, std::nullopt, "Green Tea", 1, 12050, -1, 0}}
            << QStringList{"Green Tea 0 - - 3 361.50 0 0"};
        // The newest order's line names the total; an older name only adds its sums.
        QTest::newRow("a product renamed since")
            << QList<SoldLine>{{501, std::nullopt, "Green Tea (new)", 1, 13000, 0, 0},
                               {501, std::nullopt, "Green Tea", 1, 12050, -1, 0},
                               {501, std::nullopt, "Green Tea (new)", 1, 13000, -2, 0}}
            << QStringList{"Green Tea (new) 0 - - 3 380.50 0 0"};
        // Within one order the lines come last first: the first line of the order names it.
        QTest::newRow("two names in one order")
            << QList<SoldLine>{{502, std::nullopt, "Milk 1L", 1, 9000, 0, 3},
                               {502, std::nullopt, "Fresh Milk", 2, 18000, 0, 1},
                               {502, std::nullopt, "Milk", 1, 9000, -1, 0}}
            << QStringList{"Fresh Milk 1 - - 4 360.00 0 1"};
        // A product sold before it had a server id, and after: one product, one total.
        QTest::newRow("by local id and by server id")
            << QList<SoldLine>{{501, 1, "Green Tea", 1, 12050, 0, 0},
                               {std::nullopt, 1, "Green Tea", 1, 12050, -1, 0},
                               {std::nullopt, 3, "Sugar", 5, 5000, -1, 1}}
            << QStringList{"Green Tea 0 - - 2 241.00 0 0", "Sugar 2 - - 5 50.00 -1 1"};
        // A product deleted since: its lines stay apart per ids and name, in the order first met.
        QTest::newRow("a product no longer there")
            << QList<SoldLine>{{999, 40, "Old Soap", 1, 3000, 0, 1},
                               {999, 40, "Soap", 2, 6000, 0, 0},
                               {999, 40, "Old Soap", 1, 3000, -1, 0},
                               {999, std::nullopt, "Old Soap", 1, 3000, -2, 0}}
            << QStringList{"Old Soap -1 999 40 2 60.00 0 1", "Soap -1 999 40 2 60.00 0 0",
                           "Old Soap -1 999 - 1 30.00 -2 0"};
        // Lines of older builds carry no id: one total per name, even a product's name.
        QTest::newRow("lines without ids")
            << QList<SoldLine>{{std::nullopt, std::nullopt, "Milk", 1, 9000, 0, 0},
                               {std::nullopt, std::nullopt, "Bread", 1, 5000, -1, 0},
                               {std::nullopt, std::nullopt, "Milk", 3, 27000, -2, 0}}
            << QStringList{"Milk -1 - - 4 360.00 0 0", "Bread -1 - - 1 50.00 -1 0"};
        QTest::newRow("one name, two products")
            << QList<SoldLine>{{501, std::nullopt, "Tea", 1, 12050, 0, 0},
                               {502, std::nullopt, "Tea", 1, 9000, 0, 1}}
            << QStringList{"Tea 0 - - 1 120.50 0 0", "Tea 1 - - 1 90.00 0 1"};
        QTest::newRow("returned items and amounts in halves")
            << QList<SoldLine>{{502, std::nullopt, "Milk", -1, -9050, 0, 0},
                               {502, std::nullopt, "Milk", 3, 27150, -1, 0}}
            << QStringList{"Milk 1 - - 2 181.00 0 0"};
    }
    void everyWayGivesTheSameTotals() {
        QFETCH(QList<SoldLine>, lines);
        QFETCH(QStringList, totals);
        // Batches of two split some orders' lines between batches.
        for (const auto& [way, got] : totalsEveryWay(ProductPlaces(shopProducts()), lines, 2)) {
            if (got != totals) {
                qInfo().noquote() << "Added" << way;
            }
            QCOMPARE(got, totals);
        }
    }

    // Enough ids and names to grow the groups' table many times over, each product sold under two
    // names and a third of the lines of products no longer there.
    void manyGroupsJoinAsTheyAdd() {
        QList<LocalReportService::ProductFacts> products;
        for (qint64 i = 0; i < 6000; ++i) {
            LocalReportService::ProductFacts product;
            product.id = i + 1;
            product.serverId = 1'000'000 + i * 7919;
            product.name = QStringLiteral("Item %1").arg(i);
            products.append(product);
        }
        const ProductPlaces places(products);
        QList<SoldLine> lines;
        qint64 order = 0;
        for (qint64 i = 0; i < 9000; ++i) {
            const qint64 serverId = 1'000'000 + i * 7919;
            const QString name = QStringLiteral("Item %1").arg(i);
            lines.append({serverId, i + 1, name, 1, 100 + i, order, 1});
            lines.append({serverId, i + 1, name + QStringLiteral(" (old)"), 2, 50, order, 0});
            --order;
        }
        // In batches as the reports read them, the table of groups grown within a batch.
        const QList<std::pair<QString, QStringList>> totals = totalsEveryWay(places, lines, 64);
        const QStringList& expected = totals.first().second;
        QCOMPARE(expected.size(), 6000 + 2 * 3000);
        // The product's newest line is its first in its one order: the older name shows.
        QCOMPARE(expected.first(), QStringLiteral("Item 0 (old) 0 - - 3 1.50 0 0"));
        for (const auto& [way, got] : totals) {
            if (got != expected) {
                qInfo().noquote() << "Added" << way;
            }
            QCOMPARE(got, expected);
        }
    }
};

QTEST_GUILESS_MAIN(LineGroupsTest)
#include "line_groups_test.moc"
