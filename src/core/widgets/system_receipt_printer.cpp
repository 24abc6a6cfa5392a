/*
 * Opens the receipt PDF from memory, lets the user pick a printer in a dialog that does not block
 * the event loop, then renders each page to an image and draws it on that printer. The coroutine
 * is suspended while the dialog is open, and its frame keeps the buffer, document and printer
 * alive until then.
 */
#include "core/widgets/system_receipt_printer.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroSignal>
#include <QDebug>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

void SystemReceiptPrinter::installIfNone() {
    if (!ReceiptService::hasPrinter()) {
        ReceiptService::setPrinter(std::make_shared<SystemReceiptPrinter>());
    }
}

QCoro::Task<bool> SystemReceiptPrinter::print(QByteArray pdf) {
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto document = std::make_shared<QPdfDocument>();
    // The document reads from the buffer, so the buffer is declared first and therefore destroyed
    // last.
    document->load(buffer.get());
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1) {
        qWarning().noquote() << "❌ The receipt could not be opened for printing";
        co_return false;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("Document"));
    printer->setPageSize(QPageSize(document->pagePointSize(0), QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (result != QDialog::Accepted) {
        co_return true; // a cancelled dialog is no failure
    }
    QPainter painter;
    if (!painter.begin(printer.get())) {
        qWarning().noquote() << "❌ The printer could not be started";
        co_return true;
    }
    for (int page = 0; page < document->pageCount(); ++page) {
        // Beginning the painter already opened the first page, so only later pages ask for a new
        // one.
        if (page > 0) {
            printer->newPage();
        }
        const QRect target = painter.viewport();
        const QSizeF points = document->pagePointSize(page);
        // A page of 420 x 595 points on a 2480 x 3508 viewport becomes 2476 x 3508, undistorted.
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        const QImage image = document->render(page, size);
        painter.drawImage(QRect(target.topLeft(), size), image);
    }
    painter.end();
    co_return true;
}
