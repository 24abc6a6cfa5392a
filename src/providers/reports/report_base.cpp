/*
 * Loads the report lists from the database and combines them into new bases; the public methods
 * leave the base they are called on unchanged. The read flags and the failed names work together:
 * a list counts as read even when its load failed, and is not tried again for the same version
 * until withoutFailed() clears its flag. The products, their dictionary and the categories belong
 * together and are always filled or taken over as one.
 */
#include "providers/reports/report_base.h"

#include "core/shell/app_error.h"

#include <QDebug>
#include <QSet>
#include <array>
#include <utility>

namespace {

// The loops below go through this table, so its order is the order of loading and naming. A new
// list needs an entry here, or they pass it over, and a case in both switches.
const std::array<std::pair<ReportBase::List, const char*>, 4> listNames{{
    {ReportBase::products, "products"},
    {ReportBase::purchases, "purchases"},
    {ReportBase::suppliers, "suppliers"},
    {ReportBase::customers, "customers"},
}};

} // namespace

// Each flag set in lists adds its name: 5 is 1 + 4 and gives "products" and "suppliers".
QStringList ReportBase::namesOf(unsigned lists) {
    QStringList names;
    for (const auto& [list, name] : listNames) {
        if ((lists & list) != 0) {
            names.append(QString::fromLatin1(name));
        }
    }
    return names;
}

std::shared_ptr<const ReportBase> ReportBase::withLists(SQLite::Database& db, unsigned lists) const {
    auto base = std::make_shared<ReportBase>();
    // Read before the lists, so that a change to the file while they load shows as a new version
    // on the next call.
    base->version = LocalReportService::dataVersion(db);
    // With the same version the copy brings over the lists, flags and failures held so far.
    // Otherwise the new base starts empty and gets only the lists asked for now, even if this one
    // held more.
    if (base->version == version) {
        *base = *this;
    }
    for (const auto& [list, name] : listNames) {
        // With products already read (1) and products and purchases asked for (3), only the
        // purchases are loaded and read becomes 3.
        if ((lists & list) == 0 || (base->read & list) != 0) {
            continue;
        }
        // Set before the load, so that a failing list counts as tried; its name in failed tells it
        // from a list that is really empty.
        base->read |= list;
        try {
            switch (list) {
            case products:
                base->productList = LocalReportService::products(db);
                // Must come before index(), which works from productList.
                base->index();
                break;
            case purchases:
                base->purchaseList = LocalReportService::purchases(db);
                break;
            case suppliers:
                base->supplierList = LocalReportService::suppliers(db);
                break;
            case customers:
                base->customerList = LocalReportService::customers(db);
                break;
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("ReportsProvider load %1 failed: %2")
                                        .arg(QString::fromLatin1(name), AppError::messageOf(error));
            base->failed.append(QString::fromLatin1(name));
        }
    }
    return base;
}

std::shared_ptr<const ReportBase> ReportBase::merged(const ReportBase& other) const {
    auto base = std::make_shared<ReportBase>(*this);
    for (const auto& [list, name] : listNames) {
        // A list this base has already read stays its own. The versions are not compared, so the
        // caller must pass a base of the same version, or lists of two states of the file would
        // mix.
        if ((other.read & list) != 0 && (read & list) == 0) {
            base->takeList(other, list);
            // The failure goes along with the list, which would otherwise pass for one that was
            // read and found empty.
            if (other.failed.contains(QString::fromLatin1(name))) {
                base->failed.append(QString::fromLatin1(name));
            }
        }
    }
    return base;
}

std::shared_ptr<const ReportBase> ReportBase::withoutFailed() const {
    auto base = std::make_shared<ReportBase>(*this);
    for (const auto& [list, name] : listNames) {
        if (failed.contains(QString::fromLatin1(name))) {
            // withLists() skips what is marked read, so clearing the flag is what gets the list
            // read again: 7 with failed suppliers (4) becomes 3.
            base->read &= ~static_cast<unsigned>(list);
        }
    }
    base->failed.clear();
    return base;
}

void ReportBase::takeList(const ReportBase& from, List list) {
    read |= list;
    switch (list) {
    case products:
        // The dictionary and the categories were made from this same list, so they are taken along
        // and index() need not run again.
        productList = from.productList;
        productDictionary = from.productDictionary;
        categories = from.categories;
        break;
    case purchases:
        purchaseList = from.purchaseList;
        break;
    case suppliers:
        supplierList = from.supplierList;
        break;
    case customers:
        customerList = from.customerList;
        break;
    }
}

void ReportBase::index() {
    // A new dictionary is made and the old one left alone, as other bases may share it.
    productDictionary = std::make_shared<const ProductDictionary>(productList);
    categories = QStringList{QStringLiteral("All")};
    // Starts with "All", so that a category of that very name is not listed twice. Products of
    // Tea, Coffee and Tea give All, Tea, Coffee.
    QSet<QString> seen{QStringLiteral("All")};
    for (const LocalReportService::ProductFacts& product : std::as_const(productList)) {
        if (!product.category.isEmpty() && !seen.contains(product.category)) {
            seen.insert(product.category);
            categories.append(product.category);
        }
    }
}
