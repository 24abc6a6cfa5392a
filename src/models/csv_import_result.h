#pragma once

#include <QStringList>

// What an import did. Products and suppliers count "success" and "failed"; purchases count
// "success" (purchases stored whole) and "lines" (their lines). "total" is what was read from the
// file; "errors" the texts of the refused rows or groups, in file order.
struct CsvImportResult {
    int success = 0;
    int failed = 0;
    int lines = 0;
    int total = 0;
    QStringList errors;
};
