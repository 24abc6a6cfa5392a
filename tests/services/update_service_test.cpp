/*
 * Runs whole update checks against a loopback server that publishes a release with its installer
 * and a detached signature, and tests the version and address rules directly. A check is run to
 * its end with runTask, then judged by its result and by what the scripted hooks recorded: the
 * bytes of installers started, the answers given to offers and the failure texts. The hooks, the
 * public key, the trusted hosts and the size limit are shared by the whole process, so init() sets
 * them again before each test. The signing pair is made once, in initTestCase(), before the data
 * functions that sign with it.
 */
#include "core/network/api_client.h"
#include "core/shell/app_config.h"
#include "release_signing.h"
#include "services/update_service.h"
#include "support/dev_server_fixture.h"
#include "support/published_update.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using SigningKey = ReleaseSigning::KeyPair;

// Each call makes a fresh pair, so the public half of a second call does not verify what the first
// pair signed; the "another key" row rests on that.
SigningKey newKey() {
    return ReleaseSigning::newKeyPair();
}

// The detached Ed25519ph signature of the bytes, in base64.
QByteArray signatureOf(const QByteArray& bytes, const SigningKey& key) {
    return ReleaseSigning::signBytes(bytes, key.secretKey);
}

// Tests list the folders before a check and again after it, so a download left behind shows as an
// extra name. The list covers only this process because initTestCase() points TMPDIR, which
// QDir::temp() follows on Unix, at a folder of its own.
QStringList updateFolders() {
    return QDir::temp().entryList({QStringLiteral("vazurir-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A loopback server that answers every request with a redirect to the given address (with ".sig"
// added for a signature).
class Redirector : public QTcpServer {
public:
    explicit Redirector(QByteArray target)
        : _target(std::move(target)) {
        // Port 0 lets the system pick a free port, which url() reads back, so test runs side by
        // side do not clash.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The signature's request goes to the target's signature.
                    const QByteArray requestLine = socket->readAll().split('\n').first();
                    // The space after ".sig" ties the match to the end of the path: "GET
                    // /setup.exe.sig HTTP/1.1" gets the suffix, "GET /setup.exe HTTP/1.1" does
                    // not.
                    const QByteArray suffix =
                        requestLine.contains(".sig ") ? QByteArray(".sig") : QByteArray();
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + _target + suffix +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // The socket closes only after the bytes still waiting have been written, so
                    // the answer is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Plain http is enough here because a loopback address counts as trusted (see the "http on
    // this computer" row), so a release may point at this server.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }

private:
    QByteArray _target;
};
} // namespace

class UpdateServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        key = newKey();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.4"));
        // The downloads' folders of this process alone: another test beside it (the update prompts',
        // this one run again) makes its own in the shared temporary folder meanwhile.
        sharedTemp = qgetenv("TMPDIR");
        // A failed QVERIFY leaves the function here, before TMPDIR is pointed at a folder that
        // does not exist.
        QVERIFY(ownTemp.isValid());
        qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    }

    void cleanupTestCase() {
        // qgetenv gives an empty value for a variable that was not set, so empty is put back as
        // unset.
        if (sharedTemp.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", sharedTemp);
        }
    }

    // Runs before each data row as well as each plain test. Tests change this state and do not
    // restore it: noKeyOffersNothing empties the key, the "another key" row replaces it and
    // aDownloadAboveTheLimitIsRefused lowers the limit.
    void init() {
        AppConfig::instance().setUpdatePublicKey(QString::fromLatin1(key.publicKey));
        AppConfig::instance().setTrustedUpdateHosts({QStringLiteral("api.vazurir.com"),
                                                     QStringLiteral("vazurir.com"),
                                                     QStringLiteral("releases.vazurir.com")});
        UpdateService::setSizeLimit(UpdateService::defaultSizeLimit);
        started.clear();
        offers.clear();
        offeredAs.clear();
        failures.clear();
        // Takes the place of starting the installer: it reads the file while the service still
        // holds it and reports success. Keeping the bytes, not the path, lets a test compare them
        // with what was served even if the file is deleted later.
        UpdateService::setInstallerStart([this](const QString& path) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            started.append(file.readAll());
            return true;
        });
        UpdateService::setPrompts(scriptedPrompts({true}));
    }

    void cleanup() {
        // A release left on the server would reach the next test, and the "none published" row of
        // theManualCheck needs a server without one.
        withdrawUpdate(server);
        // The hooks hold a pointer to this test object, so they are replaced by empty ones and do
        // not stay set after the test.
        UpdateService::setInstallerStart({});
        UpdateService::setPrompts({});
    }

    void versions_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << "1.0.4"
                               << "1.0.4" << false;
        // As text "1.0.10" sorts before "1.0.4", because '1' comes before '4', so a text
        // comparison would miss this update.
        QTest::newRow("numbers, not text") << "1.0.4"
                                           << "1.0.10" << true;
        QTest::newRow("minor") << "1.0.4"
                               << "1.1" << true;
        // The missing third part must not count as newer: 1.0 stays below 1.0.4, while in the next
        // row 1.0.1 is above 1.0.
        QTest::newRow("shorter latest") << "1.0.4"
                                        << "1.0" << false;
        QTest::newRow("longer latest") << "1.0"
                                       << "1.0.1" << true;
        QTest::newRow("older") << "1.2.0"
                               << "1.1.9" << false;
        // A version with a suffix is not offered, though its numbers, 1.0.5, are above 1.0.4.
        QTest::newRow("a suffix") << "1.0.4"
                                  << "1.0.5-beta" << false;
    }

    void versions() {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        QCOMPARE(UpdateService::isUpdateAvailable(current, latest), newer);
    }

    void addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("https, trusted host") << "https://releases.vazurir.com/pos/setup.exe" << true;
        QTest::newRow("host in capitals") << "https://Releases.Vazurir.com/setup.exe" << true;
        QTest::newRow("plain http") << "http://releases.vazurir.com/setup.exe" << false;
        // The trusted name is only the beginning of this host, so the whole host has to match, not
        // a prefix.
        QTest::newRow("look-alike host") << "https://releases.vazurir.com.evil.example/setup.exe" << false;
        QTest::newRow("sub-domain not listed") << "https://cdn.vazurir.com/setup.exe" << false;
        // What stands before the "@" is user info; the host here is evil.example.
        QTest::newRow("user info before a trusted host")
            << "https://releases.vazurir.com@evil.example/setup.exe" << false;
        // User info alone is enough for a refusal, even where the host is on the list.
        QTest::newRow("user info on a trusted host")
            << "https://user:pw@releases.vazurir.com/setup.exe" << false;
        QTest::newRow("another scheme") << "ftp://releases.vazurir.com/setup.exe" << false;
        QTest::newRow("not an address") << "setup.exe" << false;
        QTest::newRow("http on this computer") << "http://127.0.0.1:8080/setup.exe" << true;
    }

    void addresses() {
        QFETCH(QString, url);
        QFETCH(bool, trusted);
        QCOMPARE(UpdateService::isTrustedDownloadUrl(QUrl(url)), trusted);
    }

    void theForceFlag_data() {
        QTest::addColumn<QJsonValue>("force");
        QTest::addColumn<bool>("forced");
        // Only the JSON number 1 forces an update; the rows below show that true and the text "1"
        // do not.
        QTest::newRow("the number 1") << QJsonValue(1) << true;
        QTest::newRow("true") << QJsonValue(true) << false;
        QTest::newRow("the text 1") << QJsonValue(QStringLiteral("1")) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
    }

    void theForceFlag() {
        QFETCH(QJsonValue, force);
        QFETCH(bool, forced);
        publish(QByteArray("installer"), signatureOf("installer", key), force);
        const std::optional<UpdateRelease> release = runTask(UpdateService::fetchLatest());
        // Stops the test before the empty optional would be read below.
        QVERIFY(release);
        QCOMPARE(release->version, QStringLiteral("1.0.5"));
        QCOMPARE(release->forced, forced);
    }

    // An installer whose signature is missing or does not verify is refused as a download that could
    // not be trusted.
    void theInstallerStartsOnlyWhenItsSignatureVerifies_data() {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<bool>("rightKey");
        QTest::addColumn<bool>("starts");
        const QByteArray installer("MZ installer of the new version");
        QTest::newRow("good") << installer << signatureOf(installer, key) << true << true;
        // Only the last letter differs and the length is the same, so the signature alone can tell
        // the two apart.
        QTest::newRow("tampered") << QByteArray("MZ installer of the new versioN")
                                  << signatureOf(installer, key) << true << false;
        QTest::newRow("missing signature") << installer << QByteArray() << true << false;
        QTest::newRow("signature that is not base64") << installer << QByteArray("!!!") << true << false;
        QTest::newRow("another key") << installer << signatureOf(installer, key) << false << false;
    }

    void theInstallerStartsOnlyWhenItsSignatureVerifies() {
        QFETCH(QByteArray, served);
        QFETCH(QByteArray, signature);
        QFETCH(bool, rightKey);
        QFETCH(bool, starts);
        if (!rightKey) {
            // The release stays signed with the first pair while the configuration now holds the
            // public half of another, so a well-formed signature fails to verify.
            AppConfig::instance().setUpdatePublicKey(QString::fromLatin1(newKey().publicKey));
        }
        publish(served, signature, 0);
        const QStringList before = updateFolders();
        QCOMPARE(runTask(UpdateService::checkForUpdate()), starts);
        QCOMPARE(started.size(), starts ? 1 : 0);
        if (starts) {
            QCOMPARE(started.first(), served);
        } else {
            QCOMPARE(updateFolders(), before); // the download is deleted
            QCOMPARE(failures, QStringList{QString::fromLatin1(UpdateService::untrustedMessage)});
        }
    }

    // Without a key no installer could ever be started: nothing is asked of the server and nothing
    // is offered, at start-up or from the settings page.
    void noKeyOffersNothing() {
        AppConfig::instance().setUpdatePublicKey(QString());
        publish(QByteArray("installer"), signatureOf("installer", key), 1);
        // Forgets the requests made so far, so the empty list at the end speaks for the two checks
        // alone.
        server.clearRequests();
        QVERIFY(!runTask(UpdateService::checkForUpdate()));
        QWidget page;
        QCOMPARE(int(runTask(UpdateService::checkForUpdateManual(&page))), int(UpdateCheckResult::notSetUp));
        QVERIFY(offers.isEmpty());
        QVERIFY(started.isEmpty());
        QVERIFY(server.requests().isEmpty());
    }

    void aDownloadAboveTheLimitIsRefused() {
        const QByteArray installer(4096, 'x');
        // The signature is good, so size is the one ground for refusal: 4096 bytes against a limit
        // of 1000. The text expected is therefore the general failure, not the untrusted one.
        publish(installer, signatureOf(installer, key), 0);
        UpdateService::setSizeLimit(1000);
        const QStringList before = updateFolders();
        QVERIFY(!runTask(UpdateService::checkForUpdate()));
        QVERIFY(started.isEmpty());
        QCOMPARE(updateFolders(), before);
        QCOMPARE(failures, QStringList{QString::fromLatin1(UpdateService::failedMessage)});
    }

    void redirectsAreCheckedAgain_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("starts");
        // "self" is a marker that the test swaps for the installer's real address on the server.
        QTest::newRow("to another trusted address") << QStringLiteral("self") << true;
        QTest::newRow("out to another host") << QStringLiteral("https://evil.example/setup.exe") << false;
    }

    void redirectsAreCheckedAgain() {
        QFETCH(QString, target);
        QFETCH(bool, starts);
        const QByteArray installer("MZ redirected");
        const QString real = server.origin() + QStringLiteral("/api/v1/updates/files/setup.exe");
        Redirector redirector((target == QLatin1String("self") ? real : target).toUtf8());
        // The signature is fetched beside the address given, so it is redirected too.
        publish(installer, signatureOf(installer, key), 0, redirector.url(QStringLiteral("/setup.exe")));
        // The first address is the loopback redirector, trusted in itself, so the refusal in the
        // second row can only come from checking the address it redirects to.
        QCOMPARE(runTask(UpdateService::checkForUpdate()), starts);
        QCOMPARE(started.size(), starts ? 1 : 0);
        QCOMPARE(failures,
                 starts ? QStringList{} : QStringList{QString::fromLatin1(UpdateService::untrustedMessage)});
    }

    void anUntrustedAddressIsNotDownloaded() {
        publish(QByteArray("x"), signatureOf("x", key), 0, QStringLiteral("https://evil.example/setup.exe"));
        server.clearRequests();
        QVERIFY(!runTask(UpdateService::checkForUpdate()));
        // The one request is the lookup of the release; the server is asked for nothing more once
        // the address is refused.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(failures, QStringList{QString::fromLatin1(UpdateService::untrustedMessage)});
    }

    // A forced update that fails is offered again, now with a warning and a way on: taken, start-up
    // goes on; "Update Now" tries again (here after the release was mended).
    void aForcedUpdateThatFailsLetsTheOwnerGoOn_data() {
        QTest::addColumn<bool>("tryAgain");
        QTest::newRow("go on") << false;
        QTest::newRow("try again") << true;
    }

    void aForcedUpdateThatFailsLetsTheOwnerGoOn() {
        QFETCH(bool, tryAgain);
        const QByteArray installer("MZ forced");
        // The signature is well formed and made with the right key, but over other bytes, so the
        // first attempt fails as untrusted.
        publish(installer, signatureOf("something else", key), 1);
        // The good signature is published while the second offer is being answered, so a new
        // attempt finds it. In the "go on" row it is published too, but the offer is declined and
        // nothing starts.
        UpdateService::setPrompts(scriptedPrompts(
            {true, tryAgain}, [this, installer] { publish(installer, signatureOf(installer, key), 1); }));
        QCOMPARE(runTask(UpdateService::checkForUpdate()), tryAgain);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(offers, (QList<bool>{true, tryAgain}));
        QCOMPARE(offeredAs.size(), 2);
        QVERIFY(offeredAs.at(0).forced && !offeredAs.at(0).afterFailure);
        QVERIFY(offeredAs.at(1).forced && offeredAs.at(1).afterFailure);
        QCOMPARE(offeredAs.at(0).version, QStringLiteral("1.0.5"));
        QCOMPARE(failures, QStringList{QString::fromLatin1(UpdateService::untrustedMessage)});
        QCOMPARE(started, tryAgain ? QList<QByteArray>{installer} : QList<QByteArray>{});
    }

    void anOptionalUpdateDeclinedLetsStartUpGoOn() {
        publish(QByteArray("x"), signatureOf("x", key), 0);
        UpdateService::setPrompts(scriptedPrompts({false}));
        QVERIFY(!runTask(UpdateService::checkForUpdate()));
        QCOMPARE(offers, QList<bool>{false});
        // Declined: a later check may offer it again.
        UpdateService::setPrompts(scriptedPrompts({false}));
        QVERIFY(!runTask(UpdateService::checkForUpdate()));
        // The second script brings its own answers but adds to the same record, so two entries
        // mean one offer for each check.
        QCOMPARE(offers.size(), 2);
    }

    void theManualCheck_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("result");
        QTest::newRow("newer") << "1.0.5" << int(UpdateCheckResult::updateAvailable);
        QTest::newRow("the same") << "1.0.4" << int(UpdateCheckResult::upToDate);
        // An empty version tells the test to publish nothing; a check that finds no release counts
        // as failed, not as up to date.
        QTest::newRow("none published") << "" << int(UpdateCheckResult::failed);
    }

    void theManualCheck() {
        QFETCH(QString, version);
        QFETCH(int, result);
        if (!version.isEmpty()) {
            publish(QByteArray("x"), signatureOf("x", key), 0, {}, version);
        }
        // The offer in the "newer" row is declined, and the result is still updateAvailable: it
        // tells what was found, not what was chosen.
        UpdateService::setPrompts(scriptedPrompts({false}));
        QWidget page;
        QCOMPARE(int(runTask(UpdateService::checkForUpdateManual(&page))), result);
    }

