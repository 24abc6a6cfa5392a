#pragma once

#include "models/product.h"

#include <QList>

// The product CSV export, as far as the products screen calls it. The catalogue's import and export
// work brings the writer itself; until then nothing is written.
class CSVExporter {
public:
    // Answers whether the file exists after writing. Never raises.
    static bool exportProductsToCSV(const QList<Product>& products);
};
