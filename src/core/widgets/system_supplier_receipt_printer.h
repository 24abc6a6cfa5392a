#pragma once

#include "services/supplier_receipt_service.h"

class QPrinter;

// Prints supplier receipts through the system print dialog. The page is painted onto the printer
// by the same routine that writes the PDF, so the print is the document, drawn as text and lines.
class SystemSupplierReceiptPrinter : public SupplierReceiptPrinter {
public:
    QCoro::Task<> print(QByteArray pdf, SupplierPaymentReceipt receipt) override;

    // Makes this the supplier receipts' printer unless one is set already.
    static void installIfNone();

    // Puts the receipt on the printer: an A5 page without margins whatever paper the dialog
    // proposed, painted in points. Raises AppError when the printer does not start.
    static void printOn(QPrinter& printer, const SupplierPaymentReceipt& receipt);
};
