#pragma once

#include "core/documents/document_printer.h"
#include "core/values/money.h"
#include "models/receipt_data_models.h"
#include "models/settings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

// Turns one sale into a receipt, prints it or saves it as a PDF in the Downloads folder. One painting
// routine draws the receipt for both: onto the PDF writer when it is saved, straight onto the
// printer when it is printed.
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

    // The receipt as a document to save or print, with the logo's bytes already loaded (or none).
    static std::shared_ptr<const PagedDocument>
    receiptDocument(const OrderData& data, const Settings& settings, const std::optional<QByteArray>& logo);
    // Loads the logo (when the settings show one; unset counts as shown) and builds the document.
    QCoro::Task<std::shared_ptr<const PagedDocument>> buildReceipt(OrderData data, Settings settings);
    // The same, as PDF bytes. Raises AppError when the layout fails.
    QCoro::Task<QByteArray> generateReceiptPdf(OrderData data, Settings settings);
    // The PDF with the logo's bytes already loaded (or none). Raises AppError.
    static QByteArray renderPdf(const OrderData& data, const Settings& settings,
                                const std::optional<QByteArray>& logo);

    // Paints the document onto the printer the print dialog gives (DocumentPrinter); cancelled when
    // the user closed the dialog. Raises AppError when it could not be printed.
    QCoro::Task<DocumentPrinter::Outcome> printReceipt(std::shared_ptr<const PagedDocument> document);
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

    // The settings' currency form (CurrencyFormat::fromWords): "Rs 12.50" when unset, "12.50 PKR". Every
    // amount of both layouts is written so, the A4 items table included.
    static QString formatMoney(Money amount, const Settings& settings);
    // The A4 receipt's amount line: "1250 Rupees and 75 Paisa Only", "99 Rupees Only" when there are
    // no paisa; the whole rupees in digits. "Rupees" whatever the currency setting.
    static QString amountInWords(Money amount);
    // "5/3/2026 9:7": day/month/year hour:minute without leading zeros.
    static QString formatDate(const QDateTime& date);
    // Writes the settings the receipt uses to the log (the PIN only as SET or NOT SET).
    static void debugSettings(const Settings& settings);
};
