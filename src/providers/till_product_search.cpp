/*
 * Keeps three things beside the product list: a lower-cased key for each position, the first
 * position of each id, and the last search with its matches. setProducts rebuilds the keys and
 * ids, replace mends a single position, and both drop the last search, whose positions may no
 * longer match.
 */
#include "providers/till_product_search.h"

namespace {
// Separates the parts of a key, so that a text never matches across two of them.
constexpr QChar tillKeySeparator(0x1F);
} // namespace

QString TillProductSearch::keyOf(const Product& product) {
    return product.name.toLower() + tillKeySeparator + product.sku.toLower() + tillKeySeparator +
           product.category.toLower();
}

void TillProductSearch::setProducts(QList<Product> products) {
    _products = std::move(products);
    _keys.clear();
    _keys.reserve(_products.size());
    _byId.clear();
    for (int position = 0; position < _products.size(); ++position) {
        const Product& product = _products.at(position);
        _keys.append(keyOf(product));
        // When two products share an id, the first position keeps it.
        if (product.id && !_byId.contains(*product.id)) {
            _byId.insert(*product.id, position);
        }
    }
    _remembered = false;
}

// The answer refers to _lastMatches, so the next find may change it under a caller that still
// holds it. After "te", a search for "tea" tests only the matches of "te"; "ta" does not start
// with "te" and scans every key.
const QList<int>& TillProductSearch::find(const QString& text) {
    const QString lowered = text.toLower();
    if (_remembered && lowered == _lastText) {
        return _lastMatches;
    }
    QList<int> matches;
    if (_remembered && !_lastText.isEmpty() && lowered.startsWith(_lastText)) {
        // A longer text only narrows the last matches.
        for (const int position : std::as_const(_lastMatches)) {
            if (_keys.at(position).contains(lowered)) {
                matches.append(position);
            }
        }
    } else {
        for (int position = 0; position < _keys.size(); ++position) {
            if (lowered.isEmpty() || _keys.at(position).contains(lowered)) {
                matches.append(position);
            }
        }
    }
    _lastText = lowered;
    _lastMatches = std::move(matches);
    _remembered = true;
    return _lastMatches;
}

std::optional<int> TillProductSearch::indexOfId(qint64 id) const {
    const auto found = _byId.constFind(id);
    if (found == _byId.cend()) {
        return std::nullopt;
    }
    return *found;
}

void TillProductSearch::replace(int position, const Product& product) {
    if (position < 0 || position >= _products.size()) {
        return;
    }
    // The id is taken out only when it points at this position; with a duplicate id it may belong
    // to an earlier product.
    if (const std::optional<qint64> oldId = _products.at(position).id; oldId && _byId.value(*oldId, -1) == position) {
        _byId.remove(*oldId);
    }
    _products[position] = product;
    _keys[position] = keyOf(product);
    if (product.id && !_byId.contains(*product.id)) {
        _byId.insert(*product.id, position);
    }
    _remembered = false;
}
