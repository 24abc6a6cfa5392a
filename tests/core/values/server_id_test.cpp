/*
 * Checks which values count as an id in a server's answer: whole numbers from 1 up to 2^53 - 1,
 * and nothing else. Each row is parsed from real JSON text and read in three ways, which must
 * agree.
 */
#include "core/values/server_id.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// The "id" of an answer written as JSON text.
QJsonObject answerWithId(const QByteArray& id) {
    // The id is pasted in unquoted, so a row decides its own JSON type: 7 is a number, "7" in
    // quotes is text.
    return QJsonDocument::fromJson("{\"id\":" + id + "}").object();
}
} // namespace

class ServerIdTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<qint64>("read"); // 0: no id
        QTest::newRow("whole number") << QByteArray("7") << qint64(7);
        QTest::newRow("one") << QByteArray("1") << qint64(1);
        QTest::newRow("whole number written with a point") << QByteArray("7.0") << qint64(7);
        QTest::newRow("largest below 2^53") << QByteArray("9007199254740991") << qint64(9007199254740991);
        // From 2^53 on, a double can no longer tell neighbouring whole numbers apart: 2^53 + 1 is
        // stored as 2^53, so such an id might name another record.
        QTest::newRow("2^53") << QByteArray("9007199254740992") << qint64(0);
        QTest::newRow("far beyond") << QByteArray("1e300") << qint64(0);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        QTest::newRow("negative") << QByteArray("-4") << qint64(0);
        QTest::newRow("fraction") << QByteArray("7.5") << qint64(0);
        QTest::newRow("text") << QByteArray("\"7\"") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
        QTest::newRow("truth value") << QByteArray("true") << qint64(0);
        QTest::newRow("object") << QByteArray("{\"id\":7}") << qint64(0);
    }

    // The same reading from the JSON value, from the answer, and from the answer as a variant map.
    void answers() {
        QFETCH(QByteArray, id);
        QFETCH(qint64, read);
        const QJsonObject answer = answerWithId(id);
        // Zero is not a valid id, which leaves it free to mark rows that expect none.
        const std::optional<qint64> expected = read == 0 ? std::nullopt : std::optional<qint64>(read);
        QCOMPARE(ServerId::read(answer.value(QStringLiteral("id"))), expected);
        QCOMPARE(ServerId::of(answer), expected);
        // QVariant converts readily, true to 1 and "7" to 7, so this reading must check the type
        // before taking the number.
        QCOMPARE(ServerId::read(answer.toVariantMap().value(QStringLiteral("id"))), expected);
    }

    void anAnswerWithoutId() {
        QCOMPARE(ServerId::of(QJsonObject{{QStringLiteral("success"), true}}), std::nullopt);
        QCOMPARE(ServerId::read(QVariant()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ServerIdTest)
#include "server_id_test.moc"
