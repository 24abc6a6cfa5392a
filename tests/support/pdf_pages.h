/*
 * Loads PDF bytes held in memory through Qt's PDF module and copies out what a test compares, so
 * the result outlives the document.
 */
#pragma once

#include <QBuffer>
#include <QList>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QSizeF>
#include <QString>

// A PDF read back: each page's size in points and its text.
namespace test_support {

struct PdfPages {
    QList<QSizeF> sizes;
    QStringList texts;

    int count() const { return static_cast<int>(sizes.size()); }
    QString allText() const { return texts.join(QLatin1Char('\n')); }
};

inline PdfPages readPdf(const QByteArray& bytes) {
    // Declared before the document, which reads from it, so it is destroyed after it.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    PdfPages pages;
    // Bytes that fail to load give zero pages, hence empty lists.
    for (int page = 0; page < document.pageCount(); ++page) {
        pages.sizes.append(document.pagePointSize(page));
        pages.texts.append(document.getAllText(page).text());
    }
    return pages;
}

} // namespace test_support

using test_support::PdfPages;
using test_support::readPdf;
