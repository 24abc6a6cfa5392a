#include "providers/product_search.h"

#include <QtTest>

namespace {

Product searchable(qint64 id, const QString& name, const QString& sku, const QString& category,
                   const QString& brand = QStringLiteral("House")) {
    Product product;
    product.id = id;
    product.name = name;
    product.sku = sku;
    product.category = category;
    product.brand = brand;
    return product;
}

// The rule written out plainly, to compare the fast search with.
QList<int> plainMatches(const QList<Product>& products, const QString& text) {
    const QString lowered = text.toLower();
    QList<int> positions;
    for (int i = 0; i < products.size(); ++i) {
        const Product& p = products.at(i);
        if (lowered.isEmpty() || p.name.toLower().contains(lowered) || p.sku.toLower().contains(lowered) ||
            p.category.toLower().contains(lowered)) {
            positions.append(i);
        }
    }
    return positions;
}

// Each distinct value of the field, in order of first appearance: the rule written out plainly.
QStringList plainNames(const QList<Product>& products, QString Product::*field) {
    QStringList names;
    for (const Product& product : products) {
        if (!names.contains(product.*field)) {
            names.append(product.*field);
        }
    }
    return names;
}

// One product more than a search looks at where it is asked: a shelf of it, the first product of
// every hundred a tea.
QList<Product> longShelf() {
    QList<Product> products;
    for (int n = 0; n <= ProductSearch::nearbyLimit; ++n) {
        products.append(searchable(
            n + 1, n % 100 == 0 ? QStringLiteral("Tea %1").arg(n) : QStringLiteral("Item %1").arg(n),
            QStringLiteral("LS-%1").arg(n), QStringLiteral("General")));
    }
    return products;
}

// How a list changes between a pass and its answer.
enum class ListChange { none, replaced, added, removed, readAgain };

QList<Product> shelf() {
    return {searchable(1, QStringLiteral("Green Tea"), QStringLiteral("STA-GRE-0001"), QStringLiteral("Beverages")),
            searchable(2, QStringLiteral("Biscuits"), QStringLiteral("STA-BIS-0002"), QStringLiteral("Tea and Coffee")),
            searchable(3, QStringLiteral("Milk"), QStringLiteral("tea-7"), QStringLiteral("Dairy")),
            searchable(4, QStringLiteral("Rice"), QStringLiteral("STA-RIC-0004"), QStringLiteral("Grocery")),
            searchable(5, QStringLiteral("ÇAY Special"), QStringLiteral("STA-CAY-0005"), QStringLiteral("Imported"))};
}

} // namespace

Q_DECLARE_METATYPE(ListChange)

