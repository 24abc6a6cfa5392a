#include "providers/reports/report_base.h"

#include <QSet>

void ReportBase::index() {
    productsByName.clear();
    categories = QStringList{QStringLiteral("All")};
    QSet<QString> seen{QStringLiteral("All")};
    for (qsizetype i = 0; i < products.size(); ++i) {
        const LocalReportService::ProductFacts& product = products.at(i);
        // A later product of the same name takes its place.
        productsByName.insert(product.name.toLower(), i);
        if (!product.category.isEmpty() && !seen.contains(product.category)) {
            seen.insert(product.category);
            categories.append(product.category);
        }
    }
}

const LocalReportService::ProductFacts* ReportBase::productNamed(const QString& loweredName) const {
    const auto found = productsByName.constFind(loweredName);
    return found == productsByName.cend() ? nullptr : &products.at(*found);
}
