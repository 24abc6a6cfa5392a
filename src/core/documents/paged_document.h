#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// A printed document that one routine paints onto any paged device: the PDF writer when it is
// saved, the printer when it is printed. Units are points: the device works at 72 dots per inch,
// its pages have no margins and (0, 0) is the paper's top-left corner. Nothing is drawn as a page
// picture; text and lines stay text and lines on both.
class PagedDocument {
public:
    virtual ~PagedDocument() = default;

    // The name a print job of it carries, and the title of its PDF.
    virtual QString title() const = 0;
    // The size of its pages in points, measured with the device's fonts where the content decides
    // it (a roll as long as its lines).
    virtual QSizeF pageSize(QPaintDevice& device) const = 0;
    // Paints every page from the first; a further page begins with device.newPage().
    virtual void paint(QPainter& painter, QPagedPaintDevice& device) const = 0;

    // The document as PDF bytes, its page boxes exactly its size. Raises AppError when it cannot be
    // written.
    QByteArray toPdf() const;
    // Lays the page out on the device (already at 72 dots per inch) and paints the document; answers
    // the page size used. Raises AppError when the device refuses the page or does not start
    // painting, and when it reports a failure at the end.
    QSizeF paintOn(QPagedPaintDevice& device) const;

    // A page of exactly this size in points, without margins.
    static QPageLayout pageLayout(const QSizeF& size);
    // The PDF writer rounds every page box to whole points; the paper's exact size is written back
    // into each "/MediaBox" in a text of the same length, so no offset in the file moves.
    static void writeExactMediaBoxes(QByteArray& pdf, const QSizeF& size);
};