class ProductSearchTest : public QObject {
    Q_OBJECT

private slots:
    void filterRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("empty text: every product") << QString() << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("name, case ignored") << QStringLiteral("GREEN") << QList<int>{0};
        QTest::newRow("name, category or SKU") << QStringLiteral("tea") << QList<int>{0, 1, 2};
        QTest::newRow("SKU") << QStringLiteral("ric-0") << QList<int>{3};
        QTest::newRow("in list order") << QStringLiteral("sta-") << QList<int>{0, 1, 3, 4};
        QTest::newRow("as typed, not trimmed") << QStringLiteral(" tea") << QList<int>{0};
        QTest::newRow("blank matches a blank") << QStringLiteral(" ") << QList<int>{0, 1, 4};
        QTest::newRow("beyond ASCII") << QStringLiteral("çay") << QList<int>{4};
        QTest::newRow("across two parts never") << QStringLiteral("teasta") << QList<int>{};
        QTest::newRow("no match") << QStringLiteral("zzz") << QList<int>{};
    }

    void filterRule() {
        QFETCH(QString, text);
        QFETCH(QList<int>, positions);
        ProductSearch search;
        search.setProducts(shelf());
        QCOMPARE(search.find(text), positions);
        QCOMPARE(plainMatches(shelf(), text), positions);
    }

    // Each keystroke narrows the last result; a text that does not extend the last one starts over.
    void typingAndErasingGiveTheSameAsAFreshSearch() {
        ProductSearch search;
        search.setProducts(shelf());
        const QStringList typed{"t", "te", "tea", "tea ", "tea a", "tea", "e", "ea", "", "s", "sta-c", "a-c"};
        for (const QString& text : typed) {
            QCOMPARE(search.find(text), plainMatches(shelf(), text));
        }
    }

    // Every part is lowered as QString::toLower() lowers it, plain ASCII or not, a letter whose lower
    // case is longer (the dotted capital I) included. A list made product by product answers as one
    // set at once.
    void lettersBeyondAscii_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("dotted capital I, two letters lower-cased") << QStringLiteral("i\u0307stanbul") << QList<int>{0};
        QTest::newRow("SKU after a longer name") << QStringLiteral("sku-06") << QList<int>{0};
        QTest::newRow("category after a longer name") << QStringLiteral("çay") << QList<int>{0};
        QTest::newRow("SKU beyond ASCII") << QStringLiteral("i\u0307k-9") << QList<int>{1};
        QTest::newRow("category after a longer SKU") << QStringLiteral("beverages") << QList<int>{1};
        QTest::newRow("Greek") << QStringLiteral("σοκολάτα") << QList<int>{2};
        QTest::newRow("category beyond ASCII") << QStringLiteral("özel") << QList<int>{3};
        QTest::newRow("plain ASCII beside them") << QStringLiteral("tea") << QList<int>{0, 1};
        QTest::newRow("never across two parts") << QStringLiteral("06çay") << QList<int>{};
    }

    void lettersBeyondAscii() {
        QFETCH(QString, text);
        QFETCH(QList<int>, positions);
        const QList<Product> products{
            searchable(1, QStringLiteral("İSTANBUL Tea"), QStringLiteral("SKU-06"), QStringLiteral("Çay")),
            searchable(2, QStringLiteral("Green Tea"), QStringLiteral("İK-9"), QStringLiteral("Beverages")),
            searchable(3, QStringLiteral("ΣΟΚΟΛΆΤΑ"), QStringLiteral("GR-1"), QStringLiteral("Sweets")),
            searchable(4, QStringLiteral("Plain"), QStringLiteral("PLAIN-1"), QStringLiteral("ÖZEL"))};
        QCOMPARE(plainMatches(products, text), positions);
        ProductSearch atOnce;
        atOnce.setProducts(products);
        QCOMPARE(atOnce.find(text), positions);
        ProductSearch oneByOne;
        oneByOne.reserve(products.size());
        for (const Product& product : products) {
            oneByOne.append(product);
        }
        QCOMPARE(oneByOne.find(text), positions);
        QCOMPARE(oneByOne.indexOfSku(QStringLiteral("İK-9")), std::optional<int>(1));
    }

    // A text holding the character that joins a key's parts still looks at each part alone.
    void separatorInTheTextMatchesNoJoin() {
        ProductSearch search;
        search.setProducts({searchable(1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")),
                            searchable(2, QString(QChar(0x1F)) + QStringLiteral("x"), QStringLiteral("y"),
                                       QStringLiteral("z"))});
        QCOMPARE(search.find(QString(QChar(0x1F))), QList<int>{1});
        QCOMPARE(search.find(QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b")), QList<int>{});
    }

    // Changes of single products keep the remembered result, the keys and the lookups right, so
    // the next keystroke still answers as a fresh search would.
    void changesKeepSearchAndLookupsRight() {
        QList<Product> products = shelf();
        ProductSearch search;
        search.setProducts(products);
        QCOMPARE(search.find(QStringLiteral("te")), plainMatches(products, QStringLiteral("te")));

        // An edit that leaves the matches, one that enters them, a new product, a removal.
        products[0].name = QStringLiteral("Green Leaves");
        products[0].category = QStringLiteral("Herbs");
        search.replace(0, products[0]);
        products[3].sku = QStringLiteral("TEA-RICE");
        search.replace(3, products[3]);
        const Product added = searchable(6, QStringLiteral("Tea Cups"), QStringLiteral("CUP-1"), QStringLiteral("Kitchen"));
        products.append(added);
        QCOMPARE(search.append(added), 5);
        products.removeAt(1);
        search.removeAt(1);

        QCOMPARE(search.products().size(), products.size());
        for (const QString& text : {QStringLiteral("te"), QStringLiteral("tea"), QStringLiteral("rice"), QString()}) {
            QCOMPARE(search.find(text), plainMatches(products, text));
        }
        for (int i = 0; i < products.size(); ++i) {
            QCOMPARE(search.indexOfId(*products.at(i).id), std::optional<int>(i));
            QCOMPARE(search.indexOfSku(products.at(i).sku), std::optional<int>(i));
        }
        QCOMPARE(search.indexOfId(2), std::optional<int>());                          // removed
        QCOMPARE(search.indexOfSku(QStringLiteral("STA-RIC-0004")), std::optional<int>()); // its old SKU
        QCOMPARE(search.indexOfSku(QStringLiteral("tea-7")), std::optional<int>(1));
        QCOMPARE(search.indexOfSku(QStringLiteral("TEA-7")), std::optional<int>()); // exact
    }

    // Many edits in a row, keys growing and shrinking and products going, as a long day at the till
    // brings them: every search still answers as the plain rule does.
    void longRunOfEditsKeepsEveryKeyRight() {
        QList<Product> products = shelf();
        ProductSearch search;
        search.setProducts(products);
        const QStringList texts{QStringLiteral("tea"), QStringLiteral("sta-"), QStringLiteral("x"),
                                QStringLiteral("grocery"), QStringLiteral("-0")};
        for (int round = 0; round < 60; ++round) {
            const int position = round % static_cast<int>(products.size());
            Product& product = products[position];
            // Longer, then shorter, then the same again.
            product.name = QStringLiteral("Tea ") + QString(round % 3 == 0 ? 40 : round % 3, QLatin1Char('x'));
            product.sku = QStringLiteral("STA-%1").arg(round);
            search.replace(position, product);
            if (round % 20 == 19) {
                products.removeAt(0);
                search.removeAt(0);
                const Product added = searchable(100 + round, QStringLiteral("Grocery Tea %1").arg(round),
                                                 QStringLiteral("NEW-%1").arg(round), QStringLiteral("Grocery"));
                products.append(added);
                search.append(added);
            }
            for (const QString& text : texts) {
                QCOMPARE(search.find(text), plainMatches(products, text));
                QCOMPARE(search.matches(position, text), plainMatches(products, text).contains(position));
            }
        }
    }

    // The categories and brands of the filters follow every change as the plain rule gives them: a
    // new name goes last, a name whose last product left goes, and a name whose first product left
    // takes the place of the next product that has it.
    void namesFollowEveryChange() {
        QList<Product> products = shelf();
        products[3].brand = QStringLiteral("Royal");
        products[4].category = QStringLiteral("Beverages");
        ProductSearch search;
        search.setProducts(products);
        const auto names = [&search] { return std::pair{search.categories(), search.brands()}; };
        const auto plain = [&products] {
            return std::pair{plainNames(products, &Product::category), plainNames(products, &Product::brand)};
        };
        QCOMPARE(names(), plain());
        QCOMPARE(search.categories(), (QStringList{"Beverages", "Tea and Coffee", "Dairy", "Grocery"}));

        const Product added = searchable(6, QStringLiteral("Cups"), QStringLiteral("CUP-1"), QStringLiteral("Kitchen"),
                                         QStringLiteral("Royal"));
        products.append(added);
        search.append(added);
        QCOMPARE(names(), plain());
        products[2].category = QStringLiteral("Grocery"); // "Dairy" had no other product
        search.replace(2, products[2]);
        QCOMPARE(names(), plain());
        products.removeAt(0); // the first "Beverages": the one of position 3 now counts
        search.removeAt(0);
        QCOMPARE(names(), plain());
        QCOMPARE(search.categories(), (QStringList{"Tea and Coffee", "Grocery", "Beverages", "Kitchen"}));
        products[0].brand = QString(); // an empty brand is a name like any other
        search.replace(0, products[0]);
        QCOMPARE(names(), plain());
    }

    // A search that looks at more products than nearbyLimit is not made where it is asked; one that
    // narrows the last search to fewer is, and so is the last search itself.
    void whatIsSearchedNearby_data() {
        QTest::addColumn<QString>("searchedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("nearby");
        QTest::newRow("first word over the whole list") << QString() << QStringLiteral("tea") << false;
        QTest::newRow("a text the last one does not extend")
            << QStringLiteral("tea") << QStringLiteral("item") << false;
        QTest::newRow("narrowing few matches") << QStringLiteral("tea") << QStringLiteral("tea 1") << true;
        QTest::newRow("narrowing every product") << QStringLiteral("ls-") << QStringLiteral("ls-1") << false;
        QTest::newRow("the last search again") << QStringLiteral("ls-") << QStringLiteral("LS-") << true;
    }

    void whatIsSearchedNearby() {
        QFETCH(QString, searchedBefore);
        QFETCH(QString, text);
        QFETCH(bool, nearby);
        ProductSearch search;
        search.setProducts(longShelf());
        if (!searchedBefore.isNull()) {
            search.find(searchedBefore);
        }
        QCOMPARE(search.findsNearby(text), nearby);
        ProductSearch small;
        small.setProducts(shelf());
        QVERIFY(small.findsNearby(text));
    }

    // A pass made away from the list answers as find would; its answer is taken only while the list
    // is as it was when the pass was made, and then find answers it without searching again.
    void aPassIsTakenOnlyByTheListItWasMadeOf_data() {
        QTest::addColumn<ListChange>("change");
        QTest::addColumn<bool>("taken");
        QTest::newRow("list unchanged") << ListChange::none << true;
        QTest::newRow("a product changed") << ListChange::replaced << false;
        QTest::newRow("a product added") << ListChange::added << false;
        QTest::newRow("a product removed") << ListChange::removed << false;
        QTest::newRow("another list in its place") << ListChange::readAgain << false;
    }

    void aPassIsTakenOnlyByTheListItWasMadeOf() {
        QFETCH(ListChange, change);
        QFETCH(bool, taken);
        QList<Product> products = longShelf();
        ProductSearch search;
        search.setProducts(products);
        search.find(QStringLiteral("tea 1")); // a search the pass does not extend
        const ProductSearch::Pass pass = search.passFor(QStringLiteral("TEA"));
        const QList<int> answered = pass.run();
        QCOMPARE(answered, plainMatches(products, QStringLiteral("tea")));

        switch (change) {
        case ListChange::none:
            break;
        case ListChange::replaced:
            products[1].name = QStringLiteral("Tea Cups");
            search.replace(1, products[1]);
            break;
        case ListChange::added:
            products.append(searchable(99999, QStringLiteral("Tea Pot"), QStringLiteral("POT"), QString()));
            search.append(products.last());
            break;
        case ListChange::removed:
            products.removeAt(0);
            search.removeAt(0);
            break;
        case ListChange::readAgain: {
            // A list read again, the same products: still not the one the pass was made of.
            ProductSearch read;
            read.setProducts(products);
            search = std::move(read);
            break;
        }
        }
        QCOMPARE(search.take(pass, answered), taken);
        // Taken or not, the search answers as the plain rule does.
        QCOMPARE(search.find(QStringLiteral("tea")), plainMatches(products, QStringLiteral("tea")));
    }

    // A pass reads the keys as they were when it was made, whatever the list does meanwhile.
    void aPassKeepsTheKeysItWasMadeOf() {
        QList<Product> products = longShelf();
        ProductSearch search;
        search.setProducts(products);
        const ProductSearch::Pass pass = search.passFor(QStringLiteral("tea"));
        const QList<int> before = plainMatches(products, QStringLiteral("tea"));
        for (int position = 0; position < 300; ++position) {
            products[position].name = QStringLiteral("Tea Longer Name %1").arg(position);
            search.replace(position, products[position]);
        }
        search.removeAt(0);
        QCOMPARE(pass.run(), before);
    }

    // A list pulled from the server may hold one SKU twice: removing the first lets the second be found.
    void sharedSkuPassesToTheNextHolder() {
        ProductSearch search;
        search.setProducts({searchable(1, QStringLiteral("A"), QStringLiteral("DUP"), QString()),
                            searchable(2, QStringLiteral("B"), QStringLiteral("DUP"), QString()),
                            searchable(3, QStringLiteral("C"), QStringLiteral("C-1"), QString())});
        QCOMPARE(search.indexOfSku(QStringLiteral("DUP")), std::optional<int>(0));
        search.removeAt(0);
        QCOMPARE(search.indexOfSku(QStringLiteral("DUP")), std::optional<int>(0));
        QCOMPARE(search.at(0).name, QStringLiteral("B"));
        QCOMPARE(search.indexOfId(3), std::optional<int>(1));
    }
};

QTEST_GUILESS_MAIN(ProductSearchTest)
#include "product_search_test.moc"
