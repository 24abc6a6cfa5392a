#pragma once

#include "models/order.h"
#include "models/receipt_data_models.h"
#include "services/receipt_service.h"

#include <QCoroTask>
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
    explicit ReceiptProvider(SettingsProvider* settings, QObject* parent = nullptr);

    // The receipt of a stored order (the sales history's reprint, a stored order's preview).
    QCoro::Task<bool> printOrderReceipt(Order order);
    QCoro::Task<bool> downloadOrderReceipt(Order order);
    // The receipt of the sale just placed, from the order it was stored as (the preview after a sale).
    QCoro::Task<bool> generateAndPrintReceipt(Order sale);
    QCoro::Task<bool> generateAndDownloadReceipt(Order sale);

    // Both read the figures from the order (ReceiptFigures::of) and raise AppError as it does. A stored
    // order's customer name, when unset or empty, is "Walk in Customer"; the sale's is taken as it is
    // (the renderer prints its own fallback for an empty one).
    static OrderData orderDataOf(const Order& order);
    static OrderData saleDataOf(const Order& sale);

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
