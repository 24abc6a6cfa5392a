#pragma once

#include "providers/reports/product_dictionary.h"
#include "services/local_report_service.h"

#include <QList>
#include <QString>
#include <QStringList>

// The lists the reports keep between loads: the products, purchases, suppliers and customers as
// the last load read them (the orders stay in the database: each report reads its period's). Read
// on the database reader's thread, then only read.
struct ReportBase {
    LocalReportService::DataVersion version;
    QList<LocalReportService::ProductFacts> products;
    QList<LocalReportService::PurchaseFacts> purchases;
    QList<LocalReportService::ContactFacts> suppliers;
    QList<LocalReportService::ContactFacts> customers;
    // The products as an order line finds its own: by its ids, by its name only without one.
    ProductDictionary productDictionary;
    // "All", then every distinct non-empty category in product order.
    QStringList categories{QStringLiteral("All")};
    // The lists that could not be read ("products", "orders", "purchases", "suppliers", "customers").
    QStringList failed;

    // Fills productDictionary and categories from the products.
    void index();
};
