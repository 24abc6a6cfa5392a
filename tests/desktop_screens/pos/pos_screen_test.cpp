/*
 * Drives the till screen inside a real shell, with a local database and a development server
 * behind it, and checks the cart, the toasts, the stored rows and the synced order. For every test
 * row, init empties the database, builds a new shell, creates a server account and signs the owner
 * in. A test then stores its products, opens the till and sends it keys and clicks. Products are
 * stored before openTill, which waits for the grid to have rows; clickProduct later finds a card
 * in that grid by its name. The screen and the providers belong to the shell, so pointers to them
 * end when cleanup resets it, after the background pushes are done.
 */
#include "core/shell/app_routes.h"
#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/cash_register_dialog.h"
#include "desktop_screens/pos/cash_transaction_dialog.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "providers/app_providers.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/service_module_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_digital_banking_service.h"
#include "services/local_product_service.h"
#include "services/local_service_module_service.h"
#include "services/order_service.h"
#include "services/server_side_services/remote_digital_banking_service.h"
#include "services/server_side_services/remote_service_module_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/product_rows.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/shop_wallet.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {
// A product the server knows already, so that its sale goes out at once.
qint64 tillShelfProduct(const QString& name, double price, qint64 stock) {
    Product product;
    product.name = name;
    product.sku = QStringLiteral("SKU-") + name;
    product.category = QStringLiteral("Drinks");
    product.brand = QStringLiteral("House");
    product.purchasePrice = Money::fromWhole(1);
    // Converted from a double because a price may have a fraction, as the 520.50 of
    // cardsShowThePriceCharged does; the purchase price above is a whole number.
    product.salePrice = Money::fromDouble(price);
    product.unit = QStringLiteral("Pc");
    product.quantity = stock;
    product.quantityAlert = 0;
    product.createdBy = QStringLiteral("owner");
    product.productType = QStringLiteral("standard");
    product.status = 1;
    product.createdOn = IsoDateTime::now();
    const qint64 id = LocalProductService::instance().addProduct(product);
    // Gives each product a server id of its own that differs from the local one: local id 3
    // becomes 7003. It needs the id that addProduct returned, so the product has to be stored
    // first.
    LocalProductService::instance().updateServerId(id, 7000 + id);
    return id;
}

// Waits for the cash calculator to be on screen, running the event loop meanwhile, as the dialog
// may open only after the key press has returned. The result is null when the last look found no
// dialog, so callers check it before use.
CashCalculatorDialog* openCalculator(QWidget* screen) {
    CashCalculatorDialog* found = nullptr;
    (void)QTest::qWaitFor([&] {
        // The search starts at the top-level window and goes through all its descendants, so it
        // finds the dialog whether its parent is the screen or something around it.
        found = screen->window()->findChild<CashCalculatorDialog*>();
        return found != nullptr && found->isVisible();
    });
    return found;
}
} // namespace

