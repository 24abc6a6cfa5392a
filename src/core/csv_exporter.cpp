#include "core/csv_exporter.h"

#include "core/csv_text.h"
#include "core/decimal_text.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString lastWritten;

// The path with the platform's separators read as "/", without a trailing one.
QString csvExportFolderPath(const QString& path) {
    QString folder = QDir::fromNativeSeparators(path);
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
    QString text;
    text.reserve(64 + products.size() * 96);
    text.append(header);
    text.append(QLatin1Char('\n'));
    for (const Product& product : products) {
        text.append(
            CsvText::row({product.sku, product.name, product.category, product.brand,
                          DecimalText::of(product.salePrice), DecimalText::of(product.purchasePrice),
                          QString::number(product.quantity), product.description.value_or(QString())}));
    }
    return text;
}

QString CSVExporter::fileNameAt(const QDateTime& moment) {
    return QStringLiteral("products_") +
           QLocale(QLocale::English).toString(moment, QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
           QStringLiteral(".csv");
}

std::optional<QString> CSVExporter::downloadsFolderAmong(const QString& userProfile, const QString& home,
                                                         const QString& documents) {
    const QString downloads = QStringLiteral("/Downloads");
    for (const QString& base : {userProfile, home}) {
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
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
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
