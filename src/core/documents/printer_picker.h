#pragma once

#include <QCoroTask>

class QPrinter;

// Lets the user choose where a document is printed. The program shows the system print dialog;
// tests put a picker of their own in its place.
class PrinterPicker {
public:
    virtual ~PrinterPicker() = default;

    // Sets the printer up as the user chooses (the printer, or a file; paper, copies); false when
    // the user cancels. The printer comes named after the document, with its page proposed. Raises
    // AppError when the dialog cannot be shown.
    virtual QCoro::Task<bool> setUp(QPrinter& printer) = 0;
};
