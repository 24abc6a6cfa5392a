/*
 * Drives the dialog for adding and editing a purchase as a user would, with typed keys, mouse
 * clicks and child widgets found by object name. The tests run against a database that is reset
 * before each one: they store the products, suppliers or purchases they need, open the dialog, act
 * on it, then compare labels, toasts, entry lines and what the services hold afterwards. The ids
 * the dialog hands to its callback gather in one shared list, so an empty list means no save was
 * reported. Stored data has to be in place before the dialog opens, because opening it loads the
 * catalogue. Functions ending in _data supply rows to the test of the same name.
 */
#include "core/values/money.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/date_field.h"
#include "desktop_screens/dashboard_screen/purchase/add_purchase_dialog.h"
#include "desktop_screens/dashboard_screen/purchase/purchase_lines_model.h"
#include "desktop_screens/dashboard_screen/purchase/suggestion_field.h"
#include "desktop_screens/my_app.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"
#include "support/held_reader.h"
#include "support/long_catalogue.h"
#include "support/shell_fixture.h"
#include "support/stock_rows.h"
#include "support/test_environment.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

// The purchase dialog's controls: pickers, lines, amounts, the form's checks and the edit mode.
class AddPurchaseDialogTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared before the dialog, which is built on this shell's window. Members are destroyed in
    // reverse order, so the dialog goes first even if cleanup() has not run.
    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<AddPurchaseDialog> dialog;
    // Ids reported by the dialog's callback, one per call. openDialog() empties the list, so a
    // test sees only the saves of the dialog it opened last.
    QList<qint64> saved;

    // Without a purchase the dialog opens for a new one; with one it opens for editing it.
    // Returning only once the products are loaded lets a test type into the product picker
    // straight away.
    void openDialog(std::optional<Purchase> purchase = std::nullopt) {
        saved.clear();
        dialog = std::make_unique<AddPurchaseDialog>([this](qint64 id) { saved << id; }, purchase,
                                                     shell->root().window());
        dialog->show();
        // The product picker's catalogue comes from the database reader.
        QTRY_VERIFY(dialog->productsLoaded());
    }

    // Looks the widget up by type and object name among the dialog's children. The default type
    // lets the many line edits be fetched by name alone. A wrong name or type gives null, which
    // the callers dereference without a check, so renaming a widget in the dialog means renaming
    // it here too.
    template <typename Widget = QLineEdit> Widget* field(const char* name) const {
        return dialog->findChild<Widget*>(QLatin1String(name));
    }

    // Types key by key, then takes a row of the suggestions at once, with no wait between. That
    // suits the few products most tests store; with a long catalogue the suggestions arrive later
    // from the database reader, and there is no row to pick yet.
    void pickProduct(const QString& typed, int row = 0) {
        auto* product = field<SuggestionField>("purchaseProduct");
        product->clear();
        QTest::keyClicks(product, typed);
        product->pickRow(row);
    }

    // The names the picker's list offers, as shown.
    static QStringList suggestionNames(const SuggestionField* picker) {
        QStringList names;
        // This is the model given to the completer, not the filtered one its popup shows, so the
        // names come in the picker's own order.
        const QAbstractItemModel* suggestions = picker->completer()->model();
        for (int row = 0; row < suggestions->rowCount(); ++row) {
            names << suggestions->index(row, 0).data().toString();
        }
        return names;
    }

    void click(const char* name) { QTest::mouseClick(field<QPushButton>(name), Qt::LeftButton); }

    // A purchase from Acme, reference INV-4, of 2 of the tea at 5.00.
    static Purchase purchaseOfTwoTeas(qint64 tea) {
        Purchase purchase;
        purchase.supplierName = QStringLiteral("Acme");
        purchase.reference = QStringLiteral("INV-4");
        purchase.purchaseDate = QStringLiteral("2024-05-03T00:00:00.000");
        PurchaseItem line;
        line.productId = tea;
        line.productName = QStringLiteral("Tea");
        line.quantity = 2;
        // The amounts are written by hand and have to agree: 2 at 5 make a line total of 10, and
        // with no tax, discount or shipping the subtotal and the total are 10 as well. A test that
        // changes one of them must set the total again.
        line.purchasePrice = line.unitCost = Money::fromWhole(5);
        line.totalCost = Money::fromWhole(10);
        purchase.items = {line};
        purchase.subtotal = purchase.totalAmount = Money::fromWhole(10);
        return purchase;
    }

    // The toasts that adding the line being typed shows.
    QStringList addLineToasts() {
        // Clearing the earlier toasts first means the returned list holds only what this one click
        // showed.
        AppNotifier::reset();
        click("purchaseAddLine");
        return ShellFixture::toastMessages();
    }

