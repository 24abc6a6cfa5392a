#pragma once

#include <QObject>
#include <QSet>

class PosProvider;

// The products the cashier put into the cart by a click on their card since the cart was last empty:
// their cards show a check. Whenever the till state changes with an empty cart (cleared, held or
// sold) the set empties; removing a single line keeps its product marked.
class MarkedProducts : public QObject {
    Q_OBJECT
public:
    explicit MarkedProducts(PosProvider& pos, QObject* parent = nullptr);

    bool contains(qint64 productId) const { return _ids.contains(productId); }
    bool isEmpty() const { return _ids.isEmpty(); }
    void mark(qint64 productId);

signals:
    void changed();

private:
    QSet<qint64> _ids;
};
