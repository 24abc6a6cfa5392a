/*
 * Fills a temporary folder with pictures, look-alikes and an oversized file, then puts one path
 * per row to ThumbnailCache. Each path is tried twice, through isLocalPicture and by asking for a
 * thumbnail, and both must give the row's answer.
 */
#include "core/widgets/thumbnail_cache.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Only pictures on this computer are opened, and only real JPEG or PNG files of at most 2 MB.
class ThumbnailCacheTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A short write counts as a failure too. qFatal ends the whole run, since a QVERIFY in a
        // helper would only return from the helper.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the picture");
        }
        return path;
    }

    static QByteArray picture(const char* format) {
        // Twice as wide as high, so the 32 x 32 check below shows that the thumbnail is square
        // whatever the picture's shape.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

private slots:
    void whatMayBeOpened_data() {
        QTest::addColumn<QString>("path"); // "@" stands for the temporary folder
        QTest::addColumn<bool>("shown");
        QTest::newRow("PNG") << "@/tea.png" << true;
        // The ending says nothing of the format, so the content has to decide; "notes.png" is the
        // reverse case.
        QTest::newRow("JPEG under another name") << "@/tea.picture" << true;
        QTest::newRow("GIF") << "@/tea.gif" << false;
        QTest::newRow("text named .png") << "@/notes.png" << false;
        QTest::newRow("over 2 MB") << "@/large.png" << false;
        QTest::newRow("missing") << "@/gone.png" << false;
        QTest::newRow("web address") << "https://shop.example/tea.png" << false;
        QTest::newRow("server path") << "storage/products/tea.png" << false;
        QTest::newRow("network share") << "//server/share/tea.png" << false;
        QTest::newRow("empty") << "" << false;
    }

    void whatMayBeOpened() {
        QFETCH(QString, path);
        QFETCH(bool, shown);
        // The folder is shared by all rows, so each row writes the same files over again.
        write(QStringLiteral("tea.png"), picture("PNG"));
        write(QStringLiteral("tea.picture"), picture("JPEG"));
        write(QStringLiteral("tea.gif"), QByteArray("GIF89a") + QByteArray(64, '\0'));
        write(QStringLiteral("notes.png"), QByteArray("just some words"));
        // Starts as a valid PNG, and the 2 MiB of zeros put it over the limit by the length of the
        // picture itself.
        write(QStringLiteral("large.png"), picture("PNG") + QByteArray(2 * 1024 * 1024, '\0'));
        // Paths without "@", such as the web address and the empty one, pass through unchanged.
        path.replace(QLatin1Char('@'), folder.path());
        QCOMPARE(ThumbnailCache::isLocalPicture(path), shown);
        const QPixmap thumbnail = ThumbnailCache::thumbnail(path, 32);
        // A refused path gives a null pixmap, not an error.
        QCOMPARE(!thumbnail.isNull(), shown);
        if (shown) {
            QCOMPARE(thumbnail.size(), QSize(32, 32));
        }
    }
};

QTEST_MAIN(ThumbnailCacheTest)
#include "thumbnail_cache_test.moc"
