/*
 * Compares, row by row, the text LogRedaction::answerBody() makes of an answer's bytes with the
 * exact text expected. Whole JSON comes back compact with its secret values starred; anything else
 * comes back as plain text, with secrets starred there too. A last case bounds the length of a
 * long plain body.
 */
#include "core/log_redaction.h"

#include <QtTest>

class LogRedactionTest : public QObject {
    Q_OBJECT

private slots:
    void answerBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
        // Whole JSON is expected with its keys sorted, not as sent: success, companyName goes in
        // and companyName, success comes out.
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
        // Text that does not parse keeps its order, and the bare number 1234 becomes a quoted
        // "***".
        QTest::newRow("cut after a password")
            << QByteArray("{\"user\":{\"password\":\"hunter2\",\"name\":\"Ali\"},\"pin\":1234,\"note\":\"a")
            << "{\"user\":{\"password\":\"***\",\"name\":\"Ali\"},\"pin\":\"***\",\"note\":\"a";
        // The escaped quote does not end the value; stopping there would leave 34 in the text.
        QTest::newRow("escaped quote in a secret") << QByteArray("{\"currentPin\":\"12\\\"34\",\"x\":1")
                                                   << "{\"currentPin\":\"***\",\"x\":1";
        QTest::newRow("null secret stays null") << QByteArray("{\"token\":null,") << "{\"token\":null,";
    }

    void answerBodies() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QCOMPARE(LogRedaction::answerBody(body), logged);
    }

    // Only an upper bound is checked, so the exact cut may change.
    void longPlainBodiesAreCut() {
        const QString logged = LogRedaction::answerBody(QByteArray(5000, 'x'));
        QVERIFY(logged.size() < 400);
    }
};

QTEST_GUILESS_MAIN(LogRedactionTest)
#include "log_redaction_test.moc"
