/*
 * Runs one set of checks over every synchronised family of rows, so that a new holder is held to
 * the same behaviour as the others. A case takes a family's name from its data row, gets the
 * matching probe from probeFor(), stores unsent rows through it and then pushes or loads through
 * the common SyncedListBase. The outcome is read from outside the holder: the stored sync state by
 * SQL, the rows and requests on the development server, and the signals of the list. Faults set on
 * the server's routes, a closed address and a held reader thread produce the failures and
 * overlaps. Faults and addresses must be set before the push they are meant for.
 */
#include "core/network/api_client.h"
#include "core/security/token_store.h"
#include "core/shell/app_config.h"
#include "models/category.h"
#include "providers/barcode_provider.h"
#include "providers/cash_transaction_provider.h"
#include "providers/category_provider.h"
#include "providers/customer_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/employee_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/shift_provider.h"
#include "providers/supplier_provider.h"
#include "providers/sync/synced_list.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "services/local_cash_transaction_service.h"
#include "services/local_category_service.h"
#include "services/local_customer_service.h"
#include "services/local_digital_banking_service.h"
#include "services/local_employee_service.h"
#include "services/local_pending_delete_service.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_service_module_service.h"
#include "services/local_shift_service.h"
#include "services/local_supplier_service.h"
#include "services/order_service.h"
#include "support/closed_origin.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/holder_server_case.h"
#include "support/product_rows.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/tea_sale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

// A state holder of a synchronised table as the contract sees it: its family of rows, where those
// rows live here and on the server, and the few writes the contract makes.
class HolderProbe {
public:
    // The paths serve two purposes: they name the route a fault is set on, and createPath is also
    // compared with the end of recorded request paths. The table name is put into SQL text as it
    // stands.
    struct Places {
        QString table;      // the local table
        QString collection; // the server's collection
        QString createPath; // the route a create is posted to
        QString deletePath; // the route of a deletion, "" when the family is never deleted
        QString entity;     // the word of its queued deletions
    };

    // The cases own their probe through a pointer to this base, so the destructor has to be
    // virtual for the derived one to delete its holder.
    virtual ~HolderProbe() = default;
    // Returned as a plain QObject so that a case can delete the holder without knowing its type.
    // After that the probe's family() must not be called, since it goes through the holder.
    virtual QObject* holder() = 0;
    virtual SyncedListBase& family() = 0;
    virtual Places places() const = 0;
    // A new row stored here unsent, as a dialog or the till leaves it (n tells the rows apart).
    virtual qint64 storeUnsent(int n) = 0;
    // Whether the family's rows are ever changed once written.
    virtual bool edits() const { return true; }
    // A change of the row written here: through the holder where it edits rows, else in the store.
    virtual void edit(qint64 id) = 0;
    // Whether the row was deleted here, not whether the server agreed. Families with an empty
    // deletePath answer false and are skipped before this is reached.
    virtual QCoro::Task<bool> remove(qint64 id) = 0;
    // The answer of the server to a create that carries this id (as JSON text).
    virtual DevFault createAnswer(const QByteArray& id) const {
        // The id is inserted as raw JSON, so the caller decides its type: 4242 gives a number,
        // "4242" with its quotes gives a string. Passing an empty id would make invalid JSON;
        // createAnswers() uses an answer of its own for that.
        return fault(200, "{\"success\":true,\"id\":" + id + "}");
    }
    // Whether the server's "success" takes a create even when the answer gives no id it can read.
    virtual bool takenWithoutId() const { return false; }
    // How many rows one create request carried.
    virtual int rowsIn(const DevRecordedRequest& request) const {
        // Right for families that post their rows one by one; a family that sends in bulk has to
        // count the rows in the body, or rowsSent() would count requests instead.
        Q_UNUSED(request);
        return 1;
    }
};

// The plainest probe, whose shape the others follow: the holder makes the edits and deletions,
// while new rows go straight into the local service so that no push starts with them.
class CategoryProbe final : public HolderProbe {
public:
    // The holder is a member with an initialiser, so it is already constructed when this body
    // prepares the local service.
    CategoryProbe() { LocalCategoryService::instance().init(); }
    // The pointer is empty if a case has already deleted the holder, and deleting null does
    // nothing. Without the QPointer that case would end in a second deletion.
    ~CategoryProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("categories"), QStringLiteral("categories"), QStringLiteral("/categories"),
                QStringLiteral("/categories/{id}"), QStringLiteral("category")};
    }
    // The number goes into the name, so rows 1, 2 and 3 become "Category 1" to "Category 3" and
    // cannot clash with one another.
    qint64 storeUnsent(int n) override {
        Category category;
        category.name = QStringLiteral("Category %1").arg(n);
        return LocalCategoryService::instance().addCategory(category);
    }
    void edit(qint64 id) override {
        Category category = LocalCategoryService::instance().getCategoryById(id).value();
        category.name += QStringLiteral(" (edited)");
        // A failing check leaves this function, not the case that called it; the failure is still
        // recorded against the running data row.
        QVERIFY(runTask(_holder->updateCategory(category)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteCategory(id); }

private:
    // A QPointer follows the holder without owning it, which is why the destructor above deletes
    // it by hand.
    QPointer<CategoryProvider> _holder = new CategoryProvider;
};

// Like the category probe, but the edit changes the city and leaves alone the name that tells the
// rows apart.
class CustomerProbe final : public HolderProbe {
public:
    CustomerProbe() { LocalCustomerService::instance().init(); }
    ~CustomerProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("customers"), QStringLiteral("customers"), QStringLiteral("/customers"),
                QStringLiteral("/customers/{id}"), QStringLiteral("customer")};
    }
    qint64 storeUnsent(int n) override {
        Customer customer;
        customer.firstName = QStringLiteral("Customer %1").arg(n);
        return LocalCustomerService::instance().addCustomer(customer);
    }
    void edit(qint64 id) override {
        // The row must exist: value() on an empty result throws instead of editing a blank
        // customer.
        Customer customer = LocalCustomerService::instance().getCustomerById(id).value();
        customer.city = QStringLiteral("Multan");
        QVERIFY(runTask(_holder->updateCustomer(customer)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteCustomer(id); }

private:
    QPointer<CustomerProvider> _holder = new CustomerProvider;
};

// Employees are told apart by their code, since the name and the contact number are the same in
// every stored row.
class EmployeeProbe final : public HolderProbe {
public:
    EmployeeProbe() { LocalEmployeeService::instance().init(); }
    ~EmployeeProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("employees"), QStringLiteral("employees"), QStringLiteral("/employees"),
                QStringLiteral("/employees/{id}"), QStringLiteral("employee")};
    }
    qint64 storeUnsent(int n) override {
        Employee employee;
        employee.firstName = QStringLiteral("Asad");
        employee.lastName = QStringLiteral("Ali");
        // Gives "E-1", "E-2" and so on, the one field that differs between the rows of a case.
        employee.empCode = QStringLiteral("E-%1").arg(n);
        employee.contactNumber = QStringLiteral("03001234567");
        employee.joiningDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
        return LocalEmployeeService::instance().addEmployee(employee);
    }
    void edit(qint64 id) override {
        // Only the fields set here replace those of the stored employee; copyWith() takes the rest
        // from the row just read.
        Employee::Changes changes;
        changes.city = QStringLiteral("Multan");
        QVERIFY(runTask(_holder->updateEmployee(
            LocalEmployeeService::instance().getEmployeeById(id)->copyWith(changes))));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteEmployee(id); }

