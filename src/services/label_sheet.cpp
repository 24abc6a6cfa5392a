/*
 * Lays out a PDF of label cards in points: each barcode row becomes one measured card, its copies
 * are dealt into lines, the lines are stacked on pages, and only then is anything painted.
 * Measuring comes first because the height of a "Label" page depends on its content and has to be
 * set before the page begins. One SheetCardPainter both measures and paints, with the same fonts,
 * device and inner width, so the heights it stores in a card are those it later draws with.
 */
#include "services/label_sheet.h"

#include "core/documents/barcode_symbol.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "services/fitted_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// An inch is 72 points or 25.4 mm, so an A4 width of 210 mm becomes about 595.3 points.
constexpr double sheetPointsPerMm = 72.0 / 25.4;
constexpr double sheetCardBorder = 1;
constexpr double sheetCardPadding = 6;
constexpr double sheetGapAboveSymbol = 6;
constexpr double sheetGapBelowSymbol = 4;
constexpr double sheetBarsHeight = 40;
constexpr double sheetQrSide = 60;

// The lines a text may take on a card: longer texts are cut, so that the symbol and the SKU line
// always stay on the card and the card on its page.
constexpr int sheetCompanyLines = 1;
constexpr int sheetNameLines = 2;
constexpr int sheetSkuLines = 2;

const QColor sheetCardBorderColour(0xBD, 0xBD, 0xBD);

// The cards of one row: all its copies look alike, so they are measured and encoded once.
struct SheetCard {
    explicit SheetCard(BarcodeSymbol encoded)
        : symbol(std::move(encoded)) {}

    BarcodeSymbol symbol;
    QString company;
    QString name;
    QString price;
    QString sku;
    double companyHeight = 0;
    double nameHeight = 0;
    double priceHeight = 0;
    double skuHeight = 0;
    double symbolHeight = 0;
    double height = 0;
    qint64 copies = 1;
};

struct SheetLine {
    QList<int> designs;
    double height = 0;
};

// Tops are measured from the upper margin, not from the page's edge, and contentHeight is the
// lower edge of the last line, with neither the margins nor a gap after it.
struct SheetPage {
    QList<std::pair<int, double>> lines; // line index, top
    double contentHeight = 0;
};

class SheetCardPainter {
public:
    // Border and padding come off both sides, 2 * (1 + 6) = 14 points, and the floor of 1 keeps
    // the inner width positive on a very narrow card.
    SheetCardPainter(QPaintDevice* device, double cardWidth)
        : _device(device)
        , _cardWidth(cardWidth)
        , _innerWidth(std::max(1.0, cardWidth - 2 * (sheetCardBorder + sheetCardPadding))) {
        _company.setBold(true);
        _company.setPointSizeF(8);
        _name.setBold(true);
        _name.setPointSizeF(9);
        _price.setPointSizeF(8);
        _sku.setBold(true);
        _sku.setPointSizeF(7);
        _sku.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    }

    // Adds up the heights that paint later steps through. A part switched off keeps height 0,
    // while both gaps around the symbol stay: a QR card is 14 + 6 + 60 + 4 = 84 points plus its
    // texts, a card with bars 64 plus its texts. A quantity below 1 still gives one card.
    SheetCard design(const GeneratedBarcode& row, const LabelSheetOptions& options) const {
        SheetCard card(BarcodeSymbol::forLabel(row.barcodeValue, row.barcodeFormat));
        card.copies = std::max<qint64>(1, row.quantity);
        card.sku = fitted(_sku, QStringLiteral("SKU: ") + row.sku, sheetSkuLines);
        double height = 2 * (sheetCardBorder + sheetCardPadding);
        if (options.showCompanyName) {
            card.company = fitted(_company, row.companyName, sheetCompanyLines);
            card.companyHeight = textHeight(_company, card.company);
        }
        if (options.showProductName) {
            card.name = fitted(_name, row.productName, sheetNameLines);
            card.nameHeight = textHeight(_name, card.name);
        }
        if (options.showPrice) {
            card.price = fitted(_price, MoneyText::shown(row.price), 1);
            card.priceHeight = textHeight(_price, card.price);
        }
        card.symbolHeight = card.symbol.type() == BarcodeSymbol::Type::qrCode ? sheetQrSide : sheetBarsHeight;
        card.skuHeight = textHeight(_sku, card.sku);
        height += card.companyHeight + card.nameHeight + card.priceHeight + sheetGapAboveSymbol + card.symbolHeight +
                  sheetGapBelowSymbol + card.skuHeight;
        card.height = height;
        return card;
    }

