#include "core/widgets/badge_button.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "providers/app_providers.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "support/product_rows.h"
#include "support/signed_in_shop.h"
#include "support/till_window_case.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// The chips over the order panel's lines (Hold, Held, Clear all) in the program's own look, in a
// window of the sizes the till is made for.
class ChipHeaderRowTest : public QObject, public TillWindowCase {
    Q_OBJECT

private slots:
    void initTestCase() { installLook(); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Each chip stands whole (its whole text inside it) within the panel's margins, beside the heading
    // or on a line of its own under it: at 1366 x 768 and at the design's 1440 x 1024, in English and
    // in Urdu, whose words are the longer; also when sales held at the till lengthen "Held" after it
    // opened, and when a long cart then narrows the panel by its scroll bar.
    void chipsStayWholeInsideThePanel_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<int>("heldBefore"); // sales held before the till opens
        QTest::addColumn<int>("heldAtTill"); // sales held at the open till
        QTest::addColumn<int>("linesAfter"); // cart lines added after that
        for (const QSize window : {QSize(1366, 768), QSize(1440, 1024)}) {
            for (const bool urdu : {false, true}) {
                const QString name =
                    QStringLiteral("%1x%2 %3, ").arg(window.width()).arg(window.height()).arg(urdu ? "Urdu" : "English");
                QTest::newRow(qPrintable(name + "nothing held")) << window << urdu << 0 << 0 << 0;
                QTest::newRow(qPrintable(name + "a sale held before")) << window << urdu << 1 << 0 << 0;
                QTest::newRow(qPrintable(name + "a sale held at the till")) << window << urdu << 0 << 1 << 0;
                QTest::newRow(qPrintable(name + "twelve held at the till")) << window << urdu << 0 << 12 << 0;
                QTest::newRow(qPrintable(name + "held at the till, then a long cart")) << window << urdu << 0 << 1 << 8;
            }
        }
    }

    void chipsStayWholeInsideThePanel() {
        QFETCH(QSize, window);
        QFETCH(bool, urdu);
        QFETCH(int, heldBefore);
        QFETCH(int, heldAtTill);
        QFETCH(int, linesAfter);
        startIn(urdu);
        ShellFixture shell;
        signInOwner(shell);
        PosProvider& sale = shell.providers().pos();
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        for (int i = 0; i < heldBefore; ++i) {
            sale.addToCart(tea);
            QVERIFY(shell.providers().heldSales().holdCurrentCart(QString()));
        }
        PosScreen* till = openTillAt(shell, window);
        QVERIFY(till);
        PosOrderList* panel = till->orderList();
        for (int i = 0; i < heldAtTill; ++i) {
            sale.addToCart(tea);
            QVERIFY(shell.providers().heldSales().holdCurrentCart(QString()));
        }
        for (int i = 0; i < linesAfter; ++i) {
            sale.addToCart(storeShopProduct(QStringLiteral("Item %1").arg(i)));
        }
        QTRY_COMPARE(panel->scrollArea()->verticalScrollBar()->isVisible(), linesAfter > 0 && window.height() == 768);

        // Once the layouts have settled.
        QTRY_COMPARE(chipsMisfit(panel), QString());
    }

private:
    // What is wrong with the chips as they stand: one cut off in its chip, or running past the
    // panel's margins; nothing when they all fit.
    static QString chipsMisfit(PosOrderList* panel) {
        QWidget* column = panel->scrollArea()->widget();
        const QRect inside = column->rect().marginsRemoved(column->layout()->contentsMargins());
        for (QPushButton* chip :
             {panel->holdButton(), panel->heldButton(), static_cast<QPushButton*>(panel->clearAllButton())}) {
            if (chip->width() < chip->sizeHint().width()) {
                return chip->objectName() + QStringLiteral(" is cut off in its chip");
            }
            const QRect shown(chip->mapTo(column, QPoint(0, 0)), chip->size());
            if (!inside.contains(shown)) {
                return chip->objectName() + QStringLiteral(" runs past the panel's margin");
            }
        }
        return {};
    }
};

QTEST_MAIN(ChipHeaderRowTest)
#include "chip_header_row_test.moc"
