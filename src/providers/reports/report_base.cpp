#include "providers/reports/report_base.h"

#include <QSet>

void ReportBase::index() {
    productDictionary = ProductDictionary(products);
    categories = QStringList{QStringLiteral("All")};
    QSet<QString> seen{QStringLiteral("All")};
    for (const LocalReportService::ProductFacts& product : std::as_const(products)) {
        if (!product.category.isEmpty() && !seen.contains(product.category)) {
            seen.insert(product.category);
            categories.append(product.category);
        }
    }
}
