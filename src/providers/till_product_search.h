#pragma once

#include "models/product.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The products the till offers and their text search: a product matches a text when its name, its
// SKU or its category contains it, letter case ignored; an empty text matches every product. Matches
// are positions in the list, ascending. Each product keeps its lower-cased key, made when it enters
// the list, and the last search is remembered so that the next keystroke looks only at its matches.
class TillProductSearch {
public:
    void setProducts(QList<Product> products);
    const QList<Product>& products() const { return _products; }
    int size() const { return static_cast<int>(_products.size()); }
    const Product& at(int position) const { return _products.at(position); }

    // The positions of the products that match the text, ascending.
    const QList<int>& find(const QString& text);
    std::optional<int> indexOfId(qint64 id) const;

    // Puts a product in place of the one at the position (the remembered search is dropped).
    void replace(int position, const Product& product);

private:
    static QString keyOf(const Product& product);

    QList<Product> _products;
    QList<QString> _keys;
    QHash<qint64, int> _byId;
    bool _remembered = false;
    QString _lastText;
    QList<int> _lastMatches;
};
