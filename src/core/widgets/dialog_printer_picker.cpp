#include "core/widgets/dialog_printer_picker.h"

#include <QApplication>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

QCoro::Task<bool> DialogPrinterPicker::setUp(QPrinter& printer) {
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("printDialog"));
    // Run modally and answered here: the native dialog of some systems reports no end through the
    // dialog's signals when opened without waiting, and the print would never end. exec() returns
    // however the dialog ends, also when the window under it goes away.
    const int answer = dialog->exec();
    if (dialog) {
        dialog->deleteLater();
    }
    co_return answer == QDialog::Accepted;
}
