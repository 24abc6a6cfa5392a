/*
 * Drives the page that creates a product, from the right that opens it to the product, category
 * and barcode label rows it leaves in the database. A typical test signs in, opens the page with
 * openScreen(), fills the form by key clicks, runs saveProduct() and reads the result back through
 * the local services. What the page does after a save, such as going back to the product list,
 * comes later and is waited for. The picture chooser, the CSV file picker and forced database
 * failures are set up by the tests that need them and taken out again, because they outlive a
 * single test.
 */
#include "core/shell/app_error.h"
#include "core/shell/app_routes.h"
#include "core/documents/picture_file.h"
#include "core/shell/preferences.h"
#include "core/security/token_store.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/image_file_picker.h"
#include "desktop_screens/dashboard_screen/products/barcode_preview.h"
#include "desktop_screens/dashboard_screen/products/category_field.h"
#include "desktop_screens/dashboard_screen/products/create_product_screen.h"
#include "desktop_screens/dashboard_screen/products/product_form_parts.h"
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"
#include "desktop_screens/dashboard_screen/products/product_screen_timings.h"
#include "desktop_screens/dashboard_screen/products/unit_box.h"
#include "desktop_screens/my_app.h"
#include "providers/app_providers.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_barcode_service.h"
#include "services/local_category_service.h"
#include "services/csv_import_service.h"
#include "services/local_product_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/forced_failure.h"
#include "support/product_rows.h"
#include "support/run_task.h"
#include "support/scripted_file_picker.h"
#include "support/shell_fixture.h"
#include "support/test_environment.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <memory>

class CreateProductScreenTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // init() sets it offline and no test here sets it online, so the saves are tested without a
    // connection.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    // Holds the picture files of the whole class and is removed together with it.
    QTemporaryDir pictures;
    std::unique_ptr<ShellFixture> shell;

    // Opens the page and waits for the automatic SKU, which the tests build on. Returns null when
    // another page opened or when no SKU came within the default 5 seconds of qWaitFor(), so
    // callers check the result. A page without a form is returned at once, since no SKU will come.
    CreateProductScreen* openScreen() {
        auto* screen = qobject_cast<CreateProductScreen*>(shell->open(AppRoutes::createProduct));
        if (screen != nullptr && screen->form() != nullptr) {
            // The first SKU comes after the first frame.
            if (!QTest::qWaitFor([screen] { return !screen->form()->sku->text().isEmpty(); })) {
                return nullptr;
            }
        }
        return screen;
    }

    // Sends key events, so the form sees the text grow letter by letter as with a user. The field
    // is cleared first because keys add to the text already there; an empty text therefore only
    // clears it.
    static void type(QLineEdit* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Makes a file that begins with the given bytes and is filled with zeros up to the size: a
    // head of 8 bytes and a size of 200 give 192 zeros. A size below the length of the head adds
    // none. The file is closed, and so written out, when the function returns.
    QString pictureFile(const QString& name, const QByteArray& head, qint64 size) {
        const QString path = pictures.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(head);
            file.write(QByteArray(std::max<qint64>(0, size - head.size()), '\0'));
        }
        return path;
    }

