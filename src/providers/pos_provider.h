#pragma once

#include "core/values/money.h"
#include "models/cart_item.h"
#include "models/customer.h"
#include "models/held_cart.h"
#include "models/order.h"
#include "models/product.h"
#include "models/settings.h"
#include "providers/product_search.h"
#include "providers/shown_rows.h"
#include "providers/till_rights.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class OrderPush;
class SyncedListBase;

// The till's state: the active products it offers with the grid's filter (a category, a name search
// or a scanned barcode), the cart, the sale's customer and amounts, and placing the sale as a stored
// order that is then sent to the account server in the background.
//
// Every amount is money in whole minor units. The tax follows every change of the cart (lines,
// quantities, prices, line and order discounts) by the saved settings, on the goods only and after
// the order discount (SaleTax), and the sale is charged the tax shown; the order discount is kept
// between 0 and the subtotal. A line never holds more units
// than the product's stock, however it is raised. Placing an order never waits for the server: the
// sale is written in one transaction, the till is reset, only the sold products are read again, and
// the order goes to the server afterwards by the one order push, which also sends what earlier
// pushes left. One push runs at a time; a push asked for meanwhile joins it, so every order is sent
// once per push. An order whose product has not reached the server yet waits for it (its line goes
// with the product's server id); the others go on.
//
// The products are held only while the till shows them (ShownRows::InUse): when it closes they are
// freed on the database reader's thread, and the till's next opening reads them again. The sale (its
// lines keep their own copies of their products), the held sales and the order push stay.
class PosProvider : public QObject, public ShownRows {
    Q_OBJECT
public:
    static constexpr const char* allCategories = "All";
    static constexpr const char* cashMethod = "Cash";

    explicit PosProvider(QObject* parent = nullptr);

    // --- Products and the grid's filter.
    // Reads every active product, on the database reader's thread (the search keys are made there
    // too), and puts the list in place in one step when the read is done; the list in use stays
    // until then. A load started later replaces this one: only the last one started sets the list.
    // Products sold while it read are read again when it ends. A failure keeps the lists and sets
    // error().
    QCoro::Task<void> loadProducts();
    const QList<Product>& products() const { return _search.products(); }
    int filteredCount() const { return static_cast<int>(_filtered.size()); }
    const Product& filteredAt(int row) const { return _search.at(_filtered.at(row)); }
    QList<Product> filteredProducts() const;
    const QString& selectedCategory() const { return _selectedCategory; }
    // "All", then each distinct category of products() in the order it first appears; a product
    // without one (an empty or blank name) adds none.
    const QStringList& categories();
    // "All" shows every product; any other name the products of exactly that category.
    void filterByCategory(const QString& category);
    // Products whose name, SKU or category contains the text (case ignored), whatever the category;
    // an empty text shows the selected category again. A search that looks at more than
    // ProductSearch::nearbyLimit products (the first word over a large catalogue) runs on the database
    // reader, and the grid shows its matches when it answers, unless the grid was set otherwise
    // meanwhile (a later search, a category, a scan, the products read again): that answer is
    // dropped. findProducts answers whether the grid shows this search's result.
    void searchProducts(const QString& text);
    QCoro::Task<bool> findProducts(QString text);
    // The product of the label whose value is exactly the text, else of the oldest label whose value
    // contains it (case ignored); only a loaded product is shown. An empty text shows the selected
    // category again. The exact value is looked up at once (an index); a part of one is looked for on
    // the database reader (every label is read), and the grid shows what it found when it answers,
    // unless the grid was set otherwise meanwhile (a later search, a category, a scan, the products
    // read again): that answer is dropped. Answers whether the grid shows this search's result. A
    // store failure shows nothing and is logged.
    QCoro::Task<bool> searchByBarcode(QString text);
    // The product a scanned code names: the loaded product of the label whose value is exactly the
    // code, else the one whose SKU is exactly the code; nothing for a part of either. The grid stays
    // as it is. A store failure finds nothing and is logged.
    std::optional<Product> productForCode(const QString& code) const;
    // The grid shows the loaded product with the id alone, or nothing (no id, or none loaded has it):
    // what a scan named, without searching for the code again.
    void showProduct(std::optional<qint64> productId);

