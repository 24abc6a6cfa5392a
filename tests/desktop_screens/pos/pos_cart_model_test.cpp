#include "desktop_screens/pos/pos_cart_model.h"
#include "providers/pos_provider.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

// What the cart's fields hand the till, and what they show when the till refuses it.
class PosCartModelTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    // A price or line discount typed (or pasted) into a line's field: one the till takes is the
    // line's and stays as typed; one of 10,000,000 or more is refused with why, and the field shows
    // the line's amount again, as the line keeps it.
    void aTypedAmount_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("refused");
        const int price = PosCartModel::costColumn;
        const int discount = PosCartModel::itemColumn;
        QTest::newRow("a price") << price << "9999999.99" << "9999999.99" << "9999999.99" << "0" << false;
        QTest::newRow("a label as a price") << price << "8961234953000" << "100.00" << "100" << "0" << true;
        QTest::newRow("a discount") << discount << "20" << "20" << "100" << "20" << false;
        QTest::newRow("a label as a discount") << discount << "10000000" << "" << "100" << "0" << true;
    }

    void aTypedAmount() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(bool, refused);
        PosProvider pos;
        Product tea;
        tea.id = 1;
        tea.name = QStringLiteral("Tea");
        tea.salePrice = Money::fromWhole(100);
        tea.quantity = 5;
        pos.addToCart(tea);
        PosCartModel model(pos);
        QSignalSpy told(&model, &PosCartModel::lineRefused);

        QVERIFY(model.setData(model.index(0, column), typed, Qt::EditRole));

        QCOMPARE(told.size(), refused ? 1 : 0);
        const int role = column == PosCartModel::costColumn ? PosCartModel::PriceTextRole
                                                            : PosCartModel::DiscountTextRole;
        QCOMPARE(model.index(0, 0).data(role).toString(), shown);
        QCOMPARE(PosProvider::unitPrice(pos.cartItems().first()), *Money::parse(price));
        QCOMPARE(pos.cartItems().first().lineDiscount, *Money::parse(discount));
    }
};

QTEST_MAIN(PosCartModelTest)
#include "pos_cart_model_test.moc"
