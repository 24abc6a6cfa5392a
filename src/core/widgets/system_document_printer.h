#pragma once

#include "core/documents/document_printer.h"
#include "core/documents/printer_picker.h"

#include <memory>

class QPrinter;

// Prints documents where the user chooses in the print dialog. Each page is painted straight onto
// the printer by the document's own routine, in the document's page size whatever paper the
// dialog proposed; nothing is drawn as a page picture.
class SystemDocumentPrinter : public DocumentPrinter {
public:
    // The system print dialog unless another picker is given.
    explicit SystemDocumentPrinter(std::shared_ptr<PrinterPicker> picker = nullptr);

    QCoro::Task<Outcome> print(std::shared_ptr<const PagedDocument> document) override;

    // Makes one with the system print dialog the printer of every document, unless one is set.
    static void installIfNone();

    // Puts the document on the printer: its own pages without margins, painted in points. Raises
    // AppError when the printer does not start or reports a failure.
    static void printOn(QPrinter& printer, const PagedDocument& document);

private:
    std::shared_ptr<PrinterPicker> _picker;
};