private:
    QPointer<EmployeeProvider> _holder = new EmployeeProvider;
};

// Same shape as the customer probe: the number is in the first name and the edit touches only the
// city.
class SupplierProbe final : public HolderProbe {
public:
    SupplierProbe() { LocalSupplierService::instance().init(); }
    ~SupplierProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("suppliers"), QStringLiteral("suppliers"), QStringLiteral("/suppliers"),
                QStringLiteral("/suppliers/{id}"), QStringLiteral("supplier")};
    }
    qint64 storeUnsent(int n) override {
        Supplier supplier;
        supplier.firstName = QStringLiteral("Supplier %1").arg(n);
        return LocalSupplierService::instance().addSupplier(supplier);
    }
    void edit(qint64 id) override {
        Supplier supplier = LocalSupplierService::instance().getSupplierById(id).value();
        supplier.city = QStringLiteral("Multan");
        QVERIFY(runTask(_holder->updateSupplier(supplier)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteSupplier(id); }

private:
    QPointer<SupplierProvider> _holder = new SupplierProvider;
};

// Here the edit bypasses the holder, so the following push has to find the changed bill in the
// table by itself.
class PurchaseProbe final : public HolderProbe {
public:
    PurchaseProbe() { LocalPurchaseService::instance().init(); }
    ~PurchaseProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("purchases"), QStringLiteral("purchases"), QStringLiteral("/purchases"),
                QStringLiteral("/purchases/{id}"), QStringLiteral("purchase")};
    }
    // A bill of one line, of no supplier.
    qint64 storeUnsent(int n) override {
        // The amounts agree with each other: 10 pieces at 5 make a line of 50, which is also the
        // subtotal and the total.
        PurchaseItem item;
        item.productId = 1;
        item.productName = QStringLiteral("Tea");
        item.quantity = 10;
        item.purchasePrice = Money::fromWhole(5);
        item.unitCost = Money::fromWhole(5);
        item.totalCost = Money::fromWhole(50);
        Purchase purchase;
        purchase.supplierName = QStringLiteral("Acme");
        purchase.reference = Purchase::referenceFor(n);
        purchase.items = {item};
        // The whole 50 is still due, so the bill involves no payment.
        purchase.subtotal = purchase.totalAmount = purchase.dueAmount = Money::fromWhole(50);
        return LocalPurchaseService::instance().addPurchaseWithItems(purchase);
    }
    // The purchase dialog writes the bill; the holder lists and sends it.
    void edit(qint64 id) override {
        Purchase purchase = LocalPurchaseService::instance().getPurchaseById(id).value();
        purchase.status = QStringLiteral("Received");
        // Nothing tells the holder about this write. The offline case relies on the store marking
        // the bill unsent.
        LocalPurchaseService::instance().updatePurchase(purchase);
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deletePurchase(id); }

private:
    QPointer<PurchaseProvider> _holder = new PurchaseProvider;
};

