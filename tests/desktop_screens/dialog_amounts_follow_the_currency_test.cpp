#include "core/shell/app_routes.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/mobile_load/add_sim_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/edit_service_dialog.h"
#include "desktop_screens/dashboard_screen/mobile_load/finance_table_delegate.h"
#include "desktop_screens/dashboard_screen/mobile_load/mobile_load_screen.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_fields.h"
#include "desktop_screens/dashboard_screen/mobile_load/sim_table_model.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview_dialog.h"
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"
#include "desktop_screens/dashboard_screen/products/print_barcode_screen.h"
#include "desktop_screens/dashboard_screen/sales/sales_dashboard_screen.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/held_sales_provider.h"
#include "support/currency_change_case.h"
#include "support/open_dialogs.h"
#include "support/shown_amounts.h"
#include "support/tea_sale.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

namespace {
// A dialog that shows amounts, opened from its screen.
enum class Dialog { receipt, heldSales, labelPreview, newSim, simPackages };
} // namespace

Q_DECLARE_METATYPE(Dialog)

// A dialog open as a restore brings another currency (a window of the program may be left open while
// a restore runs) writes its amounts with the new currency, as the screen under it does.
class DialogAmountsFollowTheCurrencyTest : public QObject, public CurrencyChangeCase {
    Q_OBJECT

    // The dialog opened from its screen, shown.
    QDialog* openDialog(Dialog dialog) {
        switch (dialog) {
        case Dialog::receipt: {
            auto* screen = qobject_cast<SalesDashboardScreen*>(openInWindow(AppRoutes::salesDashboard));
            return screen != nullptr ? screen->openReceipt(teaSale(1)) : nullptr;
        }
        case Dialog::heldSales: {
            if (!shell->providers().heldSales().holdCurrentCart(QStringLiteral("Table 4"))) {
                return nullptr;
            }
            auto* till = qobject_cast<PosScreen*>(openInWindow(AppRoutes::pos));
            if (till == nullptr) {
                return nullptr;
            }
            QTest::mouseClick(till->orderList()->heldButton(), Qt::LeftButton);
            return shownDialog<HeldSalesDialog>();
        }
        case Dialog::labelPreview: {
            const Product tea = LocalProductService::instance().getAllProducts().constFirst();
            storeBarcodeLabel(*tea.id, QStringLiteral("8964000123"));
            auto* screen = qobject_cast<PrintBarcodeScreen*>(openInWindow(AppRoutes::printBarcode));
            if (screen == nullptr ||
                !QTest::qWaitFor([screen] { return screen->tableModel()->rowCount() > 0; })) {
                return nullptr;
            }
            ListTableView* table = screen->table();
            const QRect cell = table->visualRect(table->model()->index(0, BarcodeTableModel::actionColumn));
            const QStringList actions = screen->tableModel()->actions();
            const QRect icon = ListCellDelegate::actionRects(cell, static_cast<int>(actions.size()))
                                   .at(actions.indexOf(BarcodeTableModel::previewAction));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
            return shownDialog<BarcodePreviewDialog>();
        }
        case Dialog::newSim:
        case Dialog::simPackages: {
            auto* screen = qobject_cast<MobileLoadScreen*>(openInWindow(AppRoutes::mobileLoad));
            if (screen == nullptr ||
                !QTest::qWaitFor([screen] { return screen->simModel()->rowCount() > 0; })) {
                return nullptr;
            }
            if (dialog == Dialog::newSim) {
                QTest::mouseClick(screen->addSimButton(), Qt::LeftButton);
                auto* adding = shownDialog<AddSimDialog>();
                if (adding != nullptr) {
                    QTest::keyClicks(adding->fields()->loadAmount(), QStringLiteral("100"));
                    QTest::keyClicks(adding->fields()->salePrice(), QStringLiteral("150"));
                }
                return adding;
            }
            QTreeView* sims = screen->simTable();
            const QRect cell = sims->visualRect(screen->simModel()->index(0, SimTableModel::action));
            QTest::mouseClick(
                sims->viewport(), Qt::LeftButton, {},
                FinanceTableDelegate::actionRect(cell, FinanceTableDelegate::Action::edit).center());
            return shownDialog<EditServiceDialog>();
        }
        }
        return nullptr;
    }

    // The dialog of the type once it shows; none when it does not.
    template <typename Shown> static Shown* shownDialog() {
        Shown* dialog = nullptr;
        return QTest::qWaitFor([&dialog] { return (dialog = test_support::openDialog<Shown>()) != nullptr; })
                   ? dialog
                   : nullptr;
    }

private slots:
    void initTestCase() { installFakes(); }
    void init() { startCase(); }
    void cleanup() {
        closeOpenDialogs();
        endCase();
    }

    void anOpenDialogWritesItsAmountsAgain_data() {
        QTest::addColumn<Dialog>("dialog");
        // The dialog's lists that show amounts.
        QTest::addColumn<QStringList>("amountLists");
        QTest::newRow("a sale's receipt") << Dialog::receipt << QStringList();
        QTest::newRow("the held sales") << Dialog::heldSales << QStringList{QStringLiteral("heldSalesTable")};
        QTest::newRow("a label's preview")
            << Dialog::labelPreview << QStringList{QStringLiteral("barcodePreviewCards")};
        QTest::newRow("a new SIM's margin") << Dialog::newSim << QStringList();
        QTest::newRow("a SIM's margin and packages")
            << Dialog::simPackages << QStringList{QStringLiteral("simPackageList")};
    }

    void anOpenDialogWritesItsAmountsAgain() {
        QFETCH(Dialog, dialog);
        QFETCH(QStringList, amountLists);
        setUpShop();
        QDialog* opened = openDialog(dialog);
        QVERIFY(opened != nullptr);
        const QString before = QStringLiteral("PKR \\d");
        const QString after = QStringLiteral("USD \\d");
        ShownAmounts shown;
        QTRY_VERIFY2(shown.shows(opened, before, amountLists),
                     qPrintable(shown.texts(opened).join(QStringLiteral(" | "))));

        shown.forget();
        restoreCurrency(QStringLiteral("USD"), QStringLiteral("Before Amount"));
        QTRY_VERIFY2(shown.shows(opened, after, amountLists) &&
                         !ShownAmounts::matches(shown.texts(opened), before),
                     qPrintable(shown.texts(opened).join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(DialogAmountsFollowTheCurrencyTest)
#include "dialog_amounts_follow_the_currency_test.moc"
