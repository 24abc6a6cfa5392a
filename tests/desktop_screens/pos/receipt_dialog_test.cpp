/*
 * Checks what the receipt dialog shows for an order, and what its print and download buttons do
 * and report. The dialog takes an order and, for a sale just placed, the cart lines; with no cart
 * lines it works from the lines stored in the order. dialogOrder and dialogLine build the two
 * forms of the same tea, so a test can run either way. Around each test row, init sets up a fresh
 * environment, an empty toast queue and a scripted printer picker that answers in place of the
 * print dialog, and cleanup takes them down and returns the language to English.
 */
#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/busy_button.h"
#include "desktop_screens/pos/receipt_dialog.h"
#include "providers/receipt_provider.h"
#include "support/run_task.h"
#include "support/scripted_printer_picker.h"
#include "support/test_environment.h"
#include "support/toast_texts.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The amounts move with the discount: 25 off the subtotal of 45 gives a total of 20, and the
// change out of 50 becomes 5 + 25 = 30. With 0 they are 45 and 5.
Order dialogOrder(double discount) {
    Order order;
    order.id = 1;
    order.orderNumber = QStringLiteral("ORD1");
    // Left empty so that the dialog has to supply the walk-in name itself.
    order.customerName = QString();
    order.subtotal = Money::fromWhole(45);
    order.discount = Money::fromDouble(discount);
    order.totalAmount = Money::fromDouble(45 - discount);
    order.cashReceived = Money::fromWhole(50);
    order.changeAmount = Money::fromDouble(5 + discount);
    order.paymentMethod = QStringLiteral("Cash");
    order.createdOn = QDateTime(QDate(2024, 12, 31), QTime(23, 5));
    // The line total is 25 and not 3 x 10 = 30, because it already has the same 5 taken off that
    // dialogLine gives as a line discount.
    order.items = {OrderLine::fromJson(
        QJsonObject{{"productName", "Tea"}, {"quantity", 3}, {"price", 10.0}, {"total", 25.0}})};
    return order;
}

CartItem dialogLine(const QString& sku) {
    CartItem line;
    line.product.name = QStringLiteral("Tea");
    line.product.sku = sku;
    line.product.salePrice = Money::fromWhole(10);
    line.quantity = 3;
    // Taken once from the whole line: 3 x 10 - 5 = 25. Were it taken from each piece, the line
    // would come to 15.
    line.lineDiscount = Money::fromWhole(5);
    return line;
}

} // namespace

class ReceiptDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // The environment has to exist first, as the picker below is given a path from it.
        environment.emplace();
        // The tests compare the full list or the number of toasts, so one left from before would
        // make them fail.
        AppNotifier::reset();
        picker = ScriptedPrinterPicker::install(environment->path({}));
    }
    void cleanup() {
        // The language is set for the whole process, so the Urdu of one test would otherwise carry
        // over into the next.
        Lang::setCurrent(AppLanguage::en);
        // The picker is uninstalled before the environment whose path it was given is torn down.
        DocumentPrinter::install(nullptr);
        environment.reset();
    }

    void dates_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // The rows fix the format: the day has no leading zero, while hours and minutes have two
        // digits on a 24-hour clock, so 9:07 in the morning reads 09:07.
        QTest::newRow("new year's eve") << QDateTime(QDate(2024, 12, 31), QTime(23, 5)) << "31 Dec 2024, 23:05";
        QTest::newRow("midnight") << QDateTime(QDate(2025, 3, 1), QTime(0, 0)) << "1 Mar 2025, 00:00";
        QTest::newRow("morning") << QDateTime(QDate(2025, 1, 5), QTime(9, 7)) << "5 Jan 2025, 09:07";
    }

    void dates() {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(ReceiptDialog::formatDate(date), text);
    }

    // The sale's own lines show their SKU and total; a discount row only when there is one.
    void showsTheSale() {
        // One line has a SKU and the other has none, so the dialog has to cope with both in the
        // same receipt.
        ReceiptDialog withLines(dialogOrder(0), QList<CartItem>{dialogLine(QStringLiteral("SVC-17")), dialogLine({})},
                                nullptr);
        const QList<QLabel*> labels = withLines.findChildren<QLabel*>();
        const auto shows = [&labels](const QString& text) {
            // Looks for a part of a label's text, since a label may hold more than the piece
            // searched for.
            return std::any_of(labels.begin(), labels.end(), [&text](QLabel* label) { return label->text().contains(text); });
        };
        QVERIFY(shows(QStringLiteral("SKU: SVC-17")));
        QVERIFY(shows(QStringLiteral("x3")));
        QVERIFY(shows(QStringLiteral("Rs 25.00")));
        // findChild also returns hidden widgets, so this proves that the discount row was not made
        // at all.
        QVERIFY(!withLines.findChild<QLabel*>(QStringLiteral("receiptDiscount")));
        QCOMPARE(withLines.findChild<QLabel*>(QStringLiteral("receiptCustomer"))->text(), QStringLiteral("Walk-in Customer"));

        // Without cart lines the dialog shows a stored order; the discount of 25 leaves 45 - 25 =
        // 20.
        ReceiptDialog stored(dialogOrder(25), std::nullopt, nullptr);
        QCOMPARE(stored.findChild<QLabel*>(QStringLiteral("receiptDiscount"))->text(), QStringLiteral("- Rs 25.00"));
        QCOMPARE(stored.findChild<QLabel*>(QStringLiteral("receiptTotal"))->text(), QStringLiteral("Rs 20.00"));
    }

    // A "Cash In" line charges only its fee: under its name the dialog shows what was paid out and
    // the fee, for the sale just placed and for a stored order alike.
    void transferLineShowsWhatWasPaidOut_data() {
        QTest::addColumn<bool>("saleLines");
        QTest::newRow("the sale just placed") << true;
        QTest::newRow("a stored order") << false;
    }

    void transferLineShowsWhatWasPaidOut() {
        QFETCH(bool, saleLines);
        Order order = dialogOrder(0);
        OrderLine cashIn = OrderLine::fromJson(QJsonObject{{"productName", "Cash In - EasyPaisa"},
                                                           {"quantity", 1},
                                                           {"price", 0.0},
                                                           {"total", 0.0},
                                                           {"type", "service"}});
        // Records 1000 paid out with a fee of zero, which is why the line's price and total are 0
        // as well.
        cashIn.setTransfer(OrderLineTransfer{QStringLiteral("Cash In"), Money::fromWhole(1000), Money()});
        order.items = {cashIn};
        // The cart line carries no transfer, so even for a sale just placed the amount paid out
        // has to come from the order's own line.
        CartItem line;
        line.product.name = QStringLiteral("Cash In - EasyPaisa");
        line.product.sku = QStringLiteral("SVC-1");
        line.product.productType = QStringLiteral("service");
        ReceiptDialog dialog(order, saleLines ? std::optional<QList<CartItem>>(QList<CartItem>{line}) : std::nullopt,
                             nullptr);
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text().contains(QStringLiteral("Cash paid out: Rs 1000.00 | Fee: Rs 0.00"));
        }));
    }

    void printReceipt_data() {
        QTest::addColumn<bool>("saleLines"); // the till's own lines, or a stored order's
        QTest::addColumn<ScriptedPrinterPicker::Answer>("answer");
        QTest::addColumn<QString>("toast"); // none when empty
        QTest::newRow("printed, the sale's lines")
            << true << ScriptedPrinterPicker::Answer::printToFile << "Receipt sent to printer";
        QTest::newRow("printed, a stored order")
            << false << ScriptedPrinterPicker::Answer::printToFile << "Receipt sent to printer";
        QTest::newRow("dialog cancelled") << true << ScriptedPrinterPicker::Answer::cancel << QString();
        // The user agrees to print here, but the file cannot be written, so the outcome is an
        // error toast and no file.
        QTest::newRow("printer does not start") << true << ScriptedPrinterPicker::Answer::unwritableFile
                                                << "Print failed: The printer could not be started";
    }

    // Both buttons wait while the print dialog is up and come back however it ends; only a print the
    // printer took says it was sent, and it is the receipt, as text.
    void printReceipt() {
        QFETCH(bool, saleLines);
        QFETCH(ScriptedPrinterPicker::Answer, answer);
        QFETCH(QString, toast);
        picker->answer = answer;
        // Keeps the scripted dialog open until released is emitted, which gives the test time to
        // look at the buttons while printing is under way. It has to be set before the click.
        picker->hold = true;
        ReceiptDialog dialog(dialogOrder(0),
                             saleLines ? std::optional<QList<CartItem>>(QList<CartItem>{dialogLine({})})
                                       : std::nullopt,
                             nullptr);
        dialog.show();
        QTest::mouseClick(dialog.printButton(), Qt::LeftButton);
        QTRY_COMPARE(picker->asked, 1);
        // The two buttons wait differently: the one that was clicked shows that it is busy, the
        // other is just disabled.
        QVERIFY(dialog.printButton()->isBusy());
        QVERIFY(!dialog.downloadButton()->isEnabled());
        emit picker->released();
        // The dialog goes on after the answer in its own time, so the download button is waited
        // for, and the print button is checked once that one is back.
        QTRY_VERIFY(dialog.downloadButton()->isEnabled());
        QVERIFY(!dialog.printButton()->isBusy());
        QVERIFY(dialog.printButton()->isEnabled());
        // Leaves a moment for a late toast, so that the comparison below proves there is exactly
        // one, or none after a cancel.
        QTest::qWait(50);
        QCOMPARE(toastTexts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(picker->files.size(), answer == ScriptedPrinterPicker::Answer::printToFile ? 1 : 0);
        const QString printed = picker->printedText();
        // Both sides have to agree: with a file the text names the order and the product, and
        // without one it must not.
        QCOMPARE(printed.contains(QStringLiteral("ORD1")) && printed.contains(QStringLiteral("Tea")),
                 !picker->files.isEmpty());
    }

    // A stored order whose lines cannot be read says so when it opens, with its totals, and offers
    // neither print nor save, which would fail.
    void unreadableLinesAreSaidAtOnce() {
        Order order = dialogOrder(0);
        // A word stands where a number belongs. The line can still be put in the order, and the
        // problem shows only when the dialog reads it.
        order.items = {OrderLine::fromJson(QJsonObject{{"productName", "Tea"}, {"quantity", "three"}})};
        ReceiptDialog dialog(order, std::nullopt, nullptr);
        dialog.show();
        const QLabel* note = dialog.findChild<QLabel*>(QStringLiteral("receiptLinesUnreadable"));
        QVERIFY(note);
        QVERIFY(note->isVisible());
        // The brackets hold the reason, so only the fixed text around it and the name of the bad
        // field are checked.
        QVERIFY2(note->text().startsWith(QStringLiteral("The lines of this order cannot be read (")) &&
                     note->text().contains(QStringLiteral("quantity")) &&
                     note->text().endsWith(QStringLiteral("). The receipt cannot be printed or saved.")),
                 qPrintable(note->text()));
        // The total comes from the order and not from its lines, so it still shows when they
        // cannot be read.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("receiptTotal"))->text(), QStringLiteral("Rs 45.00"));
        QVERIFY(!dialog.printButton()->isEnabled());
        QVERIFY(!dialog.downloadButton()->isEnabled());

        // The same order with readable lines is the counterpart: no note, and printing is allowed.
        ReceiptDialog readable(dialogOrder(0), std::nullopt, nullptr);
        QVERIFY(!readable.findChild<QLabel*>(QStringLiteral("receiptLinesUnreadable")));
        QVERIFY(readable.printButton()->isEnabled());
    }

    // A saved file is named in the toast.
    void save() {
        ReceiptDialog dialog(dialogOrder(0), QList<CartItem>{dialogLine({})}, nullptr);
        dialog.show();
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(AppNotifier::queue().toasts().size(), 1);
        const QString message = AppNotifier::queue().toasts().first().message;
        // The file name goes on after the order number, so only its start is compared.
        QVERIFY2(message.startsWith(QStringLiteral("Receipt saved to: ")) && message.contains(QStringLiteral("receipt_ORD1_")),
                 qPrintable(message));
        QVERIFY(dialog.printButton()->isEnabled());
    }

    // In Urdu the order's title, the customer of a sale without one, the payment method and the saved
    // file's toast read in Urdu around the number and path.
    void titleAndSaveInUrdu() {
        // Set before the dialog is made, so that its labels are filled in Urdu.
        Lang::setCurrent(AppLanguage::ur);
        Order order = dialogOrder(0);
        order.customerName = QStringLiteral("Walk in Customer"); // as the till stores it
        ReceiptDialog dialog(order, QList<CartItem>{dialogLine({})}, nullptr);
        dialog.show();
        // The order holds the name without a hyphen, yet the dialog has to show the translation
        // filed under the hyphenated one.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("receiptCustomer"))->text(),
                 Lang::urduTable().value(QStringLiteral("Walk-in Customer")));
        QStringList shown;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            shown << label->text();
        }
        // Compares whole label texts, so a label that merely contains the word would not count.
        QVERIFY(!shown.contains(QStringLiteral("Cash")));
        QVERIFY(shown.contains(Lang::urduTable().value(QStringLiteral("Cash"))));
        const QString title = Lang::urduTable().value(QStringLiteral("Order #%1"));
        // Makes sure that the translation has a place for the order number before it is filled in;
        // a missing entry would fail here.
        QVERIFY(title.contains(QStringLiteral("%1")));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("receiptOrderTitle"))->text(),
                 title.arg(QStringLiteral("ORD1")));
        QTest::mouseClick(dialog.downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(AppNotifier::queue().toasts().size(), 1);
        const QString saved = Lang::urduTable().value(QStringLiteral("Receipt saved to: %1"));
        QVERIFY(saved.endsWith(QStringLiteral("%1")));
        const QString message = AppNotifier::queue().toasts().first().message;
        // chopped(2) drops the %1 and leaves the words before the path, which works only because
        // the placeholder is at the very end, as checked above.
        QVERIFY2(message.startsWith(saved.chopped(2)) && message.contains(QStringLiteral("receipt_ORD1_")),
                 qPrintable(message));
    }

private:
    // Optional so that each test row can have its own: init creates it and cleanup destroys it.
    std::optional<TestEnvironment> environment;
    // Shared with the test so that it can set the answer before a click and read the printed files
    // afterwards.
    std::shared_ptr<ScriptedPrinterPicker> picker;
};

QTEST_MAIN(ReceiptDialogTest)
#include "receipt_dialog_test.moc"