// The wallet holder has two families of rows. This probe covers the accounts; the transfers have a
// probe of their own further down, with a separate holder.
class AccountProbe final : public HolderProbe {
public:
    AccountProbe() { LocalDigitalBankingService::instance().init(); }
    ~AccountProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->accountRows(); }
    Places places() const override {
        return {QStringLiteral("digital_accounts"), QStringLiteral("digital_accounts"),
                QStringLiteral("/finance/accounts"), QStringLiteral("/finance/accounts/{id}"),
                QStringLiteral("digital_account")};
    }
    qint64 storeUnsent(int n) override {
        DigitalAccount account;
        account.bankName = QStringLiteral("Bank %1").arg(n);
        account.accountTitle = QStringLiteral("Corner Shop");
        // The number is appended to the prefix, so accounts 1 and 2 get 03001 and 03002 and differ
        // in number as well as in bank name.
        account.accountNumber = QStringLiteral("0300%1").arg(n);
        account.balance = Money::fromWhole(500);
        return LocalDigitalBankingService::instance().addAccount(account);
    }
    void edit(qint64 id) override {
        DigitalAccount account = LocalDigitalBankingService::instance().getAccountById(id).value();
        account.accountTitle = QStringLiteral("New Title");
        QVERIFY(runTask(_holder->updateAccount(account)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteAccount(id); }

private:
    QPointer<DigitalBankingProvider> _holder = new DigitalBankingProvider;
};

// SIMs and their packages share one type of holder but are separate families, each with its own
// list, routes and probe.
class SimProbe final : public HolderProbe {
public:
    SimProbe() { LocalServiceModuleService::instance().init(); }
    ~SimProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->simRows(); }
    Places places() const override {
        return {QStringLiteral("sims"), QStringLiteral("sims"), QStringLiteral("/finance/sims"),
                QStringLiteral("/finance/sims/{id}"), QStringLiteral("sim")};
    }
    qint64 storeUnsent(int n) override {
        Sim sim;
        sim.name = QStringLiteral("SIM %1").arg(n);
        // The figures fit together: a load of 1000 sold at 1050 leaves the margin of 50.
        sim.balance = sim.loadAmount = Money::fromWhole(1000);
        sim.salePrice = Money::fromWhole(1050);
        sim.margin = Money::fromWhole(50);
        return LocalServiceModuleService::instance().addSim(sim);
    }
    void edit(qint64 id) override {
        Sim sim = LocalServiceModuleService::instance().getSimById(id).value();
        sim.name += QStringLiteral(" Main");
        QVERIFY(runTask(_holder->updateSim(sim)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteSim(id); }

private:
    QPointer<ServiceModuleProvider> _holder = new ServiceModuleProvider;
};

// The package half of the service module holder. Creation and deletion work as for SIMs; the edit
// differs.
class PackageProbe final : public HolderProbe {
public:
    PackageProbe() { LocalServiceModuleService::instance().init(); }
    ~PackageProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->packageRows(); }
    Places places() const override {
        return {QStringLiteral("sim_packages"), QStringLiteral("sim_packages"),
                QStringLiteral("/finance/sim-packages"), QStringLiteral("/finance/sim-packages/{id}"),
                QStringLiteral("sim_package")};
    }
    // A package offered on every SIM.
    qint64 storeUnsent(int n) override {
        // No SIM is named, so the package does not depend on another row having been sent first.
        SimPackage package;
        package.name = QStringLiteral("Package %1").arg(n);
        package.price = Money::fromWhole(25);
        return LocalServiceModuleService::instance().addPackage(package);
    }
    // Packages are not edited on their screen: the change is written in the table.
    void edit(qint64 id) override {
        // The statement has to clear isSynced itself, as no service does it here; without that the
        // next push would have nothing to send. The expected 1 proves that the row existed and was
        // changed.
        QCOMPARE(
            SqlRows::execute(DatabaseService::db(),
                             QStringLiteral("UPDATE sim_packages SET price = 30, isSynced = 0 WHERE id = ?"),
                             {SqlRows::id(id)}),
            1);
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deletePackage(id); }

private:
    QPointer<ServiceModuleProvider> _holder = new ServiceModuleProvider;
};

// Cash entries are written once. The empty deletion route and edits() returning false make the
// cases on deletions and edits skip this family.
class CashProbe final : public HolderProbe {
public:
    CashProbe() { LocalCashTransactionService::instance().init(); }
    ~CashProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("cash_transactions"), QStringLiteral("cash_transactions"),
                QStringLiteral("/finance/cash"), QString(), QStringLiteral("cash_transaction")};
    }
    qint64 storeUnsent(int n) override {
        CashTransaction entry;
        entry.type = QString::fromLatin1(CashTransactionProvider::cashIn);
        // The amounts differ by row: 100, 200 and 300 for the three rows of a case.
        entry.amount = Money::fromWhole(100 * n);
        return LocalCashTransactionService::instance().addTransaction(entry);
    }
    bool edits() const override { return false; }
    void edit(qint64 id) override { Q_UNUSED(id); }
    // Present because the base demands it. The deletion case looks at the empty deletePath and
    // skips before calling it.
    QCoro::Task<bool> remove(qint64 id) override {
        Q_UNUSED(id);
        co_return false;
    }

private:
    QPointer<CashTransactionProvider> _holder = new CashTransactionProvider;
};

// A shift is opened and later closed, so its one edit is the close and there is no deletion. The
// holder works for one fixed cashier, whom the stored shifts must belong to.
class ShiftProbe final : public HolderProbe {
public:
    static constexpr qint64 cashier = 7;

    ShiftProbe() {
        _holder->init();
        // The holder asks this callback for its user, so the shifts are matched to the cashier
        // here whether or not the case signs in.
        _holder->setUserIdSource([] { return std::optional<qint64>(cashier); });
    }
    ~ShiftProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("shifts"), QStringLiteral("shifts"), QStringLiteral("/shifts/open"), QString(),
                QStringLiteral("shift")};
    }
    // The cashier's shift open now (n = 1), or one closed earlier (the larger n, the earlier).
    qint64 storeUnsent(int n) override {
        ShiftModel shift;
        shift.userId = cashier;
        shift.userName = QStringLiteral("Ali");
        shift.cashInHand = Money::fromWhole(100);
        // The start lies 2n - 1 hours back: 1 hour for n = 1, 3 hours for n = 2 and 5 for n = 3,
        // so no two shifts share a start time.
        shift.startTime = QDateTime::currentDateTime().addSecs(-3600 * (2 * n - 1));
        shift.createdOn = shift.startTime;
        shift.status = QStringLiteral("active");
        const qint64 id = LocalShiftService::instance().startShift(shift);
        // Only the first shift may stay open, because the edit looks for the cashier's active
        // shift and expects to find exactly that one.
        if (n > 1) {
            LocalShiftService::instance().closeShift(id, Money(), 0, Money::fromWhole(100));
        }
        return id;
    }
    // The change a shift takes: its close, counted here.
    void edit(qint64 id) override {
        // The holder closes the shift it holds as active, so it has to look that up first; the
        // next check makes sure it is the row the case asked to change.
        _holder->checkActiveShift(cashier);
        QCOMPARE(_holder->activeShift().value().id, std::optional<qint64>(id));
        // The cashier counts 120 where the shift was opened with 100, so the close also carries a
        // difference in cash.
        QVERIFY(runTask(_holder->closeShift(Money::fromWhole(120))));
    }
    QCoro::Task<bool> remove(qint64 id) override {
        Q_UNUSED(id);
        co_return false;
    }

