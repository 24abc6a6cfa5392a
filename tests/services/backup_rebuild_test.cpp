#include "core/shell/app_error.h"
#include "models/category.h"
#include "services/backup_rebuild.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <algorithm>

// The rebuild on a connection of its own, as the database writer runs it.
class BackupRebuildTest : public QObject {
    Q_OBJECT

private slots:
    void init() { env.resetDatabase(); }

    // Rows past the page cache go to the write-ahead log before the end (on a big shop, a gigabyte
    // with the writer's cache); once the rebuild has ended, committed or undone, the log is given
    // back.
    void theLogItGrewIsGivenBack_data() {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("commits");
        QTest::newRow("committed") << "commits" << true;
        QTest::newRow("refused once read, undone") << "refused" << false;
        QTest::newRow("the file cut short, undone") << "cut" << false;
        QTest::newRow("the database refuses a row midway, undone") << "database" << false;
    }

    void theLogItGrewIsGivenBack() {
        QFETCH(QString, end);
        QFETCH(bool, commits);
        DatabaseService::db();
        const QString log = env.databasePath() + QStringLiteral("-wal");
        QByteArray backup = backupOfCategories(rowCount);
        if (end == QLatin1String("cut")) {
            backup.chop(backup.size() - backup.lastIndexOf("{\"createdOn\""));
        } else if (end == QLatin1String("database")) {
            // A failure of the database itself (not a constraint the row alone meets) at the last row.
            DatabaseService::db().exec("CREATE TRIGGER broken_categories BEFORE INSERT ON categories "
                                       "WHEN NEW.id = " + std::to_string(firstId + rowCount - 1) +
                                       " BEGIN SELECT json('no json'); END");
        }
        const QString path = env.path(QStringLiteral("backup.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(backup), backup.size());
        file.close();

        BackupRebuild::Source source;
        source.path = path;
        source.families = {BackupFamily{QStringLiteral("categories"),
                                        [](const QJsonObject& row) { return Category::fromServerJson(row).toMap(); },
                                        {}}};
        qint64 largestLog = 0;
        source.progress = [&](double) { largestLog = std::max(largestLog, QFileInfo(log).size()); };
        if (end == QLatin1String("refused")) {
            source.refusal = [](const BackupRebuild::Found&) -> std::optional<QString> {
                return QStringLiteral("refused by the test");
            };
        }
        const BackupRebuild::WriteMark since = BackupRebuild::markWrites();
        {
            SQLite::Database writer(env.databasePath().toStdString(), SQLite::OPEN_READWRITE);
            // A page cache far smaller than the rows, as the writer's is beside a big shop's backup.
            writer.exec("PRAGMA cache_size = -256");
            if (commits) {
                BackupRebuild::run(writer, source, since);
            } else {
                QVERIFY_THROWS_EXCEPTION(std::exception, BackupRebuild::run(writer, source, since));
            }
        }
        // The rows did go to the log on the way.
        QVERIFY2(largestLog > 2 * 1024 * 1024, qPrintable(QString::number(largestLog)));
        QVERIFY2(QFileInfo(log).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(log).size())));
        const qint64 restored = SqlRows::scalar(DatabaseService::db(), QStringLiteral("SELECT COUNT(*) FROM categories"));
        QCOMPARE(restored, commits ? rowCount : 0);
        if (end == QLatin1String("database")) {
            DatabaseService::db().exec("DROP TRIGGER broken_categories");
        }
    }

private:
    static constexpr int rowCount = 12000;
    static constexpr int firstId = 500;

    static QByteArray backupOfCategories(int count) {
        QByteArray text = R"({"success":true,"data":{"categories":[)";
        const QString padding(200, QLatin1Char('x'));
        for (int i = 0; i < count; ++i) {
            const QJsonObject row{{"id", firstId + i},
                                  {"name", QStringLiteral("Category %1 ").arg(i) + padding},
                                  {"status", 1},
                                  {"createdOn", "2026-01-02T09:00:00.000"}};
            text += (i == 0 ? "" : ",") + QJsonDocument(row).toJson(QJsonDocument::Compact);
        }
        return text + "]}}";
    }

    TestEnvironment env;
};

QTEST_GUILESS_MAIN(BackupRebuildTest)
#include "backup_rebuild_test.moc"
