#pragma once

#include "core/money.h"
#include "models/supplier_payment_receipt.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;
class QPaintDevice;

// Prints a finished supplier payment receipt. The program's own shows the system print dialog;
// tests put one of their own in its place (SupplierReceiptService::setPrinter).
class SupplierReceiptPrinter {
public:
    virtual ~SupplierReceiptPrinter() = default;
    // Offers the receipt, its PDF and the content it was painted from, in the print dialog and
    // completes once the dialog has closed, printed or cancelled. Raises AppError when the dialog
    // cannot be shown or the printer does not start.
    virtual QCoro::Task<> print(QByteArray pdf, SupplierPaymentReceipt receipt) = 0;
};

// The receipt of one payment made to a supplier: one A5 portrait page (419.53 × 595.28 pt) with
// 24 pt margins, in English whatever the interface language, in the writer's default font. From
// the top: the shop's name (bold 18 pt; "Vazurir POS" without one), address and phone (9 pt, each
// only when set), the title (bold 12 pt), a rule, the rows "Receipt #", "Date", "Paid to",
// "Method" and, for a payment on a bill, "Against purchase" (10 pt labels, bold values at the
// right), the boxed amount paid, the balance after the payment with its direction, the note, and
// at the page's foot two 110 pt signature lines, "Received by" and "Authorised by". Amounts have
// two decimals, no grouping and no currency. Long texts wrap and are cut short with "…" rather
// than leave the page.
class SupplierReceiptService {
public:
    static constexpr double pageWidth = 419.53;
    static constexpr double pageHeight = 595.28;
    static constexpr double margin = 24;
    static QSizeF pageSize() { return QSizeF(pageWidth, pageHeight); }

    // The PDF. Raises AppError when it cannot be written.
    static QByteArray buildPaymentReceipt(const SupplierPaymentReceipt& receipt);
    // Builds the PDF and hands it to the printer; completes when the print dialog has closed.
    // Raises AppError when the document cannot be built, no printer is set up or printing fails.
    static QCoro::Task<> printPaymentReceipt(SupplierPaymentReceipt receipt);

    // The one painting routine of the page, for the PDF writer and the printer alike: the device
    // works at 72 dots per inch (one unit is one point) and (0, 0) is the paper's top-left corner.
    static void paint(QPainter& painter, QPaintDevice* device, const SupplierPaymentReceipt& receipt);

    // "05/03/2025".
    static QString dateText(const QDate& date);
    // Under the balance: who owes whom, as the printed amount shows it.
    static QString balanceCaption(Money balance);

    // The printer of every supplier receipt; the ledger screen sets up the system print dialog
    // unless one is set.
    static void setPrinter(std::shared_ptr<SupplierReceiptPrinter> printer);
    static bool hasPrinter();
};