private:
    QPointer<ShiftProvider> _holder = new ShiftProvider;
};

// Products come from the shared test helper, which fills in what a shop product needs; the edit
// and the deletion go through the holder.
class ProductProbe final : public HolderProbe {
public:
    ProductProbe() { LocalProductService::instance().init(); }
    ~ProductProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("products"), QStringLiteral("products"), QStringLiteral("/products"),
                QStringLiteral("/products/{id}"), QStringLiteral("product")};
    }
    qint64 storeUnsent(int n) override {
        // The helper returns the stored product, whose id is set by then; the dereference relies
        // on that.
        return *test_support::storeShopProduct(QStringLiteral("Product %1").arg(n)).id;
    }
    void edit(qint64 id) override {
        Product product = LocalProductService::instance().getProductById(id).value();
        product.name += QStringLiteral(" (edited)");
        QVERIFY(runTask(_holder->updateProduct(product)));
    }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteProduct(id); }

private:
    QPointer<ProductProvider> _holder = new ProductProvider(nullptr);
};

// Labels go to the server in bulk, each under the server id of its product.
class LabelProbe final : public HolderProbe {
public:
    // Both services are prepared, since every label stored by this probe first needs a product.
    LabelProbe() {
        LocalProductService::instance().init();
        LocalBarcodeService::instance().init();
    }
    ~LabelProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->syncedRows(); }
    Places places() const override {
        return {QStringLiteral("generated_barcodes"), QStringLiteral("generated_barcodes"),
                QStringLiteral("/barcodes/bulk"), QStringLiteral("/barcodes/{id}"), QStringLiteral("barcode")};
    }
    // A label of a product the server knows.
    qint64 storeUnsent(int n) override {
        const qint64 product = *test_support::storeShopProduct(QStringLiteral("Product %1").arg(n)).id;
        // The product gets a server id, 9001 for n = 1, without being sent, so the label can go
        // out at once and no product create shows up among the requests.
        LocalProductService::instance().updateServerId(product, 9000 + n);
        GeneratedBarcode label;
        label.productId = product;
        label.productName = QStringLiteral("Product %1").arg(n);
        label.sku = QStringLiteral("SKU-Product %1").arg(n);
        // The values become 20001, 20002 and 20003, so labels stored in one case have different
        // barcodes.
        label.barcodeValue = QStringLiteral("2000%1").arg(n);
        label.companyName = QStringLiteral("Store");
        label.generatedAt = QStringLiteral("2026-01-01T10:00:00.000");
        return LocalBarcodeService::instance().addBarcode(label);
    }
    // A label is not edited, but unlike the other families that say so here it can be deleted, so
    // the deletion case does run for it.
    bool edits() const override { return false; }
    void edit(qint64 id) override { Q_UNUSED(id); }
    QCoro::Task<bool> remove(qint64 id) override { return _holder->deleteBarcode(id); }
    // The bulk route answers with a list of ids rather than a single one: for 4242 the body is
    // {"ids":[4242]}, with no "success" in it.
    DevFault createAnswer(const QByteArray& id) const override {
        return fault(201, "{\"ids\":[" + id + "]}");
    }
    // Three labels may travel in one request, which then counts as 3. A body without a "barcodes"
    // array counts as 0.
    int rowsIn(const DevRecordedRequest& request) const override {
        return static_cast<int>(
            QJsonDocument::fromJson(request.body).object().value(QStringLiteral("barcodes")).toArray().size());
    }

private:
    QPointer<BarcodeProvider> _holder = new BarcodeProvider(nullptr);
};

// A family written elsewhere and only pushed by its holder: never changed nor deleted, and taken by
// the server's "success".
class PushOnlyProbe : public HolderProbe {
public:
    // With this and the empty deletion routes of the derived probes, the edit and deletion cases
    // skip these families.
    bool edits() const override { return false; }
    void edit(qint64 id) override { Q_UNUSED(id); }
    QCoro::Task<bool> remove(qint64 id) override {
        Q_UNUSED(id);
        co_return false;
    }
    // For these families createAnswers() expects isSynced to be 1 with no server id stored when
    // the answer has no usable id.
    bool takenWithoutId() const override { return true; }
};

// The till's orders.
class OrderProbe final : public PushOnlyProbe {
public:
    // Prepares the order store; the holder is the till itself, of which only the push of its
    // orders is used here.
    OrderProbe() { OrderService::instance().init(); }
    ~OrderProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->orderPush(); }
    Places places() const override {
        return {QStringLiteral("orders"), QStringLiteral("orders"), QStringLiteral("/orders"), QString(),
                QStringLiteral("order")};
    }
    // A sale of one product the server knows.
    qint64 storeUnsent(int n) override {
        // The shared helper builds the whole sale, so an order has no other row of this test to
        // wait for.
        return OrderService::instance().addOrder(teaSale(n));
    }

private:
    QPointer<PosProvider> _holder = new PosProvider;
};

