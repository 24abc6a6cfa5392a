#pragma once

#include "models/product.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Writes products as a CSV file into the user's Downloads folder: the header line, then one line per
// product (SKU, name, category, brand, sale price, purchase price, quantity, description), UTF-8
// without byte-order mark, every line ended by a line feed. Texts are written by the CSV field rule
// (CsvText::field); prices as the shortest decimal with at least one decimal ("150.0").
class CSVExporter {
public:
    static const QString header;

    // Answers whether the file exists after writing; an empty list writes nothing and answers false.
    // Never raises. The file is "products_" and the local time ("yyyy-MM-dd HH-mm-ss") ".csv"; an
    // export within the same second replaces the one before.
    static bool exportProductsToCSV(const QList<Product>& products);
    // The path written by the last successful export (for the screen and the tests).
    static QString lastExportPath();

    // The whole text of the file.
    static QString productsCsv(const QList<Product>& products);
    static QString fileNameAt(const QDateTime& moment);

    // The Downloads folder: the first existing of USERPROFILE's, HOME's, and the documents folder's
    // own and up to four of its ancestors'; the documents folder itself when none exists.
    static std::optional<QString> downloadsDirectory();
    // The walk over the candidates, given the two environment values (empty when unset) and the
    // documents folder.
    static std::optional<QString> downloadsFolderAmong(const QString& userProfile, const QString& home,
                                                       const QString& documents);
};
