#pragma once

#include "models/product.h"
#include "models/purchase.h"
#include "models/supplier.h"
#include "providers/purchase_entry.h"
#include "services/local_purchase_service.h"

#include <QList>
#include <QString>
#include <optional>

// Purchases entered as the purchase dialog saves them.
namespace test_support {

// A received bill of the supplier (stored first when no supplier has that name) with one line of
// the product; answers its local id.
inline qint64 enterPurchase(const QString& supplier, const Product& product, int quantity,
                            const QString& reference) {
    PurchaseEntry entry;
    entry.addLine(product, QString::number(quantity), QStringLiteral("80"));
    PurchaseEntry::Form form{supplier,
                             QStringLiteral("14/12/2026"),
                             reference,
                             QStringLiteral("0"),
                             QStringLiteral("0"),
                             QStringLiteral("0"),
                             QString(),
                             QStringLiteral("Received")};
    QList<Supplier> suppliers = PurchaseEntry::storedSuppliers();
    return entry.save(form, suppliers);
}

// The stored purchase with its first line at the quantity given and the description given.
inline void editPurchase(qint64 id, int quantity, const QString& description) {
    const std::optional<Purchase> stored = LocalPurchaseService::instance().getPurchaseById(id);
    PurchaseEntry entry(stored);
    entry.setLineQuantity(0, QString::number(quantity));
    PurchaseEntry::Form form{
        stored->supplierName, QStringLiteral("14/12/2026"), stored->reference, QStringLiteral("0"),
        QStringLiteral("0"),  QStringLiteral("0"),          description,       stored->status};
    QList<Supplier> suppliers = PurchaseEntry::storedSuppliers();
    entry.save(form, suppliers);
}

} // namespace test_support
