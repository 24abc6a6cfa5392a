/*
 * Keeps the pickable products beside a list of lower-cased search texts, one for each product at
 * the same position, so that a match in the keys is a position in the products. A load goes
 * through read(), which builds the pair on the database reader's thread, and then take(), which
 * swaps it in; setProducts() builds the pair on the calling thread and uses the same swap.
 * Searches read only the keys.
 */
#include "providers/product_suggestions.h"

#include "core/shell/app_error.h"
#include "providers/product_search.h"
#include "services/database/database_reader.h"
#include "services/local_product_service.h"

#include <QDebug>
#include <exception>
#include <functional>
#include <utility>

// Both lists are moved out, so the members' own destructors find nothing left to free here.
ProductSuggestions::~ProductSuggestions() {
    // 100,000 products take longer than a frame to free.
    DatabaseReader::disposeOf(Catalogue{std::move(_products), std::move(_keys)});
}

ProductSuggestions::Catalogue ProductSuggestions::catalogueOf(QList<ProductPick> products) {
    Catalogue catalogue;
    catalogue.keys.reserve(products.size());
    for (const ProductPick& product : products) {
        // Made in one text: letters of plain ASCII (nearly all) are lowered in place, any other text
        // goes through the library (lowering letter by letter, the name and SKU lower the same joined).
        QString key;
        key.reserve(product.name.size() + 1 + product.sku.size());
        key.append(product.name);
        // The separator stops a text from matching across the join: with name "ab" and SKU "cd",
        // "bc" finds nothing.
        key.append(QChar(0x1F));
        key.append(product.sku);
        char16_t* letters = reinterpret_cast<char16_t*>(key.data());
        char16_t seen = 0;
        for (qsizetype i = 0; i < key.size(); ++i) {
            // Gathers the bits of all letters, so a single one at 0x80 or above shows in the
            // result: one "é" (0xE9) sends the whole key through toLower().
            seen |= letters[i];
            if (letters[i] >= u'A' && letters[i] <= u'Z') {
                letters[i] = char16_t(letters[i] + 32);
            }
        }
        catalogue.keys.append(seen >= 0x80 ? key.toLower() : std::move(key));
    }
    catalogue.products = std::move(products);
    return catalogue;
}

QCoro::Task<ProductSuggestions::Catalogue> ProductSuggestions::read() {
    std::function<Catalogue(SQLite::Database&)> work = [](SQLite::Database& db) {
        QList<ProductPick> products;
        LocalProductService::instance().forEachPickable(
            db, [&products](ProductPick&& product) { products.append(std::move(product)); });
        return catalogueOf(std::move(products));
    };
    co_return co_await DatabaseReader::read(std::move(work));
}

void ProductSuggestions::take(Catalogue catalogue) {
    // Products and keys are swapped together, since a position is only meaningful while both come
    // from the same catalogue.
    DatabaseReader::disposeOf(Catalogue{std::exchange(_products, std::move(catalogue.products)),
                                        std::exchange(_keys, std::move(catalogue.keys))});
}

void ProductSuggestions::discard(Catalogue catalogue) {
    DatabaseReader::disposeOf(std::move(catalogue));
}

void ProductSuggestions::setProducts(const QList<Product>& products) {
    QList<ProductPick> picks;
    picks.reserve(products.size());
    for (const Product& product : products) {
        picks.append(ProductPick::of(product));
    }
    take(catalogueOf(std::move(picks)));
}

QList<qsizetype> ProductSuggestions::match(const QString& text) const {
    return matchIn(_keys, text);
}

QList<qsizetype> ProductSuggestions::matchIn(const QStringList& keys, const QString& text) {
    QList<qsizetype> found;
    if (text.isEmpty()) {
        return found;
    }
    const QString needle = text.toLower();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i).contains(needle)) {
            found.append(i);
        }
    }
    return found;
}

// After the wait only the local keys and text are used, never a member, so the search itself does
// not need this object to outlive it. The positions belong to the products held at the call; after
// a take() in between they may point at other products.
QCoro::Task<QList<qsizetype>> ProductSuggestions::matchAway(QString text) const {
    // The keys shared, not copied; a load meanwhile replaces the holder's and leaves these.
    const QStringList keys = _keys;
    if (keys.size() <= ProductSearch::nearbyLimit || text.isEmpty()) {
        co_return matchIn(keys, text);
    }
    std::function<QList<qsizetype>(SQLite::Database&)> work = [keys, text](SQLite::Database&) {
        return matchIn(keys, text);
    };
    try {
        co_return co_await DatabaseReader::read(std::move(work));
    } catch (const std::exception& error) {
        qWarning().noquote()
            << "Product suggestions looked for on the interface thread, the reader failed: " +
                   AppError::messageOf(error);
    }
    co_return matchIn(keys, text);
}
