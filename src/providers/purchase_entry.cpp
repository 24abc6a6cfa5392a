/*
 * Holds the lines of one purchase while it is being typed in, and turns them and the form's texts
 * into a stored purchase. The lines start from the purchase being edited, if there is one;
 * addLine() and setLineQuantity() rebuild a line so that its total is quantity times price, and
 * subtotal() and total() are summed afresh on each call. save() does not call problemWith(), so
 * the caller asks that first. It then finds or creates the supplier and updates the edited
 * purchase or adds a new one.
 */
#include "providers/purchase_entry.h"

#include "core/shell/app_error.h"
#include "core/values/iso_date_time.h"
#include "services/local_product_service.h"
#include "services/local_purchase_service.h"
#include "services/local_supplier_service.h"

#include <QLocale>
#include <QStringList>

namespace {
// An empty reference becomes the word "null", so the result is never an empty text.
QString referenceOrNull(const QString& text) {
    return text.isEmpty() || text == QLatin1String("null") ? QStringLiteral("null") : text;
}

// A line of the product: quantity at the price, the price being the unit cost too.
PurchaseItem lineOf(qint64 productId, const QString& name, int quantity, Money price) {
    // Starts from a fresh item, so a line rebuilt through here keeps only the fields set below.
    PurchaseItem line;
    line.productId = productId;
    line.productName = name;
    line.quantity = quantity;
    line.purchasePrice = price;
    line.unitCost = price;
    line.totalCost = price.times(static_cast<qint64>(quantity));
    return line;
}
} // namespace

PurchaseEntry::PurchaseEntry(std::optional<Purchase> editing)
    : _editing(std::move(editing)) {
    if (_editing) {
        _lines = _editing->items;
    }
}

// Text that does not parse as money counts as zero, so an empty tax, discount or shipping field
// leaves a total unchanged.
Money PurchaseEntry::amountOf(const QString& text) {
    return Money::parse(text).value_or(Money());
}

// Spaces around the number are allowed, but the rest must be a whole number that fits an int: " 12
// " gives 12, while "2.5" and "" give the fallback.
int PurchaseEntry::wholeNumberOf(const QString& text, int fallback) {
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    return ok ? number : fallback;
}

Money PurchaseEntry::lineTotal(const QString& priceText, const QString& quantityText) {
    return amountOf(priceText).times(static_cast<qint64>(wholeNumberOf(quantityText, 0)));
}

PurchaseEntry::LineOutcome PurchaseEntry::addLine(const std::optional<Product>& product, const QString& quantityText,
                                                  const QString& priceText) {
    if (!product || !product->id) {
        return LineOutcome::noProduct;
    }
    // A quantity left empty or unreadable means one piece; a typed 0 or less is refused below.
    const int quantity = wholeNumberOf(quantityText, 1);
    if (quantity <= 0) {
        return LineOutcome::noQuantity;
    }
    const Money price = amountOf(priceText);
    if (price.isNegative()) {
        return LineOutcome::negativePrice;
    }
    // A product already on the purchase does not get a second line: quantities add up and the
    // newest price applies to all of it. 2 at 5.00 followed by 3 at 6.00 becomes 5 at 6.00, total
    // 30.00.
    for (PurchaseItem& line : _lines) {
        if (line.productId == *product->id) {
            line = lineOf(line.productId, line.productName, line.quantity + quantity, price);
            return LineOutcome::merged;
        }
    }
    _lines.append(lineOf(*product->id, product->name, quantity, price));
    return LineOutcome::added;
}

void PurchaseEntry::removeLine(qsizetype position) {
    if (position >= 0 && position < _lines.size()) {
        _lines.removeAt(position);
    }
}

bool PurchaseEntry::setLineQuantity(qsizetype position, const QString& quantityText) {
    // Unreadable text becomes 0 and is refused just like a typed 0, leaving the line as it was.
    const int quantity = wholeNumberOf(quantityText, 0);
    if (position < 0 || position >= _lines.size() || quantity <= 0) {
        return false;
    }
    // As when the same product is added again: the line at its price, without discount or tax.
    PurchaseItem& line = _lines[position];
    line = lineOf(line.productId, line.productName, quantity, line.purchasePrice);
    return true;
}

Money PurchaseEntry::subtotal() const {
    Money sum;
    for (const PurchaseItem& line : _lines) {
        sum += line.totalCost;
    }
    return sum;
}

// Tax and shipping are amounts, not rates: a subtotal of 100 with tax 10, discount 5 and shipping
// 8 gives 113.
Money PurchaseEntry::total(const QString& orderTax, const QString& discount, const QString& shipping) const {
    return subtotal() + amountOf(orderTax) - amountOf(discount) + amountOf(shipping);
}

