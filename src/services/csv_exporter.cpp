/*
 * Turns a list of products into CSV text and writes it to a time-stamped file in the user's
 * download folder. An export builds the text first, then finds the folder, creates it when needed,
 * writes the file and checks the result; a step that fails ends the export with false. Only after
 * the last check is the path kept in a variable shared by the whole process, which the path query
 * reads.
 */
#include "services/csv_exporter.h"

#include "core/values/csv_text.h"
#include "core/values/decimal_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <charconv>

namespace {
// Empty until an export succeeds; a failed export leaves the earlier path in place.
QString lastWritten;

// The path with the platform's separators read as "/", without a trailing one.
QString csvExportFolderPath(const QString& path) {
    QString folder = QDir::fromNativeSeparators(path);
    // A lone "/" is kept, since chopping it would leave an empty path.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

bool csvExportFolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
} // namespace

const QString CSVExporter::header =
    QStringLiteral("SKU,Product Name,Category,Brand,Sale Price,Purchase Price,Quantity,Description");

QString CSVExporter::productsCsv(const QList<Product>& products) {
    // The size first, so the text is made once: the fields, and room for numbers and quotes.
    qsizetype size = header.size() + 1;
    for (const Product& product : products) {
        // The 64 covers the three numbers, seven commas, the line feed and some quotes. It is an
        // estimate: a longer text merely makes the string grow.
        size += product.sku.size() + product.name.size() + product.category.size() + product.brand.size() +
                product.description.value_or(QString()).size() + 64;
    }
    QString text;
    text.reserve(size);
    text.append(header);
    text.append(QLatin1Char('\n'));
    const QLatin1Char comma(',');
    for (const Product& product : products) {
        CsvText::appendField(text, product.sku);
        text.append(comma);
        CsvText::appendField(text, product.name);
        text.append(comma);
        CsvText::appendField(text, product.category);
        text.append(comma);
        CsvText::appendField(text, product.brand);
        text.append(comma);
        // Numbers are never formulas nor hold a comma: written as they are.
        DecimalText::appendTo(text, product.salePrice);
        text.append(comma);
        DecimalText::appendTo(text, product.purchasePrice);
        text.append(comma);
        // A signed 64-bit number takes at most 20 characters, so the conversion has room for its
        // longest result.
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, product.quantity).ptr;
        text.append(QLatin1String(digits, end - digits));
        text.append(comma);
        // Without a description the line ends after its seventh comma, so it still has eight
        // fields.
        if (product.description) {
            CsvText::appendField(text, *product.description);
        }
        text.append(QLatin1Char('\n'));
    }
    return text;
}

QString CSVExporter::fileNameAt(const QDateTime& moment) {
    // Hyphens stand in the time because Windows allows no colon in file names; the English locale
    // keeps the digits the same whatever the user's language.
    return QStringLiteral("products_") +
           QLocale(QLocale::English).toString(moment, QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
           QStringLiteral(".csv");
}

std::optional<QString> CSVExporter::downloadsFolderAmong(const QString& userProfile, const QString& home,
                                                         const QString& documents) {
    const QString downloads = QStringLiteral("/Downloads");
    for (const QString& base : {userProfile, home}) {
        // An empty base is skipped, or the test would fall on "/Downloads" at the root.
        if (!base.isEmpty() && csvExportFolderExists(csvExportFolderPath(base) + downloads)) {
            return csvExportFolderPath(base) + downloads;
        }
    }
    QString path = csvExportFolderPath(documents);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The documents folder's own Downloads, then those beside it and further up: five at most.
    for (int step = 0; step < 5; ++step) {
        if (csvExportFolderExists(path + downloads)) {
            return path + downloads;
        }
        const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
        // From "/home/u/Documents" the walk tries its own Downloads, "/home/u/Downloads" and
        // "/home/Downloads"; the last slash then sits at 0 and it stops before the root.
        if (cut <= 0) {
            break;
        }
        path = path.left(cut);
    }
    return std::nullopt;
}

std::optional<QString> CSVExporter::downloadsDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (const auto found = downloadsFolderAmong(qEnvironmentVariable("USERPROFILE"),
                                                qEnvironmentVariable("HOME"), documents)) {
        return found;
    }
    if (documents.isEmpty()) {
        return std::nullopt;
    }
    return csvExportFolderPath(documents);
}

bool CSVExporter::exportProductsToCSV(const QList<Product>& products) {
    if (products.isEmpty()) {
        return false;
    }
    try {
        const QByteArray bytes = productsCsv(products).toUtf8();
        const std::optional<QString> folder = downloadsDirectory();
        if (!folder) {
            return false;
        }
        if (!QDir().mkpath(*folder)) {
            return false;
        }
        const QString path = *folder + QLatin1Char('/') + fileNameAt(QDateTime::currentDateTime());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            return false;
        }
        // Buffered bytes may reach the disk only on closing, so a full disk can show up here
        // although the write reported every byte.
        file.close();
        if (file.error() != QFileDevice::NoError) {
            return false;
        }
        if (!QFileInfo::exists(path)) {
            return false;
        }
        lastWritten = path;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString CSVExporter::lastExportPath() {
    return lastWritten;
}
