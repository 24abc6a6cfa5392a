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
    // The sums of a group, and which line gives it its name: the lines outlive the grouping, so the
    // name is copied once per group, at the end, rather than at every line that takes the lead.
    struct Group {
        const ProductDictionary::Product* product = nullptr;
        const QString* name = nullptr;
        qint64 quantity = 0;
        Money amount;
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
            made.product = product;
            groups.push_back(made);
        }
        Group& group = groups[at];
        group.quantity += total.quantity;
        group.amount += total.amount;
        // The spelling met first: in the newest order, on its earliest line.
        if (total.newestOrder > group.newestOrder ||
            (total.newestOrder == group.newestOrder && total.line < group.line)) {
            group.newestOrder = total.newestOrder;
            group.line = total.line;
            group.name = &total.name;
        }
    }
    // In the order first met: the groups' keys are sorted, not the groups themselves.
    struct Place {
        qint64 newestOrder;
        qint64 line;
        size_t group;
    };
    std::vector<Place> order;
    order.reserve(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        order.push_back({groups[i].newestOrder, groups[i].line, i});
    }
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
        if (a.newestOrder != b.newestOrder) {
            return a.newestOrder > b.newestOrder;
        }
        return a.line < b.line;
    });
    std::vector<SoldProductGroup> ordered;
    ordered.reserve(groups.size());
    for (const Place& place : order) {
        const Group& group = groups[place.group];
        ordered.push_back(
            {group.product, group.name ? *group.name : QString(), group.quantity, group.amount});
    }
    return ordered;
}