// Reads day/month/year. A day or month out of range carries over instead of failing: 31/02/2024
// starts at 1 February, moves 30 days and gives 2 March 2024. Fewer than three parts, or a year
// that reads as 0 (QDate has no year 0), gives the present moment.
QDateTime PurchaseEntry::parseDate(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() < 3) {
        return QDateTime::currentDateTime();
    }
    const int day = wholeNumberOf(parts.at(0), 0);
    const int month = wholeNumberOf(parts.at(1), 0);
    const int year = wholeNumberOf(parts.at(2), 0);
    // The first of the month, moved by whole months and then by days, as the calendar carries them.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    const QDate date = first.isValid() ? first.addDays(day - 1) : QDate();
    if (!date.isValid()) {
        return QDateTime::currentDateTime();
    }
    const QDateTime midnight(date, QTime(0, 0), Qt::LocalTime);
    return midnight.isValid() ? midnight : QDateTime::currentDateTime();
}

// The C locale keeps the digits plain whatever the user's language, so parseDate() can read the
// text back.
QString PurchaseEntry::dateText(QDate day) {
    return QLocale::c().toString(day, QStringLiteral("dd/MM/yyyy"));
}

// Answers only the first problem, in the order supplier, date, products. The date is checked just
// for being filled in; text that is no date passes here and parseDate() settles it.
std::optional<QString> PurchaseEntry::problemWith(const Form& form) const {
    if (form.supplier.trimmed().isEmpty()) {
        return QStringLiteral("Please select or enter a supplier");
    }
    if (form.date.isEmpty()) {
        return QStringLiteral("Please select a date");
    }
    if (_lines.isEmpty()) {
        return QStringLiteral("Please add at least one product");
    }
    return std::nullopt;
}

QList<Supplier> PurchaseEntry::storedSuppliers() {
    LocalSupplierService::instance().init();
    return LocalSupplierService::instance().getAllSuppliers();
}

QString PurchaseEntry::nextReference() {
    LocalPurchaseService::instance().init();
    return LocalPurchaseService::instance().nextReference();
}

// Answers positions in the list passed in, so they hold only until that list changes, which save()
// may do when it creates a supplier.
QList<qsizetype> PurchaseEntry::matchingSuppliers(const QList<Supplier>& suppliers, const QString& text) {
    QList<qsizetype> found;
    if (text.isEmpty()) {
        return found;
    }
    const QString needle = text.toLower();
    for (qsizetype i = 0; i < suppliers.size(); ++i) {
        const Supplier& supplier = suppliers.at(i);
        if (supplier.fullName().toLower().contains(needle) ||
            (supplier.email && supplier.email->toLower().contains(needle))) {
            found.append(i);
        }
    }
    return found;
}

qint64 PurchaseEntry::save(const Form& form, QList<Supplier>& suppliers) const {
    LocalPurchaseService& purchases = LocalPurchaseService::instance();
    LocalSupplierService& supplierStore = LocalSupplierService::instance();
    purchases.init();
    supplierStore.init();

    const QString supplierName = form.supplier.trimmed();
    std::optional<qint64> supplierId;
    for (const Supplier& supplier : suppliers) {
        // Compared trimmed and without case, so typing "ann lee" reuses a stored "Ann Lee" instead
        // of creating a second supplier. The first match wins.
        if (supplier.fullName().trimmed().toLower() == supplierName.toLower()) {
            supplierId = supplier.id;
            break;
        }
    }
    if (!supplierId) {
        Supplier created;
        created.firstName = supplierName;
        created.status = true;
        created.createdOn = QDateTime::currentDateTime();
        supplierId = supplierStore.addSupplier(created);
        // The caller's list is read again, so that a later save with the same name finds the new
        // supplier there.
        suppliers = supplierStore.getAllSuppliers();
    }

    // An edit starts from the whole stored purchase, so the fields not set below keep their
    // values.
    Purchase purchase = _editing.value_or(Purchase());
    purchase.supplierId = *supplierId;
    // The supplier is one stored here now, whatever the server named for a pulled bill.
    purchase.supplierServerId.reset();
    purchase.supplierName = supplierName;
    purchase.purchaseDate = IsoDateTime::format(parseDate(form.date));
    purchase.reference = referenceOrNull(form.reference);
    purchase.orderTax = amountOf(form.orderTax);
    purchase.discount = amountOf(form.discount);
    purchase.shipping = amountOf(form.shipping);
    purchase.status = form.status.isEmpty() ? QStringLiteral("Pending") : form.status;
    purchase.description = form.description.isEmpty() ? std::nullopt : std::optional<QString>(form.description);
    purchase.subtotal = subtotal();
    purchase.totalAmount = total(form.orderTax, form.discount, form.shipping);
    purchase.items = _lines;
    purchase.status_ = true;
    purchase.isSynced = 0;

    if (_editing) {
        // The store keeps what was paid and works out the due amount and the payment status.
        purchases.updatePurchaseWithItems(purchase);
        // A purchase given for editing must carry its id, as it is read here without a check.
        return *purchase.id;
    }
    // Nothing is paid on a new purchase yet, so the whole total is due.
    purchase.id.reset();
    purchase.serverId.reset();
    purchase.paymentStatus = QStringLiteral("Unpaid");
    purchase.paidAmount = Money();
    purchase.dueAmount = purchase.totalAmount;
    purchase.createdOn = IsoDateTime::now();
    LocalProductService::instance().init();
    return purchases.addPurchaseWithItems(purchase);
}
