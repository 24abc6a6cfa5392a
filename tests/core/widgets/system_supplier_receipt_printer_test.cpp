#include "core/widgets/system_supplier_receipt_printer.h"
#include "support/pdf_pages.h"

#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Where the first page's text stands, in points from the paper's top-left corner.
QRectF printedTextBounds(const QByteArray& pdf) {
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.getAllText(0).boundingRectangle();
}

} // namespace

// What the print dialog hands over is printed as the receipt's own A5 page, painted by the same
// routine as the PDF.
class SystemSupplierReceiptPrinterTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void printsTheReceiptOnA5WhateverPaperWasChosen_data() {
        QTest::addColumn<int>("proposedPaper");
        QTest::newRow("A4") << static_cast<int>(QPageSize::A4);
        QTest::newRow("Letter") << static_cast<int>(QPageSize::Letter);
        QTest::newRow("A5") << static_cast<int>(QPageSize::A5);
    }

    void printsTheReceiptOnA5WhateverPaperWasChosen() {
        QFETCH(int, proposedPaper);
        SupplierPayment payment;
        payment.amount = 1500;
        payment.paymentDate = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        payment.purchaseId = 12;
        Settings shop;
        shop.companyName = QStringLiteral("Bright Mart");
        SupplierBalance balance;
        balance.purchased = 100;
        balance.paid = 220;
        const SupplierPaymentReceipt receipt =
            SupplierPaymentReceipt::of(balance, payment, shop, QStringLiteral("Kamran Traders"));

        const QString path = folder.filePath(QStringLiteral("printed_%1.pdf").arg(proposedPaper));
        {
            // As the dialog leaves it: the printer's own resolution and the paper the user picked.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(proposedPaper)));
            printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
            SystemSupplierReceiptPrinter::printOn(printer, receipt);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray printedPdf = file.readAll();
        const PdfPages printed = readPdf(printedPdf);
        QCOMPARE(printed.count(), 1);
        // A5, to the point the printer's page box is written in.
        QVERIFY2(std::abs(printed.sizes.first().width() - 419.53) < 1,
                 qPrintable(QString::number(printed.sizes.first().width())));
        QVERIFY2(std::abs(printed.sizes.first().height() - 595.28) < 1,
                 qPrintable(QString::number(printed.sizes.first().height())));
        const QByteArray documentPdf = SupplierReceiptService::buildPaymentReceipt(receipt);
        QCOMPARE(printed.allText(), readPdf(documentPdf).allText());
        // Where the document has it: no margin of the chosen paper moves the page.
        const QRectF printedBounds = printedTextBounds(printedPdf);
        const QRectF documentBounds = printedTextBounds(documentPdf);
        QVERIFY2(std::abs(printedBounds.left() - documentBounds.left()) < 1 &&
                     std::abs(printedBounds.top() - documentBounds.top()) < 1 &&
                     std::abs(printedBounds.bottom() - documentBounds.bottom()) < 1,
                 qPrintable(QStringLiteral("%1,%2 to %3 against %4,%5 to %6")
                                .arg(printedBounds.left())
                                .arg(printedBounds.top())
                                .arg(printedBounds.bottom())
                                .arg(documentBounds.left())
                                .arg(documentBounds.top())
                                .arg(documentBounds.bottom())));
        QVERIFY(printed.allText().contains(QStringLiteral("(supplier owes us)")));
    }
};

QTEST_MAIN(SystemSupplierReceiptPrinterTest)
#include "system_supplier_receipt_printer_test.moc"
