#pragma once

#include "models/cart_item.h"
#include "models/order.h"
#include "models/receipt_data_models.h"
#include "services/receipt_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class SettingsProvider;

// Prints or saves the receipt of a stored order or of the sale just placed, with a busy flag, the
// last failure's text and the path of the file last saved. Receipts use the shop's saved settings
// (edits not yet saved never print). Each screen makes its own holder; no operation raises.
//
// A print answers true only when the printer took the receipt. False with an error text is a
// failure; false without one is a print dialog the user cancelled (printCancelled()).
class ReceiptProvider : public QObject {
    Q_OBJECT
public:
    // The figures of a sale as the receipt dialog has them.
    struct Sale {
        QList<CartItem> cartItems;
        QString customerName;
        QDateTime date;
        QString orderNumber;
        QString paymentMethod;
        double cashReceived = 0;
        double change = 0;
        double discount = 0;
        double subtotal = 0;
        double totalAmount = 0;
        double tax = 0; // the tax the sale was charged
    };

    explicit ReceiptProvider(SettingsProvider* settings, QObject* parent = nullptr);

    QCoro::Task<bool> printOrderReceipt(Order order);
    QCoro::Task<bool> downloadOrderReceipt(Order order);
    QCoro::Task<bool> generateAndPrintReceipt(Sale sale);
    QCoro::Task<bool> generateAndDownloadReceipt(Sale sale);

    // The stored order's lines: "quantity" cut to a whole number (1 when absent), "price" (0 when
    // absent), "total" (quantity × price when absent), "productName" ("" when absent). A value of the
    // wrong kind raises AppError.
    static QList<ReceiptItem> convertOrderItems(const QList<QVariantMap>& items);
    // The sale's lines: the unit price charged and the line total after its discount (never below 0).
    static QList<ReceiptItem> convertCartItems(const QList<CartItem>& items);
    static OrderData orderDataOf(const Order& order);
    static OrderData orderDataOf(const Sale& sale);

    bool isLoading() const { return _isLoading; }
    const std::optional<QString>& error() const { return _error; }
    const std::optional<QString>& savedPath() const { return _savedPath; }
    // The last print ended in a cancelled print dialog.
    bool printCancelled() const { return _printCancelled; }

signals:
    void changed();

private:
    enum class Delivery { print, download };
    QCoro::Task<bool> deliver(Delivery delivery, std::function<OrderData()> build, QString orderNumber);
    // The receipt built from the figures, or none with the error text set.
    QCoro::Task<std::shared_ptr<const PagedDocument>> generate(std::function<OrderData()> build);
    Settings savedSettings() const;
    void setLoading(bool loading);
    void setError(std::optional<QString> error);

    QPointer<SettingsProvider> _settings;
    ReceiptService _service;
    bool _isLoading = false;
    std::optional<QString> _error;
    std::optional<QString> _savedPath;
    bool _printCancelled = false;
};
