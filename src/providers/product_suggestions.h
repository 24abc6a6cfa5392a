#pragma once

#include "models/product.h"

#include <QList>
#include <QString>
#include <QStringList>

// The products that a purchase line is picked from, and the suggestions for a typed text: the
// products whose name or SKU holds the text, ignoring case, in the store's order. The lower-case
// keys are made once per load, so a keystroke only compares texts.
class ProductSuggestions {
public:
    // Every product of the store, active or not. Raises the store's failure (the list is then empty).
    void load();
    void setProducts(QList<Product> products);

    const QList<Product>& products() const { return _products; }
    // Positions in products() of the products that match; none for an empty text.
    QList<qsizetype> match(const QString& text) const;

private:
    QList<Product> _products;
    // Per product: its name and its SKU in lower case, kept apart by a character nobody types.
    QStringList _keys;
};
