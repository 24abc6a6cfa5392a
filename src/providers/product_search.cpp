/*
 * Keeps a list of products together with what makes it quick to search: one long string of lowered
 * keys, lookups from id and SKU to list position, the last search with its matches, and the
 * distinct categories and brands. Keys, lookups and matches go by list position, so an edit has to
 * mend them in step with the list. A search runs in place through find, or as a Pass: passFor
 * copies what the search needs, run sweeps that copy, and take accepts the result only if the list
 * has not changed since.
 */
#include "providers/product_search.h"

#include <QStringView>
#include <algorithm>
#include <atomic>
#include <utility>

namespace {
// Joins the three parts of a key; a typed text never holds it, so a match never spans two parts.
constexpr QChar keySeparator(0x1F);

// Appends the text lower-cased exactly as QString::toLower() does it. Plain ASCII (nearly every
// name, SKU and category) is lowered letter by letter straight into the keys; a text with any other
// letter goes through the library, whose mapping may change its length.
void appendLowered(QString& key, const QString& text) {
    const qsizetype start = key.size();
    const qsizetype length = text.size();
    key.resize(start + length);
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* to = reinterpret_cast<char16_t*>(key.data()) + start;
    // Gathers the bits of every unit by OR, so one test after the loop tells whether any unit was
    // 0x80 or above; the letters written so far are then dropped and the whole text is lowered
    // again.
    char16_t seen = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = from[i];
        seen |= unit;
        to[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    }
    if (seen >= 0x80) {
        key.truncate(start);
        key.append(text.toLower());
    }
}
} // namespace

// The part offsets count from the key's own start, so a key can move within the text with only its
// start changed. Name "Tea", SKU "AB1" and category "Hot" give skuStart 4, categoryStart 8 and
// length 11.
ProductSearch::Key ProductSearch::appendKey(QString& keys, const Product& product) {
    Key key;
    key.start = keys.size();
    appendLowered(keys, product.name);
    keys.append(keySeparator);
    key.skuStart = static_cast<int>(keys.size() - key.start);
    appendLowered(keys, product.sku);
    keys.append(keySeparator);
    key.categoryStart = static_cast<int>(keys.size() - key.start);
    appendLowered(keys, product.category);
    key.length = static_cast<int>(keys.size() - key.start);
    return key;
}

// The text must already be lowered: the keys are, so a capital A to Z in it would never match.
bool ProductSearch::keyMatches(QStringView keys, const Key& key, const QString& loweredText) {
    if (loweredText.isEmpty()) {
        return true;
    }
    const QStringView text = keys.sliced(key.start, key.length);
    if (!loweredText.contains(keySeparator)) {
        return text.contains(loweredText);
    }
    // A text holding the separator itself: each part on its own.
    return text.first(key.skuStart - 1).contains(loweredText) ||
           text.sliced(key.skuStart, key.categoryStart - 1 - key.skuStart).contains(loweredText) ||
           text.sliced(key.categoryStart).contains(loweredText);
}

bool ProductSearch::keyMatches(int position, const QString& loweredText) const {
    return keyMatches(_keyText, _keys.at(position), loweredText);
}

// Reads the product from the list, so the new product must be in place first. The fresh key is
// built at the end of the text, then either copied over the old one or left there. An old key of
// 20 units replaced by one of 17 leaves 3 unused; one of 25 stays at the end and leaves all 20
// unused.
void ProductSearch::rekey(int position) {
    Key& old = _keys[position];
    const qsizetype end = _keyText.size();
    Key fresh = appendKey(_keyText, _products.at(position));
    if (fresh.length <= old.length) {
        // It fits where the old key was (a product read again after a sale keeps its key).
        char16_t* text = reinterpret_cast<char16_t*>(_keyText.data());
        std::copy(text + fresh.start, text + fresh.start + fresh.length, text + old.start);
        _keyText.truncate(end);
        _unusedKeyText += old.length - fresh.length;
        fresh.start = old.start;
    } else {
        _unusedKeyText += old.length;
    }
    old = fresh;
    // Compacting copies every key, so it waits until more than half of the text is dead: with 1000
    // units, at 501 unused but not at 500.
    if (_unusedKeyText > _keyText.size() / 2) {
        compactKeys();
    }
}

// Copies only the stretches that _keys still points to, in list order; the old text must live
// until the loop ends, since the views read from it.
void ProductSearch::compactKeys() {
    QString keys;
    keys.reserve(_keyText.size() - _unusedKeyText);
    for (Key& key : _keys) {
        const qsizetype start = keys.size();
        keys.append(QStringView(_keyText).sliced(key.start, key.length));
        key.start = start;
    }
    _keyText = std::move(keys);
    _unusedKeyText = 0;
}