private slots:
    void initTestCase() {
        ConnectivityMonitor::setInstance(monitor);
        // The page is left a moment after a save; 5 ms keep the tests that wait for it short. The
        // value is static, so setting it once holds for the whole run.
        ProductScreenTimings::afterSave = std::chrono::milliseconds(5);
    }

    void init() {
        env.resetDatabase();
        Preferences::instance().clear();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        // The services are started after the database is emptied and before the shell is built,
        // whose screens use them.
        LocalProductService::instance().init();
        LocalBarcodeService::instance().init();
        LocalCategoryService::instance().init();
        shell = std::make_unique<ShellFixture>();
    }

    void cleanup() {
        // The chooser is global, so the one from pictureChoices() would still answer in the next
        // test.
        ImageFilePicker::setChooser({});
        shell.reset();
    }

    void accessDeniedWithoutTheAddRight_data() {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("canAdd");
        QTest::newRow("owner") << true << true;
        QTest::newRow("staff who may add") << false << true;
        // This user has a right to products, but not the one that counts here.
        QTest::newRow("staff who may edit only") << false << false;
    }

    void accessDeniedWithoutTheAddRight() {
        QFETCH(bool, owner);
        QFETCH(bool, canAdd);
        // With canAdd false the flags are {false, true, false}: the right to edit is given and
        // must not open the page.
        QVERIFY(signInForProducts(*shell, owner, {canAdd, !canAdd, false}));
        // Opened without openScreen(), because no SKU is needed here and the form may be missing.
        auto* screen = qobject_cast<CreateProductScreen*>(shell->open(AppRoutes::createProduct));
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->showsAccessDenied(), !canAdd);
        QCOMPARE(screen->form() != nullptr, canAdd); // no form is built without the right
        if (!canAdd) {
            auto* title = screen->findChild<QLabel*>(QStringLiteral("accessDeniedTitle"));
            QVERIFY(title != nullptr && title->isVisible());
            QCOMPARE(title->text(), QStringLiteral("Access Denied"));
            QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("deniedBackButton")), Qt::LeftButton);
            QTRY_COMPARE(shell->routeName(), AppRoutes::products);
        }
    }

    // The SKU follows the name until the user types one; "Regenerate SKU" brings the automatic one
    // back. In Auto mode each generated SKU brings a new 12-digit barcode value.
    void skuFollowsTheNameUntilTyped() {
        // One product is there already, so the next automatic number is 2.
        storeShopProduct(QStringLiteral("Milk"));
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductFormParts* form = screen->form();
        QCOMPARE(form->sku->text(), QStringLiteral("PRD-0002"));
        QCOMPARE(screen->skuModeLine()->text(), QStringLiteral("Auto-generated"));
        const QRegularExpression twelveDigits(QStringLiteral("^\\d{12}$"));
        QVERIFY(twelveDigits.match(form->barcode->text()).hasMatch());
        // The barcode begins with the digits of the SKU, here 0002 from PRD-0002.
        QVERIFY(form->barcode->text().startsWith(QLatin1String("0002")));

        type(form->name, QStringLiteral("Green Tea"));
        // The first three letters of the name, in capitals, go between the prefix and the number.
        QCOMPARE(form->sku->text(), QStringLiteral("PRD-GRE-0002"));

        // From here on the SKU belongs to the user: a name typed later must change neither it nor
        // the barcode.
        type(form->sku, QStringLiteral("TEA-1"));
        QVERIFY(screen->customSku());
        QCOMPARE(screen->skuModeLine()->text(), QStringLiteral("Custom SKU"));
        const QString barcodeBefore = form->barcode->text();
        QVERIFY(form->barcode->text().startsWith(QLatin1String("0002"))); // a typed SKU leaves the barcode
        type(form->name, QStringLiteral("Black Tea"));
        QCOMPARE(form->sku->text(), QStringLiteral("TEA-1"));
        QCOMPARE(form->barcode->text(), barcodeBefore);

        // Takes the name as it stands now, "Black Tea", and lets later names change the SKU again.
        QTest::mouseClick(screen->regenerateSkuButton(), Qt::LeftButton);
        QVERIFY(!screen->customSku());
        QCOMPARE(form->sku->text(), QStringLiteral("PRD-BLA-0002"));
        type(form->name, QStringLiteral("Oolong"));
        QCOMPARE(form->sku->text(), QStringLiteral("PRD-OOL-0002"));
    }

    void barcodeModes() {
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductFormParts* form = screen->form();
        QVERIFY(form->barcode->isReadOnly());
        QVERIFY(form->barcodePreview->showsSymbol());
        // Manual empties the field and opens it for typing; the preview is hidden while there is
        // no value to draw.
        screen->barcodeModeSwitch()->setChecked(false);
        QCOMPARE(screen->barcodeModeSwitch()->text(), QStringLiteral("Manual"));
        QVERIFY(form->barcode->text().isEmpty());
        QVERIFY(!form->barcode->isReadOnly());
        // isHidden() asks about the preview itself, where isVisible() would also depend on the
        // widgets around it.
        QVERIFY(form->barcodePreview->isHidden());
        // Set as text, because simulated key clicks carry only Latin-1 characters.
        form->barcode->setText(QStringLiteral("چائے"));
        QVERIFY(!form->barcodePreview->isHidden());
        QVERIFY(!form->barcodePreview->showsSymbol()); // not Code 128: the stand-in text

        // Back in Auto the barcode is made from the SKU in the form, a typed one too: the digits
        // of AB-77 come first and others fill it up to 12.
        type(form->sku, QStringLiteral("AB-77"));
        screen->barcodeModeSwitch()->setChecked(true);
        QVERIFY(form->barcode->text().startsWith(QLatin1String("77")));
        QCOMPARE(form->barcode->text().size(), 12);
    }

    void margin_data() {
        QTest::addColumn<QString>("purchase");
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("shown");
        // The percentage is of the sale price: 150 - 100 = 50, and 50 / 150 is 33.33%.
        QTest::newRow("profit") << "100" << "150" << "50.00 (33.33%)";
        // -20 / 80 is -25%; measured against the purchase price it would be -20%.
        QTest::newRow("loss") << "100" << "80" << "-20.00 (-25.00%)";
        // Without a sale price there is nothing to divide by, so both figures stay 0 instead of
        // showing a loss of 100.
        QTest::newRow("no sale price") << "100" << "" << "0.00 (0.00%)";
        QTest::newRow("sale 0") << "100" << "0" << "0.00 (0.00%)";
    }

    void margin() {
        QFETCH(QString, purchase);
        QFETCH(QString, sale);
        QFETCH(QString, shown);
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(screen->form()->margin->text(), QStringLiteral("0.00 (0.00%)"));
        type(screen->form()->purchasePrice, purchase);
        type(screen->form()->salePrice, sale);
        QCOMPARE(screen->form()->margin->text(), shown);
    }

    void blankNameOrSkuStoresNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sku");
        QTest::newRow("blank name") << "   " << "SKU-1";
        QTest::newRow("blank SKU") << "Tea" << "  ";
    }

    void blankNameOrSkuStoresNothing() {
        QFETCH(QString, name);
        QFETCH(QString, sku);
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        type(screen->form()->name, name);
        type(screen->form()->sku, sku);
        // A category that does not exist yet; it must not be created when the product is refused.
        type(screen->form()->category, QStringLiteral("Fresh"));
        // Called directly and run to its end, so the stored data can be checked right after it.
        runTask(screen->saveProduct());
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Product name and SKU are required")});
        QCOMPARE(LocalProductService::instance().countProducts(), 0);
        QVERIFY(LocalCategoryService::instance().getAllCategories().isEmpty());
    }

    // Empty texts are stored empty (never the text "null"); numbers that cannot be read become 0; a
    // typed category that does not exist (letter case ignored) is created first.
    void savedProductFields_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("storedCategory");
        QTest::addColumn<QStringList>("categoriesAfter");
        QTest::newRow("nothing chosen") << ""
                                        << "" << QStringList{"Drinks"};
        // The product keeps the spelling that was typed; the list of categories gets no second
        // "Drinks".
        QTest::newRow("existing, other case") << "drinks" << "drinks" << QStringList{"Drinks"};
        // The blanks are cut from the name of the new category but stay in the product's own
        // field.
        QTest::newRow("new category") << " Tea " << " Tea " << QStringList{"Drinks", "Tea"};
    }

    void savedProductFields() {
        QFETCH(QString, category);
        QFETCH(QString, storedCategory);
        QFETCH(QStringList, categoriesAfter);
        Category drinks;
        drinks.name = QStringLiteral("Drinks");
        LocalCategoryService::instance().addCategory(drinks);
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductFormParts* form = screen->form();
        type(form->name, QStringLiteral("  Green Tea "));
        // "abc", the fraction 12.5 in a whole quantity and the comma in 1,000 cannot be read as
        // the numbers their fields want, so each of them is stored as 0. Only the 150 is taken.
        type(form->purchasePrice, QStringLiteral("abc"));
        type(form->salePrice, QStringLiteral("150"));
        type(form->quantity, QStringLiteral("12.5"));
        type(form->quantityAlert, QStringLiteral("1,000"));
        type(form->category, category);
        runTask(screen->saveProduct());
        // The automatic SKU is still in its field after the save and is the key to the stored row.
        const QString sku = form->sku->text();
        const std::optional<Product> stored = LocalProductService::instance().getProductBySku(sku);
        QVERIFY(stored.has_value());
        QCOMPARE(stored->name, QStringLiteral("Green Tea"));
        QCOMPARE(stored->category, storedCategory);
        QCOMPARE(stored->brand, QString());
        QCOMPARE(stored->unit, QString());
        // As stored, not only as read.
        const RowMap row =
            SqlRows::queryOne(DatabaseService::db(),
                              QStringLiteral("SELECT category, brand, unit FROM products WHERE sku = ?"),
                              {sku})
                .value();
        QCOMPARE(row.value(QStringLiteral("category")).toString(), storedCategory);
        QCOMPARE(row.value(QStringLiteral("brand")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("unit")).toString(), QString());
        QCOMPARE(stored->purchasePrice, Money::fromWhole(0));
        QCOMPARE(stored->salePrice, Money::fromWhole(150));
        // Worked out from the prices as they were read: 150 less a purchase price of 0.
        QCOMPARE(stored->margin, std::optional<Money>(Money::fromWhole(150)));
        QCOMPARE(stored->quantity, 0);
        QCOMPARE(stored->quantityAlert, 0);
        QCOMPARE(stored->createdBy, QStringLiteral("owner"));
        QCOMPARE(stored->productType, QStringLiteral("Single"));
        QStringList names;
        for (const Category& each : LocalCategoryService::instance().getAllCategories()) {
            names.append(each.name);
        }
        // Sorted, so that the order in which the service returns the categories does not matter.
        names.sort();
        QCOMPARE(names, categoriesAfter);
        // Waited for, because the page is left only after the pause that initTestCase() shortens.
        QTRY_COMPARE(shell->routeName(), AppRoutes::products);
    }

    // One label row of the barcode field's value; a Manual barcode left empty makes none.
    void labelRowOfTheSave_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("labels");
        QTest::newRow("auto") << true << QString() << 1;
        QTest::newRow("manual value") << false << QStringLiteral("ABC-1") << 1;
        QTest::newRow("manual, empty") << false << QString() << 0;
        // Blanks count as empty, although the field then has text in it.
        QTest::newRow("manual, blanks") << false << QStringLiteral("   ") << 0;
    }

    void labelRowOfTheSave() {
        QFETCH(bool, automatic);
        QFETCH(QString, typed);
        QFETCH(int, labels);
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductFormParts* form = screen->form();
        type(form->name, QStringLiteral("Tea"));
        // The page opens in Auto, so true changes nothing here, while false empties the field for
        // typing.
        screen->barcodeModeSwitch()->setChecked(automatic);
        if (!automatic) {
            type(form->barcode, typed);
        }
        form->unit->setUnit(QStringLiteral("Box"));
        // Read before the save, so that the label row is compared with the value the user saw.
        const QString expected = form->barcode->text();
        runTask(screen->saveProduct());
        QTRY_COMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Product added successfully!")});
        // The first product in an empty database, named "Tea", gets the letters TEA and the number
        // 0001.
        const std::optional<Product> stored = LocalProductService::instance().getProductBySku(QStringLiteral("PRD-TEA-0001"));
        QVERIFY(stored.has_value());
        QCOMPARE(stored->unit, QStringLiteral("Box"));
        const QList<GeneratedBarcode> rows = LocalBarcodeService::instance().getAllBarcodes();
        QCOMPARE(rows.size(), labels);
        if (labels == 1) {
            // The label row is tied to the stored product by the product's id and not by its SKU.
            QCOMPARE(rows.first().productId, *stored->id);
            QCOMPARE(rows.first().barcodeValue, expected);
        }
    }

    void takenSkuKeepsThePage() {
        // The helper gives this product the SKU "SKU-Tea", which the form below asks for again.
        storeShopProduct(QStringLiteral("Tea"));
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        type(screen->form()->name, QStringLiteral("Chai"));
        type(screen->form()->sku, QStringLiteral("SKU-Tea"));
        runTask(screen->saveProduct());
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("SKU already exists")});
        // The user can correct the SKU and save again: the page, the typed name and the enabled
        // button are all still there, and no label row was left behind.
        QCOMPARE(shell->routeName(), AppRoutes::createProduct);
        QCOMPARE(screen->form()->name->text(), QStringLiteral("Chai"));
        QVERIFY(LocalBarcodeService::instance().getAllBarcodes().isEmpty());
        QVERIFY(screen->saveButton()->isEnabled());
    }

    // Only a local JPEG or PNG of at most 2 MB is taken, whatever its name says.
    void pictureChoices_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("taken");
        QTest::newRow("cancelled") << "cancel" << QString() << false;
        QTest::newRow("PNG") << "png" << "Image added" << true;
        QTest::newRow("too large") << "large" << "JPEG, PNG up to 2 MB" << false;
        QTest::newRow("text named .jpg") << "text" << "JPEG, PNG up to 2 MB" << false;
        QTest::newRow("an address") << "url" << "JPEG, PNG up to 2 MB" << false;
        QTest::newRow("the chooser fails") << "fail" << "Failed to pick image: no dialog" << false;
    }

    void pictureChoices() {
        QFETCH(QString, kind);
        QFETCH(QString, toast);
        QFETCH(bool, taken);
        QString path;
        if (kind == QLatin1String("png")) {
            // The head is the PNG signature, and the rest is zeros, so the start of the file is
            // enough for it to be taken.
            path = pictureFile(QStringLiteral("tea.png"), QByteArray("\x89PNG\r\n\x1a\n", 8), 200);
        } else if (kind == QLatin1String("large")) {
            // Begins like a JPEG and is one byte over the limit, so only its size can be the
            // reason for the refusal.
            path = pictureFile(QStringLiteral("big.jpg"), QByteArray("\xFF\xD8\xFF", 3), PictureFile::maxBytes + 1);
        } else if (kind == QLatin1String("text")) {
            // Small and named .jpg, so only its content can be the reason for the refusal.
            path = pictureFile(QStringLiteral("note.jpg"), "hello", 10);
        } else if (kind == QLatin1String("url")) {
            // No file is made for this case; the address itself is what the chooser returns.
            path = QStringLiteral("https://shop.example/tea.png");
        }
        // Captures copies, because the chooser stays installed until cleanup(), when the locals of
        // this test are gone.
        ImageFilePicker::setChooser([kind, path](QWidget*) -> std::optional<QString> {
            if (kind == QLatin1String("fail")) {
                // The text of this error is what the toast shows after "Failed to pick image: ".
                throw AppError(QStringLiteral("no dialog"));
            }
            if (kind == QLatin1String("cancel")) {
                // An empty result means that the user cancelled, which is no failure and brings no
                // toast.
                return std::nullopt;
            }
            return path;
        });
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        ProductPictureBox* box = screen->form()->picture;
        QTest::mouseClick(box->uploadButton(), Qt::LeftButton);
        // Compared without waiting: the choice and its toast are finished within the click.
        QCOMPARE(ShellFixture::toastMessages(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(box->path().has_value(), taken);
        if (taken) {
            QCOMPARE(*box->path(), path);
            QVERIFY(box->removeButton()->isVisible());
            // Removing must bring back the state before the choice, with no path and no Remove
            // button.
            QTest::mouseClick(box->removeButton(), Qt::LeftButton);
            QVERIFY(!box->path().has_value());
            QVERIFY(!box->removeButton()->isVisible());
        }
    }

    // The import's failure (a cancelled choice included) closes the notice and shows its text.
    void importFailureClosesTheNotice() {
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("importCsvButton")), Qt::LeftButton);
        QTRY_COMPARE(ShellFixture::toastMessages().size(), 1);
        // Only the beginning is compared, since the rest is the text of the failure itself.
        QVERIFY(ShellFixture::toastMessages().first().startsWith(QLatin1String("Import failed: ")));
        // findChild() also finds a hidden dialog, so this waits until the notice is really gone.
        QTRY_VERIFY(shell->root().findChild<QDialog*>(QStringLiteral("importNotice")) == nullptr);
    }

    // A file whose second batch the database loses (a full disk ends the transaction the same way):
    // the first 500 products stay, and "Import Result" says so beside the failure, until it is closed;
    // no toast that goes by itself carries it.
    void aStoppedImportShowsWhatItKeptInTheResult() {
        QByteArray csv("name,sku\n");
        // 600 rows make two batches: products 1 to 500, then 501 to 600.
        for (int n = 1; n <= 600; ++n) {
            csv += QStringLiteral("Product %1,P-%1\n").arg(n).toUtf8();
        }
        const QString path = env.path(QStringLiteral("products.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(csv), csv.size());
        // Closed before the import opens it, so that all rows are written out.
        file.close();
        auto picker = std::make_shared<ScriptedFilePicker>();
        picker->path = path;
        CsvImportService::instance().setFilePicker(picker);
        // Product 550 lies in the second batch, so products 501 to 549 are lost with it, while the
        // first batch is already committed.
        loseTransactionAt(DatabaseService::db(), QStringLiteral("products"),
                          QStringLiteral("NEW.name = 'Product 550'"));
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("importCsvButton")), Qt::LeftButton);
        QDialog* result = nullptr;
        // Searches again on each try and leaves the dialog it found in result for the checks
        // below.
        QTRY_VERIFY((result = shell->root().findChild<QDialog*>(QStringLiteral("importResultDialog"))) !=
                    nullptr);
        // The forced failure and the picker are taken out before the compares, because a compare
        // that fails leaves the test at once and would leave both in place.
        keepTransactions(DatabaseService::db(), QStringLiteral("products"));
        CsvImportService::instance().setFilePicker(nullptr);
        QTRY_VERIFY(shell->root().findChild<QDialog*>(QStringLiteral("importNotice")) == nullptr);
        // A missing label gives "(none)", so the compare fails with a readable text instead of
        // reading through a null pointer.
        const auto shown = [result](const char* name) {
            auto* label = result->findChild<QLabel*>(QString::fromLatin1(name));
            return label == nullptr ? QStringLiteral("(none)") : label->text();
        };
        QCOMPARE(shown("importTotal"), QStringLiteral("600"));
        QCOMPARE(shown("importSuccess"), QStringLiteral("500"));
        // The 100 rows of the second batch count neither as stored nor as failed; the text in
        // importStopped speaks for them.
        QCOMPARE(shown("importFailed"), QStringLiteral("0"));
        // The header is row 1 of the file, so product 500 is in row 501.
        QCOMPARE(shown("importStopped"),
                 QStringLiteral(
                     "Import failed: Database import error: Add product failed: forced failure. Before the "
                     "failure, the file's rows up to row 501 were done: 500 products stored. Import only "
                     "the later rows again."));
        QVERIFY(ShellFixture::toastMessages().isEmpty());
        // Counted by SQL, so the figure in the dialog is checked against the table itself.
        QCOMPARE(SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM products")),
                 500);
        QVERIFY(result->isVisible());
        // The page is left for the product list only when the user closes the result.
        QTest::mouseClick(result->findChild<QPushButton*>(QStringLiteral("importClose")), Qt::LeftButton);
        QTRY_COMPARE(shell->routeName(), AppRoutes::products);
    }

    void newCategoryFromTheDialog() {
        QVERIFY(signInForProducts(*shell, true));
        CreateProductScreen* screen = openScreen();
        QVERIFY(screen != nullptr);
        QTest::mouseClick(screen->form()->newCategory, Qt::LeftButton);
        QDialog* dialog = nullptr;
        // The dialog is searched for under the shell's root and not under the screen, and the
        // search is repeated until it is there.
        QTRY_VERIFY((dialog = shell->root().findChild<QDialog*>(QStringLiteral("addCategoryDialog"))) != nullptr);
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("categoryAdd"));
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField")), QStringLiteral("   "));
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(dialog->isVisible()); // blank: nothing happens
        // The field is not cleared in between, so these keys follow the three blanks typed before;
        // the form must still get plain "Snacks".
        QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("categoryNameField")), QStringLiteral("Snacks"));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(screen->form()->category->text(), QStringLiteral("Snacks"));
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Category added")});
        // The new category is offered at once, found by a part from its middle in another letter
        // case.
        QCOMPARE(screen->form()->category->suggestionsFor(QStringLiteral("NAC")), QStringList{"Snacks"});
    }
};

QTEST_MAIN(CreateProductScreenTest)
#include "create_product_screen_test.moc"
