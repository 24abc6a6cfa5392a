#include "core/security/private_files.h"
#include "support/file_mode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeFile(const QString& path, int mode) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QVERIFY(setFileMode(path, mode));
}
} // namespace

// The program's own folders and their files are kept to the user who runs it; nothing around them
// changes.
class PrivateFilesTest : public QObject {
    Q_OBJECT

private slots:
    // An earlier build's folder, readable by everyone, is tightened with every file directly in it;
    // the user's folder above it, a folder beneath it and a file a link points to stay as they were.
    void anEarlierInstallIsTightened() {
        QTemporaryDir home;
        const QString parent = home.filePath(QStringLiteral(".config"));
        const QString folder = parent + QStringLiteral("/Vazurir/vazurir");
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/beneath")));
        QVERIFY(setFileMode(parent, 0755));
        QVERIFY(setFileMode(folder, 0755));
        QVERIFY(setFileMode(folder + QStringLiteral("/beneath"), 0755));
        writeFile(folder + QStringLiteral("/preferences.ini"), 0644);
        writeFile(folder + QStringLiteral("/vazurir.ini"), 0666);
        writeFile(folder + QStringLiteral("/.hidden"), 0644);
        writeFile(folder + QStringLiteral("/beneath/other.txt"), 0644);
        const QString elsewhere = home.filePath(QStringLiteral("Documents.txt"));
        writeFile(elsewhere, 0644);
        QVERIFY(QFile::link(elsewhere, folder + QStringLiteral("/link.txt")));

        QCOMPARE(PrivateFiles::keepFolderPrivate(folder), std::optional<QString>());
        QCOMPARE(fileMode(folder), 0700);
        QCOMPARE(fileMode(folder + QStringLiteral("/preferences.ini")), 0600);
        QCOMPARE(fileMode(folder + QStringLiteral("/vazurir.ini")), 0600);
        QCOMPARE(fileMode(folder + QStringLiteral("/.hidden")), 0600);
        QCOMPARE(fileMode(parent), 0755);
        QCOMPARE(fileMode(folder + QStringLiteral("/beneath")), 0755);
        QCOMPARE(fileMode(folder + QStringLiteral("/beneath/other.txt")), 0644);
        QCOMPARE(fileMode(elsewhere), 0644);
    }

    // A new install's folder is made private; what the owner could not do before stays so (a file
    // made read-only is not made writable).
    void newFoldersAndReadOnlyFiles() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("share/Vazurir/vazurir"));
        QCOMPARE(PrivateFiles::keepFolderPrivate(folder), std::optional<QString>());
        QCOMPARE(fileMode(folder), 0700);

        const QString readOnly = folder + QStringLiteral("/vazurir.db");
        writeFile(readOnly, 0444);
        QVERIFY(PrivateFiles::keepFilePrivate(readOnly));
        QCOMPARE(fileMode(readOnly), 0400);
        QVERIFY(PrivateFiles::keepFilePrivate(folder + QStringLiteral("/missing")));
        QCOMPARE(fileMode(folder + QStringLiteral("/missing")), -1);
    }

    // A folder that cannot be made is named in the answer.
    void aFolderThatCannotBeMadeIsNamed() {
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("a-file"));
        writeFile(file, 0644);
        const std::optional<QString> problem =
            PrivateFiles::keepFolderPrivate(file + QStringLiteral("/vazurir"));
        QVERIFY(problem.has_value());
        QVERIFY2(problem->contains(file + QStringLiteral("/vazurir")), qPrintable(*problem));
    }
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "private_files_test.moc"
