#include "core/shell/app_error.h"
#include "services/database/database_reader.h"
#include "services/database/database_service.h"
#include "services/database/row_cursor.h"
#include "services/database/sql_rows.h"
#include "support/held_reader.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <atomic>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

// A table of notes written through the interface thread's connection.
void writeNotes(const QStringList& texts) {
    SQLite::Database& db = DatabaseService::instance().database();
    db.exec("CREATE TABLE IF NOT EXISTS notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)");
    for (const QString& text : texts) {
        SqlRows::execute(db, QStringLiteral("INSERT INTO notes (text) VALUES (?)"), {text});
    }
}

// What the reader saw of the notes, and where.
struct NotesRead {
    QStringList texts;
    Qt::HANDLE thread = nullptr;
    sqlite3* connection = nullptr;
    bool readOnly = false;
};

// On the reader, or on the one beside it.
QCoro::Task<NotesRead> readNotes(bool beside = false) {
    std::function<NotesRead(SQLite::Database&)> read = [](SQLite::Database& db) {
        NotesRead seen;
        seen.thread = QThread::currentThreadId();
        seen.connection = db.getHandle();
        seen.readOnly = sqlite3_db_readonly(db.getHandle(), "main") == 1;
        RowCursor cursor(db, QStringLiteral("SELECT text FROM notes ORDER BY id"));
        while (cursor.next()) {
            seen.texts.append(cursor.value(QStringLiteral("text")).toString());
        }
        return seen;
    };
    if (beside) {
        co_return co_await DatabaseReader::readBeside(std::move(read));
    }
    co_return co_await DatabaseReader::read(std::move(read));
}

// Counts as a read that never ends by itself: the numbers from 1 on, without end.
const char* const endlessQuery = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                                 "SELECT COUNT(*) FROM n";

// A value that notes the thread that frees it (a moved-from one notes nothing).
struct FreedWhere {
    explicit FreedWhere(std::shared_ptr<std::atomic<Qt::HANDLE>> where)
        : where(std::move(where)) {}
    FreedWhere(FreedWhere&& other) noexcept = default;
    ~FreedWhere() {
        if (where) {
            where->store(QThread::currentThreadId());
        }
    }
    std::shared_ptr<std::atomic<Qt::HANDLE>> where;
};

} // namespace