// The transfers the till recorded, pushed by the wallet holder under their account's server id.
class TransferProbe final : public PushOnlyProbe {
public:
    TransferProbe() { LocalDigitalBankingService::instance().init(); }
    ~TransferProbe() override { delete _holder.data(); }
    QObject* holder() override { return _holder; }
    SyncedListBase& family() override { return _holder->transactionRows(); }
    Places places() const override {
        return {QStringLiteral("digital_transactions"), QStringLiteral("digital_transactions"),
                QStringLiteral("/finance/digital-transactions"), QString(), QStringLiteral("digital_transaction")};
    }
    // A transfer on the shop's one account, which is sent first (while the server can be reached).
    qint64 storeUnsent(int n) override {
        // A transfer can only be sent under its account's server id, so the first call also
        // creates the account and pushes it. Later calls reuse that account.
        LocalDigitalBankingService& store = LocalDigitalBankingService::instance();
        if (!_account) {
            DigitalAccount account;
            account.bankName = QStringLiteral("Bank");
            account.accountTitle = QStringLiteral("Corner Shop");
            account.accountNumber = QStringLiteral("03001234567");
            account.balance = Money::fromWhole(5000);
            _account = store.addAccount(account);
            // The outcome is ignored on purpose: with the server closed or nobody signed in the
            // account stays unsent, and the transfer is then expected to stay unsent too.
            runTask(_holder->syncAccounts());
        }
        DigitalTransaction transfer;
        transfer.accountId = *_account;
        transfer.type = QStringLiteral("Cash In");
        transfer.amount = Money::fromWhole(100 * n);
        transfer.totalAmount = Money::fromWhole(100 * n);
        transfer.paymentMode = QStringLiteral("Account");
        store.processTransaction(transfer);
        // The id is taken from the list of unsent transfers, where the one just recorded is
        // expected to stand last.
        return store.getUnsyncedTransactions().constLast().id.value();
    }

private:
    QPointer<DigitalBankingProvider> _holder = new DigitalBankingProvider;
    // Kept for the life of the probe. A new data row gets a new probe and so an account of its
    // own.
    std::optional<qint64> _account;
};

// Maps the name in a data row to a fresh probe, and with it a fresh holder. A name without a
// branch ends the process through qFatal(), so a family added to holderNames needs a branch here
// as well.
std::unique_ptr<HolderProbe> probeFor(const QString& name) {
    if (name == QLatin1String("digital transactions")) {
        return std::make_unique<TransferProbe>();
    }
    if (name == QLatin1String("orders")) {
        return std::make_unique<OrderProbe>();
    }
    if (name == QLatin1String("products")) {
        return std::make_unique<ProductProbe>();
    }
    if (name == QLatin1String("barcode labels")) {
        return std::make_unique<LabelProbe>();
    }
    if (name == QLatin1String("shifts")) {
        return std::make_unique<ShiftProbe>();
    }
    if (name == QLatin1String("cash entries")) {
        return std::make_unique<CashProbe>();
    }
    if (name == QLatin1String("digital accounts")) {
        return std::make_unique<AccountProbe>();
    }
    if (name == QLatin1String("SIMs")) {
        return std::make_unique<SimProbe>();
    }
    if (name == QLatin1String("SIM packages")) {
        return std::make_unique<PackageProbe>();
    }
    if (name == QLatin1String("purchases")) {
        return std::make_unique<PurchaseProbe>();
    }
    if (name == QLatin1String("suppliers")) {
        return std::make_unique<SupplierProbe>();
    }
    if (name == QLatin1String("employees")) {
        return std::make_unique<EmployeeProbe>();
    }
    if (name == QLatin1String("categories")) {
        return std::make_unique<CategoryProbe>();
    }
    if (name == QLatin1String("customers")) {
        return std::make_unique<CustomerProbe>();
    }
    qFatal("no probe for %s", qPrintable(name));
}

// These strings are at once the data row labels, the keys for probeFor() and, for two of them, the
// entries of pushOnlyNames; the spelling must match in all three places.
const QStringList holderNames{
    QStringLiteral("categories"),   QStringLiteral("customers"),    QStringLiteral("employees"),
    QStringLiteral("suppliers"),    QStringLiteral("purchases"),    QStringLiteral("digital accounts"),
    QStringLiteral("SIMs"),         QStringLiteral("SIM packages"), QStringLiteral("shifts"),
    QStringLiteral("cash entries"), QStringLiteral("products"),     QStringLiteral("barcode labels"),
    QStringLiteral("orders"),       QStringLiteral("digital transactions"),
};

// The families whose holder sends rows written elsewhere and shows none.
const QStringList pushOnlyNames{QStringLiteral("orders"), QStringLiteral("digital transactions")};

// The row's isSynced and server id as stored.
struct StoredState {
    // Stays at -1 when the row does not exist, which sets a deleted row apart from an unsent one
    // (0) and a synced one (1).
    int isSynced = -1;
    std::optional<qint64> serverId;
};

// The table name is placed in the text because SQL cannot bind an identifier; the id is bound.
// Reading the table directly keeps the check independent of what the holder believes.
StoredState stateOf(const QString& table, qint64 id) {
    const std::optional<RowMap> row = SqlRows::queryOne(
        DatabaseService::db(), QStringLiteral("SELECT isSynced, serverId FROM %1 WHERE id = ?").arg(table),
        {SqlRows::id(id)});
    if (!row) {
        return {};
    }
    StoredState state;
    state.isSynced = row->value(QStringLiteral("isSynced")).toInt();
    const QVariant serverId = row->value(QStringLiteral("serverId"));
    // NULL must stay an empty optional: toLongLong() would turn it into 0, and a row without a
    // server id would look as if it had one.
    if (!serverId.isNull()) {
        state.serverId = serverId.toLongLong();
    }
    return state;
}

// Started and dropped (a cast to void) where a case watches the push from outside: done records its end.
QCoro::Task<void> pushOf(SyncedListBase* family, bool* done) {
    // The report is dropped and the flag is set only after a normal end, so a push that throws
    // leaves it false. The flag must live until then, as the coroutine writes through the pointer.
    co_await family->push();
    *done = true;
}

// The counterpart for loads. The flag tells that the load ended, not that it succeeded, so a load
// whose rows were dropped sets it too.
QCoro::Task<void> loadOf(SyncedListBase* family, bool* done) {
    co_await family->load();
    *done = true;
}

} // namespace

// What every holder of a synchronised table does alike with the account server: a row is synced only
// when the server confirmed it, a deletion the server did not take waits in the queue, pushes go one
// at a time, and an edit made offline stays unsent. And what they do alike with their table: a load
// reads it on the database reader's thread, the newest load started sets the rows, and a read that
// fails keeps the rows shown.
class SyncedListContractTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    // The base is inherited privately: the sign-in, the server and the fault helpers are for the
    // cases, not for users of the class.
    SyncedListContractTest()
        : HolderServerCase(QStringLiteral("contract")) {}

