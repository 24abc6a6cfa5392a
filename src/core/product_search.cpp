/*
 * Finds products by a case-insensitive piece of name, SKU or category, and by exact id or SKU.
 * _products and _keys run in parallel, and _byId, _bySku and _lastMatches hold positions into
 * them, so a change to the list must update all five. setProducts() rebuilds them; replace(),
 * append() and removeAt() patch them in step, which keeps the remembered result of find() valid
 * without a new scan. Positions passed in must be in range.
 */
#include "core/product_search.h"

#include <QStringView>
#include <algorithm>

namespace {
// Joins the three parts of a key; a typed text never holds it, so a match never spans two parts.
constexpr QChar keySeparator(0x1F);
} // namespace

ProductSearch::Key ProductSearch::keyOf(const Product& product) {
    Key key;
    const QString name = product.name.toLower();
    const QString sku = product.sku.toLower();
    const QString category = product.category.toLower();
    key.text.reserve(name.size() + sku.size() + category.size() + 2);
    key.text.append(name).append(keySeparator);
    // The starts are stored rather than searched for later, so a separator inside a name cannot
    // shift the parts.
    key.skuStart = static_cast<int>(key.text.size());
    key.text.append(sku).append(keySeparator);
    key.categoryStart = static_cast<int>(key.text.size());
    key.text.append(category);
    return key;
}

bool ProductSearch::keyMatches(const Key& key, const QString& loweredText) {
    if (loweredText.isEmpty()) {
        return true;
    }
    // Without a separator in it, the text cannot match across two parts, so one search over the
    // joined key is enough.
    if (!loweredText.contains(keySeparator)) {
        return key.text.contains(loweredText);
    }
    // A text holding the separator itself: each part on its own.
    const QStringView text(key.text);
    // For name "tea", SKU "t1" and category "hot", skuStart is 4 and categoryStart 7: first(3)
    // gives "tea", sliced(4, 2) gives "t1" and sliced(7) gives "hot", each without its separator.
    return text.first(key.skuStart - 1).contains(loweredText) ||
           text.sliced(key.skuStart, key.categoryStart - 1 - key.skuStart).contains(loweredText) ||
           text.sliced(key.categoryStart).contains(loweredText);
}

void ProductSearch::setProducts(QList<Product> products) {
    _products = std::move(products);
    _keys.clear();
    _keys.reserve(_products.size());
    _byId.clear();
    _byId.reserve(_products.size());
    _bySku.clear();
    _bySku.reserve(_products.size());
    // Only this call clears the flag. Removing a duplicate leaves it true, which costs
    // unindexProduct() a scan but never a wrong lookup.
    _sharedKeys = false;
    for (int position = 0; position < size(); ++position) {
        _keys.append(keyOf(_products.at(position)));
        indexProduct(position);
    }
    // The remembered positions belong to the old list.
    _remembered = false;
    _lastText.clear();
    _lastMatches.clear();
}

// The reference points at _lastMatches itself: a later search or a change to the list alters what
// it shows, so copy the result to keep it.
const QList<int>& ProductSearch::find(const QString& text) {
    const QString lowered = text.toLower();
    if (_remembered && lowered == _lastText) {
        return _lastMatches;
    }
    QList<int> matches;
    // After "te", a search for "tea" or "green tea" tests only the earlier matches; going back to
    // "t" scans the whole list.
    if (_remembered && lowered.contains(_lastText)) {
        // Whatever holds the longer text holds the shorter one too.
        matches.reserve(_lastMatches.size());
        for (const int position : std::as_const(_lastMatches)) {
            if (keyMatches(_keys.at(position), lowered)) {
                matches.append(position);
            }
        }
    } else {
        matches.reserve(lowered.isEmpty() ? size() : 64);
        // Rising order keeps _lastMatches sorted, which the binary searches in refreshRemembered()
        // and removeAt() rely on.
        for (int position = 0; position < size(); ++position) {
            if (keyMatches(_keys.at(position), lowered)) {
                matches.append(position);
            }
        }
    }
    _remembered = true;
    _lastText = lowered;
    _lastMatches = std::move(matches);
    return _lastMatches;
}

bool ProductSearch::matches(int position, const QString& text) const {
    return keyMatches(_keys.at(position), text.toLower());
}

bool ProductSearch::productMatches(const Product& product, const QString& loweredText) {
    return loweredText.isEmpty() || keyMatches(keyOf(product), loweredText);
}

