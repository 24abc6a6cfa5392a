#pragma once

#include "models/product.h"
#include "models/product_pick.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The products that a purchase line is picked from, and the suggestions for a typed text: the
// products whose name or SKU holds the text, ignoring case, in the store's order. The lower-case
// keys are made once per load, so a keystroke only compares texts.
class ProductSuggestions {
public:
    // Every product with its key, as a load hands them over.
    struct Catalogue {
        QList<ProductPick> products;
        QStringList keys;
    };

    ProductSuggestions() = default;
    ~ProductSuggestions();
    ProductSuggestions(const ProductSuggestions&) = delete;
    ProductSuggestions& operator=(const ProductSuggestions&) = delete;

    // Every product of the store, active or not, with what a line is picked by (the id, name, SKU,
    // stock and cost price) and its key, read on the database reader's thread (the interface thread
    // only waits). Raises the read's failure. The caller takes it once it has checked that its picker
    // is still there.
    static QCoro::Task<Catalogue> read();
    // Replaces the products by a catalogue read; the list replaced is freed on the reader's thread.
    void take(Catalogue catalogue);
    // Frees a catalogue read for a picker that went meanwhile, on the reader's thread.
    static void discard(Catalogue catalogue);
    void setProducts(const QList<Product>& products);

    const QList<ProductPick>& products() const { return _products; }
    // Positions in products() of the products that match; none for an empty text.
    QList<qsizetype> match(const QString& text) const;
    // The same, looked for on the database reader's thread when the products are more than
    // ProductSearch::nearbyLimit (a keystroke over 100,000 products takes longer than a frame); the
    // products as they are when it is asked. Where the reader fails, looked for here (logged).
    QCoro::Task<QList<qsizetype>> matchAway(QString text) const;

private:
    static Catalogue catalogueOf(QList<ProductPick> products);
    static QList<qsizetype> matchIn(const QStringList& keys, const QString& text);

    QList<ProductPick> _products;
    // Per product: its name and its SKU in lower case, kept apart by a character nobody types.
    QStringList _keys;
};
