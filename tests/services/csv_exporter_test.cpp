/*
 * Checks the product export in three steps: the CSV text alone, the file written into a Downloads
 * folder, and the search for that folder. The file test points USERPROFILE at a temporary profile
 * so that the export lands there, and ScopedVariable puts the variable back on leaving the test,
 * after a failed check too. The search gets its candidate folders as arguments, so it runs on
 * directories made under a temporary root without touching the environment.
 */
#include "services/csv_exporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Category and brand are the same for every product made here; a description of nullopt is
// exported as an empty cell.
Product exportedProduct(const QString& sku, const QString& name, double sale, double purchase,
                        qint64 quantity, std::optional<QString> description) {
    Product product;
    product.sku = sku;
    product.name = name;
    product.category = QStringLiteral("Drinks");
    product.brand = QStringLiteral("Sunrise");
    product.salePrice = Money::fromDouble(sale);
    product.purchasePrice = Money::fromDouble(purchase);
    product.quantity = quantity;
    product.description = std::move(description);
    return product;
}

// Restores an environment variable when the test ends.
class ScopedVariable {
public:
    // The old value is read in the initialiser list, before the body changes the variable. A null
    // value removes the variable, whereas an empty one that is not null sets it to an empty text.
    ScopedVariable(const char* name, const QByteArray& value)
        : _name(name)
        , _had(qEnvironmentVariableIsSet(name))
        , _old(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedVariable() {
        // qgetenv gives an empty result both for an unset variable and for an empty one, so _had
        // decides between setting and removing.
        if (_had) {
            qputenv(_name, _old);
        } else {
            qunsetenv(_name);
        }
    }

private:
    // The pointer is kept, not the text, so the name has to outlive this object, as a string
    // literal does.
    const char* _name;
    bool _had;
    QByteArray _old;
};
} // namespace

class CsvExporterTest : public QObject {
    Q_OBJECT

private slots:
    void writesTheExactText() {
        const QList<Product> products{
            exportedProduct(QStringLiteral("007"), QStringLiteral("Tea, green"), 150, 99.5, 7,
                            QStringLiteral("He said \"fresh\"")),
            exportedProduct(QStringLiteral("=1+1"), QStringLiteral("Two\nlines"), 0.1, 12.345, -2,
                            std::nullopt),
            exportedProduct(QStringLiteral("-5"), QStringLiteral("@home"), 2500000.75, 0, 0, QStringLiteral("-")),
        };
        // A comma, quote or line feed puts the cell in quotes, with quotes inside it doubled. A
        // text starting with "=" or "@" gets a "'" in front, so "=1+1" becomes "'=1+1", while "-5"
        // and a lone "-" stay bare. Prices show at least one decimal, 150 as 150.0, and 12.345
        // comes out as 12.35.
        QCOMPARE(
            CSVExporter::productsCsv(products),
            QStringLiteral("SKU,Product Name,Category,Brand,Sale Price,Purchase Price,Quantity,Description\n"
                           "007,\"Tea, green\",Drinks,Sunrise,150.0,99.5,7,\"He said \"\"fresh\"\"\"\n"
                           "'=1+1,\"Two\nlines\",Drinks,Sunrise,0.1,12.35,-2,\n"
                           "-5,'@home,Drinks,Sunrise,2500000.75,0.0,0,-\n"));
    }

    void writesTheFileIntoDownloads() {
        QTemporaryDir profile;
        QVERIFY(QDir(profile.path()).mkdir(QStringLiteral("Downloads")));
        // Declared after the folder, so it is destroyed first: the variable is restored before the
        // folder it names is removed.
        ScopedVariable userProfile("USERPROFILE", profile.path().toUtf8());
        const QList<Product> products{
            exportedProduct(QStringLiteral("T-1"), QStringLiteral("Tea"), 150, 100, 7, std::nullopt)};
        // The file name carries the second of the export, and the clock may move on between here
        // and there, so the name of the next second is accepted as well.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(CSVExporter::exportProductsToCSV(products));
        const QString path = CSVExporter::lastExportPath();
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(profile.path()).filePath(QStringLiteral("Downloads")));
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(name == CSVExporter::fileNameAt(before) ||
                     name == CSVExporter::fileNameAt(before.addSecs(1)),
                 qPrintable(name));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // EF BB BF is the UTF-8 byte order mark; the file must start with its header instead.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(bytes, CSVExporter::productsCsv(products).toUtf8());
        QVERIFY(bytes.endsWith("T-1,Tea,Drinks,Sunrise,150.0,100.0,7,\n"));

