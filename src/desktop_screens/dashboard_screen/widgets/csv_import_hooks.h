#pragma once

#include <QCoroTask>
#include <QStringList>
#include <functional>

// What an import of a CSV file did, as the import result dialogs show it: suppliers count stored
// and refused rows ("success", "failed"), purchases count purchases stored whole and their lines
// ("success", "lines"); "total" is what the file held and "errors" the texts of the refused rows.
struct CsvImportSummary {
    int success = 0;
    int failed = 0;
    int lines = 0;
    int total = 0;
    QStringList errors;
};

// How the purchase list and the suppliers screen import a CSV file: each runs the import that is
// set here, which asks the user for the file, stores what it reads and answers its summary, or
// raises AppError ("No file selected" when the user chooses none). Until an import is set, the
// buttons raise that the import is not available.
class CsvImportHooks {
public:
    using Import = std::function<QCoro::Task<CsvImportSummary>()>;

    static Import purchases();
    static Import suppliers();
    static void setPurchases(Import import);
    static void setSuppliers(Import import);
};
