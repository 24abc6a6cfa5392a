#include "core/localization/app_language.h"
#include "providers/app_providers.h"
#include "providers/barcode_provider.h"
#include "providers/digital_banking_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_provider.h"
#include "providers/purchase_provider.h"
#include "providers/service_module_provider.h"
#include "providers/supplier_ledger_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_purchase_service.h"
#include "services/refused_rows.h"
#include "services/row_names.h"
#include "support/cut_names.h"
#include "support/fake_connectivity_monitor.h"
#include "support/holder_server_case.h"
#include "support/purchase_bills.h"
#include "support/shop_product.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
const QString skuTaken = QStringLiteral("The SKU has already been taken.");

DevFault refusal(int status, const QString& message) {
    DevFault fault;
    fault.status = status;
    fault.body =
        QJsonDocument(QJsonObject{{"success", false}, {"message", message}}).toJson(QJsonDocument::Compact);
    return fault;
}

qint64 rowCount(const QString& tableAndWhere) {
    return SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM ") + tableAndWhere);
}

QStringList namesOf(const QList<RefusedRows::Row>& rows) {
    QStringList names;
    for (const RefusedRows::Row& row : rows) {
        names << row.name;
    }
    return names;
}
} // namespace

// What can never reach the server as it is: the creates it refused for their content and every unsent
// row that waits for one of them, each named as the program shows it. The rows are made by the
// program's own holders, with the development server refusing the creates.
class RefusedRowsTest : public QObject, private HolderServerCase {
    Q_OBJECT

public:
    RefusedRowsTest()
        : HolderServerCase(QStringLiteral("refused")) {}

private slots:
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        startCase();
        monitor->setConnected(true);
        email = QStringLiteral("refused%1@shop.test").arg(++accounts);
        owner = server.createAccount(email, QStringLiteral("secret1"));
        runTask(TokenStore::setToken(owner.token));
        providers = std::make_unique<AppProviders>(nullptr);
        LocalPurchaseService::instance().init();
        providers->supplierLedger().init();
    }

    void cleanup() {
        QTRY_VERIFY(!providers->product().isPushing());
        endCase();
        providers.reset();
        Lang::setCurrent(AppLanguage::en);
    }

    // A product the server refused (its SKU taken), then what the shop did with it. Whatever waits for
    // it, directly or through another waiting row, is named with it; a row that waits for something
    // merely unsent keeps the restore out; a refusal of the session or its rights refuses nothing for
    // good.
    void whatWaitsForARefusedRowIsNamedWithIt_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("names"); // "%order" stands for the sale's order number
        QTest::addColumn<bool>("onlyThese");    // nothing else waits: the restore may let them go
        const QString tea = QStringLiteral("Product Tea: The SKU has already been taken (422)");
        QTest::newRow("nothing else") << 422 << "" << QStringList{tea} << true;
        QTest::newRow("sold") << 422 << "sold" << QStringList{tea, "Order #%order (waits for Product Tea)"}
                              << true;
        QTest::newRow("bought, paid, partly returned for credit")
            << 422 << "bought"
            << QStringList{tea,
                           "Purchase PUR-1 (waits for Product Tea)",
                           "Supplier return SR-000001 (waits for Product Tea)",
                           "Stock change of Tea (+3) (waits for Product Tea)",
                           "Stock change of Tea (-1) (waits for Product Tea)",
                           "Supplier payment SP-000001 (waits for Purchase PUR-1)",
                           "Credit note SR-000001 (waits for Supplier return SR-000001)"}
            << true;
        QTest::newRow("a label printed")
            << 422 << "labelled" << QStringList{tea, "Barcode 8900001 (waits for Product Tea)"} << true;
        QTest::newRow("sold with a product not sent yet")
            << 422 << "sold with another" << QStringList{tea, "Order #%order (waits for Product Tea)"}
            << false;
        QTest::newRow("a right missing: nothing refused for good") << 403 << "sold" << QStringList() << false;
        QTest::newRow("signed in elsewhere: nothing refused for good") << 401 << "" << QStringList() << false;
    }

    void whatWaitsForARefusedRowIsNamedWithIt() {
        QFETCH(int, status);
        QFETCH(QString, then);
        QFETCH(QStringList, names);
        QFETCH(bool, onlyThese);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(status, skuTaken));
        const Product tea = addProduct(test_support::newShopProduct(QStringLiteral("Tea")));
        QString orderNumber;
        if (then == QLatin1String("sold")) {
            orderNumber = sell({tea});
        } else if (then == QLatin1String("sold with another")) {
            monitor->setConnected(false); // Milk stays unsent, its create never tried
            orderNumber = sell({tea, addProduct(test_support::newShopProduct(QStringLiteral("Milk")))});
            monitor->setConnected(true);
        } else if (then == QLatin1String("bought")) {
            buyPayAndReturn(tea);
        } else if (then == QLatin1String("labelled")) {
            runTask(providers->barcode().generateForProduct(tea, QStringLiteral("8900001")));
        }
        QTRY_VERIFY(!providers->product().isPushing());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);

        names.replaceInStrings(QStringLiteral("%order"), orderNumber);
        QCOMPARE(namesOf(RefusedRows::on(DatabaseService::db())), names);
        const BackupRebuild::Waiting waiting = BackupRebuild::waitingWork(DatabaseService::db());
        QCOMPARE(waiting.refusedNames, names);
        QCOMPARE(waiting.onlyRefused(), onlyThese);
    }

    // The names follow the window's language; what the shop typed and the server said stay as they are.
    void theNamesSpeakTheWindowsLanguage() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(422, skuTaken));
        const QString orderNumber = sell({addProduct(test_support::newShopProduct(QStringLiteral("Tea")))});
        Lang::setCurrent(AppLanguage::ur);
        QCOMPARE(namesOf(RefusedRows::on(DatabaseService::db())),
                 (QStringList{QStringLiteral("پروڈکٹ Tea: The SKU has already been taken (422)"),
                              QStringLiteral("آرڈر #%1 (پروڈکٹ Tea کا منتظر)").arg(orderNumber)}));
    }

    // A long name is cut before the first character that would not fit whole, where the refused row
    // is named and where a row waiting for it names it: "Product " and the name, 80 characters at most.
    void aLongNameIsCutBetweenWholeCharacters_data() {
        addCutNameRows(QStringLiteral("Product "), RowNames::nameLength);
    }

    void aLongNameIsCutBetweenWholeCharacters() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(422, skuTaken));
        Product product = test_support::newShopProduct(name);
        product.sku = QStringLiteral("TEA-1");
        const QString orderNumber = sell({addProduct(product)});
        QCOMPARE(namesOf(RefusedRows::on(DatabaseService::db())),
                 (QStringList{shown + QStringLiteral(": The SKU has already been taken (422)"),
                              QStringLiteral("Order #%1 (waits for %2)").arg(orderNumber, shown)}));
    }

    // The server's reason is cut too, to 160 characters, whatever it says.
    void aLongReasonIsCut() {
        const QString said = QStringLiteral("The SKU is taken by ") + QString(5000, QLatin1Char('x'));
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(422, said));
        addProduct(test_support::newShopProduct(QStringLiteral("Tea")));
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        QCOMPARE(namesOf(RefusedRows::on(DatabaseService::db())),
                 QStringList{QStringLiteral("Product Tea: The SKU is taken by ") +
                             QString(139, QLatin1Char('x')) + QChar(0x2026)});
    }

    // A SIM and a digital account the server refused hold up their package and their transfer.
    void aSimsPackageAndAnAccountsTransferWaitToo() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/sims"),
                            refusal(422, QStringLiteral("The number is already in use.")));
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/finance/accounts"),
                            refusal(422, QStringLiteral("The account number is already in use.")));
        ServiceModuleProvider& loads = providers->serviceModule();
        QVERIFY(runTask(loads.addSim(QStringLiteral("Jazz"), QStringLiteral("0300-1234567"),
                                     Money::fromWhole(500), Money(), Money())));
        QVERIFY(runTask(
            loads.addPackage(QStringLiteral("Weekly 5GB"), loads.sims().first().id, Money::fromWhole(300))));
        DigitalBankingProvider& banking = providers->digitalBanking();
        QVERIFY(runTask(banking.addAccount(QStringLiteral("EasyPaisa"), QStringLiteral("Corner Shop"),
                                           QStringLiteral("03001234567"), Money::fromWhole(5000))));
        PosProvider::ServiceLine transfer;
        transfer.title = QStringLiteral("Cash Out - EasyPaisa");
        transfer.price = Money::fromWhole(500);
        transfer.accountId = banking.accounts().first().id;
        transfer.digitalTxType = QStringLiteral("Cash Out");
        PosProvider& till = providers->pos();
        till.setPermissionTest({});
        till.addServiceToCart(transfer);
        const std::optional<Order> order = till.placeOrder(1);
        QVERIFY(order.has_value());
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);

        const QStringList names = namesOf(RefusedRows::on(DatabaseService::db()));
        QVERIFY2(names.contains(QStringLiteral("SIM Jazz: The number is already in use (422)")),
                 qPrintable(names.join('\n')));
        QVERIFY2(names.contains(QStringLiteral("SIM package Weekly 5GB (waits for SIM Jazz)")),
                 qPrintable(names.join('\n')));
        QVERIFY2(names.contains(QStringLiteral(
                     "Digital account Corner Shop: The account number is already in use (422)")),
                 qPrintable(names.join('\n')));
        const qsizetype transfers = std::count_if(names.cbegin(), names.cend(), [](const QString& name) {
            return name.startsWith(QLatin1String("Digital transaction ")) &&
                   name.endsWith(QLatin1String(" (waits for Digital account Corner Shop)"));
        });
        QCOMPARE(transfers, 1);
    }

    // Given up, a bill goes with its lines, and every row with its request key and the server's reason.
    void droppedRowsTakeTheirLinesAndKeys() {
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(422, skuTaken));
        buyPayAndReturn(addProduct(test_support::newShopProduct(QStringLiteral("Tea"))));
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        BackupRebuild::RowIds rows;
        for (const RefusedRows::Row& row : RefusedRows::on(DatabaseService::db())) {
            rows[row.table].append(row.localId);
        }
        QVERIFY(rowCount(QStringLiteral("purchase_items")) > 0);
        QVERIFY(rowCount(QStringLiteral("supplier_return_items")) > 0);
        QVERIFY(rowCount(QStringLiteral("request_keys")) > 0);
        RefusedRows::drop(DatabaseService::db(), rows);
        for (const char* table :
             {"products", "purchases", "purchase_items", "supplier_returns", "supplier_return_items",
              "supplier_payments", "supplier_credit_notes", "stock_movements", "request_keys"}) {
            QVERIFY2(rowCount(QString::fromLatin1(table)) == 0, table);
        }
        QCOMPARE(rowCount(QStringLiteral("suppliers")), 1); // sent: nothing of it waited
    }

    // The shop's case: a product the server refused was sold and bought. A restore asks whether to lose
    // it with everything that waits for it, named row by row, and on yes gets past it; the backup's own
    // push before it leaves them all waiting.
    void aRestoreGetsPastARefusedProductThatWasSoldAndBought() {
        QVERIFY(runTask(providers->user().loginUser(email, QStringLiteral("secret1"), false)));
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/products"), refusal(422, skuTaken));
        const Product tea = addProduct(test_support::newShopProduct(QStringLiteral("Tea")));
        const QString orderNumber = sell({tea});
        buyPayAndReturn(tea);
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        SyncManager* manager = &providers->syncManager();
        const auto preflight = [manager]() -> QCoro::Task<void> {
            return flushOnce(manager);
        };
        QStringList asked;
        const SyncProvider::LossQuestion question = [&asked](QStringList named) -> QCoro::Task<bool> {
            return answerYes(&asked, std::move(named));
        };

        QVERIFY(runTask(providers->sync().restoreFromCloud(preflight, question)));
        QCOMPARE(asked.size(), 8);
        QCOMPARE(asked.first(), QStringLiteral("Product Tea: The SKU has already been taken (422)"));
        QVERIFY(asked.contains(QStringLiteral("Order #%1 (waits for Product Tea)").arg(orderNumber)));
        QVERIFY(asked.contains(QStringLiteral("Purchase PUR-1 (waits for Product Tea)")));
        QCOMPARE(DatabaseService::instance().pendingSyncCount(), 0);
        for (const char* table : {"products", "orders", "purchases", "purchase_items", "stock_movements",
                                  "supplier_returns", "request_keys"}) {
            QVERIFY2(rowCount(QString::fromLatin1(table)) == 0, table);
        }
    }

