#include "core/shell/app_error.h"
#include "core/security/keychain_secure_store.h"
#include "core/shell/preferences.h"
#include "core/security/token_store.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {
using Operation = KeychainJob::Operation;
using Outcome = KeychainJob::Outcome;

// A keychain that answers from a script: each job takes the next scripted outcome (Done once the
// script is used up), and a job that is done acts on the entries as a real keychain would. A
// scripted TimedOut is a job that never answers.
struct ScriptedKeychain {
    QHash<QString, QString> entries;
    QList<Outcome> script;
    QList<Operation> asked;

    KeychainJob* start(Operation operation, const QString& key, const QString& value) {
        asked.append(operation);
        auto* job = new KeychainJob;
        job->outcome = script.isEmpty() ? Outcome::Done : script.takeFirst();
        job->message = QStringLiteral("scripted answer");
        if (job->outcome == Outcome::Done) {
            if (operation == Operation::Write) {
                entries.insert(key, value);
            } else if (!entries.contains(key)) {
                job->outcome = Outcome::NotFound;
            } else if (operation == Operation::Read) {
                job->text = entries.value(key);
            } else {
                entries.remove(key);
            }
        }
        if (job->outcome != Outcome::TimedOut) {
            QTimer::singleShot(0, job, [job] { emit job->finished(); });
        }
        return job;
    }
};

constexpr std::chrono::milliseconds shortLimit{200};

// Every file under the folder whose bytes hold the secret, as it is or in base64.
QStringList filesHolding(const QString& folder, const QString& secret) {
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (bytes.contains(secret.toUtf8()) || bytes.contains(secret.toUtf8().toBase64())) {
                found.append(path);
            }
        }
    }
    return found;
}
} // namespace

Q_DECLARE_METATYPE(QList<Outcome>)

class KeychainSecureStoreTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    ScriptedKeychain keychain;

    KeychainSecureStore* useScriptedKeychain() {
        auto store = std::make_unique<KeychainSecureStore>(
            [this](Operation operation, const QString& key, const QString& value) {
                return keychain.start(operation, key, value);
            },
            shortLimit);
        KeychainSecureStore* raw = store.get();
        SecureStore::setInstance(std::move(store));
        return raw;
    }

