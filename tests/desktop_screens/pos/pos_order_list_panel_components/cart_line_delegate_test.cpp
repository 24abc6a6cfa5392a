#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/settings_provider.h"
#include "support/painted_texts.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/signed_in_shop.h"
#include "support/till_window_case.h"

#include <QPainter>
#include <QTableView>
#include <QtTest>

using test_support::PaintedText;
using test_support::PaintedTexts;

namespace {

// The texts painted inside the box, joined in the order they were drawn.
QStringList textsInside(const QList<PaintedText>& painted, const QRect& box) {
    QStringList inside;
    for (const PaintedText& text : painted) {
        if (QRectF(box).intersects(text.area)) {
            inside << text.text.trimmed();
        }
    }
    return inside;
}

} // namespace

// The cart lines of the till in the program's own look, in a window of the sizes the till is made for.
class CartLineDelegateTest : public QObject, public TillWindowCase {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // A line's price and line-discount fields show the shop's currency ("PKR", what a new shop stores)
    // and the amount whole, inside the field, and its total shows whole in its place: at 1366 x 768
    // and 1440 x 900, in English and Urdu, for a small price and a large one; so do the fields while
    // they are typed in.
    void amountFieldsShowWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("urdu");
        for (const QSize window : {QSize(1366, 768), QSize(1440, 900)}) {
            for (const bool urdu : {false, true}) {
                QTest::addRow("%dx%d %s", window.width(), window.height(), urdu ? "Urdu" : "English")
                    << window << urdu;
            }
        }
    }

    void amountFieldsShowWhole() {
        QFETCH(QSize, window);
        QFETCH(bool, urdu);
        startIn(urdu);
        ShellFixture shell;
        QCOMPARE(Lang::current(), urdu ? AppLanguage::ur : AppLanguage::en);
        signInOwner(shell);
        SettingsProvider::TaxEdit currency;
        currency.currency = QStringLiteral("PKR");
        shell.providers().settings().updateTax(currency);
        QVERIFY(runTask(shell.providers().settings().saveTax()));
        QCOMPARE(CurrencyFormat::saved().symbol, QStringLiteral("PKR"));
        // The lines' fields take their texts when the lines are first shown.
        PosProvider& pos = shell.providers().pos();
        Product tea = storeShopProduct(QStringLiteral("Tea"));
        tea.salePrice = Money::fromWhole(250);
        Product fridge = storeShopProduct(QStringLiteral("Fridge"));
        fridge.salePrice = Money::fromWhole(125000);
        pos.addToCart(tea);
        pos.addToCart(fridge);
        pos.setLineDiscount(0, Money::fromWhole(15));
        pos.setLineDiscount(1, Money::fromWhole(12500));
        PosScreen* till = openTillAt(shell, window);
        QVERIFY(till);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTableView* cart = till->orderList()->cartView();
        QVERIFY(cart->isVisible());

        struct Shown {
            CartLineDelegate::Part part;
            int column;
            int role;
            bool field; // the currency drawn before the amount
        };
        const QList<Shown> amounts{
            {CartLineDelegate::priceField, PosCartModel::costColumn, PosCartModel::PriceTextRole, true},
            {CartLineDelegate::discountField, PosCartModel::itemColumn, PosCartModel::DiscountTextRole, true},
            {CartLineDelegate::lineTotal, PosCartModel::costColumn, PosCartModel::LineTotalRole, false}};
        for (int row = 0; row < 2; ++row) {
            for (const Shown& shown : amounts) {
                const QModelIndex index = cart->model()->index(row, shown.column);
                const QString amount = index.data(shown.role).toString();
                QVERIFY(!amount.isEmpty());
                QStyleOptionViewItem option;
                option.rect = cart->visualRect(index);
                option.font = cart->font();
                option.widget = cart;
                PaintedTexts device;
                {
                    QPainter painter(&device);
                    cart->itemDelegate()->paint(&painter, option, index);
                }
                const QRect area = CartLineDelegate::partRect(shown.part, shown.column, option.rect);
                QCOMPARE(textsInside(device.texts(), area),
                         (shown.field ? QStringList{QStringLiteral("PKR"), amount} : QStringList{amount}));
                for (const PaintedText& text : device.texts()) {
                    QVERIFY2(!QRectF(area).intersects(text.area) || QRectF(area).contains(text.area),
                             qPrintable(text.text + " runs out of its place"));
                }
            }
        }

        // Open for typing, each field shows its whole amount too, beside the currency.
        for (int row = 0; row < 2; ++row) {
            for (const Shown& shown : amounts.first(2)) {
                const QModelIndex index = cart->model()->index(row, shown.column);
                const QRect box = CartLineDelegate::partRect(shown.part, shown.column, cart->visualRect(index));
                QTest::mouseClick(cart->viewport(), Qt::LeftButton, {}, box.center());
                const QString name = shown.part == CartLineDelegate::priceField ? QStringLiteral("cartPriceEditor")
                                                                                : QStringLiteral("cartDiscountEditor");
                auto* editor = cart->viewport()->findChild<RupeeAmountEdit*>(name);
                QVERIFY(editor);
                QTRY_VERIFY(editor->isVisible());
                QVERIFY(!editor->text().isEmpty());
                const qreal needed = QFontMetricsF(editor->font()).horizontalAdvance(editor->text());
                QVERIFY2(needed <= editor->textRoom(),
                         qPrintable(QStringLiteral("%1 needs %2 of %3").arg(editor->text()).arg(needed).arg(editor->textRoom())));
                // Enter leaves it open; the next field clicked takes over.
                QTest::keyClick(editor, Qt::Key_Return);
                QCoreApplication::processEvents();
                QCOMPARE(cart->viewport()->findChild<RupeeAmountEdit*>(name), editor);
            }
        }
    }
};

QTEST_MAIN(CartLineDelegateTest)
#include "cart_line_delegate_test.moc"
