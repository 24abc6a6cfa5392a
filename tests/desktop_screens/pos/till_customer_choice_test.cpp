#include "core/network/api_client.h"
#include "core/shell/app_routes.h"
#include "core/values/iso_date_time.h"
#include "core/security/token_store.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/in_window_dialog.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/pos/customer_picker_model.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "desktop_screens/pos/pos_customer_dialog.h"
#include "desktop_screens/pos/pos_customer_section.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/app_providers.h"
#include "providers/customer_provider.h"
#include "providers/pos_provider.h"
#include "services/database/database_service.h"
#include "services/local_customer_service.h"
#include "services/local_product_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/remote_failures.h"
#include "support/retype.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

qint64 storeTillCustomer(const QString& firstName, int minute, bool active = true,
                         const std::optional<QString>& email = std::nullopt) {
    Customer customer;
    customer.firstName = firstName;
    customer.lastName = QStringLiteral("Khan");
    customer.email = email;
    customer.phone = QStringLiteral("0300%1").arg(minute);
    customer.status = active;
    customer.createdOn = QDateTime(QDate(2026, 3, 1), QTime(9, minute));
    return LocalCustomerService::instance().addCustomer(customer);
}

QStringList pickerNames(const CustomerSelectionDialog* dialog) {
    QStringList names;
    const QAbstractItemModel* model = dialog->listView()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data(Qt::DisplayRole).toString();
    }
    return names;
}


} // namespace