private slots:
    void init() {
        keychain = ScriptedKeychain();
        TokenStore::resetForTesting();
    }

    void writeOutcomes_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::addColumn<bool>("inKeychain");
        QTest::addColumn<bool>("readBack"); // the secret is answered for the rest of the run
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("logged");
        QTest::newRow("taken") << QList<Outcome>{} << true << true << 1 << QString();
        QTest::newRow("other error, then taken")
            << QList<Outcome>{Outcome::OtherError} << true << true << 2 << QStringLiteral("trying once more");
        QTest::newRow("other error twice: kept in memory")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << false << true << 2
            << QStringLiteral("kept in memory for this run only");
        QTest::newRow("no keychain: kept in memory") << QList<Outcome>{Outcome::NoKeychain} << false << true
                                                     << 1 << QStringLiteral("No system keychain");
        QTest::newRow("no answer: kept in memory")
            << QList<Outcome>{Outcome::TimedOut} << false << true << 1 << QStringLiteral("no answer within");
        QTest::newRow("refused: raised") << QList<Outcome>{Outcome::Refused} << false << false << 1
                                         << QStringLiteral("Keychain write refused");
    }

    void writeOutcomes() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, inKeychain);
        QFETCH(bool, readBack);
        QFETCH(int, attempts);
        QFETCH(QString, logged);
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.script = script;
        LogCapture log;
        try {
            runTask(store->write(QStringLiteral("secret"), QStringLiteral("s3cr3t")));
            QVERIFY(readBack);
        } catch (const AppError& error) {
            QVERIFY2(!readBack, qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QLatin1String("Cannot write the keychain")));
        }
        QCOMPARE(keychain.asked.size(), attempts);
        QCOMPARE(keychain.entries.contains(QStringLiteral("secret")), inKeychain);
        if (!logged.isEmpty()) {
            QVERIFY2(log.mentions(logged), qPrintable(log.lines().join(QLatin1Char('\n'))));
        }
        QVERIFY(!log.mentions(QStringLiteral("s3cr3t")));
        const std::optional<QString> read = runTask(store->read(QStringLiteral("secret")));
        QCOMPARE(read, readBack ? std::optional<QString>(QStringLiteral("s3cr3t")) : std::nullopt);
    }

    void laterWriteTakenByTheKeychainWinsOverTheMemoryCopy() {
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.script = {Outcome::OtherError, Outcome::OtherError};
        runTask(store->write(QStringLiteral("secret"), QStringLiteral("first")));
        runTask(store->write(QStringLiteral("secret"), QStringLiteral("second")));
        QCOMPARE(keychain.entries.value(QStringLiteral("secret")), QStringLiteral("second"));
        QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                 std::optional<QString>(QStringLiteral("second")));
    }

    void readFailures_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::addColumn<bool>("raised");
        QTest::newRow("other error, then read") << QList<Outcome>{Outcome::OtherError} << false;
        QTest::newRow("other error twice")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError} << true;
        QTest::newRow("no answer") << QList<Outcome>{Outcome::TimedOut} << true;
        QTest::newRow("refused") << QList<Outcome>{Outcome::Refused} << true;
    }

    void readFailures() {
        QFETCH(QList<Outcome>, script);
        QFETCH(bool, raised);
        KeychainSecureStore* store = useScriptedKeychain();
        keychain.entries.insert(QStringLiteral("secret"), QStringLiteral("stored"));
        keychain.script = script;
        if (raised) {
            QVERIFY_THROWS_EXCEPTION(AppError, runTask(store->read(QStringLiteral("secret"))));
        } else {
            QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                     std::optional<QString>(QStringLiteral("stored")));
        }
        // A failed read moves nothing to memory: the next read asks the keychain again.
        QCOMPARE(runTask(store->read(QStringLiteral("secret"))),
                 std::optional<QString>(QStringLiteral("stored")));
    }

    // A token an earlier run left in the keychain goes on logout, even when this run had to keep
    // its own token in memory.
    void logoutRemovesTheTokenFromTheKeychain_data() {
        QTest::addColumn<QList<Outcome>>("script");
        QTest::newRow("the new token kept in memory")
            << QList<Outcome>{Outcome::OtherError, Outcome::OtherError};
        QTest::newRow("no keychain reported once") << QList<Outcome>{Outcome::NoKeychain};
        QTest::newRow("a job without answer") << QList<Outcome>{Outcome::TimedOut};
    }

    void logoutRemovesTheTokenFromTheKeychain() {
        QFETCH(QList<Outcome>, script);
        useScriptedKeychain();
        keychain.entries.insert(QStringLiteral("auth_token"), QStringLiteral("earlier-run"));
        keychain.script = script;
        runTask(TokenStore::setToken(QStringLiteral("this-run")));
        QCOMPARE(runTask(TokenStore::getToken()), std::optional<QString>(QStringLiteral("this-run")));

        runTask(TokenStore::clear());

        QVERIFY(!keychain.entries.contains(QStringLiteral("auth_token")));
        QCOMPARE(keychain.asked.last(), Operation::Remove);
        TokenStore::resetForTesting();
        QCOMPARE(runTask(TokenStore::getToken()), std::nullopt);
    }

    // When the keychain does not take the token, it stays in memory: never in a file of the program,
    // its preferences or its settings. The last row uses this machine's own keychain, whatever it does
    // (on a machine without a desktop session it usually fails).
    void fallbackNeverWritesTheTokenToAFile_data() {
        QTest::addColumn<bool>("systemKeychain");
        QTest::addColumn<QList<Outcome>>("script");
        QTest::newRow("no keychain") << false << QList<Outcome>{Outcome::NoKeychain};
        QTest::newRow("keychain errors") << false << QList<Outcome>{Outcome::OtherError, Outcome::OtherError};
        QTest::newRow("no answer") << false << QList<Outcome>{Outcome::TimedOut};
        QTest::newRow("this machine's keychain") << true << QList<Outcome>{};
    }

    void fallbackNeverWritesTheTokenToAFile() {
        QFETCH(bool, systemKeychain);
        QFETCH(QList<Outcome>, script);
        if (systemKeychain) {
            SecureStore::setInstance(std::make_unique<KeychainSecureStore>(
                &KeychainSecureStore::startSystemJob, std::chrono::milliseconds(5000)));
        } else {
            useScriptedKeychain();
            keychain.script = script;
        }
        const QString token = QStringLiteral("tok-%1").arg(QDateTime::currentMSecsSinceEpoch());
        try {
            runTask(TokenStore::setToken(token));
        } catch (const AppError& error) {
            qInfo().noquote() << "the keychain refused: " + error.message();
        }
        if (!systemKeychain) {
            QVERIFY(keychain.entries.isEmpty());
            QCOMPARE(runTask(SecureStore::instance().read(QStringLiteral("auth_token"))),
                     std::optional<QString>(token));
        }
        Preferences::instance().sync();
        QStringList folders{env.path(QString())};
        for (QStandardPaths::StandardLocation location :
             {QStandardPaths::GenericConfigLocation, QStandardPaths::AppConfigLocation,
              QStandardPaths::GenericDataLocation, QStandardPaths::AppDataLocation,
              QStandardPaths::CacheLocation}) {
            folders.append(QStandardPaths::writableLocation(location));
        }
        for (const QString& folder : folders) {
            const QStringList found = filesHolding(folder, token);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char(' '))));
        }
        runTask(TokenStore::clear());
    }
};

QTEST_GUILESS_MAIN(KeychainSecureStoreTest)
#include "keychain_secure_store_test.moc"
