/*
 * Checks how ids are read from the server's JSON: PulledRows::localForm turns a list element into
 * a row for the local table, and ServerId::of reads the id from the answer to a create.
 */
#include "core/values/server_id.h"
#include "services/pulled_rows.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// Text that is not a JSON object gives an empty object, which would look like an answer without an
// id.
QJsonObject jsonOf(const char* text) {
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class PulledRowsTest : public QObject {
    Q_OBJECT

private slots:
    // A list element's server id comes from "serverId", else from the server's own "id"; the
    // element's "id" never becomes a local id.
    void serverIdOfAListElement_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QVariant>("serverId");
        QTest::newRow("id only") << R"({"id":41,"name":"Jazz"})" << QVariant(41);
        QTest::newRow("serverId given") << R"({"id":3,"serverId":41})" << QVariant(41);
        // A null serverId counts as not given, so the element's id 41 is used.
        QTest::newRow("serverId null") << R"({"id":41,"serverId":null})" << QVariant(41);
        QTest::newRow("neither") << R"({"name":"Jazz"})" << QVariant();
    }

    void serverIdOfAListElement() {
        QFETCH(QString, element);
        QFETCH(QVariant, serverId);
        const QVariantMap row = PulledRows::localForm(jsonOf(element.toUtf8().constData()));
        QVERIFY(!row.contains(QStringLiteral("id")));
        // Without an id the key itself is missing from the row, not present with a null value.
        QCOMPARE(row.contains(QStringLiteral("serverId")), serverId.isValid());
        if (serverId.isValid()) {
            QCOMPARE(row.value(QStringLiteral("serverId")).toLongLong(), serverId.toLongLong());
        }
    }

    void idOfACreateAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("id"); // 0: none
        QTest::newRow("integer") << R"({"success":true,"id":7})" << qint64(7);
        QTest::newRow("missing") << R"({"success":true})" << qint64(0);
        // Text is not converted, even when it holds a whole number.
        QTest::newRow("text") << R"({"id":"7"})" << qint64(0);
        QTest::newRow("fraction") << R"({"id":7.5})" << qint64(0);
        QTest::newRow("null") << R"({"id":null})" << qint64(0);
    }

    void idOfACreateAnswer() {
        QFETCH(QString, answer);
        QFETCH(qint64, id);
        const std::optional<qint64> read = ServerId::of(jsonOf(answer.toUtf8().constData()));
        // No id is compared as 0, so 0 cannot serve as a real id in these rows.
        QCOMPARE(read.value_or(0), id);
    }
};

QTEST_GUILESS_MAIN(PulledRowsTest)
#include "pulled_rows_test.moc"
