#pragma once

#include "core/shell/app_error.h"
#include "core/documents/document_printer.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <optional>

// Stands in for the print dialog and the printer: keeps each printed document as its PDF, or answers
// a cancelled dialog, or fails as a printer without paper would.
class RecordingDocumentPrinter : public DocumentPrinter {
public:
    static std::shared_ptr<RecordingDocumentPrinter> install() {
        auto printer = std::make_shared<RecordingDocumentPrinter>();
        DocumentPrinter::install(printer);
        return printer;
    }

    QCoro::Task<Outcome> print(std::shared_ptr<const PagedDocument> document) override {
        ++asked;
        if (failure) {
            throw AppError(*failure);
        }
        if (outcome == Outcome::printed) {
            printed.append(document->toPdf());
        }
        co_return outcome;
    }

    Outcome outcome = Outcome::printed;
    std::optional<QString> failure;
    int asked = 0;
    QList<QByteArray> printed;
};
