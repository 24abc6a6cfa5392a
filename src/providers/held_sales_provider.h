#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <optional>

class PosProvider;

// The till's held sales, kept on this computer only: parking the sale in the till's cart under a
// label, the list of parked sales, taking one up again into the till, and deleting one. The count
// follows every change made through this holder.
class HeldSalesProvider : public QObject {
    Q_OBJECT
public:
    explicit HeldSalesProvider(PosProvider& till, QObject* parent = nullptr);

    int heldCount() const { return _heldCount; }
    // Counts the held sales. Raises what the store raises.
    void refreshHeldCount();

    // Parks the cart with its customer, discount, shipping and payment method under the trimmed
    // label (none when blank), then resets the till. False for an empty cart; a store failure
    // raises and leaves the till as it was.
    bool holdCurrentCart(const QString& label);
    // The held_carts rows, parked last first. Raises what the store raises.
    QList<QVariantMap> getHeldCarts();
    // Replaces the till's cart by the held one and deletes the row, all or nothing. False when the
    // row is gone (error() unchanged) or cannot be read or deleted (error() "Could not resume the
    // held sale"). A held sale with an amount the till does not take (held before it refused such
    // amounts) is refused with AppError and why; the till and the row stay as they were.
    bool resumeHeldCart(qint64 id);
    // Raises what the store raises.
    void deleteHeldCart(qint64 id);

    const std::optional<QString>& error() const { return _error; }

signals:
    void changed();

private:
    QPointer<PosProvider> _till;
    int _heldCount = 0;
    std::optional<QString> _error;
};
