#include "core/security/session_manager.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
QStringList forcedMessages;
// Whether each forced sign-out was of an account the server refused (to be shut out here too).
QList<bool> refusedAccounts;

// The shell's part of a forced sign-out, slow enough that a second rejection arrives meanwhile.
QCoro::Task<void> recordForcedLogout(QString message, bool accountRefused) {
    forcedMessages.append(message);
    refusedAccounts.append(accountRefused);
    co_await QCoro::sleepFor(std::chrono::milliseconds(50));
}
} // namespace

class SessionManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SessionManager::instance().setForcedLogout(recordForcedLogout); }
    void init() {
        forcedMessages.clear();
        refusedAccounts.clear();
    }

    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message"); // empty: the session stays
        QTest::addColumn<bool>("accountRefused");
        const QJsonObject superseded{{QStringLiteral("code"), QStringLiteral("SESSION_SUPERSEDED")}};
        const QJsonObject locked{{QStringLiteral("code"), QStringLiteral("ACCOUNT_LOCKED")}};
        const QString supersededText = QString::fromUtf8(SessionManager::supersededMessage);
        const QString lockedText = QString::fromUtf8(SessionManager::lockedMessage);
        QTest::newRow("401 superseded") << 401 << QJsonValue(superseded) << supersededText << false;
        QTest::newRow("403 superseded") << 403 << QJsonValue(superseded) << supersededText << false;
        QTest::newRow("401 locked") << 401 << QJsonValue(locked) << lockedText << true;
        QTest::newRow("403 locked") << 403 << QJsonValue(locked) << lockedText << true;
        QTest::newRow("500 superseded") << 500 << QJsonValue(superseded) << QString() << false;
        QTest::newRow("200 locked") << 200 << QJsonValue(locked) << QString() << false;
        QTest::newRow("401 other code")
            << 401 << QJsonValue(QJsonObject{{QStringLiteral("code"), "TOKEN_EXPIRED"}}) << QString()
            << false;
        QTest::newRow("401 no code") << 401 << QJsonValue(QJsonObject{{QStringLiteral("message"), "no"}})
                                     << QString() << false;
        QTest::newRow("401 list body")
            << 401 << QJsonValue(QJsonArray{QStringLiteral("SESSION_SUPERSEDED")}) << QString() << false;
        QTest::newRow("401 text body")
            << 401 << QJsonValue(QStringLiteral("SESSION_SUPERSEDED")) << QString() << false;
        QTest::newRow("401 no body") << 401 << QJsonValue() << QString() << false;
    }

    void answers() {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        QFETCH(bool, accountRefused);
        QCOMPARE(SessionManager::instance().inspect(status, body), !message.isEmpty());
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
        QCOMPARE(forcedMessages, message.isEmpty() ? QStringList() : QStringList{message});
        // Only a locked account is shut out of this computer too; one opened elsewhere is not.
        QCOMPARE(refusedAccounts, message.isEmpty() ? QList<bool>() : QList<bool>{accountRefused});
    }

    void twoRejectionsGiveOneSignOut() {
        const QJsonObject superseded{{QStringLiteral("code"), QStringLiteral("SESSION_SUPERSEDED")}};
        QVERIFY(SessionManager::instance().inspect(401, superseded));
        QVERIFY(SessionManager::instance().inspect(401, superseded));
        QVERIFY(SessionManager::instance().isSigningOut());
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
        QCOMPARE(forcedMessages.size(), 1);
        // Once the first sign-out is over, a later rejection is handled again.
        QVERIFY(SessionManager::instance().inspect(403, QJsonObject{{QStringLiteral("code"), "ACCOUNT_LOCKED"}}));
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
        QCOMPARE(forcedMessages.size(), 2);
    }

    // A refusal found elsewhere (the server turned the account away at sign-in) takes the same road,
    // with the server's own words.
    void endSessionSignsOutWithTheGivenMessage() {
        SessionManager::instance().endSession(QStringLiteral("This account is locked."));
        QTRY_COMPARE(forcedMessages, QStringList{QStringLiteral("This account is locked.")});
        QTRY_VERIFY(!SessionManager::instance().isSigningOut());
    }
};

QTEST_GUILESS_MAIN(SessionManagerTest)
#include "session_manager_test.moc"