void ProductSearch::Names::note(const Product& product) {
    if (!seenCategories.contains(product.category)) {
        seenCategories.insert(product.category);
        categories.append(product.category);
    }
    if (!seenBrands.contains(product.brand)) {
        seenBrands.insert(product.brand);
        brands.append(product.brand);
    }
}

// Built on first use after a reset and kept until an edit could change the names or their order.
const ProductSearch::Names& ProductSearch::names() const {
    if (!_names) {
        _names.emplace();
        for (const Product& product : _products) {
            _names->note(product);
        }
    }
    return *_names;
}

void ProductSearch::setProducts(QList<Product> products) {
    _products = std::move(products);
    _keys.clear();
    _keys.reserve(_products.size());
    _keyText.clear();
    _unusedKeyText = 0;
    _byId.clear();
    _byId.reserve(_products.size());
    _bySku.clear();
    _bySku.reserve(_products.size());
    // Cleared before the loop, because indexProduct sets it again when two products share an id or
    // SKU.
    _sharedKeys = false;
    for (int position = 0; position < size(); ++position) {
        _keys.append(appendKey(_keyText, _products.at(position)));
        indexProduct(position);
    }
    _names.reset();
    _remembered = false;
    _lastText.clear();
    _lastMatches.clear();
    changed();
}

const QList<int>* ProductSearch::narrowedFrom(const QString& loweredText) const {
    // Whatever holds the longer text holds the shorter one too.
    return _remembered && loweredText.contains(_lastText) ? &_lastMatches : nullptr;
}

// Works only on what it is handed, so a Pass can run it on its own copies. Positions come out
// ascending, as long as those in among are; the binary searches on the remembered matches rely on
// that order.
QList<int> ProductSearch::sweep(QStringView keys, const QList<Key>& keyList, const QString& loweredText,
                                const QList<int>* among) {
    QList<int> matches;
    if (among) {
        matches.reserve(among->size());
        for (const int position : *among) {
            if (keyMatches(keys, keyList.at(position), loweredText)) {
                matches.append(position);
            }
        }
        return matches;
    }
    const int size = static_cast<int>(keyList.size());
    matches.reserve(loweredText.isEmpty() ? size : 64);
    for (int position = 0; position < size; ++position) {
        if (keyMatches(keys, keyList.at(position), loweredText)) {
            matches.append(position);
        }
    }
    return matches;
}

void ProductSearch::remember(QString loweredText, QList<int> matches) {
    _remembered = true;
    _lastText = std::move(loweredText);
    _lastMatches = std::move(matches);
}

// The returned list is the remembered one itself, so the next search or edit changes it. Typing
// "te" and then "tea" sweeps only the matches of "te".
const QList<int>& ProductSearch::find(const QString& text) {
    QString lowered = text.toLower();
    if (_remembered && lowered == _lastText) {
        return _lastMatches;
    }
    // The sweep may read _lastMatches through narrowedFrom, so it must finish before remember
    // replaces that list.
    QList<int> matches = sweep(_keyText, _keys, lowered, narrowedFrom(lowered));
    remember(std::move(lowered), std::move(matches));
    return _lastMatches;
}

bool ProductSearch::findsNearby(const QString& text) const {
    const QString lowered = text.toLower();
    if (_remembered && lowered == _lastText) {
        return true;
    }
    const QList<int>* among = narrowedFrom(lowered);
    return (among ? among->size() : _keys.size()) <= nearbyLimit;
}

// These Qt containers share their data until one side writes, so the copies are cheap, and a later
// edit of the list detaches instead of altering what the pass reads.
ProductSearch::Pass ProductSearch::passFor(const QString& text) const {
    Pass pass;
    pass._keyText = _keyText;
    pass._keys = _keys;
    pass._lowered = text.toLower();
    if (const QList<int>* among = narrowedFrom(pass._lowered)) {
        pass._among = *among;
    }
    pass._edition = _edition;
    return pass;
}

QList<int> ProductSearch::Pass::run() const {
    return sweep(_keyText, _keys, _lowered, _among ? &*_among : nullptr);
}

// Positions found before an edit may now point at other products, so a pass with an older edition
// is refused and the remembered search stays as it was.
bool ProductSearch::take(const Pass& pass, QList<int> matches) {
    if (pass._edition != _edition) {
        return false;
    }
    remember(pass._lowered, std::move(matches));
    return true;
}

// Tells "no search yet" (nullopt) apart from a remembered search for an empty text;
// rememberedMatches alone is empty both before any search and when nothing matched.
std::optional<QString> ProductSearch::rememberedText() const {
    if (!_remembered) {
        return std::nullopt;
    }
    return _lastText;
}

const QList<int>& ProductSearch::rememberedMatches() const {
    return _lastMatches;
}