// The customer of a sale at the till: the order panel's section, the choice opened by its button or
// F2, the search and the quick add, offline unless a case needs a server slow to answer.
class TillCustomerChoiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<ShellFixture> shell;
    PosScreen* till = nullptr;
    int accounts = 0;

    PosProvider& sale() { return shell->providers().pos(); }
    CustomerProvider& customers() { return shell->providers().customer(); }
    PosCustomerSection* section() { return till->orderList()->customerSection(); }

    // F2 on the till; the dialog once it shows the register as read (by the load it starts after its
    // first frame).
    CustomerSelectionDialog* pressF2() {
        bool loadBegan = false;
        const QMetaObject::Connection watch = connect(&customers(), &CustomerProvider::changed, this, [&] {
            loadBegan = loadBegan || customers().isLoading();
        });
        QTest::keyClick(till, Qt::Key_F2);
        CustomerSelectionDialog* dialog = till->orderList()->customerDialog();
        if (dialog != nullptr) {
            (void)QTest::qWaitFor(
                [&] { return dialog->isVisible() && loadBegan && !customers().isLoading(); }, 5000);
        }
        disconnect(watch);
        return dialog;
    }

    // Types into the search box and waits for the pause after typing.
    void search(CustomerSelectionDialog* dialog, const QString& text) {
        test_support::retype(dialog->searchField(), text);
        QTRY_COMPARE(customers().searchQuery(), text);
    }

    void clickRow(CustomerSelectionDialog* dialog, int row) {
        QListView* list = dialog->listView();
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

    POSCustomerDialog* openQuickAdd(CustomerSelectionDialog* dialog) {
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
        POSCustomerDialog* quick = dialog->quickAddDialog();
        if (quick != nullptr) {
            (void)QTest::qWaitFor([quick] { return quick->isVisible(); });
        }
        return quick;
    }

    // Online and signed in, with every customer create answered only after a while.
    void slowServer() {
        const DevServerFixture::SignedIn owner = server.createAccount(
            QStringLiteral("till-customer%1@shop.test").arg(++accounts), QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        server.faults().set("POST", "/customers", fault(0, {}, 400));
        monitor->setConnected(true);
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        env.resetDatabase();
        monitor->setConnected(false);
        server.faults().clear();
        runTask(TokenStore::clear());
        shell = std::make_unique<ShellFixture>();
        signInOwner(*shell);
        monitor->setConnected(false);
        till = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        QVERIFY(till);
        QVERIFY(QTest::qWaitForWindowExposed(till) || till->isVisible());
    }

    void cleanup() {
        // A save still sending ends before the shell goes.
        QTRY_VERIFY_WITH_TIMEOUT(ApiClient::requestsInFlight() == 0, 10000);
        shell.reset();
        till = nullptr;
        server.faults().clear();
    }

    // ---- The section ----

    void sectionShowsTheSaleCustomer_data() {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("emailLine");
        QTest::addColumn<QString>("placeLine");
        QTest::newRow("everything") << std::optional<QString>("sana@mail.pk") << "Lahore" << "Pakistan"
                                    << "sana@mail.pk" << "Lahore, Pakistan";
        QTest::newRow("no e-mail at all") << std::optional<QString>() << "Lahore" << "" << "N/A" << "Lahore, ";
        QTest::newRow("an empty e-mail") << std::optional<QString>("") << "" << "Pakistan" << "" << ", Pakistan";
        QTest::newRow("neither city nor country") << std::optional<QString>() << "" << "" << "N/A" << ", ";
    }

    void sectionShowsTheSaleCustomer() {
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, city);
        QFETCH(QString, country);
        QFETCH(QString, emailLine);
        QFETCH(QString, placeLine);
        QVERIFY(section()->selectButton()->isVisible());
        QVERIFY(!section()->clearButton()->isVisible());
        QCOMPARE(section()->selectButton()->findChild<QLabel*>(QStringLiteral("selectCustomerBadge"))->text(),
                 QStringLiteral("F2"));

        Customer customer;
        customer.id = 7;
        customer.firstName = QStringLiteral("Sana");
        customer.lastName = QStringLiteral("Mir");
        customer.email = email;
        customer.phone = QStringLiteral("0300 1234567");
        customer.city = city;
        customer.country = country;
        sale().setCustomer(customer);
        QVERIFY(!section()->selectButton()->isVisible());
        QVERIFY(section()->clearButton()->isVisible());
        QCOMPARE(section()->nameLabel()->text(), QStringLiteral("Sana Mir"));
        QCOMPARE(section()->emailLabel()->text(), emailLine);
        QCOMPARE(section()->phoneLabel()->text(), QStringLiteral("0300 1234567"));
        QCOMPARE(section()->placeLabel()->text(), placeLine);

        QTest::mouseClick(section()->clearButton(), Qt::LeftButton);
        QVERIFY(!sale().customer());
        QVERIFY(section()->selectButton()->isVisible());
        QVERIFY(!section()->clearButton()->isVisible());
    }

    // ---- The choice ----

    // F2 and the section's button open one choice (500 by 600), whether or not a customer is chosen.
    // It reads the register afresh and opens on everyone, whatever the back office last searched or
    // chose.
    void choiceOpensOnEveryoneReadAfresh() {
        storeTillCustomer(QStringLiteral("Sana"), 1);
        runTask(customers().loadCustomers());
        customers().setSelectedStatus(QStringLiteral("Inactive"));
        customers().setSearchQuery(QStringLiteral("zzz"));
        storeTillCustomer(QStringLiteral("Omar"), 2, false, QStringLiteral("omar@mail.pk"));

        CustomerSelectionDialog* dialog = pressF2();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->size(), QSize(DesignScale::instance().w(500), DesignScale::instance().h(600)));
        QVERIFY(dialog->searchField()->hasFocus());
        QVERIFY(dialog->searchField()->text().isEmpty());
        QCOMPARE(pickerNames(dialog), (QStringList{"Omar Khan", "Sana Khan"}));
        QCOMPARE(dialog->shownArea(), dialog->listView());
        const QAbstractItemModel* model = dialog->listView()->model();
        QCOMPARE(model->index(0, 0).data(CustomerPickerModel::EmailRole).toString(), QStringLiteral("omar@mail.pk"));
        // Read from the table, a customer stored without e-mail has the empty text.
        QCOMPARE(model->index(1, 0).data(CustomerPickerModel::EmailRole).toString(), QString());
        QCOMPARE(model->index(0, 0).data(CustomerPickerModel::ActiveRole).toBool(), false);
        QCOMPARE(model->index(0, 0).data(CustomerPickerModel::InitialRole).toString(), QStringLiteral("O"));

        // A second F2 or the button raises the same dialog.
        QTest::keyClick(till, Qt::Key_F2);
        QTest::mouseClick(section()->selectButton(), Qt::LeftButton);
        QCOMPARE(till->window()->findChildren<CustomerSelectionDialog*>().size(), 1);

        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!till->orderList()->customerDialog());
        QVERIFY(!sale().customer());

        // With a customer chosen, F2 still opens the choice.
        clickRow(pressF2(), 1);
        QTRY_VERIFY(!till->orderList()->customerDialog());
        QVERIFY(pressF2());
    }

    // A picked row becomes the sale's customer, replacing an earlier one, and closes the choice.
    void pickingARowChoosesIt() {
        const qint64 sana = storeTillCustomer(QStringLiteral("Sana"), 1);
        const qint64 omar = storeTillCustomer(QStringLiteral("Omar"), 2);
        CustomerSelectionDialog* dialog = pressF2();
        QVERIFY(dialog);
        clickRow(dialog, 1);
        QCOMPARE(sale().customer()->id, std::optional<qint64>(sana));
        QTRY_VERIFY(!till->orderList()->customerDialog());
        QCOMPARE(section()->nameLabel()->text(), QStringLiteral("Sana Khan"));

        dialog = pressF2();
        QVERIFY(dialog);
        clickRow(dialog, 0);
        QCOMPARE(sale().customer()->id, std::optional<qint64>(omar));
        QCOMPARE(section()->nameLabel()->text(), QStringLiteral("Omar Khan"));
    }

    // Each typed text goes to the register unchanged; no match names the text, an empty register says
    // so, and the box's clear icon empties the register's search too.
    void searchNarrowsTheList_data() {
        QTest::addColumn<bool>("emptyRegister");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("emptyText");
        QTest::newRow("a name in another case") << false << "SA" << QStringList{"Sana Khan"} << "";
        QTest::newRow("blanks kept") << false << " sana" << QStringList{} << "No customers found for \" sana\"";
        QTest::newRow("the phone") << false << "03002" << QStringList{"Omar Khan"} << "";
        QTest::newRow("no match") << false << "xyz" << QStringList{} << "No customers found for \"xyz\"";
        QTest::newRow("empty register") << true << "" << QStringList{} << "No customers available";
    }

    void searchNarrowsTheList() {
        QFETCH(bool, emptyRegister);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, emptyText);
        if (!emptyRegister) {
            storeTillCustomer(QStringLiteral("Sana"), 1);
            storeTillCustomer(QStringLiteral("Omar"), 2);
        }
        CustomerSelectionDialog* dialog = pressF2();
        QVERIFY(dialog);
        if (!typed.isEmpty()) {
            search(dialog, typed);
        }
        QCOMPARE(pickerNames(dialog), shown);
        if (shown.isEmpty()) {
            QCOMPARE(dialog->shownArea()->isAncestorOf(dialog->emptyText()), true);
            QCOMPARE(dialog->emptyText()->text(), emptyText);
        } else {
            QCOMPARE(dialog->shownArea(), dialog->listView());
        }
        if (!typed.isEmpty()) {
            dialog->searchField()->clear(); // what the box's clear icon does
            QTRY_COMPARE(customers().searchQuery(), QString());
            QCOMPARE(pickerNames(dialog).size(), emptyRegister ? 0 : 2);
        }
    }

    // ---- The quick add ----

    // The quick add opens on the first name. Blanks are no first name; a stored customer (trimmed,
    // active, no e-mail) becomes the sale's with its local id, the quick add closes and the choice
    // stays open with the new customer in its list until it is closed, and the next order records it.
    void quickAddChoosesTheNewCustomer() {
        storeTillCustomer(QStringLiteral("Omar"), 2);
        const QPointer<CustomerSelectionDialog> dialog = pressF2();
        QVERIFY(dialog);
        POSCustomerDialog* quick = openQuickAdd(dialog);
        QVERIFY(quick);
        QVERIFY(quick->firstNameField()->hasFocus());
        QCOMPARE(quick->firstNameField()->placeholderText(), QStringLiteral("Enter first name *"));
        QCOMPARE(quick->addressField()->placeholderText(), QStringLiteral("Enter address"));

        test_support::retype(quick->firstNameField(), QStringLiteral("   "));
        QTest::mouseClick(quick->addButton(), Qt::LeftButton);
        QCOMPARE(lastToast()->message, QStringLiteral("First name is required"));
        QVERIFY(quick->isVisible());
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);

        test_support::retype(quick->firstNameField(), QStringLiteral("  Sana "));
        test_support::retype(quick->lastNameField(), QStringLiteral(" Shah"));
        test_support::retype(quick->phoneField(), QStringLiteral(" 0300 1234567 "));
        test_support::retype(quick->addressField(), QStringLiteral("Mall Road "));
        QPointer<POSCustomerDialog> watched(quick);
        QTest::mouseClick(quick->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!watched || !watched->isVisible());

        QVERIFY(sale().customer());
        const Customer chosen = *sale().customer();
        QVERIFY(chosen.id.has_value());
        const std::optional<Customer> row = LocalCustomerService::instance().getCustomerById(*chosen.id);
        QVERIFY(row);
        QCOMPARE(row->firstName, QStringLiteral("Sana"));
        QCOMPARE(row->lastName, QStringLiteral("Shah"));
        QCOMPARE(row->phone, QStringLiteral("0300 1234567"));
        QCOMPARE(row->address, QStringLiteral("Mall Road"));
        QCOMPARE(row->email.value_or(QString()), QString());
        QVERIFY(!chosen.email.has_value());
        QVERIFY(row->status);
        QCOMPARE(row->isSynced, 0);
        QCOMPARE(section()->nameLabel()->text(), QStringLiteral("Sana Shah"));
        QCOMPARE(section()->emailLabel()->text(), QStringLiteral("N/A"));
        QVERIFY(dialog);
        QCOMPARE(InWindowDialog::dialogsIn(till->window()), QList<QDialog*>{dialog.data()});
        QVERIFY(dialog->isVisible());
        QTRY_VERIFY(pickerNames(dialog).contains(QStringLiteral("Sana Shah")));
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(sale().customer()->id, chosen.id); // closing the choice keeps the new customer

        Product tea;
        tea.name = QStringLiteral("Tea");
        tea.sku = QStringLiteral("TEA");
        tea.category = QStringLiteral("Drinks");
        tea.salePrice = Money::fromWhole(100);
        tea.quantity = 5;
        tea.status = 1;
        tea.productType = QStringLiteral("standard");
        tea.createdOn = IsoDateTime::now();
        tea.id = LocalProductService::instance().addProduct(tea);
        sale().addToCart(tea);
        const std::optional<Order> order = sale().placeOrder(std::nullopt);
        QVERIFY(order);
        QCOMPARE(order->customerId, chosen.id);
        QCOMPARE(order->customerName, std::optional<QString>(QStringLiteral("Sana Shah")));
        QVERIFY(!sale().customer()); // the next sale starts as a walk-in one
    }

    // The store refusing the row keeps the dialog with the register's reason; the sale keeps its
    // customer.
    void quickAddRefusedKeepsTheDialog() {
        failInsertsInto(DatabaseService::instance().database(), QStringLiteral("customers"), QStringLiteral("1"));
        CustomerSelectionDialog* dialog = pressF2();
        QVERIFY(dialog);
        POSCustomerDialog* quick = openQuickAdd(dialog);
        QVERIFY(quick);
        test_support::retype(quick->firstNameField(), QStringLiteral("Sana"));
        QTest::mouseClick(quick->addButton(), Qt::LeftButton);
        QTRY_VERIFY(lastToast() && lastToast()->message.startsWith(QStringLiteral("Failed to add customer: ")));
        QVERIFY(quick->isVisible());
        QVERIFY(quick->addButton()->isEnabled());
        QCOMPARE(quick->firstNameField()->text(), QStringLiteral("Sana"));
        QVERIFY(!sale().customer());
    }

    // With a slow server the quick add closes as soon as the customer is stored, and the sale has it,
    // before the server answers (the choice stays open); a press that still reaches the closed dialog
    // stores nothing more. The customer reaches the server once, behind the till.
    void quickAddClosesBeforeTheServerAnswers() {
        slowServer();
        const QPointer<CustomerSelectionDialog> dialog = pressF2();
        QVERIFY(dialog);
        POSCustomerDialog* quick = openQuickAdd(dialog);
        QVERIFY(quick);
        QPointer<POSCustomerDialog> watched(quick);
        test_support::retype(quick->firstNameField(), QStringLiteral("Sana"));
        QTest::mouseClick(quick->addButton(), Qt::LeftButton);
        QVERIFY(!watched || !watched->isVisible());
        QVERIFY(sale().customer());
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().first().isSynced, 0);
        if (watched) {
            watched->saveCustomer(); // a press that would reach it anyway
        }
        QCOMPARE(LocalCustomerService::instance().getAllCustomers().size(), 1);
        QVERIFY(dialog && dialog->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(LocalCustomerService::instance().getAllCustomers().value(0).isSynced, 1, 5000);
        QVERIFY(LocalCustomerService::instance().getAllCustomers().first().serverId.has_value());
        int creates = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            creates += request.method == QLatin1String("POST") && request.path.endsWith(QStringLiteral("/customers"));
        }
        QCOMPARE(creates, 1);
        QTRY_VERIFY(!watched);
    }
};

QTEST_MAIN(TillCustomerChoiceTest)
#include "till_customer_choice_test.moc"
