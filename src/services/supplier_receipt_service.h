#pragma once

#include "core/documents/document_printer.h"
#include "core/values/money.h"
#include "models/supplier_payment_receipt.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QSizeF>
#include <QString>
#include <memory>

class QPaintDevice;
class QPainter;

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

    // The receipt as a document, painted alike onto the PDF writer and the printer.
    static std::shared_ptr<const PagedDocument> receiptDocument(const SupplierPaymentReceipt& receipt);
    // The PDF. Raises AppError when it cannot be written.
    static QByteArray buildPaymentReceipt(const SupplierPaymentReceipt& receipt);
    // Paints the receipt onto the printer the print dialog gives (DocumentPrinter); completes when
    // it is printed or the dialog was cancelled. The page stays A5 whatever paper the dialog
    // proposes. Raises AppError when no printer is set up or printing fails.
    static QCoro::Task<DocumentPrinter::Outcome> printPaymentReceipt(SupplierPaymentReceipt receipt);

    // The one painting routine of the page: the device works at 72 dots per inch (one unit is one
    // point) and (0, 0) is the paper's top-left corner.
    static void paint(QPainter& painter, QPaintDevice* device, const SupplierPaymentReceipt& receipt);

    // "05/03/2025".
    static QString dateText(const QDate& date);
    // Under the balance: who owes whom, as the printed amount shows it.
    static QString balanceCaption(Money balance);
};