    // --- The cart.
    const QList<CartItem>& cartItems() const { return _items; }
    int itemCount() const { return static_cast<int>(_items.size()); }
    // Refuses with AppError "<name> is out of stock" or "Only <stock> available"; nothing changes then.
    void addToCart(const Product& product);
    // A service line of its own product (never stored in the catalogue), quantity 1, never refused.
    struct ServiceLine {
        QString title;
        QString description;
        Money price;
        std::optional<qint64> simId;
        std::optional<qint64> packageId;
        std::optional<qint64> accountId;
        std::optional<QString> digitalTxType;
        // A digital transfer's amount apart from its fee; the line is then charged what the transfer's
        // terms charge (DigitalTransferTerms), whatever the price says. Without it, the price is read
        // as the amount and the fee together.
        std::optional<Money> transferAmount;
        std::optional<Money> fee;
        std::optional<QString> paymentMode;
        std::optional<QString> feePaymentMethod;
        // A digital transfer's phone, over the sale's customer's.
        std::optional<QString> customerPhone;
    };
    // A service line of an amount or fee the till does not take (TillAmount) is refused with
    // AppError; nothing changes then.
    void addServiceToCart(const ServiceLine& line);
    // 0 or less removes the line. A product line raised past the stock of its product (as the till
    // holds it) is refused as addToCart refuses, with AppError; nothing changes then.
    void updateQuantity(int index, qint64 quantity);
    void removeItem(int index);
    // Kept between 0 and the line's gross price. An amount the till does not take (TillAmount) is
    // refused with AppError; nothing changes then.
    void setLineDiscount(int index, Money amount);
    // A price below 0 changes nothing. A price the till does not take (TillAmount) is refused with
    // AppError; nothing changes then.
    void updateItemPrice(int index, Money price);
    // What a unit price typed at the till means: the amount when the text reads as one of 0 or more;
    // nothing otherwise (empty, a lone sign, letters, below 0), and the price stays as it was.
    static std::optional<Money> typedUnitPrice(QStringView text);
    // What a typed line or order discount means: the amount, or 0 when the text does not read as one
    // (so emptying the field removes the discount). Bounds are the operations' own.
    static Money typedDiscountAmount(QStringView text);
    // Empties the lines; the customer, the discount and the payment method stay.
    void clearCart();

    // --- The sale.
    const std::optional<Customer>& customer() const { return _customer; }
    void setCustomer(const std::optional<Customer>& customer);
    const QString& paymentMethod() const { return _paymentMethod; }
    void setPaymentMethod(const QString& method);
    // Stores the order discount kept between 0 and the subtotal; answers true when the amount was
    // above the subtotal and the subtotal was taken instead. An amount the till does not take
    // (TillAmount) is refused with AppError; nothing changes then.
    bool updateDiscount(Money amount);
    // The discount as stored; discount() keeps it within a subtotal that went down since.
    Money typedDiscount() const { return _discount; }
    Money discount() const;
    Money shipping() const { return _shipping; }
    Money tax() const { return _tax; }
    bool roundoffEnabled() const { return _roundoffEnabled; }
    Money cashReceived() const { return _cashReceived; }
    Money change() const { return _change; }

    // Sum of the line totals (gross less line discount, never below 0).
    Money subTotal() const;
    // The part of the subtotal that is taxed: the line totals of the catalogue's products.
    Money goodsSubTotal() const;
    // Subtotal + shipping + tax − discount, rounded to a whole amount while the round-off is on.
    Money totalPayable() const;
    Money roundoff() const;
    // The line's gross price less its discount, never below 0.
    static Money lineTotal(const CartItem& item);
    static Money unitPrice(const CartItem& item);

    const std::optional<Settings>& settings() const { return _settings; }
    // Keeps the settings and recomputes the tax (no notification).
    void setSettings(const std::optional<Settings>& settings);
    // The tax by the settings (SaleTax): on the goods after their share of the order discount, while
    // tax is enabled; else 0 (no notification).
    void recalculateTax();
    void updateTax(Money amount);
    // The tax by the settings again (recalculateTax), then notifies.
    void refreshTax();
    // Shipping 0.
    void clearShipping();
    // Round-off off.
    void turnRoundoffOff();
    // Cash received and the change against totalPayable. An amount the till does not take
    // (TillAmount) is refused with AppError, unless it is no more than totalPayable (a sale of many
    // units paid exactly); nothing changes then.
    void setCashReceived(Money amount);
    // Why setCashReceived would refuse the amount now, in words for the cashier; nothing when it
    // takes it. Asked before the cash calculator closes, so that a refused amount is mended there.
    std::optional<QString> cashReceivedRefusal(Money amount) const;

