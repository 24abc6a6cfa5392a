/*
 * Checks the screen that lists products at or below their alert quantity, from what its table
 * shows to what its quick edit writes back. Each test gets a reset database and a new shell, signs
 * in as owner or as staff with chosen rights, stores products and only then opens the screen by
 * its route, so that the first load finds them. Results are read from the table model, the last
 * toast and the stored product.
 */
#include "core/values/iso_date_time.h"
#include "core/shell/app_routes.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_table_view.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/products/low_stock_table_model.h"
#include "desktop_screens/dashboard_screen/products/low_stocks_screen.h"
#include "desktop_screens/dashboard_screen/products/quick_edit_product_dialog.h"
#include "services/database/database_service.h"
#include "services/local_product_service.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>

namespace {
// Returns the new row's id, which a test needs to read the product back. The SKU is built from the
// name, so different names give different SKUs. Description and discount are filled in so that the
// quick edit test can prove they survive a save, while the margin is left unset.
qint64 stockProduct(const QString& name, const QString& category, qint64 quantity, qint64 alert) {
    Product product;
    product.name = name;
    product.sku = QStringLiteral("SKU-") + name;
    product.category = category;
    product.brand = QStringLiteral("House");
    product.purchasePrice = Money::fromWhole(100);
    product.salePrice = Money::fromWhole(150);
    product.unit = QStringLiteral("Pc");
    product.quantity = quantity;
    product.quantityAlert = alert;
    product.createdBy = QStringLiteral("owner");
    product.description = QStringLiteral("Loose leaf");
    product.discountValue = Money::fromWhole(5);
    product.createdOn = IsoDateTime::now();
    return LocalProductService::instance().addProduct(product);
}

// Reads the names in row order through the model, so comparing the result checks the sorting as
// well as the filtering.
QStringList namesShown(const LowStockTableModel* model) {
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, LowStockTableModel::NameColumn).data().toString();
    }
    return names;
}

// The two rights lists differ only in the edit right on products. Both may view the low-stock
// list, so a different outcome in editRights comes from that one right.
const QList<ModuleRights> viewOnly{{QStringLiteral("low_stocks"), {QStringLiteral("view")}},
                                   {QStringLiteral("products"), {QStringLiteral("view")}}};
const QList<ModuleRights> mayEdit{
    {QStringLiteral("low_stocks"), {QStringLiteral("view")}},
    {QStringLiteral("products"), {QStringLiteral("view"), QStringLiteral("edit")}}};
} // namespace

// The low-stock screen: its tabs, filter, search and footer, and the quick edit.
class LowStocksScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    std::unique_ptr<ShellFixture> shell;

    LowStocksScreen* openScreen() { return shell->openLoaded<LowStocksScreen>(AppRoutes::lowStocks); }

