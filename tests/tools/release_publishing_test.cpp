/*
 * Checks release signatures against the program's own verifier, and the release routes of the
 * development server against folders with and without a usable release. Tests write their files
 * into a temporary folder, hand its path to the server through inServer and read the result back
 * over HTTP. After each test the server is told to forget the folder, which by then is deleted.
 */
#include "core/network/api_client.h"
#include "core/network/api_constants.h"
#include "release_signing.h"
#include "services/update_service.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

namespace {
// Waits for the answer, whatever its status. No bearer token is sent, so the release routes must
// answer without a sign-in.
ApiResponse releaseGet(const QString& address) {
    return runTask(ApiClient::send(ApiRequest::get(address)));
}

// Truncate lets a test replace a file under the same name. The file is closed on return, so its
// bytes are there for whoever reads it next. A failed check marks the test as failed but returns
// only from this helper, not from its caller.
void writeReleaseFile(const QDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}
} // namespace

// What a developer publishes a release with: the signer's key pair and signatures, which the
// program's check accepts, and the development server offering a folder's release.
class ReleasePublishingTest : public QObject {
    Q_OBJECT

private slots:
    // The temporary folder goes when the test function returns, before this runs; an empty path
    // keeps the server from looking there in the next test.
    void cleanup() {
        server.inServer([](DevAccountServer& dev) { dev.setReleaseFolder(QString()); });
    }

    // A signed file checks against the pair's public key, and against nothing else.
    void theProgramChecksWhatTheSignerSigns() {
        const ReleaseSigning::KeyPair pair = ReleaseSigning::newKeyPair();
        // The public key can be worked out from the secret one alone.
        QCOMPARE(ReleaseSigning::publicKeyOf(pair.secretKey), pair.publicKey);
        QTemporaryDir folder;
        const QString installer = QDir(folder.path()).filePath(QStringLiteral("pos_update.sh"));
        writeReleaseFile(QDir(folder.path()), QStringLiteral("pos_update.sh"), QByteArray(200000, 'a'));
        const QByteArray signature = ReleaseSigning::signFile(installer, pair.secretKey);
        // Signing a file equals signing its bytes. The comparison relies on signing being
        // deterministic: the same key and bytes give the same signature.
        QCOMPARE(signature, ReleaseSigning::signBytes(QByteArray(200000, 'a'), pair.secretKey));
        QVERIFY(UpdateService::verifySignature(installer, signature, pair.publicKey));
        // The public key of a fresh, unrelated pair must not accept the signature.
        QVERIFY(
            !UpdateService::verifySignature(installer, signature, ReleaseSigning::newKeyPair().publicKey));
        // Same name and same length, so only the content can give the change away.
        writeReleaseFile(QDir(folder.path()), QStringLiteral("pos_update.sh"), QByteArray(200000, 'b'));
        QVERIFY(!UpdateService::verifySignature(installer, signature, pair.publicKey));
    }

    void aKeyThatIsNoneIsRefused_data() {
        QTest::addColumn<QByteArray>("secretKey");
        QTest::newRow("not base64") << QByteArray("!!!");
        // A genuine key of the wrong kind, as when the two halves of a pair are mixed up.
        QTest::newRow("a public key") << ReleaseSigning::newKeyPair().publicKey;
        QTest::newRow("empty") << QByteArray();
    }

    // Both functions that take a secret key must throw rather than return a useless signature or
    // key.
    void aKeyThatIsNoneIsRefused() {
        QFETCH(QByteArray, secretKey);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReleaseSigning::signBytes("x", secretKey));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReleaseSigning::publicKeyOf(secretKey));
    }

    // The folder's latest.json names the release; its installer and signature are served, and a
    // new signature is served without a restart.
    void aFolderPublishesItsRelease() {
        QTemporaryDir folder;
        const QDir release(folder.path());
        writeReleaseFile(release, QStringLiteral("latest.json"),
                         R"({"version": "1.0.5", "file": "pos_update.sh", "force_update": 1})");
        writeReleaseFile(release, QStringLiteral("pos_update.sh"), "#!/bin/sh\n");
        // The path is handed over once; the signature added later must be found without setting
        // the folder again.
        server.inServer([&folder](DevAccountServer& dev) { dev.setReleaseFolder(folder.path()); });

        const QJsonObject data = releaseGet(ApiConstants::url(QStringLiteral("/updates/latest")))
                                     .jsonObject()
                                     .value(QStringLiteral("data"))
                                     .toObject();
        QCOMPARE(data.value(QStringLiteral("version")).toString(), QStringLiteral("1.0.5"));
        QCOMPARE(data.value(QStringLiteral("force_update")).toInt(), 1);
        const QString url = data.value(QStringLiteral("download_url")).toString();
        // latest.json gives only a file name; the server makes the full download address from it.
        QCOMPARE(url, ApiConstants::url(QStringLiteral("/updates/files/pos_update.sh")));
        QCOMPARE(releaseGet(url).body, QByteArray("#!/bin/sh\n"));
        // No signature file has been written yet, so there is none to serve, while the installer
        // itself already is.
        QCOMPARE(releaseGet(url + QStringLiteral(".sig")).status, 404);

        // The file ends in a line break, but the answer must hold the signature text without it.
        writeReleaseFile(release, QStringLiteral("pos_update.sh.sig"), "c2lnbmF0dXJl\n");
        QCOMPARE(releaseGet(url + QStringLiteral(".sig")).body, QByteArray("c2lnbmF0dXJl"));
    }

    void aFolderWithoutAReleaseOffersNone_data() {
        QTest::addColumn<QByteArray>("latest");
        // Empty bytes mean that the test writes no latest.json at all.
        QTest::newRow("no latest.json") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("version=1.0.5");
        QTest::newRow("no file named") << QByteArray(R"({"version": "1.0.5"})");
        // A path that climbs out with ".." must be refused even though its last part names an
        // installer that does exist in the folder.
        QTest::newRow("a file outside the folder")
            << QByteArray(R"({"version": "1.0.5", "file": "../pos_update.sh"})");
        QTest::newRow("a missing installer") << QByteArray(R"({"version": "1.0.5", "file": "gone.sh"})");
    }

    void aFolderWithoutAReleaseOffersNone() {
        QFETCH(QByteArray, latest);
        QTemporaryDir folder;
        const QDir release(folder.path());
        if (!latest.isEmpty()) {
            writeReleaseFile(release, QStringLiteral("latest.json"), latest);
        }
        // The installer is there in every row, so a 404 comes from what latest.json says or from
        // its absence, not from an empty folder.
        writeReleaseFile(release, QStringLiteral("pos_update.sh"), "#!/bin/sh\n");
        server.inServer([&folder](DevAccountServer& dev) { dev.setReleaseFolder(folder.path()); });
        QCOMPARE(releaseGet(ApiConstants::url(QStringLiteral("/updates/latest"))).status, 404);
    }

private:
    // Declared before the server, so it is constructed first and destroyed last.
    TestEnvironment env;
    DevServerFixture server;
};

QTEST_MAIN(ReleasePublishingTest)
#include "release_publishing_test.moc"
