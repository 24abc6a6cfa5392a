/*
 * Turns an order or a sale into a receipt document and either prints it or saves it as a PDF,
 * reporting progress through a loading flag and an error text. The four public coroutines at the
 * end each wrap their order in a builder and hand it to deliver(), which has generate() make the
 * document and then takes the print or the download path. Each change of the flag or the error
 * emits changed(). The object may be destroyed while a coroutine is suspended, so a QPointer is
 * tested after an await before members are touched again.
 */
#include "providers/receipt_provider.h"

#include "core/shell/app_error.h"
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

// Answers default-constructed Settings when there is no settings holder or it has no settings yet,
// so a receipt can still be built.
Settings ReceiptProvider::savedSettings() const {
    if (_settings && _settings->settings()) {
        return *_settings->settings();
    }
    return {};
}

namespace {

OrderData receiptDataOf(const Order& order, QString customerName) {
    OrderData data;
    data.orderNumber = order.orderNumber;
    data.date = order.createdOn;
    data.customerName = std::move(customerName);
    data.paymentMethod = order.paymentMethod;
    data.figures = ReceiptFigures::of(order);
    return data;
}

} // namespace

// A missing and an empty customer name both become "Walk in Customer"; saleDataOf() instead passes
// an empty name on.
OrderData ReceiptProvider::orderDataOf(const Order& order) {
    return receiptDataOf(order, order.customerName && !order.customerName->isEmpty()
                                    ? *order.customerName
                                    : QStringLiteral("Walk in Customer"));
}

OrderData ReceiptProvider::saleDataOf(const Order& sale) {
    return receiptDataOf(sale, sale.customerName.value_or(QString()));
}

QCoro::Task<std::shared_ptr<const PagedDocument>>
ReceiptProvider::generate(std::function<OrderData()> build) {
    QPointer<ReceiptProvider> self(this);
    try {
        // The builder runs inside the try, so a failure in it ends like one of the service: the
        // error is set and the caller gets a null document.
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
        // generate() has already set the error, so only the loading flag is left to clear.
        if (!document) {
            setLoading(false);
            co_return false;
        }
        if (printing) {
            const DocumentPrinter::Outcome outcome = co_await _service.printReceipt(document);
            if (!self) {
                // The holder is gone, but the outcome is a local and can still be answered.
                co_return outcome == DocumentPrinter::Outcome::printed;
            }
            // Set before setLoading(false), whose changed() lets listeners see it. A cancelled
            // print answers false without an error, so this flag tells it from a failure.
            _printCancelled = outcome == DocumentPrinter::Outcome::cancelled;
            setLoading(false);
            co_return outcome == DocumentPrinter::Outcome::printed;
        }
        QByteArray pdf;
        // Caught here so that a failed conversion reads "Failed to generate receipt: " and not the
        // outer handler's "Download failed: ".
        try {
            pdf = document->toPdf();
        } catch (const std::exception& error) {
            setError(QStringLiteral("Failed to generate receipt: ") + AppError::messageOf(error));
            setLoading(false);
            co_return false;
        }
        // Order number 1042 gives "receipt_1042.pdf".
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
    // The lambda holds its own copy of the order, so order.orderNumber is still intact after build
    // is moved away.
    std::function<OrderData()> build = [order] { return orderDataOf(order); };
    const bool done = co_await deliver(Delivery::print, std::move(build), order.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::downloadOrderReceipt(Order order) {
    std::function<OrderData()> build = [order] { return orderDataOf(order); };
    const bool done = co_await deliver(Delivery::download, std::move(build), order.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::generateAndPrintReceipt(Order sale) {
    std::function<OrderData()> build = [sale] { return saleDataOf(sale); };
    const bool done = co_await deliver(Delivery::print, std::move(build), sale.orderNumber);
    co_return done;
}

QCoro::Task<bool> ReceiptProvider::generateAndDownloadReceipt(Order sale) {
    std::function<OrderData()> build = [sale] { return saleDataOf(sale); };
    const bool done = co_await deliver(Delivery::download, std::move(build), sale.orderNumber);
    co_return done;
}
