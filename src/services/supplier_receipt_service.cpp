/*
 * Lays out and paints the one-page receipt for a payment to a supplier. A page object walks down
 * the sheet, with the sheet's y as the shared cursor: each section draws at y and leaves it below
 * what it drew, so the order of the calls is the order on paper. The signature lines are the
 * exception, being placed from the bottom edge upwards. A document class wraps the same painting
 * routine, so the PDF and the printed page come from one layout.
 */
#include "services/supplier_receipt_service.h"

#include "services/fitted_text.h"
#include "services/receipt_sheet.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr double supplierReceiptLineWidth = 0.8;
constexpr double supplierReceiptSignatureLength = 110;

// Lives for a single painting run. It keeps a reference to the receipt and a pointer to the
// device, so both must outlive it.
class SupplierReceiptPage {
public:
    SupplierReceiptPage(QPainter& painter, QPaintDevice* device, const SupplierPaymentReceipt& receipt)
        : _sheet(device, &painter, SupplierReceiptService::pageWidth)
        , _device(device)
        , _receipt(receipt) {}

    // Runs the sections from top to bottom, with the gaps between them added to y here and not
    // inside the sections. The balance and the note bring their own gap, so a receipt without them
    // leaves no hole.
    void paint() {
        _sheet.y = SupplierReceiptService::margin;
        header();
        _sheet.y += 14;
        _sheet.hline(left(), right(), _sheet.y, supplierReceiptLineWidth, Qt::black);
        _sheet.y += 8;
        details();
        _sheet.y += 12;
        amountBox();
        if (_receipt.balanceAfter) {
            _sheet.y += 12;
            balance(*_receipt.balanceAfter);
        }
        // Worked out before the note is drawn, because the note may only fill the room above the
        // signatures.
        const double lineAt = signatureLineAt();
        if (_receipt.note && !_receipt.note->trimmed().isEmpty()) {
            _sheet.y += 12;
            // The limit is the upper edge of the signature line less a gap of 12 pt. With the line
            // at 558.28 the note has to end by 558.28 - 0.4 - 12 = 545.88.
            note(*_receipt.note, lineAt - supplierReceiptLineWidth / 2 - 12);
        }
        signatures(lineAt);
    }

private:
    // The writer's default face alone: the fallback faces the interface adds for Urdu would take
    // over digits and punctuation of this English page.
    QFont font(double size, bool bold = false) const {
        QFont face = _sheet.font(size, bold);
        face.setFamilies({face.family()});
        return face;
    }

    static double left() { return SupplierReceiptService::margin; }
    static double right() { return SupplierReceiptService::pageWidth - SupplierReceiptService::margin; }
    // 419.53 - 2 × 24 = 371.53 pt of usable width.
    static double span() { return right() - left(); }

    // A block across the full width, cut to at most maxLines lines.
    void block(const QFont& font, const QString& text, int maxLines, Qt::Alignment align) {
        // The text is fitted with the same font and width it is then drawn with; if the two
        // differed, it could wrap into more lines than maxLines.
        const QString fitted = FittedText::lines(font, _device, span(), text, maxLines);
        _sheet.line(left(), span(), font, fitted, align);
    }

    void header() {
        const QString name = _receipt.shopName.value_or(QStringLiteral("Vazurir POS"));
        // An empty name still takes its line.
        block(font(18, true), name, 2, Qt::AlignHCenter);
        if (!_receipt.shopAddress.trimmed().isEmpty()) {
            block(font(9), _receipt.shopAddress, 2, Qt::AlignHCenter);
        }
        if (!_receipt.shopPhone.trimmed().isEmpty()) {
            block(font(9), _receipt.shopPhone, 1, Qt::AlignHCenter);
        }
        _sheet.y += 10;
        block(font(12, true), QStringLiteral("SUPPLIER PAYMENT RECEIPT"), 1, Qt::AlignHCenter);
    }

