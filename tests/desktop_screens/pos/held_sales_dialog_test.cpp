/*
 * Checks how the till parks a sale and lists it again. A cart filled in PosProvider is moved by
 * HeldSalesProvider into the local held_carts table, either directly or through HoldSaleDialog,
 * and HeldSalesDialog reads its rows from there, deletes them or asks for one to be resumed. Every
 * case gets a fresh environment and database. The language and the window size are process-wide,
 * so cleanup() puts them back.
 */
#include "core/localization/app_font.h"
#include "core/localization/app_language.h"
#include "core/values/money_text.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/hold_sale_dialog.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "services/database/database_service.h"
#include "services/local_held_cart_service.h"
#include "services/local_product_service.h"
#include "support/language_rows.h"
#include "support/stock_rows.h"
#include "support/toast_texts.h"
#include "support/test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

namespace {

// Reads the product back after adding it, so the cart gets it with the id and price the database
// holds. The dereference relies on the row having been added in the same expression.
Product heldDialogProduct(const QString& name) {
    return *LocalProductService::instance().getProductById(addProduct(name, 10));
}

} // namespace

class HeldSalesDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The environment must exist before the database is asked for, so that the database belongs to
    // this case.
    void init() {
        _environment.emplace();
        DatabaseService::instance().database();
    }
    // Also runs after a failed row, which may have stopped while still in Urdu or at the smaller
    // window size.
    void cleanup() {
        _environment.reset();
        Lang::setCurrent(AppLanguage::en);
        DesignScale::instance().setWindowSize(QSize(1440, 1024));
    }

    // The title is the first of these that has text: the trimmed label, the customer's name, then
    // "Sale #" with the id. A label of blanks alone counts as none.
    void rowTitles_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QVariant>("customer");
        QTest::addColumn<QString>("title");
        QTest::newRow("label trimmed") << false << QVariant(QStringLiteral(" Table 5 "))
                                       << QVariant(QStringLiteral("Sana Mir")) << QStringLiteral("Table 5");
        QTest::newRow("blank label, customer")
            << false << QVariant(QStringLiteral("  ")) << QVariant(QStringLiteral("Sana Mir"))
            << QStringLiteral("Sana Mir");
        QTest::newRow("nothing") << false << QVariant() << QVariant() << QStringLiteral("Sale #12");
        // Takes the expected text from the translation table, so a reworded translation does not
        // break the row.
        QTest::newRow("nothing, Urdu") << true << QVariant() << QVariant()
                                       << Lang::urduTable().value(QStringLiteral("Sale #%1")).arg(12);
        QTest::newRow("label, Urdu") << true << QVariant(QStringLiteral("Table 5")) << QVariant()
                                     << QStringLiteral("Table 5");
    }

    void rowTitles() {
        QFETCH(bool, urdu);
        QFETCH(QVariant, label);
        QFETCH(QVariant, customer);
        QFETCH(QString, title);
        // Checks the expected value itself: a title with a % left in it and no 12 would have an
        // unfilled placeholder.
        QVERIFY(title.contains(QLatin1String("12")) || !title.contains(QLatin1Char('%')));
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        const QVariantMap row{{"id", 12}, {"label", label}, {"customerName", customer}};
        QCOMPARE(HeldSalesDialog::titleOf(row), title);
    }

    // Under the title, the number of lines (one line is "1 item") and the total, in the language
    // chosen.
    void rowSubtitles_data() {
        QTest::addColumn<bool>("urdu");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("subtitle"); // in English, to be filled with the lines and the total
        QTest::newRow("one line") << false << 1 << "%1 item • %2";
        QTest::newRow("two lines") << false << 2 << "%1 items • %2";
        QTest::newRow("one line, Urdu") << true << 1 << "%1 item • %2";
        QTest::newRow("two lines, Urdu") << true << 2 << "%1 items • %2";
    }

    void rowSubtitles() {
        QFETCH(bool, urdu);
        QFETCH(int, lines);
        QFETCH(QString, subtitle);
        PosProvider pos;
        HeldSalesProvider held(pos);
        for (int line = 0; line < lines; ++line) {
            pos.addToCart(heldDialogProduct(QStringLiteral("Item %1").arg(line)));
        }
        // Three pieces of the first product make the number of pieces differ from the number of
        // lines, so "1 item" can only be a count of lines.
        pos.updateQuantity(0, 3);
        QVERIFY(held.holdCurrentCart(QStringLiteral("Table 5")));
        Lang::setCurrent(urdu ? AppLanguage::ur : AppLanguage::en);
        // Built after the language is set, because the rows get their text when the dialog is
        // constructed.
        HeldSalesDialog dialog(held);
        const QString shown = inLanguage(urdu, subtitle);
        // Each product costs 15. The first line has three pieces and the others one, so the total
        // is 15 × (lines + 2): 45 for one line, 60 for two.
        const QString total = MoneyText::shown(Money::fromWhole(15 * (lines + 2)));
        QCOMPARE(dialog.table()->item(0, 0)->text(),
                 QStringLiteral("Table 5\n") + shown.arg(QString::number(lines), total));
    }

    // A row is as tall as its two lines need as they are drawn: a line of Urdu is drawn in the taller
    // Arabic face, and a row cut to the English height hid the line under the title.
    void rowsHoldBothLines_data() { addLanguageRows(); }

    void rowsHoldBothLines() {
        QFETCH(bool, urdu);
        const AppLanguage language = urdu ? AppLanguage::ur : AppLanguage::en;
        Lang::setCurrent(language);
        // The smaller of the screens the till is used on.
        DesignScale::instance().setWindowSize(QSize(1366, 768));
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldDialogProduct(QStringLiteral("Tea")));
        QVERIFY(held.holdCurrentCart({}));
        HeldSalesDialog dialog(held);
        QTableWidget* table = dialog.table();
        // The program's font: a Latin face first, the Arabic script falling to the Urdu faces.
        table->setFont(AppFont::fontFor(language, QFont(QStringLiteral("Noto Sans"), 9)));
        // The constructor filled the table before the font was changed, so it is read again for
        // the rows to be sized with the new one.
        dialog.reload();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QModelIndex title = table->model()->index(0, HeldSalesDialog::titleColumn);
        // Rebuilds the option a view hands to its delegate, with the table's font, the cell's real
        // width and wrapping on, so that sizeHint() returns the height the text needs when drawn.
        // The cell's rectangle is taken after the window is exposed, when the columns have been
        // laid out.
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.font = table->font();
        option.rect = table->visualRect(title);
        option.features |= QStyleOptionViewItem::WrapText;
        const int needed = table->itemDelegate()->sizeHint(option, title).height();
        QVERIFY2(table->rowHeight(0) >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(table->rowHeight(0)).arg(needed)));
    }

    // The Hold chip: the typed label goes with the cart; cancelling parks nothing.
    void holdChipAsksForTheLabel() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldDialogProduct(QStringLiteral("Tea")));
        QWidget panel;
        panel.show();
        // A field has focus only inside the active window, so the focus check below depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        // Returns while the dialog is still open, which lets the test find it among the panel's
        // children and work its buttons.
        HoldSaleDialog::holdSale(&panel, held);
        auto* dialog = panel.findChild<HoldSaleDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->labelField()->hasFocus());
        dialog->findChild<QPushButton*>(QStringLiteral("holdCancelButton"))->click();
        QCOMPARE(pos.itemCount(), 1);
        // The cancelled dialog must be gone before the next one opens, or findChild() could return
        // the old one.
        QTRY_VERIFY(!panel.findChild<HoldSaleDialog*>());

        HoldSaleDialog::holdSale(&panel, held);
        dialog = panel.findChild<HoldSaleDialog*>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->labelField(), QStringLiteral("Table 5"));
        dialog->findChild<QPushButton*>(QStringLiteral("holdConfirmButton"))->click();
        QCOMPARE(pos.itemCount(), 0);
        QCOMPARE(held.getHeldCarts().at(0).value("label").toString(), QStringLiteral("Table 5"));
    }

    // Deleting from the list reads it again; the last one leaves "No held sales.".
    void dialogListsDeletesAndResumes() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        pos.addToCart(heldDialogProduct(QStringLiteral("Tea")));
        QVERIFY(held.holdCurrentCart(QStringLiteral("first")));
        // The first hold emptied the cart, so this sale has only Milk in it. It gets a customer
        // and no label, and is therefore titled "Sana Mir".
        pos.addToCart(heldDialogProduct(QStringLiteral("Milk")));
        pos.setCustomer(customer());
        QVERIFY(held.holdCurrentCart({}));

        HeldSalesDialog dialog(held);
        QCOMPARE(dialog.table()->rowCount(), 2);
        // The sale held last is listed first. Only the start of the text is compared;
        // rowSubtitles() covers the totals.
        QVERIFY(dialog.table()->item(0, 0)->text().startsWith(QStringLiteral("Sana Mir\n1 item • Rs ")));
        QVERIFY(dialog.table()->item(1, 0)->text().startsWith(QStringLiteral("first\n")));

        QSignalSpy resumed(&dialog, &HeldSalesDialog::resumeRequested);
        // Emitting the table's signal stands in for a click, so the dialog need not be shown or
        // laid out.
        emit dialog.table()->cellClicked(1, HeldSalesDialog::resumeColumn);
        QCOMPARE(resumed.size(), 1);
        // The signal carries the id of the held sale, not its row, which changes as sales are
        // deleted.
        QCOMPARE(resumed.at(0).at(0).toLongLong(), dialog.idAt(1));

        emit dialog.table()->cellClicked(0, HeldSalesDialog::deleteColumn);
        QCOMPARE(dialog.table()->rowCount(), 1);
        QCOMPARE(held.heldCount(), 1);
        // Row 0 again: after the first deletion the remaining sale moved up from row 1.
        emit dialog.table()->cellClicked(0, HeldSalesDialog::deleteColumn);
        // The dialog is never shown here, so isVisible() would be false for both widgets.
        // isHidden() tells which of them was hidden on purpose.
        QVERIFY(dialog.table()->isHidden());
        QVERIFY(!dialog.emptyText()->isHidden());
        QCOMPARE(dialog.emptyText()->text(), QStringLiteral("No held sales."));
        QCOMPARE(LocalHeldCartService::instance().count(), 0);
    }

    // Resuming a sale held with an amount the till no longer takes (a label's figure in its price)
    // says why it is not resumed; the till and the held sale stay as they were.
    void aHeldSaleTheTillRefusesSaysWhy() {
        // The toast queue outlives a case and init() does not clear it, while the comparison below
        // expects exactly one message.
        AppNotifier::reset();
        // Written straight into the table as JSON, so the price gets to the resume step without
        // passing through a cart first. With a quantity of 1 the total passed last equals the
        // custom price.
        LocalHeldCartService::instance().insert(
            QStringLiteral(R"({"items":[{"product":{"name":"Tea","sku":"T","salePrice":100},"quantity":1,)"
                           R"("customPrice":8961234953000}]})"),
            std::nullopt, std::nullopt, 1, std::nullopt, 8961234953000.0);
        PosProvider pos;
        HeldSalesProvider held(pos);
        // Something has to be in the cart to show that a refused resume neither clears nor
        // replaces it.
        pos.addToCart(heldDialogProduct(QStringLiteral("Milk")));
        QWidget panel;
        panel.show();
        // A dialog built on its own only emits resumeRequested and leaves the sale held. Opened
        // this way, the same click goes on to the attempt that is refused.
        HeldSalesDialog::showHeldSales(&panel, held);
        auto* dialog = panel.findChild<HeldSalesDialog*>();
        QVERIFY(dialog);

        emit dialog->table()->cellClicked(0, HeldSalesDialog::resumeColumn);

        QCOMPARE(toastTexts(), QStringList{QStringLiteral("Rs 8961234953000.00 is not taken: the till takes "
                                                          "amounts below Rs 10000000.00")});
        QCOMPARE(pos.itemCount(), 1);
        QCOMPARE(pos.cartItems().first().product.name, QStringLiteral("Milk"));
        QCOMPARE(LocalHeldCartService::instance().count(), 1);
    }

    // A list that cannot be read says so and why, in place of the progress mark.
    void unreadableListSaysWhy() {
        PosProvider pos;
        HeldSalesProvider held(pos);
        // Dropped after the provider is built and before the dialog reads the list, so the failure
        // is a real SQLite error whose text ends up in the message. The next case has a new
        // database.
        DatabaseService::db().exec("DROP TABLE held_carts");
        HeldSalesDialog dialog(held);
        dialog.show();
        QVERIFY(dialog.table()->isHidden());
        QVERIFY(dialog.emptyText()->isVisible());
        QCOMPARE(dialog.emptyText()->text(),
                 QStringLiteral("The held sales could not be read: no such table: held_carts"));
        // The progress mark is known here only by its text, so every label is looked at; one that
        // is hidden may still hold the mark.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            QVERIFY2(label->isHidden() || label->text() != QStringLiteral("…"), "the progress mark stays");
        }
    }

private:
    // First and last name together give the "Sana Mir" that the list shows for a sale without a
    // label.
    static Customer customer() {
        Customer customer;
        customer.id = 7;
        customer.firstName = QStringLiteral("Sana");
        customer.lastName = QStringLiteral("Mir");
        return customer;
    }

    // Optional so that init() and cleanup() can create and destroy it around each row, instead of
    // once with the test object.
    std::optional<TestEnvironment> _environment;
};

QTEST_MAIN(HeldSalesDialogTest)
#include "held_sales_dialog_test.moc"