// The till screen against the development server: a whole cash sale from the grid to the server,
// and the keys that must leave the cart alone while the cash calculator is open.
class PosScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // One server serves the whole run, while the database and the shell are renewed for each test.
    // Whatever a test changes on it, such as a fault, has to be undone by that test.
    DevServerFixture server;
    // Kept as a plain pointer so that init can switch the connection on after initTestCase has
    // handed the monitor to ConnectivityMonitor.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Held by pointer so that it can be destroyed and rebuilt between tests; cleanup decides when
    // the old one goes.
    std::unique_ptr<ShellFixture> shell;
    // The token in here signs the requests that seedServerServices makes directly, without going
    // through the app.
    DevServerFixture::SignedIn account;

    // The till with its products read; shown: in a window on screen, for keys and clicks.
    PosScreen* openTill(bool shown = false) {
        // The cast gives null when the route opens anything other than a PosScreen, which is why
        // the tests verify the result before they use it.
        auto* screen = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        if (screen != nullptr && shown) {
            // Exposure is waited for because clickProduct aims at positions in the laid-out grid.
            shell->root().show();
            (void)QTest::qWaitForWindowExposed(&shell->root());
        }
        // Products reach the grid some time after the screen opens, so this gives them up to 5
        // seconds. The screen is returned even if no row arrives, and a test that stores no
        // product would spend the full wait here.
        if (screen != nullptr) {
            (void)QTest::qWaitFor([screen] { return screen->productGrid()->model()->rowCount() > 0; }, 5000);
        }
        return screen;
    }

    // The server's SIM Jazz with one package, and its EasyPaisa account.
    void seedServerServices() {
        Sim sim;
        sim.name = QStringLiteral("Jazz");
        sim.balance = Money::fromWhole(500);
        // The package below refers to its SIM by the id the server assigned, so the SIM is created
        // first and its id is read from the reply.
        const qint64 simId =
            runTask(RemoteServiceModuleService::createSim(sim, account.token)).value(QStringLiteral("id")).toInteger();
        SimPackage package;
        package.name = QStringLiteral("Jazz 100");
        package.price = Money::fromWhole(100);
        package.simId = simId;
        runTask(RemoteServiceModuleService::createPackage(package, account.token));
        runTask(RemoteDigitalBankingService::createAccount(shopWallet(QStringLiteral("EasyPaisa"), 2500), account.token));
    }

    // Looks the card up by its displayed name and returns the first match, or an invalid index
    // when there is none. Callers ask again after a sale instead of keeping an index, because a
    // plain QModelIndex may be stale once the model changes.
    QModelIndex productRow(PosScreen* screen, const QString& name) {
        QAbstractItemModel* model = screen->productGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::DisplayRole).toString() == name) {
                return model->index(row, 0);
            }
        }
        return {};
    }

    // A failed check in here ends only this helper: Qt Test records the failure, but the calling
    // test goes on with its next line.
    void clickProduct(PosScreen* screen, const QString& name) {
        const QModelIndex index = productRow(screen, name);
        QVERIFY(index.isValid());
        // A card outside the visible part has a rectangle outside the viewport, and a click there
        // would miss it, so the card is scrolled into view before its rectangle is read.
        screen->productGrid()->scrollTo(index);
        // Item views take mouse events on their viewport, and visualRect is in viewport
        // coordinates, so the two belong together; clicking the grid itself would use another
        // origin.
        QTest::mouseClick(screen->productGrid()->viewport(), Qt::LeftButton, {},
                          screen->productGrid()->visualRect(index).center());
    }

