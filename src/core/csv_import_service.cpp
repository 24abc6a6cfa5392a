/*
 * Provides the shared import service, created on first use, and a product import that ends in an
 * AppError.
 */
#include "core/csv_import_service.h"

#include "core/app_error.h"

CsvImportService& CsvImportService::instance() {
    static CsvImportService service;
    return service;
}

QCoro::Task<CsvImportResult> CsvImportService::importFromCsv() {
    throw AppError(QStringLiteral("Import failed: the CSV import is not part of this build"));
    // Never reached, but co_return makes this a coroutine, so the error is raised on awaiting the
    // task.
    co_return CsvImportResult();
}
