/*
 * Adds up item lines batch by batch and turns the sums into one total per product or per leftover
 * group. With a product list, a line whose ids resolve to a place goes straight into the sums at
 * that index; any other line goes into a group found by its ids and name. Without a list
 * everything is grouped first, and totalsWith resolves the groups' ids afterwards. Names are
 * appended to one shared buffer and referred to by offset and size, so growth of the buffer
 * invalidates no entry. Batches must arrive newest order first, since a group takes its newest
 * order from the first line it meets.
 */
#include "services/line_groups.h"

#include "services/product_places.h"

#include <QString>
#include <algorithm>
#include <utility>

LineGroups::LineGroups(const ProductPlaces* places)
    : _places(places) {
    // Room for a month's groups of a large shop without moving them as they come. Only the memory
    // written is taken from the system, so a small period costs no more for it.
    _groups.reserve(1 << 17);
    _names.reserve(4 << 20);
    // The table is indexed directly by place and sized only here, so a place at or beyond the size
    // read now would fall outside it.
    if (places) {
        _byPlace.resize(static_cast<size_t>(places->size()));
    }
}

void LineGroups::addAll(const std::vector<Line>& lines, std::string_view names) {
    if (!_places) {
        prefetchGroupsOf(lines);
        for (const Line& line : lines) {
            addToGroup(line.productId, line.localProductId, names.substr(line.nameStart, line.nameSize),
                       line.quantity, line.amount, line.orderRank, line.line);
        }
        return;
    }
    // Where each product's place is kept, then its sums.
    for (const Line& line : lines) {
        _places->prefetch(line.productId, line.localProductId);
    }
    // The places found in this pass are remembered, so the adding pass below needs no second
    // lookup. A negative entry sends the line to the groups instead.
    _batchAt.resize(lines.size());
    for (size_t at = 0; at < lines.size(); ++at) {
        const qint32 place = _places->placeOf(lines[at].productId, lines[at].localProductId);
        _batchAt[at] = place;
        if (place >= 0) {
            __builtin_prefetch(&_byPlace[static_cast<size_t>(place)]);
        }
    }
    for (size_t at = 0; at < lines.size(); ++at) {
        const Line& line = lines[at];
        const std::string_view name = names.substr(line.nameStart, line.nameSize);
        if (_batchAt[at] >= 0) {
            addToPlace(static_cast<qint32>(_batchAt[at]), name, line.quantity, line.amount, line.orderRank,
                       line.line);
        } else {
            addToGroup(line.productId, line.localProductId, name, line.quantity, line.amount, line.orderRank,
                       line.line);
        }
    }
}

void LineGroups::prefetchGroupsOf(const std::vector<Line>& lines) {
    // The slot of each line's ids, then the group it leads to, then that group's name: each step
    // started for the whole batch before the next reads what the last fetched. Only a hint: the
    // adds that follow look everything up again.
    if (_slots.empty()) {
        // Nothing has been grouped by ids yet. Leaving here also keeps firstSlotOf from running
        // while _shift is still 64, since shifting a 64-bit value by 64 is undefined in C++.
        return;
    }
    _batchAt.resize(lines.size());
    for (size_t at = 0; at < lines.size(); ++at) {
        const Line& line = lines[at];
        // Lines without ids are found by their name alone.
        _batchAt[at] = -1;
        if (line.productId || line.localProductId) {
            _batchAt[at] = static_cast<qint64>(
                firstSlotOf(carriedOf(line), line.productId.value_or(0), line.localProductId.value_or(0)));
            __builtin_prefetch(&_slots[static_cast<size_t>(_batchAt[at])]);
        }
    }
    // From here on, the group each slot leads to.
    for (qint64& at : _batchAt) {
        if (at >= 0) {
            // No ids are compared here, so after a collision this may be the group of other ids.
            // That costs one needless fetch and cannot affect the sums.
            at = _slots[static_cast<size_t>(at)];
            if (at >= 0) {
                __builtin_prefetch(&_groups[static_cast<size_t>(at)]);
            }
        }
    }
    for (const qint64 group : _batchAt) {
        if (group >= 0) {
            __builtin_prefetch(_names.data() + _groups[static_cast<size_t>(group)].sums.nameStart);
        }
    }
}