private slots:
    // Qt Test calls this before each test function, and before each data row of one. The database
    // is reset first, so the purchase service and the shell both start on the fresh one.
    void init() {
        env.resetDatabase();
        LocalPurchaseService::instance().init();
        shell = std::make_unique<ShellFixture>();
    }

    // Runs after each test or data row, also when a check failed. The dialog must go before the
    // shell that holds its window.
    void cleanup() {
        dialog.reset();
        shell.reset();
    }

    // Matching ignores case and looks inside the words: "ac" is found in Zack, in accounts.pk and
    // in Acme. The titles are expected with the last added supplier first, and an empty text
    // suggests nobody.
    void supplierSuggestions_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("name or e-mail, any case") << "ac" << QStringList{"Zack Traders", "Noor Mills", "Acme Traders"};
        QTest::newRow("e-mail only") << "ACCOUNTS" << QStringList{"Noor Mills"};
        QTest::newRow("nothing typed") << "" << QStringList();
    }

    void supplierSuggestions() {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        for (const auto& [first, last, email] :
             QList<std::tuple<QString, QString, QString>>{{"Acme", "Traders", ""},
                                                          {"Noor", "Mills", "sales@accounts.pk"},
                                                          {"Zack", "Traders", ""}}) {
            Supplier supplier;
            supplier.firstName = first;
            supplier.lastName = last;
            supplier.email = email;
            LocalSupplierService::instance().addSupplier(supplier);
            // A short pause keeps any two suppliers from being added at the same instant, as the
            // expected titles depend on the order of adding.
            QTest::qWait(2);
        }
        openDialog();
        auto* supplier = field<SuggestionField>("purchaseSupplier");
        QTest::keyClicks(supplier, typed);
        QStringList shown;
        // Suggestions are positions in the dialog's supplier list, not names, so each one is
        // turned back into a full name for the comparison.
        for (const qsizetype position : supplier->suggestions()) {
            shown << dialog->suppliers().at(position).fullName();
        }
        QCOMPARE(shown, titles);
        // With nothing suggested there is no popup to wait for and no first row to pick.
        if (!titles.isEmpty()) {
            QTRY_VERIFY(supplier->completer()->popup()->isVisible());
            supplier->pickRow(0);
            QCOMPARE(supplier->text(), titles.first());
        }
    }

    // Over a catalogue too long to look through at each keystroke, the product picker finds its
    // suggestions on the database reader: what was found for a text typed on since is never shown,
    // and the last text's suggestions are, as the picker's rule gives them.
    void suggestionsOfALongCatalogueFollowTheLastText() {
        storeLongCatalogue();
        openDialog();
        auto* product = field<SuggestionField>("purchaseProduct");
        // Gains one entry each time the picker's list is replaced, so answers that were shown and
        // then overwritten would still leave a trace.
        QList<QList<qsizetype>> shown;
        connect(product->completer()->model(), &QAbstractItemModel::modelReset, this,
                [&shown, product] { shown.append(product->suggestions()); });
        {
            // While this object lives the reader gives no answers, so the six keystrokes of "milk
            // 1" leave six texts behind and the list stays empty. The end of the block lets the
            // reader go on.
            HeldReader held;
            QTest::keyClicks(product, QStringLiteral("milk 1"));
            QVERIFY(product->suggestions().isEmpty());
        }
        QTRY_COMPARE(suggestionNames(product), (QStringList{"Milk 1", "Milk 1001", "Milk 1501"}));
        // Every text's answer has come: only the last text's were shown.
        takeTheReadersAnswers();
        // One entry only: the answers for "m" to "milk " never reached the list, and the single
        // replacement was the one for the full text.
        QCOMPARE(shown, QList<QList<qsizetype>>{product->suggestions()});
        // Compared again because a late answer could have replaced the list after the first check
        // passed.
        QCOMPARE(suggestionNames(product), (QStringList{"Milk 1", "Milk 1001", "Milk 1501"}));
    }

    // Picking a product keeps a usable quantity already typed, such as 4, and puts 1 in place of 0
    // or an empty field.
    void pickingAProductFillsPriceAndQuantity_data() {
        QTest::addColumn<QString>("quantityBefore");
        QTest::addColumn<QString>("quantityAfter");
        QTest::newRow("a whole number stays") << "4" << "4";
        QTest::newRow("zero becomes one") << "0" << "1";
        QTest::newRow("empty becomes one") << "" << "1";
    }

    void pickingAProductFillsPriceAndQuantity() {
        QFETCH(QString, quantityBefore);
        QFETCH(QString, quantityAfter);
        const qint64 tea = addProduct(QStringLiteral("Green Tea"), 7);
        // The price is written straight to the table, since the helper is given only a name and a
        // stock here. The 120 comes back as "120.0" in both the suggestion and the price field.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("UPDATE products SET purchasePrice = 120 WHERE id = ?"), {tea});
        openDialog();
        field("purchaseQuantity")->setText(quantityBefore);
        auto* product = field<SuggestionField>("purchaseProduct");
        // Only the SKU contains this text, not the name "Green Tea", so the single match shows
        // that SKUs are searched, and without regard to case.
        QTest::keyClicks(product, QStringLiteral("sku-green"));
        QCOMPARE(product->suggestions().size(), 1);
        // The line of details under a suggested name is held in its own role, apart from the name
        // shown for the row.
        QCOMPARE(product->completer()->popup()->model()->index(0, 0).data(Qt::UserRole + 1).toString(),
                 QStringLiteral("SKU: SKU-Green Tea | Stock: 7 | Price: 120.0"));
        product->pickRow(0);
        QCOMPARE(product->text(), QStringLiteral("Green Tea"));
        QCOMPARE(field("purchasePrice")->text(), QStringLiteral("120.0"));
        QCOMPARE(field("purchaseQuantity")->text(), quantityAfter);
        QCOMPARE(dialog->pickedProduct()->id, tea);
    }

    // Follows one entry from no lines, through adding, merging and a second product, to removing.
    // Each step builds on the amounts the one before it left, so changing a number early on
    // changes the expected labels further down.
    void linesAndAmounts() {
        addProduct(QStringLiteral("Tea"), 0);
        addProduct(QStringLiteral("Soap"), 0);
        openDialog();
        QCOMPARE(field<QStackedWidget>("purchaseLinesArea")->currentWidget()->objectName(),
                 QStringLiteral("purchaseNoLines"));
        // Without a product picked nothing is added.
        QCOMPARE(addLineToasts(), QStringList{QStringLiteral("Please select a product from the list")});
        pickProduct(QStringLiteral("tea"));
        field("purchaseQuantity")->setText(QStringLiteral("2"));
        field("purchasePrice")->setText(QStringLiteral("10.00"));
        // The line total follows the fields before anything is added: 2 at 10.00 give 20.00.
        QCOMPARE(field("purchaseLineTotal")->text(), QStringLiteral("20.00"));
        QCOMPARE(addLineToasts(), QStringList{QStringLiteral("Product added to list")});
        // The picked product is dropped and the line fields start again.
        QVERIFY(!dialog->pickedProduct());
        QCOMPARE(field("purchaseProduct")->text(), QString());
        QCOMPARE(field("purchasePrice")->text(), QStringLiteral("0"));
        QCOMPARE(field("purchaseQuantity")->text(), QStringLiteral("1"));
        // The same product again joins its existing line instead of making a second one, which the
        // different toast tells the user.
        pickProduct(QStringLiteral("tea"));
        field("purchaseQuantity")->setText(QStringLiteral("3"));
        field("purchasePrice")->setText(QStringLiteral("12.00"));
        QCOMPARE(addLineToasts(), QStringList{QStringLiteral("Product quantity updated")});
        pickProduct(QStringLiteral("soap"));
        // The quantity is left at the 1 that adding the last line put back, so soap comes to 0.50.
        field("purchasePrice")->setText(QStringLiteral("0.5"));
        click("purchaseAddLine");
        QCOMPARE(dialog->entry().lines().size(), 2);
        QCOMPARE(dialog->entry().lines().first().quantity, 5);
        // The quantities add up to 2 + 3 = 5 and the newer price applies to all of them: 5 at 12
        // is 60, not 20 + 36 = 56.
        QCOMPARE(dialog->entry().lines().first().totalCost, Money::fromWhole(60));
        QCOMPARE(field<QLabel>("purchaseSubtotal")->text(), QStringLiteral("Subtotal: 60.50"));
        field("purchaseOrderTax")->setText(QStringLiteral("5"));
        field("purchaseDiscount")->setText(QStringLiteral("10"));
        // Tax is an amount added, not a percentage: 60.50 + 5 - 10 = 55.50.
        QCOMPARE(field<QLabel>("purchaseTotal")->text(), QStringLiteral("Total: 55.50"));
        AppNotifier::reset();
        dialog->removeProductFromList(0);
        // Without the tea 0.50 + 5 - 10 remains. The total may fall below zero and is shown as it
        // is.
        QCOMPARE(field<QLabel>("purchaseTotal")->text(), QStringLiteral("Total: -4.50"));
        QCOMPARE(ShellFixture::toastMessages(), QStringList{QStringLiteral("Product removed")});
    }

    // Two kinds of refusal are told apart. An empty supplier or a missing date shows the label
    // beside its field and no toast; the other failures show a toast and leave both labels hidden.
    void theFormsChecks_data() {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<bool>("supplierRequired");
        QTest::addColumn<bool>("dateRequired");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("both empty") << "" << false << true << true << true << QStringList();
        QTest::newRow("no date") << "Acme" << false << true << false << true << QStringList();
        // Two spaces are not an empty field, so the label stays hidden, yet they name no supplier
        // and the save is still refused.
        QTest::newRow("a supplier of spaces") << "  " << true << true << false << false
                                              << QStringList{"Please select or enter a supplier"};
        QTest::newRow("no lines") << "Acme" << true << false << false << false
                                  << QStringList{"Please add at least one product"};
    }

    void theFormsChecks() {
        QFETCH(QString, supplier);
        QFETCH(bool, withDate);
        QFETCH(bool, withLine);
        QFETCH(bool, supplierRequired);
        QFETCH(bool, dateRequired);
        QFETCH(QStringList, toasts);
        addProduct(QStringLiteral("Tea"), 0);
        openDialog();
        field("purchaseSupplier")->setText(supplier);
        if (withDate) {
            field<DateField>("purchaseDate")->setDate(QDate(2024, 5, 3));
        }
        if (withLine) {
            pickProduct(QStringLiteral("tea"));
            click("purchaseAddLine");
        }
        // Adding the line has already shown a toast, so the number of toasts so far is noted and
        // only those after it are compared.
        const QStringList before = ShellFixture::toastMessages();
        click("purchaseSave");
        QCOMPARE(field<QLabel>("purchaseSupplierRequired")->isVisible(), supplierRequired);
        QCOMPARE(field<QLabel>("purchaseDateRequired")->isVisible(), dateRequired);
        QCOMPARE(ShellFixture::toastMessages().mid(before.size()), toasts);
        // Holds for every row: a refused save leaves the dialog open, stores nothing and does not
        // call the callback.
        QVERIFY(dialog->isVisible());
        QVERIFY(LocalPurchaseService::instance().getAllPurchases().isEmpty());
        QVERIFY(saved.isEmpty());
    }

    // The dialog passes its own checks here and the refusal comes from the store, because the
    // typed reference already belongs to a stored purchase.
    void aStoreFailureKeepsTheDialogOpen() {
        addProduct(QStringLiteral("Tea"), 0);
        Purchase stored;
        stored.reference = QStringLiteral("PUR-00000009");
        LocalPurchaseService::instance().addPurchase(stored);
        openDialog();
        field("purchaseSupplier")->setText(QStringLiteral("Acme"));
        field<DateField>("purchaseDate")->setDate(QDate(2024, 5, 3));
        field("purchaseReference")->setText(QStringLiteral("PUR-00000009"));
        pickProduct(QStringLiteral("tea"));
        click("purchaseAddLine");
        click("purchaseSave");
        QVERIFY(ShellFixture::toastMessages().last().startsWith(QStringLiteral("Error: Add purchase failed: ")));
        QVERIFY(dialog->isVisible());
        // The button must be usable again after the failure, or the corrected form below could not
        // be sent.
        QVERIFY(field<QPushButton>("purchaseSave")->isEnabled());
        QVERIFY(saved.isEmpty());
        // Corrected, it saves.
        field("purchaseReference")->setText(QStringLiteral("PUR-00000010"));
        click("purchaseSave");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(saved.size(), 1);
    }

    void theNextReferenceIsOffered() {
        // The gap between 2 and 41 matters: the offer is 42, one past 41, neither the free 3 nor
        // the 4 that counting the three purchases would give.
        for (int n : {1, 2, 41}) {
            Purchase stored;
            stored.reference = Purchase::referenceFor(n);
            LocalPurchaseService::instance().addPurchase(stored);
        }
        openDialog();
        QCOMPARE(field("purchaseReference")->text(), QStringLiteral("PUR-00000042"));
        QCOMPARE(field<QPushButton>("purchaseSave")->text(), QStringLiteral("Submit"));
    }

    // Without a reference to offer, the field stays empty for one to be typed, and the user is told.
    void aReferenceThatCannotBeMadeIsSaid() {
        // With its table out of the way, the query for the next reference fails while the dialog
        // is opening.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE purchases RENAME TO purchases_gone"));
        AppNotifier::reset();
        openDialog();
        // The name is put back before the checks, since a failing check returns from the test at
        // once and would leave the table renamed.
        SqlRows::execute(DatabaseService::db(), QStringLiteral("ALTER TABLE purchases_gone RENAME TO purchases"));
        QVERIFY(field("purchaseReference")->text().isEmpty());
        const QStringList toasts = ShellFixture::toastMessages();
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.first().startsWith(QStringLiteral("No purchase reference could be made; type one:\n")),
                 qPrintable(toasts.first()));
    }

    // A line's quantity is edited in its cell, opened by a double click or by typing on it; Enter
    // ends the editing there and adds no line. What is not a whole number above 0 changes nothing.
    void aQuantityCellEditsItsLine_data() {
        // The quantity column is what the line must hold at the end, so the refused rows expect 2,
        // the quantity the purchase was stored with.
        QTest::addColumn<bool>("byTyping");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("double click, 7") << false << "7" << 7 << QStringList();
        QTest::newRow("typing on the cell, 9") << true << "9" << 9 << QStringList();
        QTest::newRow("blanks around 12") << false << " 12 " << 12 << QStringList();
        QTest::newRow("0 is refused") << false << "0" << 2 << QStringList{"Quantity must be greater than 0"};
        QTest::newRow("letters are refused")
            << false << "abc" << 2 << QStringList{"Quantity must be greater than 0"};
        QTest::newRow("a fraction is refused")
            << true << "2.5" << 2 << QStringList{"Quantity must be greater than 0"};
    }

    void aQuantityCellEditsItsLine() {
        QFETCH(bool, byTyping);
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QFETCH(QStringList, toasts);
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        const qint64 id = LocalPurchaseService::instance().addPurchaseWithItems(purchaseOfTwoTeas(tea));
        openDialog(LocalPurchaseService::instance().getPurchaseById(id));
        // The clicks below go to positions on the screen and the editor is found by focus, so the
        // window has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* table = field<QTableView>("purchaseLines");
        // The rectangle is in the viewport's coordinates, which is why the mouse events are sent
        // to the viewport and not to the table.
        const QRect cell = table->visualRect(table->model()->index(0, PurchaseLinesModel::quantity));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        if (byTyping) {
            // The first key goes to the table and opens the editor; the rest go to the editor
            // itself. For "2.5" the table gets "2" and the editor ".5".
            QTest::keyClicks(table, typed.left(1));
        } else {
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // The editor exists only while the cell is being edited, so it is found through the focus
        // and checked to lie inside the table. The guarded pointer turns null when the editor is
        // destroyed, which the wait after Enter relies on.
        QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor != nullptr && table->isAncestorOf(editor));
        if (byTyping) {
            QTest::keyClicks(editor, typed.mid(1));
        } else {
            // Selecting first makes the typed text replace the 2 already in the cell instead of
            // joining it.
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        AppNotifier::reset();
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(editor.isNull()); // the editing has ended
        QCOMPARE(ShellFixture::toastMessages(), toasts);
        QCOMPARE(dialog->entry().lines().size(), 1);
        QCOMPARE(dialog->entry().lines().first().quantity, quantity);
        QCOMPARE(table->model()->index(0, PurchaseLinesModel::quantity).data().toString(),
                 QString::number(quantity));
        // Each tea costs 5, so 7 of them make 35, and a refused edit leaves the total at 10.
        const QString total = Money::fromWhole(5 * quantity).toString();
        QCOMPARE(table->model()->index(0, PurchaseLinesModel::total).data().toString(), total);
        QCOMPARE(field<QLabel>("purchaseSubtotal")->text(), QStringLiteral("Subtotal: ") + total);
        // Saved, the purchase keeps the quantity and the stock follows it.
        click("purchaseSave");
        // The same id comes back, so the opened purchase was updated and not stored as a second
        // one.
        QCOMPARE(saved, QList<qint64>{id});
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(id)->items.first().quantity, quantity);
        // The tea began with a stock of 0, so after the save the stock equals the line's quantity:
        // 7 in the first row, not 2 + 7.
        QCOMPARE(LocalProductService::instance().getProductById(tea)->quantity, quantity);
    }

    void editStartsFromThePurchase() {
        const qint64 tea = addProduct(QStringLiteral("Tea"), 0);
        Purchase purchase = purchaseOfTwoTeas(tea);
        purchase.orderTax = Money::fromWhole(12);
        purchase.discount = Money::fromDouble(2.5);
        purchase.status = QStringLiteral("Checked");
        // Matches the changed amounts: 10 + 12 - 2.5 = 19.5, the total the dialog is expected to
        // show further down.
        purchase.totalAmount = Money::fromDouble(19.5);
        const qint64 id = LocalPurchaseService::instance().addPurchaseWithItems(purchase);
        openDialog(LocalPurchaseService::instance().getPurchaseById(id));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Edit Purchase"));
        QCOMPARE(field<QPushButton>("purchaseSave")->text(), QStringLiteral("Update"));
        QCOMPARE(field("purchaseSupplier")->text(), QStringLiteral("Acme"));
        // The stored date 2024-05-03 is shown with the day first.
        QCOMPARE(field("purchaseDate")->text(), QStringLiteral("03/05/2024"));
        QCOMPARE(field("purchaseReference")->text(), QStringLiteral("INV-4"));
        QCOMPARE(field("purchaseOrderTax")->text(), QStringLiteral("12.0"));
        QCOMPARE(field("purchaseDiscount")->text(), QStringLiteral("2.5"));
        QCOMPARE(field("purchaseShipping")->text(), QStringLiteral("0.0"));
        // A status that is none of the three stays the dialog's own.
        QCOMPARE(field<QComboBox>("purchaseStatus")->currentIndex(), -1);
        QCOMPARE(dialog->status(), QStringLiteral("Checked"));
        QCOMPARE(field<QLabel>("purchaseTotal")->text(), QStringLiteral("Total: 19.50"));
        click("purchaseSave");
        QCOMPARE(saved, QList<qint64>{id});
        // Saving without touching the status box writes the old status back, though the box has
        // nothing selected.
        QCOMPARE(LocalPurchaseService::instance().getPurchaseById(id)->status, QStringLiteral("Checked"));
        QVERIFY(ShellFixture::toastMessages().contains(QStringLiteral("Purchase updated successfully!")));
    }
};

// Supplies a main() with the QApplication that widgets need. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AddPurchaseDialogTest)
#include "add_purchase_dialog_test.moc"