private slots:
    void init() {
        env.resetDatabase();
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() { shell.reset(); }

    void tabsFilterAndFooter() {
        signInOwner(*shell);
        // The four products cover the limits with an alert of 5: Tea (3) is below it, Cola (5) is
        // exactly on it and still low, Rice (40) is on neither tab, and Salt (0) counts as out,
        // not low. The categories "Drinks" and "drinks" differ only in case.
        stockProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 3, 5);
        stockProduct(QStringLiteral("Cola"), QStringLiteral("drinks"), 5, 5);
        stockProduct(QStringLiteral("Rice"), QStringLiteral("Grocery"), 40, 5);
        stockProduct(QStringLiteral("Salt"), QStringLiteral("Grocery"), 0, 5);
        LowStocksScreen* screen = openScreen();
        QVERIFY(screen);
        QCOMPARE(namesShown(screen->model()), QStringList({QStringLiteral("Tea"), QStringLiteral("Cola")}));
        QCOMPARE(screen->rangeText(), QStringLiteral("1 - 2 of 2"));
        QVERIFY(screen->lowTab()->isChecked());
        QCOMPARE(screen->model()->index(0, LowStockTableModel::StatusColumn).data().toString(),
                 QStringLiteral("Low"));

        // Every category of the shop is offered, also of products on neither tab.
        QStringList offered;
        for (int i = 0; i < screen->categoryBox()->count(); ++i) {
            offered << screen->categoryBox()->itemData(i).toString();
        }
        QCOMPARE(offered, QStringList({QStringLiteral("All"), QStringLiteral("Drinks"),
                                       QStringLiteral("drinks"), QStringLiteral("Grocery")}));
        const int drinks = screen->categoryBox()->findData(QStringLiteral("Drinks"));
        screen->categoryBox()->setCurrentIndex(drinks);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it by hand to trigger the filter.
        emit screen->categoryBox()->activated(drinks);
        // Cola is low too, but its category is "drinks", so the filter distinguishes upper and
        // lower case.
        QCOMPARE(namesShown(screen->model()), QStringList{QStringLiteral("Tea")});

        // The category filter stays on when the tab changes. Salt is out of stock but belongs to
        // Grocery, so the tab is empty until "All" is chosen again.
        QTest::mouseClick(screen->outTab(), Qt::LeftButton);
        QVERIFY(screen->outTab()->isChecked());
        QVERIFY(!screen->lowTab()->isChecked());
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
        QCOMPARE(screen->emptyText(), QStringLiteral("No out of stock products found"));
        const int all = screen->categoryBox()->findData(QStringLiteral("All"));
        screen->categoryBox()->setCurrentIndex(all);
        emit screen->categoryBox()->activated(all);
        QCOMPARE(namesShown(screen->model()), QStringList{QStringLiteral("Salt")});
        QCOMPARE(screen->model()->index(0, LowStockTableModel::StatusColumn).data().toString(),
                 QStringLiteral("Out"));

        QTest::keyClicks(screen->searchField(), QStringLiteral("zzz"));
        // Polled because the search need not take effect with the last key. Salt was the only row
        // on this tab, so the total falls from 1 to 0.
        QTRY_COMPARE(screen->rangeText(), QStringLiteral("1 - 0 of 0"));
    }

    void editRights_data() {
        QTest::addColumn<bool>("mayEditProducts");
        QTest::newRow("may edit products") << true;
        QTest::newRow("may not") << false;
    }

    void editRights() {
        QFETCH(bool, mayEditProducts);
        signInStaff(*shell, mayEditProducts ? mayEdit : viewOnly);
        stockProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 3, 5);
        LowStocksScreen* screen = openScreen();
        QCOMPARE(screen->model()
                     ->index(0, LowStockTableModel::ActionColumn)
                     .data(ListCell::ActionsRole)
                     .toStringList(),
                 mayEditProducts ? QStringList{QStringLiteral("edit")} : QStringList());
        // Called directly, past the missing action in the row, to show that the method checks the
        // right itself: without it no dialog opens and an error toast appears.
        screen->showEditDialog(0);
        QCOMPARE(screen->editDialog() != nullptr, mayEditProducts);
        if (!mayEditProducts) {
            QCOMPARE(lastToast()->message, QStringLiteral("You don't have permission to edit products."));
            QCOMPARE(lastToast()->type, AppNotifType::error);
        }
    }

    void quickEditSavesAndMovesTheRow() {
        signInOwner(*shell);
        const qint64 tea = stockProduct(QStringLiteral("Tea"), QStringLiteral("Drinks"), 3, 5);
        stockProduct(QStringLiteral("Cola"), QStringLiteral("Drinks"), 2, 5);
        LowStocksScreen* screen = openScreen();
        screen->showEditDialog(0);
        // A QPointer turns null if the dialog is deleted on closing, so the check after the save
        // can accept either a deleted or a hidden dialog.
        QPointer<QuickEditProductDialog> dialog = screen->editDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->purchasePriceField()->text(), QStringLiteral("100.0"));
        QCOMPARE(dialog->salePriceField()->text(), QStringLiteral("150.0"));
        QCOMPARE(dialog->quantityField()->text(), QStringLiteral("3"));
        // Three inputs that must not replace stored values: a blank name, an unreadable purchase
        // price and an empty quantity. Only the sale price and the alert quantity get usable new
        // values.
        dialog->nameField()->setText(QStringLiteral("   "));
        dialog->salePriceField()->setText(QStringLiteral("175.5"));
        dialog->purchasePriceField()->setText(QStringLiteral("abc"));
        dialog->quantityField()->clear();
        dialog->quantityAlertField()->setText(QStringLiteral("2"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        // The click only starts the save, so the test waits for this toast before it reads the
        // product from the database.
        QTRY_COMPARE(lastToast()->message, QStringLiteral("Product updated successfully"));
        QVERIFY(!dialog || !dialog->isVisible());

        const Product stored = LocalProductService::instance().getProductById(tea).value();
        QCOMPARE(stored.name, QStringLiteral("Tea"));
        QCOMPARE(stored.salePrice, Money::fromDouble(175.5));
        QCOMPARE(stored.purchasePrice, Money::fromWhole(100));
        QCOMPARE(stored.quantity, 3);
        QCOMPARE(stored.quantityAlert, 2);
        // The new sale price less the kept purchase price: 175.5 - 100 = 75.5.
        QCOMPARE(stored.margin, std::optional<Money>(Money::fromDouble(75.5)));
        QCOMPARE(stored.description, std::optional<QString>(QStringLiteral("Loose leaf")));
        QCOMPARE(stored.discountValue, std::optional<Money>(Money::fromWhole(5)));
        // After the edit the row must count as not yet synced.
        QCOMPARE(stored.isSynced, 0);
        // Three left with an alert of two is no longer low: the row leaves the tab.
        QCOMPARE(namesShown(screen->model()), QStringList{QStringLiteral("Cola")});
    }

    void aFailedLoadIsShown() {
        signInOwner(*shell);
        // Renaming the table after sign-in but before the screen opens makes the product query
        // fail while the rest of the setup still works.
        DatabaseService::instance().database().exec("ALTER TABLE products RENAME TO products_gone");
        LowStocksScreen* screen = openScreen();
        // A failed load must still give an open screen, showing the empty area and a toast, rather
        // than no page at all.
        QVERIFY(screen);
        QTRY_VERIFY(lastToast().has_value());
        // Only the start of the message is compared, because the text after it depends on the
        // error that was raised.
        QVERIFY(lastToast()->message.startsWith(QLatin1String("Failed to load products: ")));
        QCOMPARE(screen->shownArea()->objectName(), QStringLiteral("listEmpty"));
        // Gives the table its name back, so the schema is whole again when the test ends.
        DatabaseService::instance().database().exec("ALTER TABLE products_gone RENAME TO products");
    }
};

QTEST_MAIN(LowStocksScreenTest)
#include "low_stocks_screen_test.moc"
