/*
 * Moves a sale between the till's live cart and the local held-cart store, where it lies as JSON
 * text. Holding inserts the row before it resets the till, and resuming deletes the row before it
 * fills the till, so a store failure at that step leaves the till's cart untouched. Holding,
 * resuming and deleting then count the store again, and the signal of that count tells listeners
 * of the change.
 */
#include "providers/held_sales_provider.h"

#include "core/shell/app_error.h"
#include "models/held_cart.h"
#include "providers/pos_provider.h"
#include "services/local_held_cart_service.h"

#include <QDebug>

HeldSalesProvider::HeldSalesProvider(PosProvider& till, QObject* parent)
    : QObject(parent)
    , _till(&till) {}

void HeldSalesProvider::refreshHeldCount() {
    _heldCount = static_cast<int>(LocalHeldCartService::instance().count());
    emit changed();
}

bool HeldSalesProvider::holdCurrentCart(const QString& label) {
    // The guarded pointer reads null once the till is destroyed, so there is then nothing to hold.
    if (!_till || _till->cartItems().isEmpty()) {
        return false;
    }
    const HeldCart cart = _till->heldCart();
    const std::optional<Customer>& customer = _till->customer();
    const QString trimmed = label.trimmed();
    LocalHeldCartService::instance().insert(
        cart.toJson(), customer ? customer->id : std::nullopt,
        customer ? std::optional<QString>(customer->fullName()) : std::nullopt, cart.items.size(),
        trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), _till->totalPayable().toDouble());
    _till->resetSale();
    refreshHeldCount();
    return true;
}

QList<QVariantMap> HeldSalesProvider::getHeldCarts() {
    return LocalHeldCartService::instance().getAll();
}

bool HeldSalesProvider::resumeHeldCart(qint64 id) {
    if (!_till) {
        return false;
    }
    LocalHeldCartService& store = LocalHeldCartService::instance();
    HeldCart cart;
    // Carried out of the try block so that its own text reaches the caller; the handler below
    // replaces a cause with one general message.
    std::optional<QString> refusal;
    try {
        const std::optional<RowMap> row = store.getById(id);
        if (!row) {
            return false;
        }
        const QVariant json = row->value(QStringLiteral("cartJson"));
        // toString() would turn a null value into an empty text, so the type is checked first.
        if (json.typeId() != QMetaType::QString) {
            throw AppError(QStringLiteral("The held cart has no JSON text"));
        }
        cart = HeldCart::fromJson(json.toString());
        refusal = PosProvider::heldCartRefusal(cart);
        if (!refusal) {
            // The row goes before the till changes, so a failed delete leaves both as they were.
            store.remove(id);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "Held sale " + QString::number(id) +
                                    " not resumed: " + AppError::messageOf(error);
        _error = QStringLiteral("Could not resume the held sale");
        emit changed();
        return false;
    }
    if (refusal) {
        throw AppError(*refusal);
    }
    _till->takeHeldCart(cart);
    // The sale is already in the till and its row gone, so a failed count must not turn the answer
    // into false; the old count stays and listeners are still told.
    try {
        refreshHeldCount();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Held sales not counted: " + AppError::messageOf(error);
        emit changed();
    }
    return true;
}

void HeldSalesProvider::deleteHeldCart(qint64 id) {
    LocalHeldCartService::instance().remove(id);
    refreshHeldCount();
}
