/*
 * Checks which paths and files count as usable pictures, and what size a picture has once read.
 * The fixtures are real files written into one temporary folder, which lasts as long as the test
 * object. The rows of checks cover content, size and the form of the path; the reading tests then
 * show the scaling, and that a refused or undecodable file gives a null image.
 */
#include "core/documents/picture_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The one rule for pictures opened from this computer.
class PictureFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Opening for writing empties an existing file, so a name can be used again, as the scaling
    // test does. The file is closed on return, which puts the bytes on disk before the caller
    // reads them.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A broken fixture ends the run, since going on would look like a wrong answer from
        // PictureFile. QVERIFY is no choice here: it returns without a value.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            qFatal("cannot write the picture fixture");
        }
        return path;
    }

    // The format picks the encoder independently of any file name, which lets rows pair a content
    // with a misleading extension.
    static QByteArray encoded(const QSize& size, const char* format) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // A file of exactly this many bytes that starts with a small PNG (the rest is zeros).
    QString writePngOfSize(const QString& name, qint64 size) const {
        const QString path = write(name, encoded(QSize(4, 4), "PNG"));
        QFile file(path);
        if (!file.resize(size)) {
            qFatal("cannot size the picture fixture");
        }
        return path;
    }

private slots:
    void checks_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("check");

        // The column holds plain ints, so the enum needs no metatype declaration.
        const auto check = [](PictureFile::Check value) {
            return static_cast<int>(value);
        };
        QTest::newRow("png") << write("photo.png", encoded(QSize(40, 30), "PNG"))
                             << check(PictureFile::Check::usable);
        // The content decides, not the extension: a JPEG passes as .bin, while words and a BMP
        // fail under picture names.
        QTest::newRow("jpeg under another name")
            << write("photo.bin", encoded(QSize(40, 30), "JPEG")) << check(PictureFile::Check::usable);
        QTest::newRow("text named like a png")
            << write("notes.png", "just some words") << check(PictureFile::Check::notPicture);
        // A sound picture, yet its format is not an accepted one.
        QTest::newRow("bmp named like a jpeg")
            << write("scan.jpg", encoded(QSize(8, 8), "BMP")) << check(PictureFile::Check::notPicture);
        QTest::newRow("gif named like a png")
            << write("anim.png", "GIF89a and more") << check(PictureFile::Check::notPicture);
        QTest::newRow("empty file") << write("empty.png", QByteArray())
                                    << check(PictureFile::Check::notPicture);
        // This row and the next pin the limit as inclusive: maxBytes passes, one byte more is too
        // large.
        QTest::newRow("exactly 2 MB")
            << writePngOfSize("limit.png", PictureFile::maxBytes) << check(PictureFile::Check::usable);
        QTest::newRow("one byte over 2 MB")
            << writePngOfSize("large.png", PictureFile::maxBytes + 1) << check(PictureFile::Check::tooLarge);
        QTest::newRow("missing file") << folder.filePath("gone.png") << check(PictureFile::Check::missing);
        // The path exists, but a folder is not a file to open, so it is reported as missing.
        QTest::newRow("a folder") << folder.path() << check(PictureFile::Check::missing);
        // A bare name is refused for its form, before it matters whether such a file exists in the
        // working directory.
        QTest::newRow("relative path") << "photo.png" << check(PictureFile::Check::notLocal);
        QTest::newRow("empty path") << "" << check(PictureFile::Check::notLocal);
        QTest::newRow("blank path") << "  " << check(PictureFile::Check::notLocal);
        QTest::newRow("network share") << "//fileserver/photos/a.png" << check(PictureFile::Check::notLocal);
        QTest::newRow("network share, backslashes")
            << "\\\\fileserver\\photos\\a.png" << check(PictureFile::Check::notLocal);
        QTest::newRow("web address") << "https://example.com/photos/a.png"
                                     << check(PictureFile::Check::notLocal);
        QTest::newRow("file address") << QStringLiteral("file://") + folder.filePath("photo.png")
                                      << check(PictureFile::Check::notLocal);
        QTest::newRow("server address of its own scheme")
            << "uploads://products/1.png" << check(PictureFile::Check::notLocal);
        // Once unescaped, the path starts with one backslash and one slash, and still has to count
        // as a network share.
        QTest::newRow("network share, mixed slashes")
            << "\\/fileserver/photos/a.png" << check(PictureFile::Check::notLocal);
        QTest::newRow("server upload path")
            << "uploads/employees/17.png" << check(PictureFile::Check::notLocal);
    }

    void checks() {
        QFETCH(QString, path);
        QFETCH(int, check);
        QCOMPARE(static_cast<int>(PictureFile::check(path)), check);
        QCOMPARE(PictureFile::isUsable(path), check == static_cast<int>(PictureFile::Check::usable));
        // Ties the three functions together: a refusal text exists exactly for the files that are
        // not usable.
        QCOMPARE(PictureFile::refusalText(PictureFile::check(path)).isEmpty(), PictureFile::isUsable(path));
    }

    void readsScaledToCoverTheBox_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("read");

        // To cover the box, the larger of the two ratios counts: 100/400 = 0.25 and 100/200 = 0.5,
        // so the picture is halved to 200x100 and overhangs the box in width.
        QTest::newRow("wide picture") << QSize(400, 200) << QSize(100, 100) << QSize(200, 100);
        QTest::newRow("tall picture") << QSize(300, 900) << QSize(60, 60) << QSize(60, 180);
        // Covering this box would take a factor of 2.5; the picture keeps its own size, smaller
        // than the box.
        QTest::newRow("never enlarged") << QSize(50, 40) << QSize(100, 100) << QSize(50, 40);
    }

    void readsScaledToCoverTheBox() {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, read);
        // Both accepted formats have to arrive at the same size.
        for (const char* format : {"PNG", "JPEG"}) {
            const QString path =
                write(QStringLiteral("scaled.%1").arg(QLatin1String(format)), encoded(picture, format));
            QCOMPARE(PictureFile::read(path, box).size(), read);
        }
    }

    void refusedOrBrokenFilesReadAsNothing() {
        QVERIFY(PictureFile::read(write("words.png", "not a picture"), QSize(50, 50)).isNull());
        // Starts like a PNG, but the rest is not one: usable by the rule, yet nothing to show.
        const QString broken = write("broken.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
        // The check passes on the opening bytes, so callers must still expect a null image from
        // read.
        QVERIFY(PictureFile::isUsable(broken));
        QVERIFY(PictureFile::read(broken, QSize(50, 50)).isNull());
        QVERIFY(PictureFile::read(QStringLiteral("//fileserver/photos/a.png"), QSize(50, 50)).isNull());
    }
};

QTEST_MAIN(PictureFileTest)
#include "picture_file_test.moc"
