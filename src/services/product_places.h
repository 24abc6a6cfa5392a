#pragma once

#include "services/local_report_service.h"

#include <QList>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where an order line's product stands in a product list, found by the ids the line carries: its
// "productId" (the product's server id) first, else its "localProductId" (the local id of a product
// sold before it had a server id). Of two products with one id the later one answers. Each product's
// name is kept as UTF-8 too, so that a line written under its product's own name takes the product's
// text instead of a new copy. Made once from a product list (the reports keep it as long as the file
// is unchanged), then only read, from any thread.
class ProductPlaces {
public:
    // The line names its product by an id that no product has (a product deleted since).
    static constexpr qint32 none = -1;
    // The line carries no id (lines of older builds): only its name can tell.
    static constexpr qint32 byName = -2;

    ProductPlaces() = default;
    explicit ProductPlaces(const QList<LocalReportService::ProductFacts>& products);

    qint32 size() const { return static_cast<qint32>(_names.size()); }
    // The product's place in the list, none or byName.
    qint32 placeOf(const std::optional<qint64>& productId, const std::optional<qint64>& localProductId) const {
        if (productId) {
            const qint32 place = _byServerId.find(*productId);
            if (place >= 0) {
                return place;
            }
        }
        if (localProductId) {
            return _byLocalId.find(*localProductId);
        }
        return productId ? none : byName;
    }
    // Asks the processor to fetch where placeOf will look for these ids, so that a batch of lookups
    // waits for memory once rather than once each.
    void prefetch(const std::optional<qint64>& productId, const std::optional<qint64>& localProductId) const {
        if (productId) {
            _byServerId.prefetch(*productId);
        } else if (localProductId) {
            _byLocalId.prefetch(*localProductId);
        }
    }
    qint32 placeOfServerId(qint64 serverId) const { return _byServerId.find(serverId); }
    qint32 placeOfLocalId(qint64 id) const { return _byLocalId.find(id); }
    // Whether the bytes spell the product's own name.
    bool isOwnName(qint32 place, std::string_view bytes) const {
        const size_t at = static_cast<size_t>(place);
        return std::string_view(_utf8Names).substr(_nameStarts[at], _nameStarts[at + 1] - _nameStarts[at]) == bytes;
    }
    // The product's name.
    const QString& nameAt(qint32 place) const { return _names.at(place); }

private:
    // Places by id: an array over the ids' span when they lie close together, else a hash.
    class IdIndex {
    public:
        void build(const std::vector<std::pair<qint64, qint32>>& entries);
        qint32 find(qint64 id) const {
            if (!_dense.empty()) {
                const quint64 at = static_cast<quint64>(id) - static_cast<quint64>(_first);
                return at < _dense.size() ? _dense[at] : none;
            }
            if (_slots.empty()) {
                return none;
            }
            // Open addressing with linear probing; at most half the slots are taken, so a free one
            // always ends the walk.
            for (quint64 at = slotOf(id);; at = (at + 1) & _mask) {
                const Slot& slot = _slots[at];
                if (slot.place == none || slot.id == id) {
                    return slot.place;
                }
            }
        }

        void prefetch(qint64 id) const {
            if (!_dense.empty()) {
                const quint64 at = static_cast<quint64>(id) - static_cast<quint64>(_first);
                if (at < _dense.size()) {
                    __builtin_prefetch(&_dense[at]);
                }
            } else if (!_slots.empty()) {
                __builtin_prefetch(&_slots[slotOf(id)]);
            }
        }

    private:
        struct Slot {
            qint64 id = 0;
            qint32 place = none;
        };
        quint64 slotOf(qint64 id) const {
            // Fibonacci hashing: server ids of one shop often share their low bits' pattern.
            return (static_cast<quint64>(id) * 0x9E3779B97F4A7C15ULL) >> _shift;
        }

        qint64 _first = 0;
        std::vector<qint32> _dense;
        // Ids spread wide (a shop's server ids sit among other shops' ids) go in a flat table: one
        // lookup per order line of a year, where a node-based map cost a cache miss or two each.
        std::vector<Slot> _slots;
        quint64 _mask = 0;
        int _shift = 64;
    };

    IdIndex _byServerId;
    IdIndex _byLocalId;
    QList<QString> _names;
    // Every name in UTF-8, one after the other, and where each starts (one more for the end).
    std::string _utf8Names;
    std::vector<size_t> _nameStarts{0};
};