void LineGroups::addToPlace(qint32 place, std::string_view name, qint64 quantity, Money amount,
                            qint64 orderRank, qint64 line) {
    PlaceSums& product = _byPlace[static_cast<size_t>(place)];
    product.sums.quantity += quantity;
    product.sums.amount += amount;
    if (product.newerThanKept(orderRank, line)) {
        product.met = true;
        product.sums.newestOrder = orderRank;
        product.sums.line = line;
        // A line under the product's own name keeps no text of its own.
        product.ownName = _places->isOwnName(place, name);
        if (!product.ownName) {
            // A name replaced later stays in the buffer unused, because offsets already handed out
            // must keep pointing at the same bytes.
            product.sums.nameStart = keepName(name);
            product.sums.nameSize = static_cast<quint32>(name.size());
        }
    }
}

void LineGroups::addToGroup(const std::optional<qint64>& productId,
                            const std::optional<qint64>& localProductId, std::string_view name,
                            qint64 quantity, Money amount, qint64 orderRank, qint64 line) {
    qint32 at = -1;
    bool made = false;
    // Lines without ids must not enter the id table: they would all share one key and form a
    // single chain, searched name by name.
    if (!productId && !localProductId) {
        const auto found = _byNameOnly.find(name);
        if (found != _byNameOnly.end()) {
            at = found->second;
        } else {
            at = newGroup(productId, localProductId, name);
            made = true;
            _byNameOnly.emplace(std::string(name), at);
        }
    } else {
        const quint8 carried = static_cast<quint8>((productId ? 2 : 0) | (localProductId ? 4 : 0));
        // This reference points into _slots. It stays valid below because newGroup appends only to
        // _groups and _names; another chainOf call before the assignment could grow the table and
        // leave it dangling.
        qint32& first = chainOf(carried, productId.value_or(0), localProductId.value_or(0));
        at = first;
        while (at >= 0) {
            const Group& group = _groups[static_cast<size_t>(at)];
            if (nameAt(group.sums.nameStart, group.sums.nameSize) == name) {
                break;
            }
            at = group.next;
        }
        if (at < 0) {
            at = newGroup(productId, localProductId, name);
            made = true;
            // The new group goes in front of its chain. With a free slot first is -1, which makes
            // this group both head and end; with group 5 as head, the new one points to 5 and the
            // slot then points to the new one.
            _groups[static_cast<size_t>(at)].next = first;
            first = at;
        }
    }
    Sums& sums = _groups[static_cast<size_t>(at)].sums;
    sums.quantity += quantity;
    sums.amount += amount;
    if (made) {
        // Met for the first time: this order is the newest holding such a line.
        sums.newestOrder = orderRank;
        sums.line = line;
    } else if (sums.newestOrder == orderRank && line < sums.line) {
        // An earlier line of the same order (an order's lines come last first).
        sums.line = line;
    }
}

std::vector<LocalReportService::LineTotal> LineGroups::totalsWith(const ProductPlaces& places) const {
    // Made with places, no group is of a product of them.
    std::vector<qint32> others;
    std::vector<PlaceSums> joined;
    if (!_places) {
        // Sums per place are built locally from the groups, which leaves the object unchanged: the
        // same groups can be joined to a list again.
        joined.resize(static_cast<size_t>(places.size()));
    }
    for (qint32 at = 0; at < static_cast<qint32>(_groups.size()); ++at) {
        const Group& group = _groups[static_cast<size_t>(at)];
        // With places given at construction, addAll has already tried these ids, so each remaining
        // group is known to have no product and skips the lookup.
        const qint32 place =
            _places ? ProductPlaces::none : places.placeOf(group.productIdIfAny(), group.localIdIfAny());
        if (place < 0) {
            others.push_back(at);
            continue;
        }
        PlaceSums& product = joined[static_cast<size_t>(place)];
        // Both sums are taken before the possible copy of group.sums below, which would otherwise
        // overwrite what earlier groups of this product had added. Groups of 2 and 3 pieces give
        // 5, whichever of them is the newer.
        const qint64 quantity = product.sums.quantity + group.sums.quantity;
        const Money amount = product.sums.amount + group.sums.amount;
        if (product.newerThanKept(group.sums.newestOrder, group.sums.line)) {
            product.met = true;
            product.sums = group.sums;
        }
        product.sums.quantity = quantity;
        product.sums.amount = amount;
    }
    const std::vector<PlaceSums>& byPlace = _places ? _byPlace : joined;
    std::vector<LocalReportService::LineTotal> totals;
    // Made once at its size: a month's totals take megabytes.
    totals.reserve(others.size() +
                   static_cast<size_t>(std::count_if(byPlace.begin(), byPlace.end(),
                                                     [](const PlaceSums& product) { return product.met; })));
    for (qint32 place = 0; place < places.size(); ++place) {
        const PlaceSums& product = byPlace[static_cast<size_t>(place)];
        if (product.met) {
            const std::string_view name = nameAt(product.sums.nameStart, product.sums.nameSize);
            // When ownName is set the stored offset and size may be stale or zero, so that flag is
            // tested first. Joined groups never set it and have their text compared here instead.
            totals.push_back(totalOf(
                product.sums, product.ownName || places.isOwnName(place, name)
                                  ? places.nameAt(place)
                                  : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
            totals.back().place = place;
        }
    }
    for (const qint32 at : others) {
        const Group& group = _groups[static_cast<size_t>(at)];
        const std::string_view name = nameAt(group.sums.nameStart, group.sums.nameSize);
        totals.push_back(
            totalOf(group.sums, QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))));
        totals.back().productId = group.productIdIfAny();
        totals.back().localProductId = group.localIdIfAny();
    }
    return totals;
}