std::optional<int> ProductSearch::indexOfId(qint64 id) const {
    const auto found = _byId.constFind(id);
    if (found == _byId.cend()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<int> ProductSearch::indexOfSku(const QString& sku) const {
    const auto found = _bySku.constFind(sku);
    if (found == _bySku.cend()) {
        return std::nullopt;
    }
    return *found;
}

// The first product indexed under an id or SKU keeps the lookup; a later one with the same value
// only sets _sharedKeys. An empty SKU is indexed like any other.
void ProductSearch::indexProduct(int position) {
    const Product& product = _products.at(position);
    if (product.id) {
        if (_byId.contains(*product.id)) {
            _sharedKeys = true;
        } else {
            _byId.insert(*product.id, position);
        }
    }
    if (_bySku.contains(product.sku)) {
        _sharedKeys = true;
    } else {
        _bySku.insert(product.sku, position);
    }
}

void ProductSearch::unindexProduct(int position) {
    const Product& product = _products.at(position);
    // Another product with the same id or SKU (possible only in a list pulled from the server) takes
    // over the lookup.
    auto takeOver = [this, position](auto& lookup, const auto& value, auto same) {
        // A product that does not hold the lookup leaves it alone. The -1 for an absent value
        // equals no position.
        if (lookup.value(value, -1) != position) {
            return;
        }
        lookup.remove(value);
        if (!_sharedKeys) {
            return;
        }
        // The lowest other position with the same value inherits the lookup.
        for (int other = 0; other < size(); ++other) {
            if (other != position && same(_products.at(other))) {
                lookup.insert(value, other);
                return;
            }
        }
    };
    if (product.id) {
        const qint64 id = *product.id;
        takeOver(_byId, id, [id](const Product& other) { return other.id == id; });
    }
    const QString sku = product.sku;
    takeOver(_bySku, sku, [&sku](const Product& other) { return other.sku == sku; });
}

void ProductSearch::refreshRemembered(int position) {
    if (!_remembered) {
        return;
    }
    // Needs the key at this position to be rebuilt already; _lastText is lowercased as
    // keyMatches() expects.
    const bool matching = keyMatches(_keys.at(position), _lastText);
    const auto place = std::lower_bound(_lastMatches.begin(), _lastMatches.end(), position);
    const bool listed = place != _lastMatches.end() && *place == position;
    if (matching && !listed) {
        _lastMatches.insert(place, position);
    } else if (!matching && listed) {
        _lastMatches.erase(place);
    }
}

void ProductSearch::replace(int position, const Product& product) {
    const bool sameLookups = _products.at(position).id == product.id && _products.at(position).sku == product.sku;
    if (!sameLookups) {
        // Runs before the overwrite because it reads the old id and SKU from the list;
        // indexProduct() below reads the new ones.
        unindexProduct(position);
    }
    _products[position] = product;
    _keys[position] = keyOf(product);
    if (!sameLookups) {
        indexProduct(position);
    }
    refreshRemembered(position);
}

int ProductSearch::append(const Product& product) {
    _products.append(product);
    _keys.append(keyOf(product));
    const int position = size() - 1;
    indexProduct(position);
    if (_remembered && keyMatches(_keys.at(position), _lastText)) {
        // The new position is the highest, so adding it at the end keeps the matches sorted.
        _lastMatches.append(position);
    }
    return position;
}

void ProductSearch::removeAt(int position) {
    // Must run while the product is still in the list. If positions 1 and 3 share a SKU and 1 is
    // removed, the lookup moves to 3 here and the loop below lowers it to 2.
    unindexProduct(position);
    _products.removeAt(position);
    _keys.removeAt(position);
    for (auto it = _byId.begin(); it != _byId.end(); ++it) {
        if (*it > position) {
            --*it;
        }
    }
    for (auto it = _bySku.begin(); it != _bySku.end(); ++it) {
        if (*it > position) {
            --*it;
        }
    }
    if (_remembered) {
        // With matches 1, 3 and 5, removing position 3 erases the 3 and lowers the 5 to 4, leaving
        // 1 and 4.
        auto place = std::lower_bound(_lastMatches.begin(), _lastMatches.end(), position);
        if (place != _lastMatches.end() && *place == position) {
            place = _lastMatches.erase(place);
        }
        for (; place != _lastMatches.end(); ++place) {
            --*place;
        }
    }
}
