/*
 * Holds one printer for the whole process in a function-local static, which install replaces and
 * printWithInstalled uses.
 */
#include "core/documents/document_printer.h"

#include "core/shell/app_error.h"

namespace {

std::shared_ptr<DocumentPrinter>& documentPrinterSlot() {
    static std::shared_ptr<DocumentPrinter> printer;
    return printer;
}

} // namespace

void DocumentPrinter::install(std::shared_ptr<DocumentPrinter> printer) {
    documentPrinterSlot() = std::move(printer);
}

std::shared_ptr<DocumentPrinter> DocumentPrinter::installed() {
    return documentPrinterSlot();
}

QCoro::Task<DocumentPrinter::Outcome>
DocumentPrinter::printWithInstalled(std::shared_ptr<const PagedDocument> document) {
    // This copy of the shared pointer keeps the printer alive while the coroutine waits, even when
    // install replaces it meanwhile.
    const std::shared_ptr<DocumentPrinter> printer = installed();
    if (!printer) {
        throw AppError(QStringLiteral("No printer is set up"));
    }
    const Outcome outcome = co_await printer->print(std::move(document));
    co_return outcome;
}
