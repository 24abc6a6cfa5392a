/*
 * Drives the products screen inside a shell of the app, with a development server and a
 * connectivity monitor under the tests' control. A typical test stores products, signs in a user
 * with chosen rights and opens the screen by its route. It then clicks or types, and compares the
 * table, the toasts and the store. Opening is a chain of its own (reading the list, pushing,
 * labelling new products), and the screen's `opened` signal marks its end, so tests wait for that
 * before they act. Each test starts offline and without a token, and those that need the server
 * connect later.
 */
#include "core/security/token_store.h"
#include "core/shell/app_routes.h"
#include "core/shell/preferences.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/list_cell.h"
#include "core/widgets/list_cell_delegate.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/dashboard_screen/products/edit_product_screen.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/product_table_model.h"
#include "desktop_screens/dashboard_screen/products/products_screen.h"
#include "desktop_screens/dashboard_screen/products/restock_dialog.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/product_provider.h"
#include "services/local_product_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/held_reader.h"
#include "support/long_catalogue.h"
#include "support/product_rows.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <memory>

// One object runs all the tests, so its server and monitor carry over from one to the next, while
// init rebuilds the shell and the stored data.
class ProductsScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Held by its fake type so that tests can go online or offline at a chosen step, after
    // initTestCase has made it the app's monitor.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    // Goes on counting over the whole run, because the server object is not renewed between tests
    // and each account needs an address of its own.
    int accounts = 0;

    // Returns null when the route leads to another kind of page or the opening does not come to
    // rest in time. Callers must check that before they touch the screen.
    ProductsScreen* openScreen() {
        auto* screen = qobject_cast<ProductsScreen*>(shell->open(AppRoutes::products));
        if (screen == nullptr) {
            return nullptr;
        }
        // The whole opening: the list read, the products pushed and the new products labelled.
        QSignalSpy opened(screen, &ProductsScreen::opened);
        // The spy hears only what is sent after it was attached, so `opened` has to come from the
        // event loop once open() has returned. Checking the count also accepts a signal that
        // arrived before the wait began.
        if (!QTest::qWaitFor([&opened] { return opened.count() > 0; }, 10000)) {
            return nullptr;
        }
        ProductProvider& products = shell->providers().product();
        // A push may still be running after the signal, and a test that starts then would mix its
        // own results with that push.
        if (!QTest::qWaitFor([&products] { return !products.isLoading() && !products.isPushing(); })) {
            return nullptr;
        }
        return screen;
    }

    // Reads the actions through the model's role, the same data the delegate paints from, so the
    // order of the list is the order of the icons.
    static QStringList rowActions(ProductsScreen* screen, int row) {
        return screen->tableModel()
            ->index(row, ProductTableModel::actionColumn)
            .data(ListCell::ActionsRole)
            .toStringList();
    }

    static void clickAction(ProductsScreen* screen, int row, const QString& action) {
        // Turns an action's name into a point on the screen: its position in the row's list picks
        // the matching rectangle within the cell. The list is the row's own, since the rights
        // decide how many icons share the space.
        QTableView* table = screen->table();
        const QRect cell = table->visualRect(table->model()->index(row, ProductTableModel::actionColumn));
        const QStringList shown = rowActions(screen, row);
        QVERIFY(shown.contains(action));
        const QRect icon =
            ListCellDelegate::actionRects(cell, static_cast<int>(shown.size())).at(shown.indexOf(action));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, icon.center());
    }

    RestockDialog* restockDialog() const { return shell->root().findChild<RestockDialog*>(); }

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        // Both values are static and hold for the whole process, so setting them once here
        // shortens the pauses to 5 ms in all tests.
        ProductScreenTimings::beforeExport = std::chrono::milliseconds(5);
        ProductScreenTimings::afterSave = std::chrono::milliseconds(5);
    }

    void init() {
        env.resetDatabase();
        server.faults().clear();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        // Offline from the start, so that an opening sends nothing unless the test has connected
        // first.
        monitor->setConnected(false);
        LocalProductService::instance().init();
        // Comes after all the resets, so that the new providers cannot pick up the last test's
        // data or session.
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() { shell.reset(); }

    // The row's icons follow the rights; restock asks for "edit" when pressed.
    void actionsFollowTheRights_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<bool>("canEdit");
        QTest::addColumn<bool>("canDelete");
        QTest::newRow("owner") << true << true << true << true;
        QTest::newRow("staff who may only view") << false << false << false << false;
        QTest::newRow("staff who may edit") << false << false << true << false;
        QTest::newRow("staff who may add and delete") << false << true << false << true;
    }

    void actionsFollowTheRights() {
        QFETCH(bool, owner);
        QFETCH(bool, canAdd);
        QFETCH(bool, canEdit);
        QFETCH(bool, canDelete);
        storeShopProduct(QStringLiteral("Tea"));
        // The rights are passed in the order add, edit, delete, as in the columns above.
        QVERIFY(signInForProducts(*shell, owner, {canAdd, canEdit, canDelete}));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->area(), ProductsScreen::Area::table);
        // Restock stands in every row, even for a user who may only view, because its right is
        // asked for at the click and not when the row is drawn.
        QStringList expected{ProductTableModel::restockAction};
        if (canEdit) {
            expected.append(ProductTableModel::editAction);
        }
        if (canDelete) {
            expected.append(ProductTableModel::deleteAction);
        }
        // The dash is an entry of the same list and shows only when both edit and delete are
        // missing. A user who may only view thus gets restock and "—", one who may edit gets
        // restock and edit.
        if (!canEdit && !canDelete) {
            expected.append(QStringLiteral("—"));
        }
        QCOMPARE(rowActions(screen, 0), expected);
        QCOMPARE(screen->addButton()->isVisible(), canAdd);

        clickAction(screen, 0, ProductTableModel::restockAction);
        if (canEdit) {
            QTRY_VERIFY(restockDialog() != nullptr);
            QCOMPARE(restockDialog()->findChild<QLabel*>(QStringLiteral("restockCurrentStock"))->text(),
                     QStringLiteral("Current Stock: 10"));
            restockDialog()->reject();
        } else {
            QTRY_COMPARE(ShellFixture::toastMessages(),
                         QStringList{QStringLiteral("You don't have permission to edit products.")});
            // The refusal has to come before the dialog, so after the toast there must be none.
            QVERIFY(restockDialog() == nullptr);
        }
    }

    // Only whole numbers above 0 restock; anything else warns and leaves the dialog open.
    void restockQuantities_data() {
        // Each product starts with a stock of 10, so a row that expects 10 is one whose input must
        // be refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stock");
        QTest::newRow("zero") << "0" << qint64(10);
        QTest::newRow("negative") << "-3" << qint64(10);
        QTest::newRow("letters") << "abc" << qint64(10);
        QTest::newRow("fraction") << "2.5" << qint64(10);
        QTest::newRow("empty") << "" << qint64(10);
        // The quantity is added to the stock and does not replace it: 10 + 4 = 14.
        QTest::newRow("four") << "4" << qint64(14);
    }

    void restockQuantities() {
        QFETCH(QString, typed);
        QFETCH(qint64, stock);
        const Product tea = storeShopProduct(QStringLiteral("Tea"));
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        clickAction(screen, 0, ProductTableModel::restockAction);
        QTRY_VERIFY(restockDialog() != nullptr);
        QTest::keyClicks(restockDialog()->quantityField(), typed);
        QTest::mouseClick(restockDialog()->updateButton(), Qt::LeftButton);
        // The expected stock also selects the branch: unchanged means a warning and an open
        // dialog, changed means success and a closed one.
        if (stock == 10) {
            QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Enter valid quantity")});
            QVERIFY(restockDialog() != nullptr && restockDialog()->isVisible());
        } else {
            QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Stock Updated!")});
            // A closed dialog may be hidden for a moment before it is destroyed, so either state
            // counts as closed.
            QTRY_VERIFY(restockDialog() == nullptr || !restockDialog()->isVisible());
            QCOMPARE(screen->tableModel()->index(0, ProductTableModel::quantityColumn).data().toString(),
                     QStringLiteral("14"));
        }
        // Read from the store and not from the table, so that a refused input is known to have
        // changed nothing there either.
        QCOMPARE(LocalProductService::instance().getProductById(*tea.id)->quantity, stock);
    }

    // The bin deletes at once, without a question, and only that row leaves the table.
    void deleteIsImmediate() {
        storeShopProduct(QStringLiteral("Tea"));
        storeShopProduct(QStringLiteral("Milk"));
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        // Attached after the opening, so only a reset caused by the delete would be counted.
        QSignalSpy resets(screen->tableModel(), &QAbstractItemModel::modelReset);
        clickAction(screen, 0, ProductTableModel::deleteAction);
        QTRY_COMPARE(screen->tableModel()->rowCount(), 1);
        // Tea was in row 0, so with it gone Milk moves up to that place.
        QCOMPARE(screen->tableModel()->productAt(0).name, QStringLiteral("Milk"));
        // A reload would also end with one row; the missing reset shows that the row was taken out
        // in place, which lets the view keep its position.
        QCOMPARE(resets.count(), 0);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("✓ Product deleted successfully")});
        QCOMPARE(LocalProductService::instance().countProducts(), 1);
    }

    // The search reaches the state once typing pauses; clearing it shows every product again.
    void searchWaitsForTheTypingToPause() {
        storeShopProduct(QStringLiteral("Tea"));
        storeShopProduct(QStringLiteral("Milk"));
        storeShopProduct(QStringLiteral("Rice"));
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductProvider& products = shell->providers().product();
        // Typed in one go, so the two checks that follow fall within the pause. "MIL" finds
        // "Milk", as the search takes no notice of case.
        QTest::keyClicks(screen->searchField(), QStringLiteral("MIL"));
        QCOMPARE(products.searchQuery(), QString()); // not yet
        QCOMPARE(screen->tableModel()->rowCount(), 3);
        QTRY_COMPARE(screen->tableModel()->rowCount(), 1);
        QCOMPARE(products.searchQuery(), QStringLiteral("MIL"));
        screen->searchField()->clear();
        QTRY_COMPARE(screen->tableModel()->rowCount(), 3);
    }

    // Over a catalogue too long to search where it is asked, the table keeps every row it shows while
    // the database reader looks through the products, and then shows the matches in their order.
    void aLongSearchKeepsTheTableUntilItsMatchesAreIn() {
        storeLongCatalogue();
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductProvider& products = shell->providers().product();
        QCOMPARE(screen->tableModel()->rowCount(), longCatalogueSize);
        {
            // Holds the database reader for as long as this block lasts. The search can therefore
            // start but not finish, which gives a steady moment to look at the table; leaving the
            // block lets it go on.
            HeldReader held;
            QSignalSpy handedOn(screen->searchField(), &SearchField::searchRequested);
            QTest::keyClicks(screen->searchField(), QStringLiteral("MILK"));
            // The signal marks the end of the typing pause. Before it no search is under way, and
            // isSearching() below would say nothing about the reader.
            QVERIFY(handedOn.wait(2000));
            QVERIFY(products.isSearching());
            QCOMPARE(screen->tableModel()->rowCount(), longCatalogueSize);
            QCOMPARE(screen->area(), ProductsScreen::Area::table);
        }
        QTRY_VERIFY(!products.isSearching());
        QStringList shown;
        for (int row = 0; row < screen->tableModel()->rowCount(); ++row) {
            shown << screen->tableModel()->productAt(row).name;
        }
        // Compares whole lists of names, so a wrong order fails as well as a missing or extra
        // match.
        QCOMPARE(shown, storedMatches(QStringLiteral("milk")));
    }

    // A category whose last product was deleted keeps filtering until another is chosen.
    void categoryFilterOutlivesItsLastProduct() {
        storeShopProduct(QStringLiteral("Tea"), QStringLiteral("Beverages"));
        const Product milk = storeShopProduct(QStringLiteral("Milk"), QStringLiteral("Dairy"));
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QComboBox* box = screen->categoryBox();
        // The two categories and one further entry.
        QCOMPARE(box->count(), 3);
        box->setCurrentIndex(box->findText(QStringLiteral("Dairy")));
        // setCurrentIndex alone does not send `activated`, which Qt keeps for a choice made by the
        // user, so the test sends it by hand for the screen to apply the filter.
        emit box->activated(box->currentIndex());
        QCOMPARE(screen->tableModel()->rowCount(), 1);
        clickAction(screen, 0, ProductTableModel::deleteAction);
        // Tea is still stored, so the area is empty only because the filter still asks for Dairy.
        QTRY_COMPARE(screen->area(), ProductsScreen::Area::empty);
        QCOMPARE(box->currentText(), QStringLiteral("Dairy"));
        QVERIFY(!LocalProductService::instance().getProductById(*milk.id));

        // The filter stays in the state: a new visit still filters.
        auto* again = openScreen();
        // The new visit finds no Dairy product to build an entry from, and yet the box has to show
        // the chosen category, or the list would look empty without a visible reason.
        QVERIFY(again != nullptr);
        QCOMPARE(again->categoryBox()->currentText(), QStringLiteral("Dairy"));
        QCOMPARE(again->area(), ProductsScreen::Area::empty);
    }

    // Earlier versions stored "null" for no category or brand: the list shows nothing there, and the
    // filters offer no "null".
    void noneStoredAsNullShowsEmpty() {
        const Product old = storeShopProduct(QStringLiteral("Tea"));
        // Written by SQL so that the columns hold the four-letter text "null", which is not the
        // same as an SQL NULL.
        SqlRows::execute(
            DatabaseService::db(),
            QStringLiteral(
                "UPDATE products SET category = 'null', brand = 'null', unit = 'null' WHERE id = ?"),
            {*old.id});
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->tableModel()->rowCount(), 1);
        QCOMPARE(screen->tableModel()->index(0, ProductTableModel::nameColumn).data().toString(),
                 QStringLiteral("Tea"));
        QCOMPARE(screen->tableModel()->index(0, ProductTableModel::categoryColumn).data().toString(),
                 QString());
        QCOMPARE(screen->tableModel()->index(0, ProductTableModel::brandColumn).data().toString(), QString());
        // findText gives -1 when no entry matches.
        QCOMPARE(screen->categoryBox()->findText(QStringLiteral("null")), -1);
        // A product without a category still counts as one with an empty name, so the list holds
        // one empty string and is not itself empty.
        QCOMPARE(LocalProductService::instance().getProductCategories(), QStringList{QString()});
    }

    // A step of the opening that fails says what did not happen: the list that could not be read
    // (the table keeps what it showed), the labels that could not be made for new products.
    void openingFailuresAreTold_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("told");
        QTest::newRow("the server's list of a first run")
            << "pull" << "Failed to load products: Failed to fetch products";
        QTest::newRow("the labels of new products") << "labels" << "New products were not given barcode labels";
        // The number told is that of the first piece, the labels that were stored before the
        // refusal.
        QTest::newRow("the labels after a first piece")
            << "labels after a piece"
            << QStringLiteral("%1 new products were given barcode labels; the others were not")
                   .arg(BarcodeProvider::labelPieceSize);
    }

    void openingFailuresAreTold() {
        QFETCH(QString, failing);
        QFETCH(QString, told);
        QVERIFY(signInForProducts(*shell, true));
        // No product is stored in this case, which makes it a first run, where the list has to
        // come from the server. That needs a connection and a token before the screen opens.
        if (failing == QLatin1String("pull")) {
            monitor->setConnected(true);
            runTask(TokenStore::setToken(
                server.createAccount(QStringLiteral("products%1@shop.test").arg(++accounts), QStringLiteral("secret1"))
                    .token));
            server.faults().set(QStringLiteral("GET"), QStringLiteral("/products"), fault(500));
        } else if (failing == QLatin1String("labels")) {
            storeShopProduct(QStringLiteral("Tea"));
            // The condition "1" is true for every row, so no label at all can be inserted.
            failInsertsInto(DatabaseService::db(), QStringLiteral("generated_barcodes"), QStringLiteral("1"));
        } else {
            // The first piece's labels are stored; one of the second's is refused.
            const QList<qint64> ids =
                addProducts(QStringLiteral("Item "), BarcodeProvider::labelPieceSize + 1);
            // NEW is the row being inserted, so only the last product's label is refused and the
            // first piece goes through untouched.
            failInsertsInto(DatabaseService::db(), QStringLiteral("generated_barcodes"),
                            QStringLiteral("NEW.productId = %1").arg(ids.last()));
        }
        // Opened here without the helper: a failed step must not keep `opened` from being sent,
        // and that signal is all this test waits for.
        auto* screen = qobject_cast<ProductsScreen*>(shell->open(AppRoutes::products));
        QVERIFY(screen != nullptr);
        QSignalSpy opened(screen, &ProductsScreen::opened);
        QVERIFY(opened.wait(10000));
        // The whole list is compared, so the failure must be told once and no other toast may go
        // with it.
        QCOMPARE(ShellFixture::toastMessages(), QStringList{told});
    }

    // The Sync button says what came of its push: all sent, nothing sent while offline or by a session
    // without a sign-in token, products the server did not take, or a push that could not run at all.
    void syncButtonSaysWhatHappened_data() {
        QTest::addColumn<QString>("way");
        // Carried as an int, because Qt's data tables would need the enum type to be registered.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("told"); // the toast, or how it begins
        QTest::newRow("sent") << "sent" << int(AppNotifType::success) << "Sync completed";
        QTest::newRow("offline") << "offline" << int(AppNotifType::warning) << "You're offline";
        QTest::newRow("online without a token")
            << "without a token" << int(AppNotifType::warning) << "Sign in again to send changes";
        // The two are Tea and Milk, both still unsent after the server's refusal.
        QTest::newRow("the server fails them")
            << "server fails" << int(AppNotifType::error) << "2 change(s) still pending";
        QTest::newRow("the unsent products cannot be read")
            << "unreadable" << int(AppNotifType::error) << "Products were not sent: ";
    }

    void syncButtonSaysWhatHappened() {
        QFETCH(QString, way);
        QFETCH(int, type);
        QFETCH(QString, told);
        storeShopProduct(QStringLiteral("Tea"));
        storeShopProduct(QStringLiteral("Milk"));
        QVERIFY(signInForProducts(*shell, true));
        // Opened while offline and without a token, so both products are still unsent when the
        // button is pressed.
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        // The faults before the token, which may start a push of its own.
        if (way == QLatin1String("server fails")) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), fault(500));
        } else if (way == QLatin1String("unreadable")) {
            // With the table renamed, reading the unsent products fails before a request could be
            // made.
            DatabaseService::db().exec("ALTER TABLE products RENAME TO products_away");
        }
        if (way == QLatin1String("without a token")) {
            runTask(TokenStore::clear());
        } else {
            runTask(TokenStore::setToken(
                server.createAccount(QStringLiteral("products%1@shop.test").arg(++accounts),
                                     QStringLiteral("secret1"))
                    .token));
        }
        // Connects only after the fault and the token are in place. All ways except "offline" go
        // online here, also the one without a token, which must get a warning of its own.
        monitor->setConnected(way != QLatin1String("offline"));
        // Clears the toasts of the steps before, so that lastToast() can only be one that came
        // afterwards.
        AppNotifier::reset();
        QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(lastToast().has_value(), 10000);
        QVERIFY2(lastToast()->message.startsWith(told), qPrintable(lastToast()->message));
        QCOMPARE(int(lastToast()->type), type);
        // The button has to be usable again whatever the outcome, or a failed push could not be
        // tried once more.
        QVERIFY(screen->syncButton()->isEnabled());
    }

    void exportOfNothingSaysSo() {
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        // With no product stored the export button can still be pressed, and it is the toast that
        // tells the user why nothing happens.
        QCOMPARE(screen->area(), ProductsScreen::Area::empty);
        QTest::mouseClick(screen->exportButton(), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("No products to export")});
        QVERIFY(screen->exportButton()->isEnabled());
    }

    void editOpensTheProduct() {
        storeShopProduct(QStringLiteral("Tea"));
        QVERIFY(signInForProducts(*shell, true));
        ProductsScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        clickAction(screen, 0, ProductTableModel::editAction);
        EditProductScreen* edit = nullptr;
        // The edit screen takes the place of the page in the shell, so the test polls the current
        // page until it has that type.
        QTRY_VERIFY((edit = qobject_cast<EditProductScreen*>(shell->page())) != nullptr);
        // The SKU shows that the clicked row's product was handed over, and not merely that some
        // edit screen opened.
        QCOMPARE(edit->product().sku, QStringLiteral("SKU-Tea"));
    }
};

// Makes the program's main with a QApplication and runs the private slots, each data row as a run
// of its own with init before it and cleanup after it.
QTEST_MAIN(ProductsScreenTest)
#include "products_screen_test.moc"
