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
// list; the keys lie one after the other in one text, so that a search reads them in one sweep. The
// last search is remembered: a text that extends it (the next keystroke) looks only at the last
// matches. Products are also found by local id and by SKU. Changes of single products keep the keys,
// the lookups and the remembered search up to date without going over the list.
//
// A search that would look at more than nearbyLimit products (a first word over a large catalogue:
// tens of milliseconds) can run away from the list's thread as a Pass, while the list stays in use;
// its matches are taken back only when the list has not changed since the pass was made.
class ProductSearch {
    // Where a key lies in the text of the keys: name, separator, SKU, separator, category, all
    // lower-cased.
    struct Key {
        qsizetype start = 0;
        int length = 0;
        int skuStart = 0; // where the SKU begins, from start
        int categoryStart = 0;
    };

public:
    // The most products a search looks at where it is asked for.
    static constexpr int nearbyLimit = 5000;

    // A search made away from the list: the keys as they were when it was made (shared with the list,
    // not copied: a change of the list makes the list a copy of its own), the lowered text and the
    // positions to look at. run() reads nothing else, so it may run on any thread.
    class Pass {
    public:
        // The positions that match, ascending.
        QList<int> run() const;

    private:
        friend class ProductSearch;
        QString _keyText;
        QList<Key> _keys;
        QString _lowered;
        std::optional<QList<int>> _among; // all products when none
        quint64 _edition = 0;
    };

    ProductSearch() = default;

    // Replaces the list.
    void setProducts(QList<Product> products);
    const QList<Product>& products() const { return _products; }
    int size() const { return static_cast<int>(_products.size()); }
    const Product& at(int position) const { return _products.at(position); }

    // The positions of the products that match the text, ascending.
    const QList<int>& find(const QString& text);
    // Whether find(text) looks at nearbyLimit products or fewer (it answers what is remembered, or
    // narrows it).
    bool findsNearby(const QString& text) const;
    // The search find(text) would make, to run away from the list.
    Pass passFor(const QString& text) const;
    // Remembers a pass's matches as find's, so that find(text) answers them at once; false, with
    // nothing taken, when the list changed since the pass was made (make it again).
    bool take(const Pass& pass, QList<int> matches);
    // The last search's lowered text, and its matches (none before the first search).
    std::optional<QString> rememberedText() const;
    const QList<int>& rememberedMatches() const;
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
    // Adds the product's key at the end of keys; answers where it lies.
    static Key appendKey(QString& keys, const Product& product);
    static bool keyMatches(QStringView keys, const Key& key, const QString& loweredText);
    // The positions (all, or those among) whose keys hold the lowered text, ascending.
    static QList<int> sweep(QStringView keys, const QList<Key>& keyList, const QString& loweredText,
                            const QList<int>* among);
    // What find looks at for the lowered text: the remembered matches when it extends the last text.
    const QList<int>* narrowedFrom(const QString& loweredText) const;
    void remember(QString loweredText, QList<int> matches);
    // Marks a change of the list: a pass made before it no longer fits.
    void changed();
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

    // Names this state of the list; taken from one count for every list, so that a list moved into
    // the place of another never takes a pass of the other for its own.
    quint64 _edition = 0;

    // The last search: its lower-cased text and its matches.
    bool _remembered = false;
    QString _lastText;
    QList<int> _lastMatches;
};
