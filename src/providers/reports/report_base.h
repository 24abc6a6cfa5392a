#pragma once

#include "providers/reports/product_dictionary.h"
#include "providers/reports/report_rows.h"
#include "services/local_report_service.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace SQLite {
class Database;
}

// The lists the reports keep between loads: the products, purchases, suppliers and customers of one
// state of the file (the orders stay in the database: each report reads its period's). A list is read
// only when a report that needs it is asked for, on the database reader's thread; a base is then only
// read: one with more lists is a new base (the lists are shared, not copied).
struct ReportBase {
    // The lists, as flags.
    enum List : unsigned { products = 1, purchases = 2, suppliers = 4, customers = 8 };
    static constexpr unsigned allLists = products | purchases | suppliers | customers;

    LocalReportService::DataVersion version;
    QList<LocalReportService::ProductFacts> productList;
    QList<LocalReportService::PurchaseFacts> purchaseList;
    QList<LocalReportService::ContactFacts> supplierList;
    QList<LocalReportService::ContactFacts> customerList;
    // The products as an order line finds its own: by its ids, by its name only without one.
    std::shared_ptr<const ProductDictionary> productDictionary = std::make_shared<const ProductDictionary>();
    // "All", then every distinct non-empty category in product order.
    QStringList categories{QStringLiteral("All")};
    // The lists read (or tried) for this version.
    unsigned read = 0;
    // The lists that could not be read ("products", "purchases", "suppliers", "customers").
    QStringList failed;

    // The names of the lists, in the order they are read and named.
    static QStringList namesOf(unsigned lists);

    // The lists of the flags not read yet for the file as it is now, added to this base when the file
    // is unchanged since, else in a new base of the file's state now (the lists of an older state no
    // longer hold). On the database reader's thread; a list that fails is named in failed.
    std::shared_ptr<const ReportBase> withLists(SQLite::Database& db, unsigned lists) const;
    // This base with the lists that another of the same version read and this one has not.
    std::shared_ptr<const ReportBase> merged(const ReportBase& other) const;
    // This base without the lists that failed, so that they are read again when needed.
    std::shared_ptr<const ReportBase> withoutFailed() const;

private:
    void takeList(const ReportBase& from, List list);
    // Fills productDictionary and categories from the products.
    void index();
};
