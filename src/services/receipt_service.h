#pragma once

#include "models/receipt_data_models.h"
#include "models/settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

// Hands a finished receipt PDF to a printer. The program's own asks the system print dialog; tests
// put one of their own in its place (ReceiptService::setPrinter).
class ReceiptPrinter {
public:
    virtual ~ReceiptPrinter() = default;
    // True once the print dialog has finished, printed or cancelled; false when it could not be shown.
    virtual QCoro::Task<bool> print(QByteArray pdf) = 0;
};

// Turns one sale into a receipt PDF, prints it or saves it in the Downloads folder.
//
// Two layouts: a roll receipt for "58mm Thermal" and "80mm Thermal" printers (164.41 or 226.77 pt
// wide, at least 1000 pt long and as long as its lines need), and an A4 invoice (595.28 × 841.89 pt)
// for every other printer type, whose items table goes on over as many pages as it needs with the
// totals on the last. A printer type that merely contains "Thermal" gets the roll layout on A4
// paper. Receipts are English only and print what was charged: the order's stored total, and a tax
// row only when the order carried tax. Sizes are PDF points; text uses the writer's default font.
class ReceiptService {
public:
    struct PageFormat {
        QSizeF size;
        bool growsWithContent = false;
    };
    static constexpr double a4Width = 595.28;
    static constexpr double a4Height = 841.89;
    static constexpr double rollHeight = 1000;

    // The exact printer type decides the paper.
    static PageFormat getPageFormat(const std::optional<QString>& printerType);
    // The roll layout when the type contains "Thermal" (case kept).
    static bool usesThermalLayout(const std::optional<QString>& printerType);

    // Loads the logo (when the settings show one; unset counts as shown) and renders. Raises AppError
    // when the layout fails.
    QCoro::Task<QByteArray> generateReceiptPdf(OrderData data, Settings settings);
    // The rendering itself, with the logo's bytes already loaded (or none). Raises AppError.
    static QByteArray renderPdf(const OrderData& data, const Settings& settings,
                                const std::optional<QByteArray>& logo);

    // The print dialog with the document; see ReceiptPrinter.
    QCoro::Task<bool> printReceipt(QByteArray pdf);
    // Writes the document into the Downloads folder (created when missing) under the cleaned name
    // and answers its full path; nothing, with the failure logged, when it cannot be written.
    std::optional<QString> downloadReceipt(const QString& fileName, const QByteArray& pdf);

    // The Downloads folder: the user profile's "Downloads" (USERPROFILE) on Windows, the system's
    // Downloads folder elsewhere; empty when there is none.
    static QString downloadsFolder();
    // Puts the Downloads folder elsewhere (tests); nothing restores the usual one.
    static void setDownloadsFolder(std::optional<QString> folder);
    // Each of \ / : * ? " < > | becomes "_"; a name ending with ".pdf" loses every ".pdf"; then
    // "_", the milliseconds and ".pdf" are added.
    static QString cleanFileName(const QString& fileName, qint64 milliseconds);

    // "Rs 12.50", or "12.50 Rs" when the position says "after"; the currency "Rs" when unset.
    static QString formatMoney(double amount, const Settings& settings);
    // "5/3/2026 9:7": day/month/year hour:minute without leading zeros.
    static QString formatDate(const QDateTime& date);
    // Writes the settings the receipt uses to the log (the PIN only as SET or NOT SET).
    static void debugSettings(const Settings& settings);

    // The printer of every service; the screens set up the system print dialog unless one is set.
    static void setPrinter(std::shared_ptr<ReceiptPrinter> printer);
    static bool hasPrinter();
};
