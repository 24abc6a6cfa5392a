#include "core/log_redaction.h"

#include <QtTest>

class LogRedactionTest : public QObject {
    Q_OBJECT

private slots:
    void answerBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logged");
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
    }

    void answerBodies() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logged);
        QCOMPARE(LogRedaction::answerBody(body), logged);
    }

    void longPlainBodiesAreCut() {
        const QString logged = LogRedaction::answerBody(QByteArray(5000, 'x'));
        QVERIFY(logged.size() < 400);
    }
};

QTEST_GUILESS_MAIN(LogRedactionTest)
#include "log_redaction_test.moc"
