/*
 * Holds one replaceable import function each for purchases and suppliers, shared by the whole
 * program. Until a setter installs another, the getters return a fallback whose task fails with an
 * error.
 */
#include "desktop_screens/dashboard_screen/widgets/csv_import_hooks.h"

#include "core/app_error.h"

namespace {
QCoro::Task<CsvImportSummary> importNotAvailable() {
    throw AppError(QStringLiteral("CSV import is not available in this version yet."));
    // Never reached, but it makes the function a coroutine, so the error surfaces where the task
    // is awaited, not at the call.
    co_return CsvImportSummary();
}

CsvImportHooks::Import& purchaseImport() {
    static CsvImportHooks::Import import = &importNotAvailable;
    return import;
}

CsvImportHooks::Import& supplierImport() {
    static CsvImportHooks::Import import = &importNotAvailable;
    return import;
}
} // namespace

CsvImportHooks::Import CsvImportHooks::purchases() {
    return purchaseImport();
}

CsvImportHooks::Import CsvImportHooks::suppliers() {
    return supplierImport();
}

void CsvImportHooks::setPurchases(Import import) {
    // An empty function restores the fallback, so the getter's result can always be called.
    purchaseImport() = import ? std::move(import) : Import(&importNotAvailable);
}

void CsvImportHooks::setSuppliers(Import import) {
    supplierImport() = import ? std::move(import) : Import(&importNotAvailable);
}
