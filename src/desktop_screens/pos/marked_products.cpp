/*
 * Remembers the products marked by a click and emits changed only when the set really changes: on
 * a first mark, or when an empty cart clears it.
 */
#include "desktop_screens/pos/marked_products.h"

#include "providers/pos_provider.h"

MarkedProducts::MarkedProducts(PosProvider& pos, QObject* parent)
    : QObject(parent) {
    connect(&pos, &PosProvider::changed, this, [this, &pos] {
        if (pos.itemCount() == 0 && !_ids.isEmpty()) {
            _ids.clear();
            emit changed();
        }
    });
}

void MarkedProducts::mark(qint64 productId) {
    if (!_ids.contains(productId)) {
        _ids.insert(productId);
        emit changed();
    }
}
