/*
 * Checks which verdict PictureFileCheck gives a picked path, judging by content, size and kind of
 * path. The data function writes small files into a temporary folder and pairs each path with its
 * expected verdict; the test then runs once per row. The folder belongs to the test object, so the
 * files outlive the data function.
 */
#include "core/picture_file_check.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class PictureFileCheckTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    // Pads the head with zeros up to size: an 8-byte head and size 1000 give 992 zeros. A size
    // below the head's length adds none, so the head is never cut.
    QString write(const QString& name, const QByteArray& head, qint64 size) {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(head);
        file.write(QByteArray(std::max<qint64>(0, size - head.size()), '\0'));
        return path;
    }

private slots:
    void verdicts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<PictureFileCheck::Verdict>("verdict");
        using V = PictureFileCheck::Verdict;
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        const QByteArray jpeg("\xFF\xD8\xFF\xE0", 4);
        QTest::newRow("PNG") << write("a.png", png, 1000) << V::accepted;
        QTest::newRow("JPEG named .png") << write("b.png", jpeg, 1000) << V::accepted;
        QTest::newRow("exactly 2 MB") << write("c.jpg", jpeg, PictureFileCheck::maxBytes) << V::accepted;
        // The head is a valid JPEG one, so only the size can turn this file down; with the row
        // above it pins the limit as inclusive.
        QTest::newRow("one byte more") << write("d.jpg", jpeg, PictureFileCheck::maxBytes + 1) << V::tooLarge;
        QTest::newRow("text named .jpg") << write("e.jpg", "hello", 100) << V::notJpegOrPng;
        QTest::newRow("GIF") << write("f.gif", "GIF89a", 100) << V::notJpegOrPng;
        QTest::newRow("empty file") << write("g.png", {}, 0) << V::notJpegOrPng;
        QTest::newRow("missing") << folder.filePath("none.png") << V::missing;
        // The folder exists, yet counts as missing because it is no file.
        QTest::newRow("a folder") << folder.path() << V::missing;
        QTest::newRow("https address") << "https://shop.example/p/1.png" << V::notLocal;
        QTest::newRow("file address") << "file:///tmp/a.png" << V::notLocal;
        QTest::newRow("server path") << "uploads://products/1.png" << V::notLocal;
        QTest::newRow("relative server path") << "storage/products/1.png" << V::notLocal;
        QTest::newRow("network share") << "\\\\server\\share\\a.png" << V::notLocal;
        QTest::newRow("network share, slashes") << "//server/share/a.png" << V::notLocal;
        QTest::newRow("blank") << "  " << V::notLocal;
    }

    void verdicts() {
        QFETCH(QString, path);
        QFETCH(PictureFileCheck::Verdict, verdict);
        QCOMPARE(PictureFileCheck::check(path), verdict);
    }

    void windowsDrivePathsAreLocal() {
        // The test creates neither file, and both path styles must pass on every platform.
        QVERIFY(PictureFileCheck::isLocalPath(QStringLiteral("C:\\Pictures\\tea.png")));
        QVERIFY(PictureFileCheck::isLocalPath(QStringLiteral("/home/shop/tea.png")));
    }
};

QTEST_GUILESS_MAIN(PictureFileCheckTest)
#include "picture_file_check_test.moc"
