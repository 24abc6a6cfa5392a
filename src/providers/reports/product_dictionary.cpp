/*
 * Resolves the product of an order line to a pointer into the dictionary's own list. Ids go
 * through the place index to a position in that list, names through a hash made on first use. The
 * pointers are valid only while the dictionary's list lives, so a caller keeps the dictionary for
 * as long as it uses them.
 */
#include "providers/reports/product_dictionary.h"

ProductDictionary::ProductDictionary()
    : _names(std::make_shared<Names>()) {}

// _places is built from the member _products, which must stay declared before it: the parameter
// has been moved from by then.
ProductDictionary::ProductDictionary(QList<Product> products)
    : _products(std::move(products))
    , _places(_products)
    , _names(std::make_shared<Names>()) {}

// A place outside the list, a negative one included, gives null, so the id lookups need no check
// of their own.
const ProductDictionary::Product* ProductDictionary::at(qint32 place) const {
    return place >= 0 && place < _products.size() ? &_products.at(place) : nullptr;
}

const ProductDictionary::Product* ProductDictionary::withServerId(qint64 serverId) const {
    return at(_places.placeOfServerId(serverId));
}

const ProductDictionary::Product* ProductDictionary::withLocalId(qint64 id) const {
    return at(_places.placeOfLocalId(id));
}

const ProductDictionary::Product* ProductDictionary::named(const QString& loweredName) const {
    Names& names = *_names;
    // Several threads may ask for the first name at once: one fills the hash while the others
    // wait, and from then on it is only read.
    std::call_once(names.made, [this, &names] {
        names.byName.reserve(_products.size());
        for (qsizetype i = 0; i < _products.size(); ++i) {
            // A later product of the same name takes its place.
            names.byName.insert(_products.at(i).name.toLower(), i);
        }
    });
    const auto found = names.byName.constFind(loweredName);
    return found == names.byName.cend() ? nullptr : &_products.at(*found);
}

const ProductDictionary::Product* ProductDictionary::productOf(const std::optional<qint64>& productId,
                                                               const std::optional<qint64>& localProductId,
                                                               const QString& loweredName) const {
    const qint32 place = _places.placeOf(productId, localProductId);
    // Only this marker leads to the names. Any other place goes to at(), with no second try by
    // name when it finds nothing.
    if (place == ProductPlaces::byName) {
        return named(loweredName);
    }
    return at(place);
}
