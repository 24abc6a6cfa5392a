#pragma once

#include "core/shell/app_error.h"
#include "models/csv_import_result.h"

#include <utility>

// A failure that ended an import once its batches had begun (a full disk, a lost transaction): its
// text says what failed and how far the file got, and it carries what the batches committed before
// it stored, so that the import's result can still be shown with the failure.
class CsvImportStopped : public AppError {
public:
    CsvImportStopped(QString message, CsvImportResult kept)
        : AppError(std::move(message))
        , _kept(std::move(kept)) {}

    const CsvImportResult& kept() const noexcept { return _kept; }

private:
    CsvImportResult _kept;
};
