#include "providers/receipt_provider.h"

#include "core/app_error.h"
#include "core/value_reader.h"
#include "providers/pos_provider.h"
#include "providers/settings_provider.h"

#include <QDebug>

ReceiptProvider::ReceiptProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

void ReceiptProvider::setLoading(bool loading) {
    _isLoading = loading;
    emit changed();
}

void ReceiptProvider::setError(std::optional<QString> error) {
    _error = std::move(error);
    emit changed();
}

Settings ReceiptProvider::savedSettings() const {
    if (_settings && _settings->settings()) {
        return *_settings->settings();
    }
    return {};
}

QList<ReceiptItem> ReceiptProvider::convertOrderItems(const QList<QVariantMap>& items) {
    QList<ReceiptItem> lines;
    lines.reserve(items.size());
    for (const QVariantMap& item : items) {
        ReceiptItem line;
        line.quantity = ValueReader::strictInt(item.value(QStringLiteral("quantity")), QStringLiteral("quantity")).value_or(1);
        line.price = ValueReader::strictDoubleOrZero(item, QStringLiteral("price"));
        const std::optional<double> total =
            ValueReader::strictDouble(item.value(QStringLiteral("total")), QStringLiteral("total"));
        line.total = total ? *total : Money::fromDouble(line.price).times(line.quantity).toDouble();
        line.productName = ValueReader::text(item.value(QStringLiteral("productName")), QStringLiteral("productName"));
        lines.append(line);
    }
    return lines;
}

QList<ReceiptItem> ReceiptProvider::convertCartItems(const QList<CartItem>& items) {
    QList<ReceiptItem> lines;
    lines.reserve(items.size());
    for (const CartItem& item : items) {
        ReceiptItem line;
        line.productName = item.product.name;
        line.quantity = item.quantity;
        line.price = PosProvider::unitPrice(item).toDouble();
        line.total = PosProvider::lineTotal(item).toDouble();
        lines.append(line);
    }
    return lines;
}

OrderData ReceiptProvider::orderDataOf(const Order& order) {
    OrderData data;
    data.orderNumber = order.orderNumber;
    data.date = order.createdOn;
    data.customerName = order.customerName && !order.customerName->isEmpty() ? *order.customerName
                                                                              : QStringLiteral("Walk in Customer");
    data.items = convertOrderItems(order.items);
    data.subtotal = order.subtotal;
    data.discount = order.discount;
    data.tax = order.tax;
    data.totalAmount = order.totalAmount;
    data.paymentMethod = order.paymentMethod;
    data.cashReceived = order.cashReceived;
    data.change = order.changeAmount;
    return data;
}

OrderData ReceiptProvider::orderDataOf(const Sale& sale) {
    OrderData data;
    data.orderNumber = sale.orderNumber;
    data.date = sale.date;
    data.customerName = sale.customerName;
    data.items = convertCartItems(sale.cartItems);
    data.subtotal = sale.subtotal;
    data.discount = sale.discount;
    data.tax = sale.tax;
    data.totalAmount = sale.totalAmount;
    data.paymentMethod = sale.paymentMethod;
    data.cashReceived = sale.cashReceived;
    data.change = sale.change;
    return data;
}

QCoro::Task<std::shared_ptr<const PagedDocument>>
ReceiptProvider::generate(std::function<OrderData()> build) {
    QPointer<ReceiptProvider> self(this);
    try {
        const OrderData data = build();
        std::shared_ptr<const PagedDocument> document = co_await _service.buildReceipt(data, savedSettings());
        co_return document;
    } catch (const std::exception& error) {
        if (self) {
            setError(QStringLiteral("Failed to generate receipt: ") + AppError::messageOf(error));
        }
    }
    co_return std::shared_ptr<const PagedDocument>();
}

QCoro::Task<bool> ReceiptProvider::deliver(Delivery delivery, std::function<OrderData()> build, QString orderNumber) {
    QPointer<ReceiptProvider> self(this);
    setLoading(true);
    setError(std::nullopt);
    _printCancelled = false;
    const bool printing = delivery == Delivery::print;
    try {
        const std::shared_ptr<const PagedDocument> document = co_await generate(std::move(build));
        if (!self) {
            co_return false;
        }
        if (!document) {
            setLoading(false);
            co_return false;
        }
        if (printing) {
            const DocumentPrinter::Outcome outcome = co_await _service.printReceipt(document);
            if (!self) {
                co_return outcome == DocumentPrinter::Outcome::printed;
            }
            _printCancelled = outcome == DocumentPrinter::Outcome::cancelled;
            setLoading(false);
            co_return outcome == DocumentPrinter::Outcome::printed;
        }
        QByteArray pdf;
        try {
            pdf = document->toPdf();
        } catch (const std::exception& error) {
            setError(QStringLiteral("Failed to generate receipt: ") + AppError::messageOf(error));
            setLoading(false);
            co_return false;
        }
        const std::optional<QString> path =
            _service.downloadReceipt(QStringLiteral("receipt_") + orderNumber + QStringLiteral(".pdf"), pdf);
        if (!path) {
            setError(QStringLiteral("Failed to save PDF to downloads folder"));
            setLoading(false);
            co_return false;
        }
        _savedPath = path;
        setLoading(false);
        co_return true;
    } catch (const std::exception& error) {
        if (!self) {
            co_return false;
        }
        setError((printing ? QStringLiteral("Print failed: ") : QStringLiteral("Download failed: ")) +
                 AppError::messageOf(error));
    }
    setLoading(false);
    co_return false;
}

// Each caller keeps its builder and number in locals: a temporary inside the awaited call is
// destroyed twice by g++ 12.
QCoro::Task<bool> ReceiptProvider::printOrderReceipt(Order order) {
    std::function<OrderData()> build = [order] { return orderDataOf(order); };
    const bool done = co_await deliver(Delivery::print, std::move(build), order.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::downloadOrderReceipt(Order order) {
    std::function<OrderData()> build = [order] { return orderDataOf(order); };
    const bool done = co_await deliver(Delivery::download, std::move(build), order.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::generateAndPrintReceipt(Sale sale) {
    std::function<OrderData()> build = [sale] { return orderDataOf(sale); };
    const bool done = co_await deliver(Delivery::print, std::move(build), sale.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::generateAndDownloadReceipt(Sale sale) {
    std::function<OrderData()> build = [sale] { return orderDataOf(sale); };
    const bool done = co_await deliver(Delivery::download, std::move(build), sale.orderNumber);
    co_return done;
}
