#include "services/database/database_service.h"
#include "services/database/prepared_statement.h"
#include "support/test_environment.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>

// Texts bound row after row through one statement land as they were written, whatever the text
// bound to the same parameter before: shorter or longer, empty, past the kept buffer's length, or
// with a lone surrogate (written as toUtf8 writes it).
class PreparedStatementTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    void textsBoundRowAfterRowLandAsWritten() {
        SQLite::Database& db = DatabaseService::instance().database();
        db.exec("CREATE TEMP TABLE written (id INTEGER PRIMARY KEY, a TEXT, b BLOB, k TEXT UNIQUE)");
        const QString brokenText = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        const QStringList texts{QStringLiteral("Green Tea 500g"),
                                QStringLiteral("Tea"),
                                QString(),
                                QStringLiteral(""),
                                QStringLiteral("چائے کی پتی"),
                                QString(PreparedStatement::reusedTextLimit + 1, QLatin1Char('x')),
                                QStringLiteral("Rice"),
                                QString(PreparedStatement::reusedTextLimit, QChar(0x0686)),
                                brokenText,
                                QStringLiteral("Salt")};
        PreparedStatement insert(db,
                                 QStringLiteral("INSERT INTO written (a, b, k) VALUES (?, CAST(? AS BLOB), ?)"));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            insert.bind(1, texts.at(i));
            insert.bind(2, texts.at(i));
            insert.bind(3, QStringLiteral("key %1").arg(i));
            insert.exec();
            insert.reset();
        }
        // A refused row (its key stored already) leaves nothing; the next row, its values bound anew
        // after the bindings were cleared, lands whole.
        insert.bind(1, QStringLiteral("refused"));
        insert.bind(2, QStringLiteral("refused"));
        insert.bind(3, QStringLiteral("key 1"));
        QVERIFY_THROWS_EXCEPTION(std::exception, insert.exec());
        insert.reset();
        insert.clearBindings();
        insert.bind(1, QStringLiteral("Milk"));
        insert.bind(2, QStringLiteral("Milk"));
        insert.bind(3, QStringLiteral("key milk"));
        insert.exec();

        PreparedStatement read(db, QStringLiteral("SELECT a, b FROM written ORDER BY id"));
        QStringList stored;
        QList<QByteArray> bytes;
        while (read.step()) {
            stored.append(read.text(0));
            bytes.append(read.value(1).toByteArray());
        }
        QStringList expected = texts;
        expected.append(QStringLiteral("Milk"));
        expected[texts.indexOf(brokenText)] = QString::fromUtf8(brokenText.toUtf8());
        QCOMPARE(stored, expected);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(bytes.at(i), expected.at(i).toUtf8());
        }
    }
};

QTEST_GUILESS_MAIN(PreparedStatementTest)
#include "prepared_statement_test.moc"