    void paint(QPainter& painter, const SheetCard& card, const QPointF& topLeft) const {
        painter.setPen(QPen(sheetCardBorderColour, sheetCardBorder));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the rectangle's edge, so the rectangle is moved in by half its width:
        // on a card 100 wide it runs from 0.5 to 99.5, and the stroke covers 0 to 100.
        const double half = sheetCardBorder / 2;
        painter.drawRect(QRectF(topLeft.x() + half, topLeft.y() + half, _cardWidth - sheetCardBorder,
                                card.height - sheetCardBorder));

        const double left = topLeft.x() + sheetCardBorder + sheetCardPadding;
        double y = topLeft.y() + sheetCardBorder + sheetCardPadding;
        painter.setPen(Qt::black);
        y = drawText(painter, _company, card.company, left, y, card.companyHeight);
        y = drawText(painter, _name, card.name, left, y, card.nameHeight);
        y = drawText(painter, _price, card.price, left, y, card.priceHeight);
        y += sheetGapAboveSymbol;
        // A QR code stays a square centred in the inner width; bars are given the full width.
        const QRectF symbolArea =
            card.symbol.type() == BarcodeSymbol::Type::qrCode
                ? QRectF(left + (_innerWidth - sheetQrSide) / 2, y, sheetQrSide, sheetQrSide)
                : QRectF(left, y, _innerWidth, sheetBarsHeight);
        // The fallback is drawn from the symbol's value in the same area, so the card keeps its
        // measured layout.
        if (!card.symbol.paint(painter, symbolArea)) {
            BarcodeSymbol::paintFallback(painter, symbolArea, card.symbol.value());
        }
        y += card.symbolHeight + sheetGapBelowSymbol;
        painter.setPen(Qt::black);
        drawText(painter, _sku, card.sku, left, y, card.skuHeight);
    }

private:
    static constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop;

    // At most maxLines lines of the card's inner width; a longer text is cut and ends in "…".
    QString fitted(const QFont& font, const QString& text, int maxLines) const {
        return FittedText::lines(font, _device, _innerWidth, text, maxLines);
    }

    double textHeight(const QFont& font, const QString& text) const {
        if (text.isEmpty()) {
            return 0;
        }
        const QFontMetricsF metrics(font, _device);
        // The rectangle is made very tall so that it does not limit the text. No wrapping flag is
        // given: the line feeds put in by fitted are the only breaks. Rounding up, say 10.2 to 11,
        // keeps the rectangle of drawText from being shorter than the text.
        return std::ceil(metrics.boundingRect(QRectF(0, 0, _innerWidth, 1e6), textFlags, text).height());
    }

    // Returns the lower edge even for an empty text, whose height from design is 0, so paint can
    // chain the calls without asking which parts are switched on.
    double drawText(QPainter& painter, const QFont& font, const QString& text, double left, double top,
                    double height) const {
        if (!text.isEmpty()) {
            painter.setFont(font);
            painter.drawText(QRectF(left, top, _innerWidth, height), textFlags, text);
        }
        return top + height;
    }

    QPaintDevice* _device;
    double _cardWidth;
    double _innerWidth;
    QFont _company;
    QFont _name;
    QFont _price;
    QFont _sku;
};

