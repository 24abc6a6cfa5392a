#include "providers/reports/sold_product_groups.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The name lower-cased; the name itself (shared, not copied) when it has no letter to lower.
QString loweredLineName(const QString& name) {
    for (const QChar c : name) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z')) {
            return name.toLower();
        }
    }
    return name;
}

} // namespace

std::vector<SoldProductGroup> groupSoldLines(const std::vector<LocalReportService::LineTotal>& lines,
                                             const ProductDictionary& products) {
    struct Group {
        SoldProductGroup sold;
        qint64 newestOrder = std::numeric_limits<qint64>::min();
        qint64 line = 0;
    };
    std::vector<Group> groups;
    groups.reserve(lines.size());
    // The group of each product, by its place in the list.
    const QList<ProductDictionary::Product>& list = products.products();
    std::vector<size_t> groupOfProduct(static_cast<size_t>(list.size()), SIZE_MAX);
    QHash<QString, size_t> groupOfName;
    for (const LocalReportService::LineTotal& total : lines) {
        // A total of a product found by its ids needs no name to find it.
        QString lowered;
        const ProductDictionary::Product* product = nullptr;
        if (total.place >= 0 && total.place < list.size()) {
            product = &list.at(total.place);
        } else {
            lowered = loweredLineName(total.name);
            product = products.productOf(total.productId, total.localProductId, lowered);
        }
        size_t at = groups.size();
        if (product != nullptr) {
            size_t& found = groupOfProduct[static_cast<size_t>(product - list.constData())];
            if (found == SIZE_MAX) {
                found = at;
            }
            at = found;
        } else {
            at = groupOfName.value(lowered, groups.size());
            if (at == groups.size()) {
                groupOfName.insert(lowered, at);
            }
        }
        if (at == groups.size()) {
            Group made;
            made.sold.product = product;
            groups.push_back(made);
        }
        Group& group = groups[at];
        group.sold.quantity += total.quantity;
        group.sold.amount += total.amount;
        // The spelling met first: in the newest order, on its earliest line.
        if (total.newestOrder > group.newestOrder ||
            (total.newestOrder == group.newestOrder && total.line < group.line)) {
            group.newestOrder = total.newestOrder;
            group.line = total.line;
            group.sold.name = total.name;
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.newestOrder != b.newestOrder) {
            return a.newestOrder > b.newestOrder;
        }
        return a.line < b.line;
    });
    std::vector<SoldProductGroup> ordered;
    ordered.reserve(groups.size());
    for (Group& group : groups) {
        ordered.push_back(std::move(group.sold));
    }
    return ordered;
}