void ProductSearch::changed() {
    // One count for every list of the process.
    static std::atomic<quint64> editions{0};
    // Since the count is shared, no two lists ever hold the same edition, and a pass made from one
    // list cannot be taken by another.
    _edition = ++editions;
}

bool ProductSearch::matches(int position, const QString& text) const {
    return keyMatches(position, text.toLower());
}

bool ProductSearch::productMatches(const Product& product, const QString& loweredText) {
    if (loweredText.isEmpty()) {
        return true;
    }
    QString text;
    const Key key = appendKey(text, product);
    return keyMatches(text, key, loweredText);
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

// The first product to claim an id or SKU keeps it; a later one stays in the list but is not found
// through that lookup until the holder is unindexed. A product without an id enters only the SKU
// lookup.
void ProductSearch::indexProduct(int position) {
    const Product& product = _products.at(position);
    // One lookup each: a new entry is what makes the lookup grow; an existing one keeps its product.
    auto claim = [this, position](auto& lookup, const auto& value) {
        const qsizetype before = lookup.size();
        int& slot = lookup[value];
        if (lookup.size() == before) {
            _sharedKeys = true;
        } else {
            slot = position;
        }
    };
    if (product.id) {
        claim(_byId, *product.id);
    }
    claim(_bySku, product.sku);
}

// Must run while the product still stands at this position with its old id and SKU, as both are
// read from the list.
void ProductSearch::unindexProduct(int position) {
    const Product& product = _products.at(position);
    // Another product with the same id or SKU (possible only in a list pulled from the server) takes
    // over the lookup.
    auto takeOver = [this, position](auto& lookup, const auto& value, auto same) {
        // Another product holds this entry, so it has to stay.
        if (lookup.value(value, -1) != position) {
            return;
        }
        lookup.remove(value);
        // Without any shared id or SKU there is no heir to look for, which spares a walk through
        // the whole list.
        if (!_sharedKeys) {
            return;
        }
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

// Needs the key already renewed. With matches 1, 4, 9, a product at 5 that now matches goes in
// before 9, which keeps the order.
void ProductSearch::refreshRemembered(int position) {
    if (!_remembered) {
        return;
    }
    const bool matching = keyMatches(position, _lastText);
    const auto place = std::lower_bound(_lastMatches.begin(), _lastMatches.end(), position);
    const bool listed = place != _lastMatches.end() && *place == position;
    if (matching && !listed) {
        _lastMatches.insert(place, position);
    } else if (!matching && listed) {
        _lastMatches.erase(place);
    }
}

// The order matters: the old id and SKU leave the lookups before the product is overwritten, the
// key is made from the new product, and the remembered matches are checked against that key. When
// id and SKU are unchanged, as after a change of quantity, the lookups are left alone.
void ProductSearch::replace(int position, const Product& product) {
    changed();
    const Product& before = _products.at(position);
    const bool sameLookups = before.id == product.id && before.sku == product.sku;
    if (before.category != product.category || before.brand != product.brand) {
        _names.reset();
    }
    if (!sameLookups) {
        unindexProduct(position);
    }
    _products[position] = product;
    rekey(position);
    if (!sameLookups) {
        indexProduct(position);
    }
    refreshRemembered(position);
}

void ProductSearch::reserve(qsizetype size) {
    _products.reserve(size);
    _keys.reserve(size);
    _byId.reserve(size);
    _bySku.reserve(size);
}

// The new position is the highest, so adding it at the end keeps the remembered matches ascending,
// and the names can only gain entries at their end.
int ProductSearch::append(Product product) {
    changed();
    _products.append(std::move(product));
    const int position = size() - 1;
    _keys.append(appendKey(_keyText, _products.at(position)));
    indexProduct(position);
    if (_remembered && keyMatches(position, _lastText)) {
        _lastMatches.append(position);
    }
    if (_names) {
        _names->note(_products.at(position));
    }
    return position;
}

void ProductSearch::removeAt(int position) {
    changed();
    _names.reset();
    unindexProduct(position);
    _products.removeAt(position);
    _unusedKeyText += _keys.at(position).length;
    // The key leaves the list before any compaction, which would otherwise copy it as a live one.
    _keys.removeAt(position);
    if (_unusedKeyText > _keyText.size() / 2) {
        compactKeys();
    }
    // Every later product moves down by one. This also corrects an heir that unindexProduct stored
    // under the old numbering: removing 2 turns a stored 5 into 4.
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
        // With matches 1, 4, 9, removing position 4 erases it and lowers 9 to 8, leaving 1, 8;
        // removing 5 erases nothing and gives 1, 4, 8.
        auto place = std::lower_bound(_lastMatches.begin(), _lastMatches.end(), position);
        if (place != _lastMatches.end() && *place == position) {
            place = _lastMatches.erase(place);
        }
        for (; place != _lastMatches.end(); ++place) {
            --*place;
        }
    }
}
