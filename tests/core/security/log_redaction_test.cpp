/*
 * Checks what LogRedaction lets into the log, both from server answer bodies and from error
 * objects. Each _data slot fills a table that the slot of the same name runs through row by row,
 * comparing the whole text, so key order and spacing count as well as the masking. The last slot
 * only bounds the length of a long body.
 */
#include "core/shell/app_error.h"
#include "core/security/log_redaction.h"

#include <QtTest>

class LogRedactionTest : public QObject {
    Q_OBJECT

private slots:
    void answerBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // Complete JSON is expected with its keys sorted, as QJsonObject keeps them: companyName
        // comes before success although the body has them the other way round.
        QTest::newRow("nothing secret") << QByteArray(R"({"success":true,"companyName":"Corner"})")
                                        << R"({"companyName":"Corner","success":true})";
        QTest::newRow("PIN deep inside") << QByteArray(R"({"settings":{"posPin":"4321","phone":"0300"}})")
                                         << R"({"settings":{"phone":"0300","posPin":"***"}})";
        QTest::newRow("token and password") << QByteArray(R"({"token":"a.b.c","user":{"password":"x"}})")
                                            << R"({"token":"***","user":{"password":"***"}})";
        QTest::newRow("secrets in a list") << QByteArray(R"([{"currentPin":"1111"},{"pin":null}])")
                                           << R"([{"currentPin":"***"},{"pin":null}])";
        QTest::newRow("HTML page") << QByteArray("<html>\n<body>502</body>\n</html>")
                                   << "<html> <body>502</body> </html>";
        // JSON cut short is no JSON, but its secrets are found all the same. (Plain literals: the
        // texts hold unpaired quotes.)
        QTest::newRow("cut inside a token") << QByteArray("{\"message\":\"ok\",\"token\":\"eyJhbGciOi")
                                            << "{\"message\":\"ok\",\"token\":\"***\"";
        // Text that cannot be parsed keeps its own key order, and the bare number 1234 becomes a
        // quoted "***", while the name and the unfinished note stay readable.
        QTest::newRow("cut after a password")
            << QByteArray("{\"user\":{\"password\":\"hunter2\",\"name\":\"Ali\"},\"pin\":1234,\"note\":\"a")
            << "{\"user\":{\"password\":\"***\",\"name\":\"Ali\"},\"pin\":\"***\",\"note\":\"a";
        // The secret is 12"34 with its quote escaped: a search that ended the value at the first
        // quote would leave 34 in the log.
        QTest::newRow("escaped quote in a secret") << QByteArray("{\"currentPin\":\"12\\\"34\",\"x\":1")
                                                   << "{\"currentPin\":\"***\",\"x\":1";
        QTest::newRow("null secret stays null") << QByteArray("{\"token\":null,") << "{\"token\":null,";
    }

    void answerBodies() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QCOMPARE(LogRedaction::answerBody(body), logged);
    }

    // Of a failure the log keeps what the network said, or the operation's words: never the server's
    // answer quoted after them.
    void failuresForTheLog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("refusal quoting the answer")
            << "app" << R"(Create account failed: {"accountNumber":"0333"})" << "Create account failed";
        QTest::newRow("answer that is no JSON") << "app" << "The server's answer is not valid JSON (illegal value): 0333"
                                                << "The server's answer is not valid JSON (illegal value)";
        QTest::newRow("plain words") << "app" << "SIM not found" << "SIM not found";
        // The words after the colon stay here, unlike in the app rows above: for a transport error
        // they are the network's own, so the error's type matters.
        QTest::newRow("no answer") << "transport" << "Cannot reach the server: Connection refused"
                                   << "Cannot reach the server: Connection refused";
        QTest::newRow("too slow") << "timeout" << "The server did not answer within 12 seconds."
                                  << "The server did not answer within 12 seconds.";
    }

    void failuresForTheLog() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, logged);
        // The kind picks the class to construct, since the type is part of what is tested; a value
        // other than these two, even a misspelt one, runs as AppError.
        if (kind == QLatin1String("transport")) {
            QCOMPARE(LogRedaction::failureForLog(TransportError(message)), logged);
        } else if (kind == QLatin1String("timeout")) {
            QCOMPARE(LogRedaction::failureForLog(TimeoutError(message)), logged);
        } else {
            QCOMPARE(LogRedaction::failureForLog(AppError(message)), logged);
        }
    }

    void longPlainBodiesAreCut() {
        // A run of 5000 letters is no JSON, so this covers plain text; the test fixes an upper
        // bound, not the exact place of the cut.
        const QString logged = LogRedaction::answerBody(QByteArray(5000, 'x'));
        QVERIFY(logged.size() < 400);
    }
};

QTEST_GUILESS_MAIN(LogRedactionTest)
#include "log_redaction_test.moc"