    // The label at the left, the value at the right in bold, 3 pt above and below.
    void row(const QString& label, const QString& value, int maxLines) {
        _sheet.y += 3;
        const QFont labelFont = font(10);
        const QFont valueFont = font(10, true);
        // The label takes its own width plus one point, but no more than half the line, so a value
        // keeps some room. A label 60 pt wide gets 61, which leaves the value 371.53 - 61 - 12 =
        // 298.53 pt.
        const double labelWidth = std::min(span() / 2, _sheet.widthOf(labelFont, label) + 1);
        const double valueWidth = span() - labelWidth - 12;
        const QString fitted = FittedText::lines(valueFont, _device, valueWidth, value, maxLines);
        // Both texts start at the same y and the taller one decides how far the cursor moves, so a
        // value of three lines pushes the next row down.
        const double height =
            std::max(_sheet.textAt(left(), labelWidth, labelFont, label, Qt::AlignLeft),
                     _sheet.textAt(right() - valueWidth, valueWidth, valueFont, fitted, Qt::AlignRight));
        _sheet.y += height + 3;
    }

    void details() {
        const std::optional<QString>& reference = _receipt.reference;
        const bool hasReference = reference && !reference->trimmed().isEmpty();
        // A missing or blank reference prints a dash, which keeps the row in place.
        row(QStringLiteral("Receipt #"), hasReference ? *reference : QStringLiteral("\u2014"), 2);
        row(QStringLiteral("Date"), SupplierReceiptService::dateText(_receipt.paymentDate), 1);
        row(QStringLiteral("Paid to"), _receipt.supplierName, 3);
        row(QStringLiteral("Method"), _receipt.method, 2);
        if (_receipt.purchaseId) {
            row(QStringLiteral("Against purchase"),
                QStringLiteral("#") + QString::number(*_receipt.purchaseId), 1);
        }
    }

    void amountBox() {
        constexpr double inner = 10;
        // The top edge is remembered because the frame can only be drawn once the height of the
        // text inside is known.
        const double top = _sheet.y;
        _sheet.y += inner;
        const QFont labelFont = font(12, true);
        const QFont amountFont = font(14, true);
        const double width = span() - 2 * inner;
        const double height = std::max(
            _sheet.textAt(left() + inner, width, labelFont, QStringLiteral("Amount paid"), Qt::AlignLeft),
            _sheet.textAt(left() + inner, width, amountFont, _receipt.amount.toString(), Qt::AlignRight));
        _sheet.y += height + inner;
        if (QPainter* painter = _sheet.painter()) {
            painter->setPen(QPen(Qt::black, supplierReceiptLineWidth));
            // Without this, a brush left on the painter would fill the rectangle over the text
            // already drawn in it.
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(left(), top, span(), _sheet.y - top));
        }
    }

    void balance(Money net) {
        row(QStringLiteral("Balance after payment"), net.toString(), 1);
        block(font(8), SupplierReceiptService::balanceCaption(net), 1, Qt::AlignLeft);
    }

    // The note in the space left above the signatures.
    void note(const QString& text, double bottom) {
        const QFont noteFont = font(9);
        const double lineHeight = QFontMetricsF(noteFont, _device).lineSpacing();
        // Only whole lines count: 100 pt of room at 11 pt per line gives 9. The lower bound of 1
        // keeps the count valid when less than one line is left.
        const int lines = std::max(1, static_cast<int>(std::floor((bottom - _sheet.y) / lineHeight)));
        // simplified() turns line breaks and runs of spaces into single spaces, so breaks typed
        // into the note do not use up its lines.
        block(noteFont, QStringLiteral("Note: ") + text.simplified(), lines, Qt::AlignLeft);
    }

    QFont captionFont() const { return font(8); }

    // Where the signature lines stand: their captions end on the bottom margin.
    double signatureLineAt() const {
        // Only "Received by" is measured, and its height stands for both captions. Another caption
        // text has to fit on one line within the signature length as well, or it would reach into
        // the bottom margin.
        const double captionHeight =
            _sheet.heightOf(captionFont(), supplierReceiptSignatureLength, QStringLiteral("Received by"));
        return SupplierReceiptService::pageHeight - SupplierReceiptService::margin - captionHeight - 3;
    }

    // The two signature lines at the page's foot, each with its caption centred under it.
    void signatures(double lineAt) {
        // Sets y afresh for each signature, so the second caption sits level with the first
        // instead of below it. The lines run from 24 to 134 and from 285.53 to 395.53.
        const auto signature = [&](double x, const QString& caption) {
            _sheet.hline(x, x + supplierReceiptSignatureLength, lineAt, supplierReceiptLineWidth, Qt::black);
            _sheet.y = lineAt + 3;
            _sheet.textAt(x, supplierReceiptSignatureLength, captionFont(), caption, Qt::AlignHCenter);
        };
        signature(left(), QStringLiteral("Received by"));
        signature(right() - supplierReceiptSignatureLength, QStringLiteral("Authorised by"));
    }

    ReceiptSheet _sheet;
    QPaintDevice* _device;
    const SupplierPaymentReceipt& _receipt;
};

