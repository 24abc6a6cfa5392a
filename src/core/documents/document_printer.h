#pragma once

#include "core/documents/paged_document.h"

#include <QCoroTask>
#include <memory>

// Puts documents on paper. The screens install the one that shows the system print dialog; tests
// put their own in its place.
class DocumentPrinter {
public:
    enum class Outcome {
        printed,   // the printer took the whole document
        cancelled, // the user closed the print dialog without printing
    };

    virtual ~DocumentPrinter() = default;

    // Asks where the document goes and paints it there. Raises AppError when the dialog cannot be
    // shown, the printer does not start or does not take the document.
    virtual QCoro::Task<Outcome> print(std::shared_ptr<const PagedDocument> document) = 0;

    // The printer of every document, or none until one is installed.
    static void install(std::shared_ptr<DocumentPrinter> printer);
    static std::shared_ptr<DocumentPrinter> installed();

    // Prints through the installed printer. Raises AppError when none is installed.
    static QCoro::Task<Outcome> printWithInstalled(std::shared_ptr<const PagedDocument> document);
};