private:
    // One monitor serves the whole run. It is installed once before the first case and set back to
    // connected before each.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;

    static void addHolderRows() {
        QTest::addColumn<QString>("holder");
        for (const QString& name : holderNames) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }

    // The holders whose rows are shown, for the cases of the table's reads.
    static void addListRows() {
        // Leaves out the push-only families, whose holders have no rows to count after a load.
        QTest::addColumn<QString>("holder");
        for (const QString& name : holderNames) {
            if (!pushOnlyNames.contains(name)) {
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }

    int rowsSent(const HolderProbe& probe) const {
        int sent = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            // The end of the path is compared, so a prefix in front of the route does not matter.
            // Failed attempts count too, and the account create that precedes a transfer does not,
            // as its route is another one.
            if (request.method == QLatin1String("POST") && request.path.endsWith(probe.places().createPath)) {
                sent += probe.rowsIn(request);
            }
        }
        return sent;
    }

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }
    void init() {
        startCase();
        // Restores the connected state for every data row. The closed address used by some cases
        // is a separate matter: there the monitor still says connected and the push has to find
        // out by trying.
        monitor->setConnected(true);
    }
    void cleanup() { endCase(); }

    void serverStateDecidesIsSynced_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("synced");
        // Four situations for each of the 14 families give 56 rows; only the online one may end
        // with a synced row.
        for (const QString& name : holderNames) {
            QTest::addRow("%s: online", qPrintable(name)) << name << "online" << true;
            QTest::addRow("%s: server unreachable", qPrintable(name)) << name << "unreachable" << false;
            QTest::addRow("%s: server fails", qPrintable(name)) << name << "fails" << false;
            QTest::addRow("%s: signed out", qPrintable(name)) << name << "signed out" << false;
        }
    }

    // A push marks a row synced, with the server's id, only when the server took it.
    void serverStateDecidesIsSynced() {
        QFETCH(QString, holder);
        QFETCH(QString, situation);
        QFETCH(bool, synced);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        if (situation != QLatin1String("signed out")) {
            signIn();
        }
        // The obstacle is set up before the row is stored, because storing a transfer already
        // contacts the server for its account.
        if (situation == QLatin1String("unreachable")) {
            AppConfig::instance().setServerUrl(closedOrigin());
        } else if (situation == QLatin1String("fails")) {
            // The fault sits on the family's create route alone, so a transfer's account still
            // gets through and the transfer's own create is what fails.
            server.faults().set(QStringLiteral("POST"), probe->places().createPath, fault(500));
        }
        const qint64 id = probe->storeUnsent(1);
        const SyncReport report = runTask(probe->family().push());
        const StoredState state = stateOf(probe->places().table, id);
        QCOMPARE(state.isSynced, synced ? 1 : 0);
        // The mark and the server id go together: a failed push may leave neither behind.
        QCOMPARE(state.serverId.has_value(), synced);
        QCOMPARE(report.pending, synced ? 0 : 1);
        // Here online does not mean that the server answered: the report is expected to say true
        // for the closed address and the 500 as well, and false only when nobody is signed in.
        QCOMPARE(report.online, situation != QLatin1String("signed out"));
        if (synced) {
            QCOMPARE(serverRows(probe->places().collection).size(), 1);
        }
    }

    void createAnswers_data() {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("stored"); // 0: no server id, the row stays unsynced
        for (const QString& name : holderNames) {
            // The one usable answer. The rows after it give no id, an id of the wrong type or one
            // out of range, and must store none.
            QTest::addRow("%s: with its id", qPrintable(name)) << name << QByteArray("4242") << qint64(4242);
            QTest::addRow("%s: without an id", qPrintable(name)) << name << QByteArray() << qint64(0);
            QTest::addRow("%s: id as text", qPrintable(name)) << name << QByteArray("\"4242\"") << qint64(0);
            QTest::addRow("%s: id zero", qPrintable(name)) << name << QByteArray("0") << qint64(0);
            QTest::addRow("%s: negative id", qPrintable(name)) << name << QByteArray("-5") << qint64(0);
            // This is 2^53 + 1, which a double cannot hold: it would be rounded to
            // 9007199254740992 and name another row, so such an id has to be refused.
            QTest::addRow("%s: id past 2^53", qPrintable(name))
                << name << QByteArray("9007199254740993") << qint64(0);
        }
    }

    // The id a create answers is read one way for every family: a positive whole number below 2^53.
    // A family whose answer confirms by its "success" is marked sent without an id it cannot read.
    void createAnswers() {
        QFETCH(QString, holder);
        QFETCH(QByteArray, id);
        QFETCH(qint64, stored);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        signIn();
        // An empty id stands for an answer without the key. That answer is the same for every
        // family, including labels, whose usual answer is a list.
        const DevFault answer = id.isEmpty() ? fault(200, R"({"success":true})") : probe->createAnswer(id);
        server.faults().set(QStringLiteral("POST"), probe->places().createPath, answer);
        const qint64 row = probe->storeUnsent(1);
        runTask(probe->family().push());
        const StoredState state = stateOf(probe->places().table, row);
        QCOMPARE(state.serverId.value_or(0), stored);
        // The condition groups as (stored id or taken without id) ? 1 : 0. With the id -5 an order
        // is therefore expected as 1 and a category as 0, both without a server id.
        QCOMPARE(state.isSynced, stored != 0 || probe->takenWithoutId() ? 1 : 0);
    }

    void aFailedDeleteIsQueued_data() { addHolderRows(); }

    // A row the server knows, deleted here while the server refuses the deletion: gone here, its
    // deletion queued under the family's word.
    void aFailedDeleteIsQueued() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        // Skips shifts, cash entries, orders and digital transactions, which have no deletion
        // route.
        if (probe->places().deletePath.isEmpty()) {
            QSKIP("the family's rows are never deleted");
        }
        signIn();
        const qint64 id = probe->storeUnsent(1);
        // The row has to reach the server first: the queued deletion is identified by its server
        // id, so an unsent row would not show the queue at work.
        runTask(probe->family().push());
        const std::optional<qint64> serverId = stateOf(probe->places().table, id).serverId;
        QVERIFY(serverId.has_value());
        server.faults().set(QStringLiteral("DELETE"), probe->places().deletePath, fault(500));
        // The deletion succeeds for the caller although the server answers 500, since the row is
        // gone here and the rest is left to the queue.
        QVERIFY(runTask(probe->remove(id)));
        QCOMPARE(stateOf(probe->places().table, id).isSynced, -1);
        const QList<PendingDelete> queued = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entity, probe->places().entity);
        QCOMPARE(queued.first().serverId, *serverId);
        // The server still has its row, which is why the deletion must not be forgotten.
        QCOMPARE(serverRows(probe->places().collection).size(), 1);
    }

    void twoPushesAtOnceSendEachRowOnce_data() { addHolderRows(); }

    void twoPushesAtOnceSendEachRowOnce() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        signIn();
        // A braced list is evaluated from left to right, so the rows are stored in the order 1, 2,
        // 3.
        const QList<qint64> ids{probe->storeUnsent(1), probe->storeUnsent(2), probe->storeUnsent(3)};
        // The creates still get through with this setting, as the three rows on the server show
        // below; the first push has to be still under way when the second is asked for.
        server.faults().set(QStringLiteral("POST"), probe->places().createPath, fault(0, {}, 100));
        // The coroutine starts running at the call, not when it is awaited, so the list reports a
        // push at once.
        QCoro::Task<SyncReport> first = probe->family().push();
        QVERIFY(probe->family().isPushing());
        // Waiting for the second push runs the event loop and so carries the first one forward
        // too. Once it returns, no push may be left running.
        const SyncReport second = runTask(probe->family().push());
        QVERIFY(!probe->family().isPushing());
        QVERIFY(runTask(std::move(first)).complete());
        QVERIFY(second.complete());
        // Exactly 3 rows sent: had both pushes gone through the table on their own, the count
        // would be up to 6.
        QCOMPARE(rowsSent(*probe), 3);
        QCOMPARE(serverRows(probe->places().collection).size(), 3);
        for (const qint64 id : ids) {
            QCOMPARE(stateOf(probe->places().table, id).isSynced, 1);
        }
    }

    void anOfflineEditStaysUnsent_data() { addHolderRows(); }

    // A synced row changed while the server cannot be reached keeps its server id and stays unsent
    // until a push reaches the server.
    void anOfflineEditStaysUnsent() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        // Skips cash entries, labels, orders and digital transactions, whose probes have no edit
        // to make.
        if (!probe->edits()) {
            QSKIP("the family's rows are never changed once written");
        }
        signIn();
        const qint64 id = probe->storeUnsent(1);
        runTask(probe->family().push());
        const StoredState sent = stateOf(probe->places().table, id);
        QCOMPARE(sent.isSynced, 1);
        // The address changes only after the row was synced, so the row already has a server id to
        // lose.
        AppConfig::instance().setServerUrl(closedOrigin());
        // Forgets the create, so that the later check for no requests speaks only of the time
        // offline.
        server.clearRequests();
        probe->edit(id);
        // The edit may have tried to send the row already; this further push must not mark it
        // synced either.
        runTask(probe->family().push());
        QCOMPARE(stateOf(probe->places().table, id).isSynced, 0);
        // Losing the id here would make the next push create a second row on the server.
        QCOMPARE(stateOf(probe->places().table, id).serverId, sent.serverId);
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(probe->family().unsentCount(), 1);

        // Back to the real server, with the row still waiting; no new edit is made, so the push
        // must find the old one.
        AppConfig::instance().setServerUrl(server.origin());
        runTask(probe->family().push());
        QCOMPARE(stateOf(probe->places().table, id).isSynced, 1);
        QCOMPARE(stateOf(probe->places().table, id).serverId, sent.serverId);
        // Still one row on the server: the edit reached the existing row and was not sent as a new
        // create.
        QCOMPARE(serverRows(probe->places().collection).size(), 1);
    }

    void aPushThatThrowsLeavesTheNextOneToRun_data() { addHolderRows(); }

    // A push whose rows cannot be listed fails; the push asked for next runs and sends them.
    void aPushThatThrowsLeavesTheNextOneToRun() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        signIn();
        const qint64 id = probe->storeUnsent(1);
        const QString table = probe->places().table;
        // Renaming the table makes the query for unsent rows fail while keeping the data, so the
        // same row can be sent afterwards.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE %1 RENAME TO away").arg(table));
        // The text is what failureOf() gives when nothing was thrown; anything else means the push
        // passed its error to the caller.
        QVERIFY(failureOf(probe->family().push()) != QLatin1String("(no failure)"));
        // The running mark must be cleared on the error path too. Left set, the next push would
        // join one that has already ended.
        QVERIFY(!probe->family().isPushing());
        // The name must be back before the second push, which has to find the unsent row again.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE away RENAME TO %1").arg(table));
        const SyncReport report = runTask(probe->family().push());
        QVERIFY(report.complete());
        QCOMPARE(stateOf(table, id).isSynced, 1);
    }

    void loadsOnTheReader_data() { addListRows(); }

    // The read waits for the reader's thread, not the interface thread: while that thread is held
    // the load is under way and the interface goes on; the rows come in once it is free.
    void loadsOnTheReader() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        probe->storeUnsent(1);
        probe->storeUnsent(2);
        bool done = false;
        // The task is created inside the block but must outlive it, hence the optional declared
        // outside and filled with emplace().
        std::optional<QCoro::Task<void>> load;
        {
            // Keeps the reader's thread busy until the end of the block, so the load cannot finish
            // while the checks inside are made.
            HeldReader held;
            load.emplace(loadOf(&probe->family(), &done));
            // Lets the event loop run for a moment: a load that read the table on this thread
            // would be done by now and the next check would notice.
            QTest::qWait(20);
            QVERIFY(!done);
            QVERIFY(probe->family().isLoading());
            QCOMPARE(probe->family().rowCount(), 0);
        }
        // With the reader released, the result still has to come back through the event loop, so
        // the case waits for it.
        QTRY_VERIFY(done);
        QVERIFY(!probe->family().isLoading());
        QCOMPARE(probe->family().rowCount(), 2);
        QVERIFY(!probe->family().error());
    }

    void aLoadOvertakenIsDropped_data() { addListRows(); }

    // Two loads at once: only the one started last puts its rows in place.
    void aLoadOvertakenIsDropped() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        probe->storeUnsent(1);
        // The spy is in place before either load begins, so it counts every replacement the two of
        // them make.
        QSignalSpy replaced(&probe->family(), &SyncedListBase::rowsReplaced);
        bool firstDone = false;
        bool secondDone = false;
        std::optional<QCoro::Task<void>> first;
        std::optional<QCoro::Task<void>> second;
        {
            HeldReader held;
            first.emplace(loadOf(&probe->family(), &firstDone));
            // Written between the two loads while the reader is held; the newer load must show
            // this row too.
            probe->storeUnsent(2);
            second.emplace(loadOf(&probe->family(), &secondDone));
        }
        // The overtaken load must end as well, or whoever awaits it would hang.
        QTRY_VERIFY(firstDone && secondDone);
        // This count shows that one load was dropped. The row count after it cannot, as both reads
        // may run after the second row was stored.
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(probe->family().rowCount(), 2);
    }

    void rowsGoWithTheLastScreenThatShowsThem_data() { addListRows(); }

    // The rows stay while a screen shows them; when the last one goes they go too, a load under way
    // then sets nothing, and the next load reads them again.
    void rowsGoWithTheLastScreenThatShowsThem() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        SyncedListBase& rows = probe->family();
        probe->storeUnsent(1);
        probe->storeUnsent(2);
        // The optional allows the use to end at a chosen point through reset() rather than at the
        // end of the scope.
        std::optional<SyncedListBase::InUse> shown(std::in_place, rows);
        QVERIFY(runTask(rows.load()));
        QCOMPARE(rows.rowCount(), 2);
        {
            // Another screen that showed them goes; one is left.
            const SyncedListBase::InUse other(rows);
        }
        // Two uses were open and one has ended, so the rows must stay until the other ends too.
        QCOMPARE(rows.rowCount(), 2);
        QVERIFY(rows.inUse());

        bool done = false;
        std::optional<QCoro::Task<void>> load;
        {
            // The load has to be still under way when the last screen goes, which the held reader
            // guarantees.
            HeldReader held;
            load.emplace(loadOf(&rows, &done));
            shown.reset();
            QVERIFY(!rows.inUse());
            // The use ends at once but the rows may be released a little later from the event
            // loop, so this check waits.
            QTRY_COMPARE(rows.rowCount(), 0);
        }
        // The read now finishes for a list nobody shows: the task must end, and the rows must not
        // come back.
        QTRY_VERIFY(done);
        QCOMPARE(rows.rowCount(), 0);
        QVERIFY(!rows.loaded());
        // No screen is open at this point, yet a load asked for now does set its rows; what was
        // dropped was the load that was running when the last screen went.
        QVERIFY(runTask(rows.load()));
        QCOMPARE(rows.rowCount(), 2);
    }

    void aFailedReadKeepsTheRows_data() { addListRows(); }

    // A table that cannot be read leaves the rows as they were, with the error text set; the next
    // load reads it again.
    void aFailedReadKeepsTheRows() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        probe->storeUnsent(1);
        QVERIFY(runTask(probe->family().load()));
        QCOMPARE(probe->family().rowCount(), 1);
        const QString table = probe->places().table;
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE %1 RENAME TO away").arg(table));
        // A failed read is told by the answer false and the error text, not by an exception.
        QVERIFY(!runTask(probe->family().load()));
        QCOMPARE(probe->family().rowCount(), 1);
        QVERIFY(probe->family().error().has_value());
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE away RENAME TO %1").arg(table));
        // A second row makes the final count of 2 proof of a new read, since the rows kept from
        // before number 1.
        probe->storeUnsent(2);
        QVERIFY(runTask(probe->family().load()));
        QCOMPARE(probe->family().rowCount(), 2);
        // A successful load also has to clear the error left by the failed one.
        QVERIFY(!probe->family().error());
    }

    void aJoinedPushGoesOnWhenTheHolderGoes_data() { addHolderRows(); }

    // The holder goes away while a push runs: the caller that joined it still gets its await back.
    void aJoinedPushGoesOnWhenTheHolderGoes() {
        QFETCH(QString, holder);
        const std::unique_ptr<HolderProbe> probe = probeFor(holder);
        signIn();
        probe->storeUnsent(1);
        // The first push must still be waiting for the server when the holder is deleted.
        server.faults().set(QStringLiteral("POST"), probe->places().createPath, fault(0, {}, 200));
        bool firstDone = false;
        bool joinedDone = false;
        // Dropping the task does not stop the coroutine. Both flags are locals of the case, which
        // waits for both before it returns.
        static_cast<void>(pushOf(&probe->family(), &firstDone));
        QVERIFY(probe->family().isPushing());
        static_cast<void>(pushOf(&probe->family(), &joinedDone));
        // The probe's pointer becomes null with this, so its destructor deletes nothing. From here
        // on the case looks only at the flags, as the list went with its holder.
        delete probe->holder();
        QTRY_VERIFY(joinedDone);
        // The push that was doing the work must end as well, though the object it started from is
        // gone.
        QTRY_VERIFY(firstDone);
    }
};

// Runs with a core application and no window system; the event loop it provides is what the
// coroutines and the waiting macros need.
QTEST_GUILESS_MAIN(SyncedListContractTest)
#include "synced_list_contract_test.moc"
