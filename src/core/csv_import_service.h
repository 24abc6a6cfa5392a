#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// What an import did: "total" rows read, "success" and "failed", and the texts of the refused rows.
struct CsvImportResult {
    int success = 0;
    int failed = 0;
    int lines = 0;
    int total = 0;
    QStringList errors;
};

// The CSV import of products, as far as the product creation screen calls it. The catalogue's import
// and export work brings the import itself; until then it refuses.
class CsvImportService {
public:
    static CsvImportService& instance();

    // Products: pick, read, store. Every failure is raised as "Import failed: " and its cause.
    QCoro::Task<CsvImportResult> importFromCsv();

private:
    CsvImportService() = default;
};
