#include "core/widgets/system_document_printer.h"

#include "core/shell/app_error.h"
#include "core/widgets/dialog_printer_picker.h"

#include <QPrinter>

SystemDocumentPrinter::SystemDocumentPrinter(std::shared_ptr<PrinterPicker> picker)
    : _picker(picker ? std::move(picker) : std::make_shared<DialogPrinterPicker>()) {}

void SystemDocumentPrinter::installIfNone() {
    if (!DocumentPrinter::installed()) {
        DocumentPrinter::install(std::make_shared<SystemDocumentPrinter>());
    }
}

void SystemDocumentPrinter::printOn(QPrinter& printer, const PagedDocument& document) {
    printer.setFullPage(true);
    // One unit is one point, as on the PDF writer; the printer scales to its own dots.
    printer.setResolution(72);
    document.paintOn(printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        throw AppError(QStringLiteral("The printer did not take the document"));
    }
}

QCoro::Task<DocumentPrinter::Outcome>
SystemDocumentPrinter::print(std::shared_ptr<const PagedDocument> document) {
    // Kept for the whole wait, even if this printer is replaced meanwhile.
    const std::shared_ptr<PrinterPicker> picker = _picker;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document->title());
    printer.setResolution(72);
    printer.setPageLayout(PagedDocument::pageLayout(document->pageSize(printer)));
    const bool chosen = co_await picker->setUp(printer);
    if (!chosen) {
        co_return Outcome::cancelled;
    }
    printOn(printer, *document);
    co_return Outcome::printed;
}