// Holds its own copy of the receipt, so the document stays valid after the caller's receipt is
// gone, as it may be during asynchronous printing.
class SupplierReceiptDocument : public PagedDocument {
public:
    explicit SupplierReceiptDocument(SupplierPaymentReceipt receipt)
        : _receipt(std::move(receipt)) {}

    QString title() const override { return QStringLiteral("Supplier payment receipt"); }
    // Ignores the device, which keeps the page at its fixed size on whatever it is painted.
    QSizeF pageSize(QPaintDevice&) const override { return SupplierReceiptService::pageSize(); }
    void paint(QPainter& painter, QPagedPaintDevice& device) const override {
        SupplierReceiptService::paint(painter, &device, _receipt);
    }

private:
    SupplierPaymentReceipt _receipt;
};

} // namespace

QString SupplierReceiptService::dateText(const QDate& date) {
    // The fixed English locale keeps the digits the same whatever locale the program runs under.
    return QLocale(QLocale::English).toString(date, QStringLiteral("dd/MM/yyyy"));
}

QString SupplierReceiptService::balanceCaption(Money balance) {
    // The sign is seen from the shop: a positive balance is money still owed to the supplier, a
    // negative one means that too much was paid.
    if (balance.isPositive()) {
        return QStringLiteral("(we still owe the supplier)");
    }
    if (balance.isNegative()) {
        return QStringLiteral("(supplier owes us)");
    }
    return QStringLiteral("(settled)");
}

void SupplierReceiptService::paint(QPainter& painter, QPaintDevice* device,
                                   const SupplierPaymentReceipt& receipt) {
    // The direction, render hint, pen and brush set below are undone by the restore at the end, so
    // the caller's painter gets its own settings back.
    painter.save();
    // English and left to right whatever the interface shows.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing);
    SupplierReceiptPage page(painter, device, receipt);
    page.paint();
    painter.restore();
}

std::shared_ptr<const PagedDocument>
SupplierReceiptService::receiptDocument(const SupplierPaymentReceipt& receipt) {
    return std::make_shared<SupplierReceiptDocument>(receipt);
}

QByteArray SupplierReceiptService::buildPaymentReceipt(const SupplierPaymentReceipt& receipt) {
    return receiptDocument(receipt)->toPdf();
}

QCoro::Task<DocumentPrinter::Outcome>
SupplierReceiptService::printPaymentReceipt(SupplierPaymentReceipt receipt) {
    // The receipt is taken by value and the document is held in the coroutine, so both last
    // through the wait for the dialog and the printer.
    const std::shared_ptr<const PagedDocument> document = receiptDocument(receipt);
    const DocumentPrinter::Outcome outcome = co_await DocumentPrinter::printWithInstalled(document);
    co_return outcome;
}
