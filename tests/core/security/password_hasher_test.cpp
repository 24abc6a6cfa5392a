/*
 * Checks password hashing and verifying, directly and in the background, and the test that tells a
 * stored hash from other text. The slots depend on their order: Qt Test runs them as declared, and
 * the first one measures the program's real cost before lowering it for those that follow. Run
 * without that first slot, the others keep the full cost and are slower.
 */
#include "core/security/password_hasher.h"
#include "support/run_task.h"

#include <QtTest>

class PasswordHasherTest : public QObject {
    Q_OBJECT

private slots:
    // Runs first, before anything lowers the cost: the program hashes at the interactive limits.
    void programHashesAtTheInteractiveCost() {
        QVERIFY(!PasswordHasher::usesLowestCost());
        const QString hash = PasswordHasher::hash(QStringLiteral("secret12"));
        // In the encoded Argon2 form m counts KiB, so 65536 is 64 MiB, with t=2 passes and p=1
        // lane; a change of cost in the hasher must be matched here.
        QVERIFY2(hash.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(hash));
        QVERIFY(PasswordHasher::verify(hash, QStringLiteral("secret12")));
        // This has to stay last in the slot, or the hash above would be made at the lowered cost
        // and miss the expected prefix.
        PasswordHasher::useLowestCostForTests();
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << QStringLiteral("secret12") << QStringLiteral("secret12") << true;
        QTest::newRow("other") << QStringLiteral("secret12") << QStringLiteral("secret13") << false;
        QTest::newRow("case matters") << QStringLiteral("Secret12") << QStringLiteral("secret12") << false;
        QTest::newRow("empty attempt") << QStringLiteral("secret12") << QString() << false;
        QTest::newRow("non-ASCII") << QStringLiteral("پاس ورڈ") << QStringLiteral("پاس ورڈ") << true;
        // The blank counts as part of the password: trimming on either side would make this row
        // match.
        QTest::newRow("trailing blank") << QStringLiteral("secret12 ") << QStringLiteral("secret12") << false;
    }

    // The direct and the background operations give the same answers, each with the other's hash.
    void roundTrip() {
        QFETCH(QString, password);
        QFETCH(QString, attempt);
        QFETCH(bool, matches);
        const QString hash = PasswordHasher::hash(password);
        QVERIFY(PasswordHasher::isHash(hash));
        // Every string contains the empty string, so an empty password would fail the first half
        // without this exception.
        QVERIFY(!hash.contains(password) || password.isEmpty());
        QCOMPARE(PasswordHasher::verify(hash, attempt), matches);
        QCOMPARE(runTask(PasswordHasher::verifyInBackground(hash, attempt)), matches);
        const QString inBackground = runTask(PasswordHasher::hashInBackground(password));
        QVERIFY(PasswordHasher::isHash(inBackground));
        QCOMPARE(PasswordHasher::verify(inBackground, attempt), matches);
    }

    void everyHashHasItsOwnSalt() {
        const QString first = PasswordHasher::hash(QStringLiteral("secret12"));
        const QString second = PasswordHasher::hash(QStringLiteral("secret12"));
        // The same password gives two different texts, so stored hashes cannot be compared for
        // equality; verify has to be used.
        QVERIFY(first != second);
        QVERIFY(PasswordHasher::verify(first, QStringLiteral("secret12")));
        QVERIFY(PasswordHasher::verify(second, QStringLiteral("secret12")));
    }

    void tellsHashesFromOtherTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isHash");
        QTest::newRow("plain password") << QStringLiteral("123456") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("prefix only") << QStringLiteral("$argon2id$") << false;
        QTest::newRow("other scheme") << QStringLiteral("$2y$10$abcdefghijklmnopqrstuv") << false;
        // The cost here differs from the program's own and is still accepted: the form of the text
        // decides, not its parameters.
        QTest::newRow("argon2id") << QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ$ZGlnZXN0ZGlnZXN0")
                                  << true;
        QTest::newRow("argon2i") << QStringLiteral(
                                        "$argon2i$v=19$m=32768,t=4,p=1$c2FsdHNhbHQ$ZGlnZXN0ZGlnZXN0")
                                 << true;
        QTest::newRow("hash with a tail")
            << QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$c2FsdA$ZGln x") << false;
    }

    void tellsHashesFromOtherTexts() {
        QFETCH(QString, text);
        QFETCH(bool, isHash);
        QCOMPARE(PasswordHasher::isHash(text), isHash);
        // Rows that do count as hashes are checked for their form only, as the table gives no
        // password for them.
        if (!isHash) {
            // A plain text never verifies as a hash, not even against itself.
            QVERIFY(!PasswordHasher::verify(text, text));
            QVERIFY(!runTask(PasswordHasher::verifyInBackground(text, text)));
        }
    }
};

QTEST_GUILESS_MAIN(PasswordHasherTest)
#include "password_hasher_test.moc"
