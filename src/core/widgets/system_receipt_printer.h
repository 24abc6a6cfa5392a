#pragma once

#include "services/receipt_service.h"

// Prints a receipt through the system print dialog: each page of the PDF is rendered (QtPdf) at the
// printer's resolution and drawn onto the printer's page, under the job name "Document".
class SystemReceiptPrinter : public ReceiptPrinter {
public:
    QCoro::Task<bool> print(QByteArray pdf) override;

    // Makes this the receipts' printer unless one is set already.
    static void installIfNone();
};
