/*
 * Asks for a printer in a dialog, then has SupplierReceiptService paint the receipt onto it
 * directly. The page setup is made twice: in print, so that the dialog opens with it, and in
 * printOn, because the dialog may have changed the printer.
 */
#include "core/widgets/system_supplier_receipt_printer.h"

#include "core/app_error.h"
#include "services/receipt_sheet.h"

#include <QApplication>
#include <QCoroSignal>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

void SystemSupplierReceiptPrinter::installIfNone() {
    if (!SupplierReceiptService::hasPrinter()) {
        SupplierReceiptService::setPrinter(std::make_shared<SystemSupplierReceiptPrinter>());
    }
}

void SystemSupplierReceiptPrinter::printOn(QPrinter& printer, const SupplierPaymentReceipt& receipt) {
    printer.setFullPage(true);
    // At 72 dots per inch one painter unit is one point. This and the layout must be set before
    // the painter begins, as neither can change during a print job.
    printer.setResolution(72);
    if (!printer.setPageLayout(ReceiptSheet::pageLayout(SupplierReceiptService::pageSize()))) {
        throw AppError(QStringLiteral("The printer does not take an A5 page"));
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw AppError(QStringLiteral("The printer could not be started"));
    }
    SupplierReceiptService::paint(painter, &printer, receipt);
    painter.end();
}

QCoro::Task<> SystemSupplierReceiptPrinter::print(QByteArray pdf, SupplierPaymentReceipt receipt) {
    Q_UNUSED(pdf) // the page is painted again on the printer, in the printer's own terms
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Supplier payment receipt"));
    printer->setPageLayout(ReceiptSheet::pageLayout(SupplierReceiptService::pageSize()));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The answer arrives with the signal, so the dialog is not touched after it closes and deletes
    // itself.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted) {
        co_return; // a cancelled dialog is no failure
    }
    // An AppError raised here leaves through the coroutine to whoever awaits it.
    printOn(*printer, receipt);
}
