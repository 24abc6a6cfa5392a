#pragma once

#include "core/values/money.h"
#include "services/local_report_service.h"
#include "services/report_bytes_map.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ProductPlaces;

// A period's item lines added up: the lines of one product together, the others per ids and name as
// written (the lines that carry the same "productId", the same "localProductId" and the same name).
// totalsWith gives what LocalReportService::lineTotals describes.
//
// Made with a product list, each line whose ids find a product is added to that product's sums at
// once. Made without one, every line is grouped by ids and name, so that the lines can be read while
// the products are; the groups are joined to the product list afterwards, with the same result.
//
// Lines are added as a walk over the orders newest first meets them (each order's items last first):
// a product or a group keeps the rank of the newest order holding one of its lines (the higher the
// newer) and the first such line in that order, whose name a product's total shows.
class LineGroups {
public:
    // places, when given, must outlive the groups.
    explicit LineGroups(const ProductPlaces* places = nullptr);

    // A line as read, of the order of the given rank: its name, never empty, is the nameSize bytes at
    // nameStart of its batch's names.
    struct Line {
        std::optional<qint64> productId;
        std::optional<qint64> localProductId;
        quint32 nameStart = 0;
        quint32 nameSize = 0;
        qint64 quantity = 0;
        Money amount;
        qint64 orderRank = 0;
        qint64 line = 0;
    };
    // Adds the lines in turn: a line whose ids find a product of the places to that product's sums,
    // any other to its group. Every line looks its product or group up in tables of megabytes: the
    // lookups of the whole batch are started before the first line is added, so that their waits for
    // memory overlap instead of coming one after another.
    void addAll(const std::vector<Line>& lines, std::string_view names);

    // The totals, with the lines whose ids find a product of places joined to it: one total per product
    // (its place set), named as its newest line is (the product's own text when that line spells it);
    // the other groups stay one total each, with their ids and name. The products' totals come first,
    // in place order, then the others in the order the walk met them. places must be those the groups
    // were made with, when they were made with some.
    std::vector<LocalReportService::LineTotal> totalsWith(const ProductPlaces& places) const;

private:
    // Lines added up: their quantity and amount, where the newest of them stands (its order's rank
    // and its line in that order) and the name it was written under (in _names).
    struct Sums {
        qint64 quantity = 0;
        Money amount;
        qint64 newestOrder = 0;
        qint64 line = 0;
        quint32 nameStart = 0;
        quint32 nameSize = 0;
    };
    // Kept small: a month's lines make tens of thousands of groups.
    struct Group {
        qint64 productId = 0;
        qint64 localProductId = 0;
        Sums sums;
        // The next group of the same ids (another name), -1 for none.
        qint32 next = -1;
        // The ids the lines carry: 2 the product id, 4 the local id.
        quint8 carried = 0;

        std::optional<qint64> productIdIfAny() const {
            return (carried & 2) ? std::optional(productId) : std::nullopt;
        }
        std::optional<qint64> localIdIfAny() const {
            return (carried & 4) ? std::optional(localProductId) : std::nullopt;
        }
    };
    // A product's lines.
    struct PlaceSums {
        Sums sums;
        bool met = false;
        // The newest line spells the product's own name (the sums keep no name then).
        bool ownName = false;

        // Whether a line of that order and place is newer than the one kept.
        bool newerThanKept(qint64 order, qint64 lineInOrder) const {
            return !met || order > sums.newestOrder || (order == sums.newestOrder && lineInOrder < sums.line);
        }
    };
    std::string_view nameAt(quint32 start, quint32 size) const {
        return std::string_view(_names).substr(start, size);
    }
    quint32 keepName(std::string_view name);
    static LocalReportService::LineTotal totalOf(const Sums& sums, QString name);
    void addToPlace(qint32 place, std::string_view name, qint64 quantity, Money amount, qint64 orderRank,
                    qint64 line);
    void addToGroup(const std::optional<qint64>& productId, const std::optional<qint64>& localProductId,
                    std::string_view name, qint64 quantity, Money amount, qint64 orderRank, qint64 line);
    qint32 newGroup(const std::optional<qint64>& productId, const std::optional<qint64>& localProductId,
                    std::string_view name);
    // The first group of the lines that carry these ids (carried as in Group), -1 when none is made
    // yet: the caller then makes one and puts it there.
    qint32& chainOf(quint8 carried, qint64 productId, qint64 localProductId);
    static quint64 hashOf(quint8 carried, qint64 productId, qint64 localProductId);
    // The slot a walk for these ids starts at; the slots must not be empty.
    quint64 firstSlotOf(quint8 carried, qint64 productId, qint64 localProductId) const {
        return hashOf(carried, productId, localProductId) >> _shift;
    }
    static quint8 carriedOf(const Line& line) {
        return static_cast<quint8>((line.productId ? 2 : 0) | (line.localProductId ? 4 : 0));
    }
    void prefetchGroupsOf(const std::vector<Line>& lines);
    void grow();

    const ProductPlaces* _places = nullptr;
    // By place, when made with places.
    std::vector<PlaceSums> _byPlace;
    std::vector<Group> _groups;
    // The names kept, one after the other.
    std::string _names;
    // The groups by their ids: open addressing over the ids, to the first group of those ids (-1 for a
    // free slot), so that a slot takes four bytes.
    std::vector<qint32> _slots;
    quint64 _mask = 0;
    int _shift = 64;
    qint32 _taken = 0;
    // The groups of lines that carry no id (written by older builds), by name.
    ReportBytesMap<qint32> _byNameOnly;
    // What addAll looked up for each line of its batch (a place, a slot or a group), kept for the next.
    std::vector<qint64> _batchAt;
};