QPageLayout sheetPageLayout(double width, double height) {
    // ExactMatch keeps the size as given instead of taking a standard one close to it. The margins
    // are zero because write adds the format's margin to each position itself.
    return QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace

// A name other than the two tested gets A4. For "Label" the height is only the upper limit, which
// decides the page breaks before the real height is known.
LabelSheet::PaperFormat LabelSheet::paperFormat(const QString& paperSize) {
    if (paperSize == QLatin1String("A5")) {
        return {QSizeF(148 * sheetPointsPerMm, 210 * sheetPointsPerMm), 20 * sheetPointsPerMm, false};
    }
    if (paperSize == QLatin1String("Label")) {
        return {QSizeF(80 * sheetPointsPerMm, maxPageHeight), 5 * sheetPointsPerMm, true};
    }
    return {QSizeF(210 * sheetPointsPerMm, 297 * sheetPointsPerMm), 20 * sheetPointsPerMm, false};
}

double LabelSheet::cardWidth(const PaperFormat& format, int labelsPerRow) {
    // Each card gets an equal share of the printable width, less one gap. Three per row on A4
    // share 170 mm, about 481.9 points, so each is 160.6 minus the gap. A count below 1 is taken
    // as 1.
    return (format.page.width() - 2 * format.margin) / std::max(1, labelsPerRow) - cardGap;
}

LabelSheet::Outcome LabelSheet::write(const QList<GeneratedBarcode>& rows, const LabelSheetOptions& options,
                                      const QString& filePath) {
    Outcome outcome;
    const PaperFormat format = paperFormat(options.paperSize);
    const double width = cardWidth(format, options.labelsPerRow);
    const double printableWidth = format.page.width() - 2 * format.margin;
    const double printableHeight = format.page.height() - 2 * format.margin;
    // The last card of a line needs no gap after it, so one gap is added to the width before
    // dividing.
    const int cardsPerLine = std::max(1, static_cast<int>(std::floor((printableWidth + cardGap) / (width + cardGap))));

    // QSaveFile writes to a temporary file until the commit, so returning early leaves a file
    // already at the path as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.failure = QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString());
        return outcome;
    }
    QPdfWriter writer(&file);
    // At 72 dots per inch one painter unit is one point, the unit of the sizes here. It has to be
    // set before the cards are measured, because font metrics depend on the device's resolution.
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Vazurir"));

    const SheetCardPainter cards(&writer, width);
    QList<SheetCard> designs;
    designs.reserve(rows.size());
    for (const GeneratedBarcode& row : rows) {
        designs.append(cards.design(row, options));
        // A symbol that is not valid is reported once for all its copies and does not stop the
        // sheet: the card keeps its place.
        if (!designs.last().symbol.isValid()) {
            outcome.symbolProblems.append(QStringLiteral("Cannot draw \"%1\" of %2 as %3: %4")
                                              .arg(row.barcodeValue, row.sku, row.barcodeFormat,
                                                   designs.last().symbol.errorText()));
        }
    }

    // Lines of cards in print order, each as tall as its tallest card.
    QList<SheetLine> lines;
    for (int index = 0; index < designs.size(); ++index) {
        for (qint64 copy = 0; copy < designs.at(index).copies; ++copy) {
            if (lines.isEmpty() || lines.last().designs.size() == cardsPerLine) {
                lines.append(SheetLine());
            }
            lines.last().designs.append(index);
            lines.last().height = std::max(lines.last().height, designs.at(index).height);
        }
    }

    // Lines onto pages: a line that does not fit below the last one starts a page.
    QList<SheetPage> pages{SheetPage()};
    // The first page exists before the loop, so a list without rows gives one blank page. A page's
    // first line is placed whatever its height, since another page would give it no more room. On
    // A4, with about 728.5 points to fill, three lines of 300 cannot share a page.
    for (int index = 0; index < lines.size(); ++index) {
        SheetPage* page = &pages.last();
        const double top = page->lines.isEmpty() ? 0 : page->contentHeight + cardGap;
        if (!page->lines.isEmpty() && top + lines.at(index).height > printableHeight) {
            pages.append(SheetPage());
            // Appending may move the list's elements, so the pointer is taken again.
            page = &pages.last();
            page->lines.append({index, 0});
            page->contentHeight = lines.at(index).height;
            continue;
        }
        page->lines.append({index, top});
        page->contentHeight = top + lines.at(index).height;
    }

    // On a "Label" page, content of 100 points and two margins of about 14.17 make 128.35, rounded
    // up to 129.
    const auto layoutOf = [&](const SheetPage& page) {
        const double height = format.growsWithContent
                                  ? std::min(maxPageHeight, std::ceil(page.contentHeight + 2 * format.margin))
                                  : format.page.height();
        return sheetPageLayout(format.page.width(), height);
    };
    // Beginning to paint opens the first page with the layout set by then, so the layout comes
    // first; later pages keep the same order with newPage.
    writer.setPageLayout(layoutOf(pages.first()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        outcome.failure = QStringLiteral("Cannot start the PDF document");
        return outcome;
    }
    for (int pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        const SheetPage& page = pages.at(pageIndex);
        if (pageIndex > 0) {
            writer.setPageLayout(layoutOf(page));
            writer.newPage();
        }
        for (const auto& [lineIndex, top] : page.lines) {
            double x = format.margin;
            for (const int design : lines.at(lineIndex).designs) {
                cards.paint(painter, designs.at(design), QPointF(x, format.margin + top));
                x += width + cardGap;
            }
        }
    }
    // Ending the painter writes the rest of the PDF to the file, which has to happen before the
    // commit puts the file in place.
    painter.end();
    if (!file.commit()) {
        outcome.failure = QStringLiteral("Cannot write %1: %2").arg(filePath, file.errorString());
        return outcome;
    }
    outcome.pages = static_cast<int>(pages.size());
    return outcome;
}
