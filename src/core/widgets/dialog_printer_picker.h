#pragma once

#include "core/documents/printer_picker.h"

// The system print dialog, in front of the program's active window.
class DialogPrinterPicker : public PrinterPicker {
public:
    QCoro::Task<bool> setUp(QPrinter& printer) override;
};