LocalReportService::LineTotal LineGroups::totalOf(const Sums& sums, QString name) {
    LocalReportService::LineTotal total;
    total.name = std::move(name);
    total.quantity = sums.quantity;
    total.amount = sums.amount;
    total.newestOrder = sums.newestOrder;
    total.line = sums.line;
    return total;
}

quint32 LineGroups::keepName(std::string_view name) {
    const quint32 start = static_cast<quint32>(_names.size());
    _names.append(name);
    return start;
}

qint32 LineGroups::newGroup(const std::optional<qint64>& productId,
                            const std::optional<qint64>& localProductId, std::string_view name) {
    Group group;
    group.productId = productId.value_or(0);
    group.localProductId = localProductId.value_or(0);
    // Absent ids are stored as 0, so these bits are what tells a missing id from a real id of 0.
    group.carried = static_cast<quint8>((productId ? 2 : 0) | (localProductId ? 4 : 0));
    group.sums.nameStart = keepName(name);
    group.sums.nameSize = static_cast<quint32>(name.size());
    _groups.push_back(group);
    return static_cast<qint32>(_groups.size() - 1);
}

qint32& LineGroups::chainOf(quint8 carried, qint64 productId, qint64 localProductId) {
    // At most half the slots taken, so that a free one always ends a walk.
    if (static_cast<size_t>(_taken + 1) * 2 > _slots.size()) {
        // The check runs before the search, so even a lookup of known ids can grow the table. With
        // 4096 slots and 2048 taken, 2049 * 2 exceeds 4096 and the table doubles to 8192.
        grow();
    }
    // The walk starts at the slot given by the top bits of the hash and goes on to the next slot,
    // wrapping from the last to 0, until it meets the same ids or a free slot.
    for (quint64 at = hashOf(carried, productId, localProductId) >> _shift;; at = (at + 1) & _mask) {
        qint32& slot = _slots[at];
        if (slot < 0) {
            // Taken by the group the caller makes.
            ++_taken;
            return slot;
        }
        const Group& group = _groups[static_cast<size_t>(slot)];
        if (group.carried == carried && group.productId == productId &&
            group.localProductId == localProductId) {
            return slot;
        }
    }
}

quint64 LineGroups::hashOf(quint8 carried, qint64 productId, qint64 localProductId) {
    // The two ids get different multipliers, so swapping them changes the hash, and carried
    // separates a missing id from 0. The last multiplication spreads low bits upwards, where the
    // slot number is taken from; unsigned overflow simply wraps.
    const quint64 mixed = static_cast<quint64>(productId) * 0x9E3779B97F4A7C15ULL ^
                          (static_cast<quint64>(localProductId) * 0xC2B2AE3D27D4EB4FULL + carried);
    return mixed * 0x9E3779B97F4A7C15ULL;
}

void LineGroups::grow() {
    std::vector<qint32> old =
        std::exchange(_slots, std::vector<qint32>(_slots.empty() ? 4096 : _slots.size() * 2, -1));
    // The size is a power of two, so the mask can do the wrapping. For 4096 slots the mask is 4095
    // and the loop runs 12 times, leaving _shift at 52 and so the top 12 bits of a hash as the
    // slot.
    _mask = _slots.size() - 1;
    _shift = 64;
    for (size_t size = _slots.size(); size > 1; size >>= 1) {
        --_shift;
    }
    for (const qint32 first : old) {
        if (first < 0) {
            continue;
        }
        // Only the head of each chain moves; its other names follow through next. The ids in the
        // old slots are all different, so the first free slot is right without comparing, and
        // _taken stays as it was.
        const Group& group = _groups[static_cast<size_t>(first)];
        for (quint64 at = hashOf(group.carried, group.productId, group.localProductId) >> _shift;;
             at = (at + 1) & _mask) {
            if (_slots[at] < 0) {
                _slots[at] = first;
                break;
            }
        }
    }
}
