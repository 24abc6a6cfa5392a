#pragma once

#include "models/generated_barcode.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a label sheet shows besides the symbol and the SKU line, and how many cards share a row.
struct LabelSheetOptions {
    int labelsPerRow = 3;
    QString paperSize = QStringLiteral("A4");
    bool showPrice = true;
    bool showProductName = true;
    bool showCompanyName = true;
};

// The printable PDF sheet of barcode labels: one card per copy of each row (quantity copies, one when
// the quantity is 0 or less), cards of one row side by side, left to right and top to bottom inside
// the margins, 10 pt apart, a new page when the next row of cards does not fit. "A4" and "A5" pages
// have their paper's height; "Label" paper (a roll 80 mm wide) gets pages as tall as their cards, up
// to the 14,400 pt a PDF page may measure. Units are points (1/72 inch).
//
// A card, centred, top to bottom: the company (bold 8 pt, one line), the product name (bold 9 pt,
// wrapped on up to two lines), the price (MoneyText, 8 pt), 6 pt, the symbol (a 60 pt QR
// code, or bars 40 pt high across the card), 4 pt, "SKU: " and the SKU (bold 7 pt, 1 pt letter
// spacing, up to two lines); a 1 pt #BDBDBD border with 6 pt inside it. A text longer than its lines
// is cut and ends in "…", so every card keeps its symbol and SKU line and fits on its page. Writing
// touches no database and needs no GUI thread.
class LabelSheet {
public:
    struct PaperFormat {
        QSizeF page;
        double margin = 0;
        // The page is as tall as its content (up to maxPageHeight).
        bool growsWithContent = false;
    };

    static constexpr double cardGap = 10;
    static constexpr double maxPageHeight = 14400;

    // "A5", "Label", and A4 for any other text (compared exactly).
    static PaperFormat paperFormat(const QString& paperSize);
    // (page width - margins) / labelsPerRow - 10; labelsPerRow below 1 counts as 1.
    static double cardWidth(const PaperFormat& format, int labelsPerRow);

    struct Outcome {
        // Why no file was written; empty when it was.
        QString failure;
        // One line per row whose value its symbology cannot encode (its cards show a stand-in).
        QStringList symbolProblems;
        int pages = 0;
    };
    // Writes the sheet to the file, replacing one of the same name; the file appears only complete.
    static Outcome write(const QList<GeneratedBarcode>& rows, const LabelSheetOptions& options,
                         const QString& filePath);
};
