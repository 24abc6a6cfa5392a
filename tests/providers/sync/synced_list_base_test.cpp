#include "providers/sync/synced_list_base.h"

#include <QProcess>
#include <QtTest>
#include <cstdlib>
#include <memory>

namespace {

constexpr const char* listKeptUntilExitVariable = "SYNCED_LIST_KEPT_UNTIL_EXIT";

// The least a synchronised list is: no rows, nothing to send.
class EmptySyncedList : public SyncedListBase {
public:
    EmptySyncedList()
        : SyncedListBase(nullptr) {}

    QCoro::Task<SyncReport> push() override { co_return SyncReport{}; }
    int unsentCount() override { return 0; }
    QCoro::Task<bool> load() override { co_return true; }
    qsizetype rowCount() const override { return 0; }

protected:
    void rowsDeleted(const QString&, const QList<qint64>&) override {}
    void releaseRows() override {}
};

// The child's part: the process's first list, kept in a static of its own as a tool or a benchmark
// keeps a holder, goes with the exit handlers, after whatever the lists share was made.
[[noreturn]] void keepTheFirstListUntilTheExit() {
    static std::unique_ptr<EmptySyncedList> kept;
    kept = std::make_unique<EmptySyncedList>();
    SyncedListBase::rowsDeletedHere(QStringLiteral("products"), {1});
    std::exit(0);
}

} // namespace

class SyncedListBaseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet(listKeptUntilExitVariable)) {
            keepTheFirstListUntilTheExit();
        }
    }

    // A list that outlives everything else made after it (destroyed by the exit handlers) still takes
    // itself out of the lists there are: the process ends cleanly.
    void aListDestroyedAtTheExitEndsCleanly() {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(listKeptUntilExitVariable), QStringLiteral("1"));
        // The child leaves what a process holds at its exit to the system; only a fault counts.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0")
                                               : sanitizer + QStringLiteral(":detect_leaks=0"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("providers/sync/synced_list_base_test")});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(SyncedListBaseTest)
#include "synced_list_base_test.moc"
