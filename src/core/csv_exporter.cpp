/*
 * Answers false for each list of products, without reading it.
 */
#include "core/csv_exporter.h"

bool CSVExporter::exportProductsToCSV(const QList<Product>& products) {
    Q_UNUSED(products);
    return false;
}