    // --- The sale as a held sale keeps it (HeldSalesProvider).
    // The cart with its customer, discount, shipping and payment method.
    HeldCart heldCart() const;
    // Replaces the sale by the held one; the tax follows today's settings.
    void takeHeldCart(const HeldCart& cart);
    // Why the till does not take a held sale: an amount typed for it that the till refuses now
    // (TillAmount), held before it did; nothing when it takes every one.
    static std::optional<QString> heldCartRefusal(const HeldCart& cart);
    // Empties the till: the lines, the customer, the amounts and the payment method.
    void resetSale();

    // The signed-in account's rights, asked before a sale is stored.
    void setPermissionTest(TillRights::PermissionTest test) { _permissions = std::move(test); }
    // How the products whose stock a sale lowered reach the server (the product holder's push, one
    // runner: a push already running is joined): right after the sale's order push. A holder made
    // without it (a test's) leaves them to the synchronisation.
    using StockPush = std::function<QCoro::Task<void>()>;
    void setSoldStockPush(StockPush push) { _soldStockPush = std::move(push); }
    // Why the signed-in account may not sell ("sales" add), or nothing.
    std::optional<QString> saleRefusal() const;

    // Stores the sale for the user and answers the stored order; nothing when the cart is empty
    // ("Cart is empty"), the account may not sell (saleRefusal), a service line is refused, or the
    // store fails (error() says why; the sale stays as it was). Then the till is reset, the sold
    // products are read again and the order is pushed in the background, followed by the products
    // whose stock it lowered (setSoldStockPush). Its transfers are the user's (a "Cash In" is paid
    // out of that user's drawer).
    std::optional<Order> placeOrder(std::optional<qint64> userId);
    bool isPlacingOrder() const { return _isPlacingOrder; }
    // For the last sale stored: the products whose stock could not be lowered, each with its cause,
    // in words for the cashier; nothing when every line's stock went down.
    const std::optional<QString>& stockNotLowered() const { return _stockNotLowered; }

    // Sends every unsynced order while online and signed in; an order counts as sent when the server
    // answers 200 with "success" true, and the "id" it answers (a whole number) is stored with the
    // mark. An order with a line whose product is still in the catalogue without a server id waits
    // for the next push. Never raises.
    QCoro::Task<void> syncUnsyncedOrders();
    bool isPushing() const;
    // The order push (OrderPush).
    SyncedListBase& orderPush();

    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& error() const { return _error; }

protected:
    // ShownRows: the products and the grid's list are let go; a load under way sets nothing.
    void releaseRows() override;

signals:
    void changed();
    // The grid's list was replaced as a whole / one of its rows changed in place.
    void filteredReset();
    void filteredRowChanged(int row);
    // The order push ended; a push that joined it goes on.
    void pushFinished();
    // A stored sale debited these SIMs and moved money on these digital accounts.
    void serviceBalancesChanged(const QList<qint64>& simIds, const QList<qint64>& accountIds);

private:
    void _resetOrderState();
    void _setFiltered(QList<int> positions);
    void _restoreCategory();
    // The product id of the oldest label whose value is exactly the text; nothing when there is none
    // or the labels cannot be read (logged).
    static std::optional<qint64> _labelledProduct(const QString& text);
    // Reads the sold products again and puts them in place in the list and the grid.
    void _refreshProducts(const QList<qint64>& ids);
    // A stored sale's pushes: its order, then (when it lowered stock) the products.
    static QCoro::Task<void> _pushSale(QPointer<PosProvider> holder, bool stockLowered);
    QString _nextOrderNumber();

    ProductSearch _search;
    QList<int> _filtered; // positions in products(), ascending
    // Counts the changes of what the grid shows (and the searches started): a search's answer that
    // finds another count came too late.
    quint64 _gridChanges = 0;
    QString _selectedCategory = QString::fromLatin1(allCategories);
    std::optional<QStringList> _categories;

    QList<CartItem> _items;
    std::optional<Customer> _customer;
    QString _paymentMethod = QString::fromLatin1(cashMethod);
    Money _discount;
    Money _shipping;
    Money _tax;
    bool _roundoffEnabled = true;
    Money _cashReceived;
    Money _change;
    std::optional<Settings> _settings;
    TillRights::PermissionTest _permissions;
    StockPush _soldStockPush;

    bool _isLoading = false;
    // The number of the last load started; a load that ends with another number is dropped.
    quint64 _lastLoad = 0;
    // Products read again after a sale while a load was under way.
    QSet<qint64> _changedWhileLoading;
    bool _isPlacingOrder = false;
    std::optional<QString> _error;
    std::optional<QString> _stockNotLowered;
    qint64 _lastOrderStamp = 0;

    OrderPush* _orders;
};
