#include "providers/pos_provider.h"

PosProvider::PosProvider(QObject* parent)
    : QObject(parent) {}

void PosProvider::appendLine(const QVariantMap& line) {
    _items.append(line);
    emit changed();
}

void PosProvider::clearCart() {
    _items.clear();
    emit changed();
}

void PosProvider::removeItem(int index) {
    if (index < 0 || index >= _items.size()) {
        return;
    }
    _items.removeAt(index);
    emit changed();
}