        // Nothing to export: nothing written.
        QVERIFY(QFile::remove(path));
        // The file written before is gone by now, so a folder still empty proves that an empty
        // list wrote nothing.
        QVERIFY(!CSVExporter::exportProductsToCSV({}));
        QVERIFY(QDir(profile.filePath(QStringLiteral("Downloads"))).isEmpty());
    }

    void fileName() {
        // The 640 milliseconds are dropped. The time is written with dashes because Windows allows
        // no colon in a file name.
        QCOMPARE(CSVExporter::fileNameAt(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 640))),
                 QStringLiteral("products_2025-03-05 14-07-09.csv"));
    }

    void downloadsWalk_data() {
        QTest::addColumn<QStringList>("folders"); // made under the temporary root
        QTest::addColumn<QString>("userProfile");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("found"); // empty: none
        // Both folders have a Downloads here, so this row fixes the order: the profile comes
        // before home.
        QTest::newRow("user profile") << QStringList{"u/Downloads", "h/Downloads"} << "u"
                                      << "h"
                                      << "a/Documents"
                                      << "u/Downloads";
        QTest::newRow("home when the profile has none") << QStringList{"u", "h/Downloads"} << "u"
                                                        << "h"
                                                        << "a/Documents"
                                                        << "h/Downloads";
        // The slash at the end of "h/" must not turn up doubled in the path found.
        QTest::newRow("trailing separator") << QStringList{"h/Downloads"} << ""
                                            << "h/"
                                            << "a/Documents"
                                            << "h/Downloads";
        // The documents folder is itself searched before its parent, although both have a
        // Downloads.
        QTest::newRow("documents' own") << QStringList{"a/b/Documents/Downloads", "a/b/Downloads"} << ""
                                        << ""
                                        << "a/b/Documents"
                                        << "a/b/Documents/Downloads";
        QTest::newRow("beside the documents") << QStringList{"a/b/Documents", "a/b/Downloads"} << ""
                                              << ""
                                              << "a/b/Documents"
                                              << "a/b/Downloads";
        // From a/b/c/Documents the steps up are a/b/c, a/b, a and the root, so the fourth still
        // counts. One more folder in the path makes the root the fifth.
        QTest::newRow("four levels up") << QStringList{"Downloads", "a/b/c/Documents"} << ""
                                        << ""
                                        << "a/b/c/Documents"
                                        << "Downloads";
        QTest::newRow("five levels up is too far") << QStringList{"Downloads", "a/b/c/d/Documents"} << ""
                                                   << ""
                                                   << "a/b/c/d/Documents"
                                                   << "";
        QTest::newRow("none") << QStringList{"a/Documents"} << "u"
                              << "h"
                              << "a/Documents"
                              << "";
    }

    void downloadsWalk() {
        QFETCH(QStringList, folders);
        QFETCH(QString, userProfile);
        QFETCH(QString, home);
        QFETCH(QString, documents);
        QFETCH(QString, found);
        QTemporaryDir root;
        for (const QString& folder : folders) {
            QVERIFY(QDir(root.path()).mkpath(folder));
        }
        // An empty entry stays empty; joined with the root it would name the root itself, which
        // holds a Downloads folder in some of the cases.
        const auto under = [&root](const QString& relative) {
            return relative.isEmpty() ? QString() : root.path() + QLatin1Char('/') + relative;
        };
        const std::optional<QString> result =
            CSVExporter::downloadsFolderAmong(under(userProfile), under(home), under(documents));
        if (found.isEmpty()) {
            // The walk up may leave the temporary root and meet a Downloads folder of the machine,
            // so only a result inside the root is a failure.
            QVERIFY2(!result || !result->startsWith(root.path()), qPrintable(result.value_or(QString())));
        } else {
            QCOMPARE(result, std::optional<QString>(under(found)));
        }
    }
};

QTEST_GUILESS_MAIN(CsvExporterTest)
#include "csv_exporter_test.moc"
