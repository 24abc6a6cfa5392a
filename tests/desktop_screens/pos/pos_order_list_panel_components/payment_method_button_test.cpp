#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/payment_method_button.h"
#include "providers/app_providers.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "support/language_rows.h"
#include "support/product_rows.h"
#include "support/signed_in_shop.h"
#include "support/till_window_case.h"

#include <QScrollArea>
#include <QtTest>

// The payment choices of the till's order panel in the program's own look (its font and style sheet),
// in a window of the sizes the till is made for.
class PaymentMethodButtonTest : public QObject, public TillWindowCase {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Each payment choice of the till as it opens stands whole in the panel's view with its whole name
    // inside it, chosen (in bold) or not: at 1366 x 768, the smallest window the till is made for, and
    // at the design's 1440 x 1024; in English and in Urdu, whose lines are the taller; also with sales
    // held, whose count may move the chips under their heading. Only a short panel takes the empty
    // cart's picture away for it.
    void eachChoiceShowsWhole_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<int>("held");
        for (const QSize window : {QSize(1366, 768), QSize(1440, 1024)}) {
            for (const bool urdu : {false, true}) {
                for (const int held : {0, 3}) {
                    QTest::addRow("%dx%d %s, %d held", window.width(), window.height(),
                                  urdu ? "Urdu" : "English", held)
                        << window << urdu << held;
                }
            }
        }
    }

    void eachChoiceShowsWhole() {
        QFETCH(QSize, window);
        QFETCH(bool, urdu);
        QFETCH(int, held);
        startIn(urdu);
        ShellFixture shell;
        QCOMPARE(Lang::current(), urdu ? AppLanguage::ur : AppLanguage::en);
        signInOwner(shell);
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        for (int i = 0; i < held; ++i) {
            shell.providers().pos().addToCart(tea);
            QVERIFY(shell.providers().heldSales().holdCurrentCart(QString()));
        }
        PosScreen* till = openTillAt(shell, window);
        QVERIFY(till);
        PosOrderList* panel = till->orderList();
        QCOMPARE(panel->heldButton()->text(), held > 0 ? inLanguage(urdu, QStringLiteral("Held (%1)")).arg(held)
                                                       : inLanguage(urdu, QStringLiteral("Held")));
        QWidget* view = panel->scrollArea()->viewport();

        for (const PaymentMethodButton::Method& method : PaymentMethodButton::methods()) {
            PaymentMethodButton* button = panel->methodButton(QString::fromLatin1(method.name));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(button->isSelected());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QString name = button->text();
            const QRect shown(button->mapTo(view, QPoint(0, 0)), button->size());
            QVERIFY2(view->rect().contains(shown), qPrintable(name + " is cut off by the panel's edge"));
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(name + " is cut off in its button"));
        }
        QVERIFY(panel->emptyCartState()->isVisible());
        if (window == QSize(1440, 1024)) {
            QVERIFY(panel->emptyCartState()->showsPicture());
        }
    }
};

QTEST_MAIN(PaymentMethodButtonTest)
#include "payment_method_button_test.moc"