// The reader of long reads: its own thread and read-only connection, failures handed to the
// interface thread, the file of the moment, and closing while a read runs.
class DatabaseReaderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() { env.resetDatabase(); }

    void cleanup() { DatabaseService::instance().setDatabasePath(env.databasePath()); }

    // The rows come back whole to the interface thread; they were read on another thread, over a
    // connection of the reader's own that cannot write.
    void readsOnItsOwnThreadAndConnection() {
        writeNotes({QStringLiteral("tea"), QStringLiteral("milk"), QStringLiteral("sugar")});
        const NotesRead seen = runTask(readNotes());
        QCOMPARE(seen.texts,
                 (QStringList{QStringLiteral("tea"), QStringLiteral("milk"), QStringLiteral("sugar")}));
        QVERIFY(seen.thread != QThread::currentThreadId());
        QVERIFY(seen.connection != DatabaseService::instance().database().getHandle());
        QVERIFY(seen.readOnly);
        // The same thread and connection serve the next read.
        const NotesRead again = runTask(readNotes());
        QCOMPARE(again.thread, seen.thread);
        QCOMPARE(again.connection, seen.connection);
        // The reader beside it has a thread and a read-only connection of its own, so that both read
        // at once.
        const NotesRead beside = runTask(readNotes(true));
        QCOMPARE(beside.texts, seen.texts);
        QVERIFY(beside.thread != seen.thread && beside.thread != QThread::currentThreadId());
        QVERIFY(beside.connection != seen.connection);
        QVERIFY(beside.readOnly);
    }

    // A failure in the read is raised on the interface thread with the read's message, and the read
    // after it works.
    void failuresReachTheInterfaceThread_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("raised by the read") << "raise"
                                            << "No notes today";
        QTest::newRow("a table the file lacks") << "missing"
                                                << "no such table: pages";
        QTest::newRow("a write") << "write"
                                 << "attempt to write a readonly database";
    }
    void failuresReachTheInterfaceThread() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        writeNotes({QStringLiteral("tea")});
        std::function<int(SQLite::Database&)> read = [kind](SQLite::Database& db) -> int {
            if (kind == QLatin1String("raise")) {
                throw AppError(QStringLiteral("No notes today"));
            }
            if (kind == QLatin1String("missing")) {
                return SqlRows::scalar(db, QStringLiteral("SELECT COUNT(*) FROM pages"));
            }
            return SqlRows::execute(db, QStringLiteral("INSERT INTO notes (text) VALUES ('ink')"));
        };
        try {
            runTask(DatabaseReader::read(std::move(read)));
            QFAIL("the read did not fail");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(runTask(readNotes()).texts, QStringList{QStringLiteral("tea")});
    }

    // A read after the file was wiped, deleted and made again, or exchanged for another reads the
    // file as it is then, never what the reader's connection saw before.
    void aLaterReadSeesTheFileOfThen_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("rows wiped") << "wipe";
        QTest::newRow("file deleted and made again") << "remake";
        QTest::newRow("another file chosen") << "another";
    }
    void aLaterReadSeesTheFileOfThen() {
        QFETCH(QString, change);
        writeNotes({QStringLiteral("old")});
        QCOMPARE(runTask(readNotes()).texts, QStringList{QStringLiteral("old")});
        if (change == QLatin1String("wipe")) {
            SqlRows::execute(DatabaseService::instance().database(), QStringLiteral("DELETE FROM notes"));
        } else if (change == QLatin1String("remake")) {
            env.resetDatabase();
        } else {
            DatabaseService::instance().setDatabasePath(env.path(QStringLiteral("other.db")));
        }
        writeNotes({QStringLiteral("new")});
        QCOMPARE(runTask(readNotes()).texts, QStringList{QStringLiteral("new")});
    }

    // Closing the database (the end of the program, another file) while a read runs on either reader
    // stops it: the close returns, the running read and the one waiting behind it fail on the interface thread, and
    // a read after that opens the file again.
    void closingStopsTheReads_data() {
        QTest::addColumn<bool>("beside");
        QTest::newRow("the reader") << false;
        QTest::newRow("the reader beside it") << true;
    }
    void closingStopsTheReads() {
        QFETCH(bool, beside);
        writeNotes({QStringLiteral("tea")});
        auto entered = std::make_shared<QSemaphore>();
        std::function<qint64(SQLite::Database&)> endless = [entered](SQLite::Database& db) {
            entered->release();
            return SqlRows::scalar(db, QString::fromLatin1(endlessQuery));
        };
        QCoro::Task<qint64> running =
            beside ? DatabaseReader::readBeside(std::move(endless)) : DatabaseReader::read(std::move(endless));
        QCoro::Task<NotesRead> waiting = readNotes(beside);
        entered->acquire();
        DatabaseService::instance().closeDatabase();
        QVERIFY(!DatabaseService::instance().isOpen());
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(std::move(running)));
        try {
            runTask(std::move(waiting));
            QFAIL("the waiting read ran");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("the database was closed"));
        }
        QCOMPARE(runTask(readNotes()).texts, QStringList{QStringLiteral("tea")});
    }

    // A value handed back is freed on the reader's thread after the reads before it, or at once on
    // the interface thread when no reader is open.
    void disposedValuesAreFreedOnTheReadersThread() {
        writeNotes({QStringLiteral("tea")});
        const Qt::HANDLE readerThread = runTask(readNotes()).thread;
        auto where = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
        {
            HeldReader held;
            DatabaseReader::disposeOf(FreedWhere(where));
            QVERIFY(!where->load());
        }
        waitForTheReader();
        QCOMPARE(where->load(), readerThread);

        DatabaseService::instance().closeDatabase();
        DatabaseReader::disposeOf(FreedWhere(where));
        QCOMPARE(where->load(), QThread::currentThreadId());
    }
};

QTEST_MAIN(DatabaseReaderTest)
#include "database_reader_test.moc"
