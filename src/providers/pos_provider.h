#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

// The till's state holder, as far as the shell needs it: the cart lines in order, emptied by Esc and
// F1 and shortened by Backspace and Delete while the till is shown. The till builds the rest of it.
class PosProvider : public QObject {
    Q_OBJECT
public:
    explicit PosProvider(QObject* parent = nullptr);

    // One map per cart line, in the order they were added.
    const QList<QVariantMap>& items() const { return _items; }
    int itemCount() const { return static_cast<int>(_items.size()); }

    void appendLine(const QVariantMap& line);
    // Removes every line and notifies.
    void clearCart();
    // Removes the line at that position and notifies; a position outside the cart changes nothing.
    void removeItem(int index);

signals:
    void changed();

private:
    QList<QVariantMap> _items;
};
