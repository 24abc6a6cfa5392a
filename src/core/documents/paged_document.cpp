/*
 * Drives the painting of a document, either onto a device it is given or into a PDF held in
 * memory. paintOn asks the subclass for the page size, sets it on the device, starts the painter
 * and calls paint. toPdf takes the same route with a QPdfWriter, then corrects the finished bytes
 * with the size that paintOn returned.
 */
#include "core/documents/paged_document.h"

#include "core/shell/app_error.h"

#include <QBuffer>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

QPageLayout PagedDocument::pageLayout(const QSizeF& size) {
    // ExactMatch keeps Qt from replacing the size with a standard one close to it.
    return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void PagedDocument::writeExactMediaBoxes(QByteArray& pdf, const QSizeF& size) {
    const QByteArray key("/MediaBox [0 0 ");
    const QByteArray exact =
        QByteArray::number(size.width(), 'f', 6) + ' ' + QByteArray::number(size.height(), 'f', 6);
    qsizetype at = pdf.indexOf(key);
    while (at >= 0) {
        const qsizetype start = at + key.size();
        const qsizetype end = pdf.indexOf(']', start);
        if (end < 0) {
            return;
        }
        // Only a box whose text is as long as the new one is overwritten: "227.000000 500.000000"
        // and "226.771654 500.000000" both have 21 characters. A box of another length stays as it
        // is.
        if (pdf.mid(start, end - start).trimmed().size() == exact.size()) {
            pdf.replace(start, exact.size(), exact);
        }
        at = pdf.indexOf(key, end);
    }
}

QSizeF PagedDocument::paintOn(QPagedPaintDevice& device) const {
    const QString what = device.devType() == QInternal::Printer ? QStringLiteral("The printer")
                                                                : QStringLiteral("The PDF writer");
    const QSizeF size = pageSize(device);
    // Comes before begin, because the first page opens with the layout set at that moment.
    if (!device.setPageLayout(pageLayout(size))) {
        throw AppError(what + QStringLiteral(" refused the page size"));
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        throw AppError(what + QStringLiteral(" could not be started"));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // English and left to right whatever the interface shows.
    painter.setLayoutDirection(Qt::LeftToRight);
    paint(painter, device);
    // Ended by hand because the painter's destructor would drop the result, and with it a failure
    // to finish.
    if (!painter.end()) {
        throw AppError(what + QStringLiteral(" did not finish the document"));
    }
    return size;
}

QByteArray PagedDocument::toPdf() const {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSizeF size;
    {
        // The scope ends the writer before the buffer it writes to is read.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Vazurir"));
        writer.setTitle(title());
        size = paintOn(writer);
    }
    if (buffer.data().isEmpty()) {
        throw AppError(QStringLiteral("The PDF came out empty"));
    }
    QByteArray pdf = buffer.data();
    writeExactMediaBoxes(pdf, size);
    return pdf;
}