private slots:
    // Runs once, before the first init, so the fake monitor is in place before any shell is built.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // The reset comes before the new shell, so that nothing in the shell starts from rows the
        // previous test left.
        env.resetDatabase();
        monitor->setConnected(true);
        shell = std::make_unique<ShellFixture>();
        // Qt Test calls init for each data row too, so the counter goes on through all of them:
        // till-screen1, then till-screen2. The server lives for the whole run, and a repeated name
        // would ask it for an account it already has.
        static int round = 0;
        account = server.createAccount(QStringLiteral("till-screen%1@shop.test").arg(++round),
                                       QStringLiteral("secret1"));
        runTask(TokenStore::setToken(account.token));
        signInOwner(*shell);
    }

    // The pushes the sale and the shift started in the background end before the till goes.
    void cleanup() {
        // Both pushes run in the background and use providers the shell owns, so the shell may go
        // only when neither is running. If they take longer than 20 seconds, the macro records a
        // failure and leaves cleanup, and the next init replaces the shell.
        QTRY_VERIFY_WITH_TIMEOUT(!shell->providers().pos().isPushing() && !shell->providers().shift().isPushing(),
                                 20000);
        shell.reset();
    }

    // Two teas at 250 less a discount of 50: the calculator asks for 450, 500 gives 50 change, the
    // order is stored without tax and reaches the server once.
    void aWholeCashSale() {
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        // A second product makes the grid hold more than one card, so the clicks below have to
        // find Tea by name.
        tillShelfProduct(QStringLiteral("Milk"), 80, 5);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);

        clickProduct(screen, QStringLiteral("Tea"));
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        // Without a shift the sale is refused.
        screen->orderList()->placeOrder();
        QCOMPARE(lastToast()->message, QStringLiteral("Please start a shift first from Cash Register"));
        // The refusal has to come before the calculator: not even a hidden dialog may exist.
        QVERIFY(!screen->window()->findChild<CashCalculatorDialog*>());

        const qint64 userId = *shell->providers().user().currentUser()->id;
        QVERIFY(runTask(shell->providers().shift().startShift(userId, QStringLiteral("Owner"), Money::fromWhole(1000))));
        // The refused order left the first tea in the cart, so this click raises that line to 2,
        // which makes 2 x 250 = 500 before the discount.
        clickProduct(screen, QStringLiteral("Tea"));
        QCOMPARE(shell->providers().pos().cartItems().first().quantity, 2);
        QTest::keyClicks(screen->orderList()->discountField(), QStringLiteral("0"));
        // Selecting the text makes the next keys replace the 0; without it the 50 would be added
        // to what is already in the field.
        screen->orderList()->discountField()->selectAll();
        QTest::keyClicks(screen->orderList()->discountField(), QStringLiteral("50"));

        QTest::keyClick(screen, Qt::Key_F10);
        CashCalculatorDialog* calculator = openCalculator(screen);
        QVERIFY(calculator);
        // 500 for the two teas less the discount of 50. The 500 typed next is the cash handed
        // over, which leaves 50 as change.
        QCOMPARE(calculator->totalAmount(), Money::fromWhole(450));
        QTest::keyClicks(calculator->cashField(), QStringLiteral("500"));
        QCOMPARE(calculator->changeLabel()->text(), QStringLiteral("Rs 50.00"));
        QTest::mouseClick(calculator->confirmButton(), Qt::LeftButton);

        // These checks do not wait: when the click returns, the order is stored, the cart is empty
        // and the discount is back at 0.
        QCOMPARE(lastToast()->message, QStringLiteral("Order placed successfully!"));
        QCOMPARE(shell->providers().pos().itemCount(), 0);
        QCOMPARE(screen->orderList()->discountField()->text(), QStringLiteral("0"));
        const QList<Order> orders = OrderService::instance().getAllOrders();
        QCOMPARE(orders.size(), 1);
        // A reference into the list above, so that list has to stay alive as long as sale is used.
        const Order& sale = orders.first();
        QCOMPARE(sale.totalAmount, Money::fromWhole(450));
        QCOMPARE(sale.cashReceived, Money::fromWhole(500));
        QCOMPARE(sale.changeAmount, Money::fromWhole(50));
        QCOMPARE(sale.tax, Money());
        QCOMPARE(sale.userId, userId);
        // The opening 1000 plus the 450 of the sale. The 500 received does not count in full,
        // since 50 of it went back as change.
        QCOMPARE(shell->providers().shift().expectedCash(), Money::fromWhole(1450));
        // The grid shows the new stock, and the order reaches the server.
        QCOMPARE(productRow(screen, QStringLiteral("Tea")).data(PosProductGridModel::stockRole).toLongLong(),
                 3);
        // The push ends in the background, so the order is read from the database again on each
        // try until its flag turns to 1.
        QTRY_COMPARE_WITH_TIMEOUT(OrderService::instance().getOrderById(*sale.id)->isSynced, 1, 20000);
    }

    // An admin with rights on products only, at the till: starting a shift, selling and moving cash are
    // refused before anything is stored, each naming the right the account lacks.
    void tillRefusesWhatTheRightsDeny() {
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        // Read while the owner is still signed in; after signInAs the current user is the admin.
        const qint64 ownerId = *shell->providers().user().currentUser()->id;
        const qint64 adminId = ShellFixture::addUser(QStringLiteral("admin@shop.test"), QStringLiteral("secret1"),
                                                     QStringLiteral("admin"), ownerId);
        // The grant covers products alone, so the admin can open the till and fill the cart but
        // has neither the Cash Register nor the Sales right that the messages below name.
        ShellFixture::grantActions(ownerId, adminId, QStringLiteral("products"),
                                   {QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit")});
        // The user changes before the till is opened, so the screen works under the admin's rights
        // from the start.
        QVERIFY(shell->signInAs(adminId));
        PosScreen* screen = openTill(true);
        QVERIFY(screen);

        auto* shiftDialog = new CashRegisterDialog(shell->providers().shift(), shell->providers().user(), screen);
        // The dialog deletes itself when it is closed, so the pointer must not be used after the
        // close() below; the cash dialog further down follows the same rule.
        shiftDialog->setAttribute(Qt::WA_DeleteOnClose);
        shiftDialog->show();
        QTest::keyClicks(shiftDialog->openingCashField(), QStringLiteral("1000"));
        QTest::mouseClick(shiftDialog->startButton(), Qt::LeftButton);
        QTRY_COMPARE(lastToast()->message,
                     QStringLiteral("You don't have permission to start a shift. Missing right: Cash Register (Add)."));
        QCOMPARE(lastToast()->type, AppNotifType::error);
        QVERIFY(!shell->providers().shift().activeShift());
        shiftDialog->close();

        clickProduct(screen, QStringLiteral("Tea"));
        // No shift is active here either, yet the message names the missing right and not the
        // shift, so the right is checked first.
        QTest::keyClick(screen, Qt::Key_F10);
        QCOMPARE(lastToast()->message,
                 QStringLiteral("You don't have permission to make sales. Missing right: Sales (Add)."));
        QVERIFY(!screen->window()->findChild<CashCalculatorDialog*>());
        // Nor does the till state take the sale from another caller.
        QVERIFY(!shell->providers().pos().placeOrder(adminId));
        // Neither refusal may cost the user the cart: the tea is still in it.
        QCOMPARE(shell->providers().pos().itemCount(), 1);

        auto* cashDialog = new CashTransactionDialog(shell->providers().cashTransaction(), screen);
        cashDialog->setAttribute(Qt::WA_DeleteOnClose);
        cashDialog->show();
        QTest::keyClicks(cashDialog->amountField(), QStringLiteral("500"));
        QTest::mouseClick(cashDialog->saveButton(), Qt::LeftButton);
        // This text differs from the refusals before it, so the wait cannot be met by an older
        // toast that is still the last one.
        QTRY_COMPARE(lastToast()->message, QStringLiteral("You don't have permission to record cash in or out. "
                                                          "Missing right: Cash Register (Add)."));
        cashDialog->close();

        // The counts prove that the refusals came before any write and not after one. The table
        // names are joined into the statement because SQL cannot bind a table name as a parameter.
        for (const char* table : {"shifts", "orders", "cash_transactions"}) {
            QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") +
                                                                QLatin1String(table)),
                     0);
        }
    }

    // A card shows the price as the cart charges it, to the paisa.
    void cardsShowThePriceCharged() {
        // The half rupee is the point: a card rounded to whole rupees would show 520 or 521 while
        // the cart charges 520.50.
        tillShelfProduct(QStringLiteral("Cake"), 520.50, 5);
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        QCOMPARE(productRow(screen, QStringLiteral("Cake")).data(PosProductGridModel::priceTextRole).toString(),
                 QStringLiteral("Rs 520.50"));
        QCOMPARE(productRow(screen, QStringLiteral("Tea")).data(PosProductGridModel::priceTextRole).toString(),
                 QStringLiteral("Rs 250.00"));
        clickProduct(screen, QStringLiteral("Cake"));
        QCOMPARE(screen->orderList()->subTotalLabel()->text(), QStringLiteral("Rs 520.50"));
    }

    // While the calculator is over the till, the till's keys leave the cart alone, and Enter in the
    // calculator does not confirm a shortfall.
    void keysUnderTheCalculator() {
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        const qint64 userId = *shell->providers().user().currentUser()->id;
        // A running shift is needed even with no opening cash, as without one the sale is refused
        // before the calculator opens.
        QVERIFY(runTask(shell->providers().shift().startShift(userId, QStringLiteral("Owner"), Money::fromWhole(0))));
        clickProduct(screen, QStringLiteral("Tea"));

        QTest::keyClick(screen, Qt::Key_F10);
        CashCalculatorDialog* calculator = openCalculator(screen);
        QVERIFY(calculator);
        // The keys go straight to the screen although the calculator is over it, so the till
        // itself has to ignore them. F10 is among them because it would otherwise start the
        // checkout again.
        for (const Qt::Key key : {Qt::Key_F1, Qt::Key_Escape, Qt::Key_Delete, Qt::Key_F10}) {
            QTest::keyClick(screen, key);
        }
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        // 100 against a total of 250 is 150 short, so Enter must neither close the calculator nor
        // store an order.
        QTest::keyClicks(calculator->cashField(), QStringLiteral("100"));
        QTest::keyClick(calculator->cashField(), Qt::Key_Return);
        QVERIFY(calculator->isVisible());
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
        QTest::keyClick(calculator->cashField(), Qt::Key_Escape); // closes the calculator only
        // The dialog may be destroyed only after the key press returns, so this waits until the
        // window no longer has it as a child.
        QTRY_VERIFY(!screen->window()->findChild<CashCalculatorDialog*>());
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        // Closing the calculator has to end the checkout too, with the cart kept and nothing
        // stored.
        QVERIFY(!screen->orderList()->isCheckoutRunning());
        QVERIFY(OrderService::instance().getAllOrders().isEmpty());
    }

    // Enter puts the grid's first product in the cart whatever the mode and wherever the focus is
    // (the search field, or nothing in particular); the pending search is applied first. An empty
    // grid adds nothing, and a product that cannot be sold is left out without a message.
    void enterAddsTheFirstProduct_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fromTheField");
        QTest::addColumn<QString>("added"); // empty: nothing

        QTest::newRow("name typed, Enter in the field") << false << "Mil" << true << "Milk";
        QTest::newRow("name typed, Enter elsewhere") << false << "Mil" << false << "Milk";
        // The typed text is the first eight digits of the label 8964000123, which the test ties to
        // Tea.
        QTest::newRow("part of a barcode") << true << "89640001" << true << "Tea";
        QTest::newRow("nothing found") << false << "Coffee" << true << "";
        // Soda is stored with a stock of 0, so the search finds it but it cannot be sold.
        QTest::newRow("out of stock") << false << "Soda" << true << "";
    }

    void enterAddsTheFirstProduct() {
        QFETCH(bool, barcodeMode);
        QFETCH(QString, typed);
        QFETCH(bool, fromTheField);
        QFETCH(QString, added);
        const qint64 tea = tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        tillShelfProduct(QStringLiteral("Milk"), 80, 5);
        tillShelfProduct(QStringLiteral("Soda"), 60, 0);
        storeBarcodeLabel(tea, QStringLiteral("8964000123"));
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        // The mode is set before typing, so that the typed text is searched as a barcode or as a
        // name from its first key.
        screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);
        QTest::keyClicks(screen->searchField(), typed);
        const auto lastMessage = [] { return lastToast()->message; };
        // Taken just before Enter, so that the rows that add nothing can show that Enter brought
        // up no new message.
        const QString messageBefore = lastMessage();
        PosProvider& pos = shell->providers().pos();
        if (fromTheField) {
            // Enter follows the typing without a wait, so the search may still be pending and the
            // till has to apply it before it picks the first product.
            QTest::keyClick(screen->searchField(), Qt::Key_Return);
        } else {
            // The typing's pause has run the search: the grid shows what it found.
            QTRY_VERIFY(pos.filteredCount() == 1 && pos.filteredAt(0).name == added);
            // Takes the focus off the search field, so that Enter arrives at the screen and not in
            // the field.
            screen->setFocus();
            QTest::keyClick(screen, Qt::Key_Return);
        }
        if (added.isEmpty()) {
            QCOMPARE(pos.itemCount(), 0);
            QCOMPARE(lastMessage(), messageBefore); // nothing said
        } else {
            // A part of a label is looked for on the database reader: added when it answers.
            QTRY_COMPARE(pos.itemCount(), 1);
            QCOMPARE(pos.cartItems().first().product.name, added);
        }
        if (fromTheField) {
            QCOMPARE(screen->searchField()->selectedText(), typed); // ready for the next scan
        }
    }

    // On the focused grid Enter adds the card the keyboard is on, once, and not also the first one.
    void enterOnTheGridAddsItsCard() {
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        tillShelfProduct(QStringLiteral("Milk"), 80, 5);
        PosScreen* screen = openTill(true);
        QVERIFY(screen);
        const QModelIndex milk = productRow(screen, QStringLiteral("Milk"));
        QVERIFY(milk.isValid());
        screen->productGrid()->setFocus();
        screen->productGrid()->setCurrentIndex(milk);
        QTest::keyClick(screen->productGrid(), Qt::Key_Return);
        PosProvider& pos = shell->providers().pos();
        QCOMPARE(pos.itemCount(), 1);
        QCOMPARE(pos.cartItems().first().product.name, QStringLiteral("Milk"));
        // Adding a product again raises its quantity, as in aWholeCashSale, so this check catches
        // a double add even when Milk is also the first card.
        QCOMPARE(pos.cartItems().first().quantity, 1);
    }

    // The till takes the saved settings when it opens and when they are saved again: the panel's
    // tax row follows them.
    void savedTaxReachesTheTill() {
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        clickProduct(screen, QStringLiteral("Tea"));
        PosOrderList* panel = screen->orderList();
        // The window is not shown in this test, so isVisible would be false whatever the tax
        // setting. isVisibleTo asks if the row would show once its panel does.
        QVERIFY(!panel->taxCaption()->isVisibleTo(panel));

        SettingsProvider& settings = shell->providers().settings();
        SettingsProvider::TaxEdit tax;
        tax.enableTax = true;
        tax.taxPercent = 10;
        // updateTax takes the edit and saveTax stores it, so the order matters. The panel is
        // expected to follow as soon as the save has finished, without the till being reopened.
        settings.updateTax(tax);
        QVERIFY(runTask(settings.saveTax()));
        QVERIFY(panel->taxCaption()->isVisibleTo(panel));
        QCOMPARE(panel->taxCaption()->text(), QStringLiteral("Tax (10%)"));
        // 10% of the one tea at 250 is 25.
        QCOMPARE(panel->taxLabel()->text(), QStringLiteral("Rs 25.00"));
    }

    // The till opens with the SIMs, packages and digital accounts its service lines sell through;
    // this computer having none yet, they are the server's, now stored here.
    void theTillLoadsItsServices() {
        // Clears toasts from earlier tests, so that the loop at the end judges only what this
        // start-up said.
        AppNotifier::reset();
        // The server has to hold its SIM, package and account before the till opens, because the
        // till loads them while opening.
        seedServerServices();
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        PosScreen* screen = openTill();
        QVERIFY(screen);
        ServiceModuleProvider& sims = shell->providers().serviceModule();
        DigitalBankingProvider& accounts = shell->providers().digitalBanking();
        // The accounts come after the SIMs and packages, so their arrival means the other two
        // lists are in as well; the loading flags are then waited for before the contents are
        // compared.
        QTRY_COMPARE_WITH_TIMEOUT(accounts.accounts().size(), 1, 10000);
        QTRY_VERIFY(!sims.isLoading() && !accounts.isLoading());
        QCOMPARE(sims.sims().size(), 1);
        QCOMPARE(sims.sims().first().name, QStringLiteral("Jazz"));
        QCOMPARE(sims.packages().size(), 1);
        QCOMPARE(accounts.accounts().first().bankName, QStringLiteral("EasyPaisa"));
        // The local services are asked as well as the providers, to show that the server's lists
        // were stored and not just held in memory.
        QCOMPARE(LocalServiceModuleService::instance().getAllSims().size(), 1);
        QCOMPARE(LocalServiceModuleService::instance().getAllPackages().size(), 1);
        QCOMPARE(LocalDigitalBankingService::instance().getAllAccounts().size(), 1);
        for (const QString& shown : toastTexts()) {
            QVERIFY2(!shown.startsWith(QLatin1String("Initialization failed")), qPrintable(shown));
        }
    }

    // The first list the server cannot give stops the start-up there, and the till says so.
    void aFailedServiceLoadIsShown_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("packages");
        QTest::addColumn<int>("accounts");
        QTest::newRow("SIMs") << "/finance/sims" << "Initialization failed: Failed to load SIMs: Failed to fetch sims"
                              << 0 << 0;
        QTest::newRow("packages") << "/finance/sim-packages"
                                  << "Initialization failed: Failed to load packages: Failed to fetch packages" << 0
                                  << 0;
        // The lists load in the order SIMs, packages, accounts, so the one package is already
        // there when the accounts fail; in the two rows above it is not. The message is only the
        // start of the toast, as more text follows the colon.
        QTest::newRow("accounts") << "/finance/accounts"
                                  << "Initialization failed: Failed to load accounts: Failed to fetch accounts: " << 1
                                  << 0;
    }

    void aFailedServiceLoadIsShown() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        AppNotifier::reset();
        seedServerServices();
        tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        // Set after the seeding and before the till opens, so that the till's own load is what
        // meets the error.
        server.faults().set(QStringLiteral("GET"), path, fault(500));
        PosScreen* screen = openTill();
        QVERIFY(screen);
        // Reads the toasts afresh on each call, which lets the wait below poll it; an empty string
        // means that no failure has been shown yet.
        const auto failure = [] {
            for (const QString& shown : toastTexts()) {
                if (shown.startsWith(QLatin1String("Initialization failed"))) {
                    return shown;
                }
            }
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!failure().isEmpty(), 10000);
        QVERIFY2(failure().startsWith(message), qPrintable(failure()));
        // The server is shared with the tests that follow, so the fault is taken off again.
        server.faults().clear();
        QFETCH(int, packages);
        QFETCH(int, accounts);
        QCOMPARE(shell->providers().serviceModule().packages().size(), packages);
        QCOMPARE(shell->providers().digitalBanking().accounts().size(), accounts);
    }

    // A scanned barcode puts its product in the cart and selects the text for the next scan.
    void scanningABarcode() {
        const qint64 tea = tillShelfProduct(QStringLiteral("Tea"), 250, 5);
        tillShelfProduct(QStringLiteral("Milk"), 80, 5);
        storeBarcodeLabel(tea, QStringLiteral("8964000123"));
        PosScreen* screen = openTill();
        QVERIFY(screen);
        QTest::mouseClick(screen->searchBar()->barcodeModeButton(), Qt::LeftButton);
        QTest::keyClicks(screen->searchField(), QStringLiteral("8964000123"));
        // The complete barcode is added before the key press returns, so the checks below do not
        // wait; for part of a barcode enterAddsTheFirstProduct has to.
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QCOMPARE(shell->providers().pos().itemCount(), 1);
        QCOMPARE(shell->providers().pos().cartItems().first().product.id, tea);
        QCOMPARE(screen->searchField()->selectedText(), QStringLiteral("8964000123"));
    }
};

// Makes a main with a QApplication, which the widgets need. The moc file is included below it
// because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(PosScreenTest)
#include "pos_screen_test.moc"
