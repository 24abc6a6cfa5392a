/*
 * Builds a marginless page layout from a size in points, and overwrites the page boxes of finished
 * PDF bytes with that size to six decimals.
 */
#include "services/receipt_sheet.h"

#include <QPageSize>

QPageLayout ReceiptSheet::pageLayout(const QSizeF& size) {
    return QPageLayout(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void ReceiptSheet::writeExactMediaBoxes(QByteArray& pdf, const QSizeF& size) {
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
        // Only text of equal length is replaced, such as the 21 characters of "595.280000
        // 841.890000", because the PDF's cross-reference table holds byte offsets that a shift
        // would break.
        if (pdf.mid(start, end - start).trimmed().size() == exact.size()) {
            pdf.replace(start, exact.size(), exact);
        }
        at = pdf.indexOf(key, end);
    }
}
