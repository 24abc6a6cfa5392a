/*
 * Starts a coroutine that awaits DialogOutcome::of, ends the dialog by a click, by Escape or by
 * deleting it, and compares the code the wait gave. The coroutine reports through a struct in the
 * test's own frame, and the test polls it, since the event loop has to run for the wait to end.
 */
#include "core/widgets/dialog_outcome.h"
#include "support/run_task.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
struct AwaitedOutcome {
    // Tells a wait that ended without a code, as after a deletion, from one still going on; code
    // is empty in both cases.
    bool ended = false;
    std::optional<int> code;
};

// Holds just the pointers it is given, so the outcome has to live until the coroutine has
// finished.
QCoro::Task<void> awaitOutcome(QDialog* dialog, AwaitedOutcome* outcome) {
    outcome->code = co_await DialogOutcome::of(dialog);
    outcome->ended = true;
}
} // namespace

// The wait for a dialog's end: it ends however the dialog ends, also for a dialog made to delete
// itself on closing (whose end, awaited on its own signal, was lost with it), and the dialog is gone
// afterwards.
class DialogOutcomeTest : public QObject {
    Q_OBJECT

private slots:
    void endsWithTheDialog_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<int>>("code");
        QTest::newRow("accepted by a click") << "accept" << std::optional<int>(QDialog::Accepted);
        QTest::newRow("rejected by Escape") << "escape" << std::optional<int>(QDialog::Rejected);
        QTest::newRow("deleted while open") << "delete" << std::optional<int>();
    }

    void endsWithTheDialog() {
        QFETCH(QString, how);
        QFETCH(std::optional<int>, code);
        QWidget window;
        window.resize(400, 300);
        window.show();
        QPointer<QDialog> dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
        new QVBoxLayout(dialog);
        dialog->layout()->addWidget(ok);
        connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
        AwaitedOutcome outcome;
        QCoro::Task<void> waiting = awaitOutcome(dialog, &outcome);
        // The test never shows the dialog itself; the awaited call has to do that.
        QTRY_VERIFY(dialog->isVisible());
        if (how == QLatin1String("accept")) {
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            delete dialog.data();
        }
        QTRY_VERIFY(outcome.ended);
        QCOMPARE(outcome.code, code);
        QTRY_VERIFY(dialog.isNull());
        runTask(std::move(waiting));
    }
};

QTEST_MAIN(DialogOutcomeTest)
#include "dialog_outcome_test.moc"