private:
    static QCoro::Task<void> flushOnce(SyncManager* manager) { co_await manager->flush(); }
    static QCoro::Task<bool> answerYes(QStringList* asked, QStringList named) {
        *asked = std::move(named);
        co_return true;
    }

    // Added through the products' holder (which sends it at once); answers the stored product.
    Product addProduct(const Product& product) {
        if (!runTask(providers->product().addProduct(product))) {
            qFatal("the product was not stored");
        }
        if (!QTest::qWaitFor([this] { return !providers->product().isPushing(); })) {
            qFatal("the product's push did not end");
        }
        return providers->product().productWithSku(product.sku).value();
    }

    // One of each product sold at the till; answers the order's number.
    QString sell(const QList<Product>& products) {
        PosProvider& till = providers->pos();
        till.setPermissionTest({});
        for (const Product& product : products) {
            till.addToCart(product);
        }
        const std::optional<Order> order = till.placeOrder(1);
        if (!order) {
            qFatal("the sale was not stored");
        }
        // The sale sends its products first: their answers are in before it counts as sent.
        if (!QTest::qWaitFor([this, &till] {
                return !till.isPushing() && !providers->product().isPushing() &&
                       ApiClient::requestsInFlight() == 0;
            })) {
            qFatal("the sale's push did not end");
        }
        return order->orderNumber;
    }

    // A bill of 3 from Ali (a new supplier), 40 paid on it, and 1 returned to Ali for credit.
    void buyPayAndReturn(const Product& product) {
        const qint64 bill =
            test_support::enterPurchase(QStringLiteral("Ali"), product, 3, QStringLiteral("PUR-1"));
        providers->purchase().purchaseSaved(bill);
        const qint64 ali = LocalPurchaseService::instance().getPurchaseById(bill)->supplierId;
        SupplierLedgerProvider& ledger = providers->supplierLedger();
        runTask(ledger.loadLedger(ali));
        SupplierPayment payment;
        payment.supplierId = ali;
        payment.purchaseId = bill;
        payment.amount = Money::fromWhole(40);
        payment.reference = QStringLiteral("SP-000001");
        if (!runTask(ledger.addPayment(payment))) {
            qFatal("the payment was not stored");
        }
        SupplierReturnItem line;
        line.productId = *product.id;
        line.productName = product.name;
        line.quantity = 1;
        line.unitCost = Money::fromWhole(80);
        SupplierReturn back;
        back.supplierId = ali;
        back.purchaseId = bill;
        back.reference = QStringLiteral("SR-000001");
        back.settlement = ReturnSettlement::creditNote;
        back.totalAmount = Money::fromWhole(80);
        back.items = {line};
        if (!runTask(ledger.addReturn(back))) {
            qFatal("the return was not stored");
        }
    }

    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    std::unique_ptr<AppProviders> providers;
    QString email;
    int accounts = 0;
};

QTEST_GUILESS_MAIN(RefusedRowsTest)
#include "refused_rows_test.moc"
