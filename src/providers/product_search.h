#pragma once

#include "models/product.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// A list of products that answers the catalogue's search fast enough to run on every keystroke over
// 100,000 products. A product matches a text when its name, its SKU or its category contains the
// text, letter case ignored; the text is used as typed (not trimmed), and an empty text matches
// every product. Matches come as positions in the list, ascending, so in the list's own order.
//
// Each product keeps one lower-cased key (name, SKU and category joined), made when it enters the
// list; the keys lie one after the other in one text, so that a search reads them in one sweep. The last search is remembered: a text that extends it (the next keystroke) looks only at
// the last matches. Products are also found by local id and by SKU. Changes of single products
// keep the keys, the lookups and the remembered search up to date without going over the list.
class ProductSearch {
public:
    ProductSearch() = default;

    // Replaces the list.
    void setProducts(QList<Product> products);
    const QList<Product>& products() const { return _products; }
    int size() const { return static_cast<int>(_products.size()); }
    const Product& at(int position) const { return _products.at(position); }

    // The positions of the products that match the text, ascending.
    const QList<int>& find(const QString& text);
    // Whether the product at the position matches the text.
    bool matches(int position, const QString& text) const;
    // Whether a product matches a text already lower-cased.
    static bool productMatches(const Product& product, const QString& loweredText);

    // The distinct categories (brands) of the list, each once, in order of first appearance. Made
    // when first asked for (a load asks where it reads, off the interface thread), kept as products
    // are added, and made again at the next ask after a change that may take one away.
    const QStringList& categories() const { return names().categories; }
    const QStringList& brands() const { return names().brands; }

    // The position of the product with this local id, or of the first with exactly this SKU.
    std::optional<int> indexOfId(qint64 id) const;
    std::optional<int> indexOfSku(const QString& sku) const;

    // Puts a product in place of the one at the position.
    void replace(int position, const Product& product);
    // Adds a product at the end; answers its position. A list read row by row is best made this way:
    // each product's key is made while the product is still fresh in memory.
    int append(Product product);
    // Room for this many products, so that a list made by append() does not grow on the way.
    void reserve(qsizetype size);
    // Removes the product at the position; the positions after it move down by one.
    void removeAt(int position);

private:
    // Where a key lies in the text of the keys: name, separator, SKU, separator, category, all
    // lower-cased.
    struct Key {
        qsizetype start = 0;
        int length = 0;
        int skuStart = 0; // where the SKU begins, from start
        int categoryStart = 0;
    };

    // Adds the product's key at the end of keys; answers where it lies.
    static Key appendKey(QString& keys, const Product& product);
    static bool keyMatches(QStringView keys, const Key& key, const QString& loweredText);
    bool keyMatches(int position, const QString& loweredText) const;
    // Makes the key of the product at the position again: in the old key's place when it fits,
    // else at the end. The text left unused is dropped once it is half of the whole.
    void rekey(int position);
    void compactKeys();
    void indexProduct(int position);
    void unindexProduct(int position);
    // The remembered matches after the product at the position changed.
    void refreshRemembered(int position);

    struct Names {
        QStringList categories;
        QStringList brands;
        QSet<QString> seenCategories;
        QSet<QString> seenBrands;

        void note(const Product& product);
    };
    const Names& names() const;

    QList<Product> _products;
    QList<Key> _keys;
    QString _keyText;
    qsizetype _unusedKeyText = 0;
    QHash<qint64, int> _byId;
    QHash<QString, int> _bySku;
    // Whether two products ever shared an id or a SKU (only a list pulled from the server can).
    bool _sharedKeys = false;

    // The distinct categories and brands, once asked for.
    mutable std::optional<Names> _names;

    // The last search: its lower-cased text and its matches.
    bool _remembered = false;
    QString _lastText;
    QList<int> _lastMatches;
};
