#pragma once

#include "core/money.h"
#include "models/product.h"
#include "models/purchase.h"
#include "models/supplier.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One purchase as the purchase dialog enters or edits it: its lines, the amounts they make, and its
// save. Amounts typed into the dialog are read as money (text that is not an amount counts as 0);
// line totals, the subtotal and the total are whole minor units.
class PurchaseEntry {
public:
    // A new purchase, or an edit of the given one (with its lines).
    explicit PurchaseEntry(std::optional<Purchase> editing = std::nullopt);

    bool isEdit() const { return _editing.has_value(); }
    const std::optional<Purchase>& editing() const { return _editing; }

    // The dialog's texts when it is saved.
    struct Form {
        QString supplier;
        QString date; // dd/mm/yyyy
        QString reference;
        QString orderTax;
        QString discount;
        QString shipping;
        QString description;
        QString status;
    };

    const QList<PurchaseItem>& lines() const { return _lines; }
    enum class LineOutcome { added, merged, noProduct, noQuantity, negativePrice };
    // Adds a line of the product (or adds to the line that has it already, at the new price).
    LineOutcome addLine(const std::optional<Product>& product, const QString& quantityText, const QString& priceText);
    void removeLine(qsizetype position);
    // Sets the quantity of the line at the position: the line becomes that quantity at its price,
    // without discount or tax, as a merged line does. False, and nothing changed, when the text is not
    // a whole number above 0 or there is no such line.
    bool setLineQuantity(qsizetype position, const QString& quantityText);

    // The typed amount; text that is not an amount counts as 0.
    static Money amountOf(const QString& text);
    // The typed whole number; anything else gives the fallback.
    static int wholeNumberOf(const QString& text, int fallback);
    // Price times quantity, as the line being typed would total (a quantity that is not a whole
    // number counts as 0).
    static Money lineTotal(const QString& priceText, const QString& quantityText);
    Money subtotal() const;
    // Subtotal + order tax − discount + shipping.
    Money total(const QString& orderTax, const QString& discount, const QString& shipping) const;

    // "dd/mm/yyyy" at local midnight; a day or month beyond its range rolls into the next (month 13
    // is January of the next year, day 0 the last day of the month before). Fewer than three parts,
    // or a date that cannot be formed, give now; a part that is not a whole number counts as 0.
    static QDateTime parseDate(const QString& text);
    static QString dateText(QDate day);

    // The message that stops a save before anything is written, or nothing.
    std::optional<QString> problemWith(const Form& form) const;

    // Every stored supplier, to choose from; raises the store's failure.
    static QList<Supplier> storedSuppliers();
    // The reference a new purchase is offered; raises the store's failure.
    static QString nextReference();

    // The suppliers (of the list, in its order) whose full name or e-mail holds the text, ignoring
    // case; none for an empty text.
    static QList<qsizetype> matchingSuppliers(const QList<Supplier>& suppliers, const QString& text);

    // Stores the purchase: finds the supplier by name in the list (its full name, trimmed, equal
    // ignoring case) or stores a new one and reads the list again; then a new purchase with its lines
    // and the stock they raise, or the edit, each in one transaction. Answers the purchase's local id.
    // Raises the store's failure (a supplier stored before it stays).
    qint64 save(const Form& form, QList<Supplier>& suppliers) const;

private:
    std::optional<Purchase> _editing;
    QList<PurchaseItem> _lines;
};