private:
    // The default version, 1.0.5, is one above the 1.0.4 that initTestCase() gives the
    // application, so a release published without a version counts as an update.
    void publish(const QByteArray& installer, const QByteArray& signature, const QJsonValue& force,
                 const QString& downloadUrl = {}, const QString& version = QStringLiteral("1.0.5")) {
        publishUpdate(server, installer, signature, force, downloadUrl, version);
    }

    // Offers answered in turn (then "Later"); `beforeSecond` runs before the second answer.
    UpdateService::Prompts scriptedPrompts(QList<bool> answers, std::function<void()> beforeSecond = {}) {
        UpdateService::Prompts prompts;
        // The hook may be copied, so the answers sit behind a shared pointer: all copies take from
        // one list and no answer is given twice.
        auto remaining = std::make_shared<QList<bool>>(std::move(answers));
        prompts.offer = [this, remaining, beforeSecond](UpdateOffer offer) -> QCoro::Task<bool> {
            // An earlier offer is known by the record that init() clears, so this runs before each
            // offer after the first, not just the second.
            if (!offers.isEmpty() && beforeSecond) {
                beforeSecond();
            }
            // Once the script is used up the answer is "Later", so a forced update that keeps
            // failing cannot be offered without end.
            const bool answer = remaining->isEmpty() ? false : remaining->takeFirst();
            offers.append(answer);
            offeredAs.append(offer);
            return answerNow(answer);
        };
        prompts.failed = [this](const QString& message) {
            failures.append(message);
        };
        return prompts;
    }

    // A separate coroutine that takes the answer by value: the hook itself stays a plain lambda,
    // so no suspended coroutine depends on the lambda's captures still being alive.
    static QCoro::Task<bool> answerNow(bool answer) { co_return answer; }

    TestEnvironment env;
    QByteArray sharedTemp;
    // Made with the test object, before initTestCase() changes TMPDIR, so it lies in the shared
    // temporary folder; QTemporaryDir removes it with its contents when the object is destroyed.
    QTemporaryDir ownTemp{QDir::temp().filePath(QStringLiteral("update-service-test-XXXXXX"))};
    DevServerFixture server;
    SigningKey key;
    QList<QByteArray> started;
    // One answer for each offer, so the size also counts the offers; offeredAs holds the matching
    // offer at the same index.
    QList<bool> offers;
    QList<UpdateOffer> offeredAs;
    // The texts the failed attempts were reported with.
    QStringList failures;
};

// The manual checks create a QWidget, which needs the QApplication this macro sets up when the
// Widgets module is in use. The .moc include that follows is needed because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(UpdateServiceTest)
#include "update_service_test.moc"
