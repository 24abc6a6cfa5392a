/*
 * Turns a product list into two id lookups and one run of UTF-8 name bytes, which the header's
 * inline methods then read. The constructor walks the list once, gathering (id, place) pairs for
 * server ids and for local ids while it appends the names, and hands each set of pairs to
 * IdIndex::build. There the spread of the ids decides between a plain array and a hash table; find
 * and prefetch tell the two apart by which vector is filled.
 */
#include "services/product_places.h"

#include <QStringEncoder>
#include <algorithm>

namespace {
// Ids spread over at most this many slots per product are kept in an array.
constexpr qint64 denseSlotsPerId = 4;
// Lets a short list with gaps use the array too: 10 ids fit while their span is below 10 * 4 +
// 1024 = 1064.
constexpr qint64 denseSlack = 1024;
} // namespace

// Expects a freshly made index. With no entries both vectors stay empty, and find answers none.
void ProductPlaces::IdIndex::build(const std::vector<std::pair<qint64, qint32>>& entries) {
    if (entries.empty()) {
        return;
    }
    const auto [lowest, highest] = std::minmax_element(
        entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const qint64 first = lowest->first;
    const qint64 last = highest->first;
    const auto count = static_cast<qint64>(entries.size());
    // The span in unsigned arithmetic: ids far apart would overflow a signed difference.
    const quint64 span = static_cast<quint64>(last) - static_cast<quint64>(first);
    if (span < static_cast<quint64>(count * denseSlotsPerId + denseSlack)) {
        _first = first;
        _dense.assign(static_cast<size_t>(span + 1), none);
        for (const auto& [id, place] : entries) {
            _dense[static_cast<size_t>(static_cast<quint64>(id) - static_cast<quint64>(first))] = place;
        }
        return;
    }
    // At least two slots per entry, rounded up to a power of two so that _mask can wrap the probe:
    // 1000 ids give 11 bits, 2048 slots and a shift of 53.
    int bits = 1;
    while ((quint64{1} << bits) < static_cast<quint64>(count) * 2) {
        ++bits;
    }
    _slots.assign(size_t{1} << bits, Slot{});
    _mask = (quint64{1} << bits) - 1;
    _shift = 64 - bits;
    for (const auto& [id, place] : entries) {
        quint64 at = slotOf(id);
        while (_slots[at].place != none && _slots[at].id != id) {
            at = (at + 1) & _mask;
        }
        // Of two products with one id the later one answers.
        _slots[at] = Slot{id, place};
    }
}

ProductPlaces::ProductPlaces(const QList<LocalReportService::ProductFacts>& products) {
    std::vector<std::pair<qint64, qint32>> serverIds;
    std::vector<std::pair<qint64, qint32>> localIds;
    serverIds.reserve(static_cast<size_t>(products.size()));
    localIds.reserve(static_cast<size_t>(products.size()));
    _names.reserve(products.size());
    _nameStarts.reserve(static_cast<size_t>(products.size()) + 1);
    QStringEncoder encoder(QStringEncoder::Utf8);
    for (qsizetype i = 0; i < products.size(); ++i) {
        const LocalReportService::ProductFacts& product = products.at(i);
        const auto place = static_cast<qint32>(i);
        localIds.emplace_back(product.id, place);
        if (product.serverId) {
            serverIds.emplace_back(*product.serverId, place);
        }
        _names.append(product.name);
        // Encoded straight onto the end: no string made per name.
        const size_t end = _utf8Names.size();
        // requiredSpace is an upper bound, so the string is cut back afterwards to the bytes
        // really written.
        _utf8Names.resize(end + static_cast<size_t>(encoder.requiredSpace(product.name.size())));
        char* written = encoder.appendToBuffer(_utf8Names.data() + end, product.name);
        _utf8Names.resize(static_cast<size_t>(written - _utf8Names.data()));
        // The vector starts with a 0, so each end pushed here is also the start of the next name.
        _nameStarts.push_back(_utf8Names.size());
    }
    _byServerId.build(serverIds);
    _byLocalId.build(localIds);
}

