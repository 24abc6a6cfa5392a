/*
 * Shows toasts through a ToastQueue and checks which attempts are dropped as repeats, which older
 * toasts are sent away, and how each type is styled. The timing tests give the queue a clock that
 * reads a local variable, so they move time by assigning to it before a call and need no real
 * waiting. show() returns nothing for a dropped toast, otherwise the toast and the ids to dismiss.
 * A dismissed toast stays in the list as leaving until remove() is called with its id.
 */
#include "core/shell/toast_queue.h"

#include <QtTest>

Q_DECLARE_METATYPE(AppNotifType)

namespace {

// One attempt to show a toast, at a time on the test's clock.
struct Attempt {
    // An offset from the start of the row; the test adds it to a base of 1'000'000.
    qint64 atMs;
    AppNotifType type;
    QString message;
};

} // namespace

// Stands outside the unnamed namespace because the macro specialises a template that belongs to
// the global one.
Q_DECLARE_METATYPE(QList<Attempt>)

class ToastQueueTest : public QObject {
    Q_OBJECT

private slots:
    void repeatsWithinThreeSecondsAreDropped_data() {
        QTest::addColumn<QList<Attempt>>("attempts");
        QTest::addColumn<QList<bool>>("shown");
        const auto w = AppNotifType::warning;
        const auto e = AppNotifType::error;
        const QString saved = QStringLiteral("Saved");

        // The window is open at its end: 2999 ms after the first toast a repeat is dropped, and at
        // exactly 3000 ms it is shown.
        QTest::newRow("same within 3 s")
            << QList<Attempt>{{0, w, saved}, {2999, w, saved}} << QList<bool>{true, false};
        QTest::newRow("same after 3 s")
            << QList<Attempt>{{0, w, saved}, {3000, w, saved}} << QList<bool>{true, true};
        // The type is part of what makes a repeat, so the same text as an error and as a warning
        // gives two toasts.
        QTest::newRow("error and warning")
            << QList<Attempt>{{0, e, saved}, {10, w, saved}} << QList<bool>{true, true};
        QTest::newRow("other text") << QList<Attempt>{{0, w, saved}, {10, w, QStringLiteral("Saved!")}}
                                    << QList<bool>{true, true};
        // Texts are compared after trimming, so this one equals "Saved".
        QTest::newRow("blanks around") << QList<Attempt>{{0, w, saved}, {10, w, QStringLiteral("  Saved \n")}}
                                       << QList<bool>{true, false};
        // Nothing is left after trimming, so there is no toast even though nothing was shown
        // before.
        QTest::newRow("blanks only") << QList<Attempt>{{0, w, QStringLiteral("  \t ")}} << QList<bool>{false};
        QTest::newRow("empty") << QList<Attempt>{{0, w, QString()}} << QList<bool>{false};
        // A dropped repeat does not restart the window: it counts from the last toast shown.
        QTest::newRow("dropped repeat keeps the window")
            << QList<Attempt>{{0, w, saved}, {2000, w, saved}, {3000, w, saved}, {4000, w, saved}}
            << QList<bool>{true, false, true, false};
    }

    void repeatsWithinThreeSecondsAreDropped() {
        QFETCH(QList<Attempt>, attempts);
        QFETCH(QList<bool>, shown);
        qint64 now = 0;
        ToastQueue queue([&now] { return now; });
        for (int i = 0; i < attempts.size(); ++i) {
            // The queue's clock holds this variable by reference, so it must be set before show()
            // is called.
            now = 1'000'000 + attempts[i].atMs;
            const std::optional<ToastQueue::Shown> result = queue.show(attempts[i].message, attempts[i].type);
            QCOMPARE(result.has_value(), shown[i]);
            if (result) {
                QCOMPARE(result->toast.message, attempts[i].message.trimmed());
            }
        }
    }

    // Old entries go when a toast is shown. At 60'001 the entry for "a" is 60'001 ms old and goes,
    // the one for "b" is 30'001 ms old and stays, and "c" brings the count back to 2.
    void recentToastsAreForgottenAfterAMinute() {
        qint64 now = 0;
        ToastQueue queue([&now] { return now; });
        queue.show(QStringLiteral("a"), AppNotifType::info);
        now = 30'000;
        queue.show(QStringLiteral("b"), AppNotifType::info);
        QCOMPARE(queue.recentCount(), 2);
        now = 60'001;
        queue.show(QStringLiteral("c"), AppNotifType::info);
        QCOMPARE(queue.recentCount(), 2); // "a" is over a minute old
        now = 60'002;
        QVERIFY(!queue.show(QStringLiteral("c"), AppNotifType::info)); // a dropped repeat prunes nothing
        QCOMPARE(queue.recentCount(), 2);
    }

    void atMostFourStay() {
        ToastQueue queue;
        QList<quint64> ids;
        for (int i = 0; i < 4; ++i) {
            // Each text differs, so the repeat rule drops none of them and the result can be read
            // without a check.
            const auto shown = queue.show(QStringLiteral("toast %1").arg(i), AppNotifType::info);
            QVERIFY(shown->dismiss.isEmpty());
            ids << shown->toast.id;
        }
        // A fifth sends the oldest away; it stays listed while it leaves.
        auto fifth = queue.show(QStringLiteral("toast 4"), AppNotifType::info);
        QCOMPARE(fifth->dismiss, QList<quint64>{ids[0]});
        QCOMPARE(queue.toasts().size(), 5);
        QVERIFY(queue.toasts().first().leaving);

        // A sixth while the first is still leaving sends the next oldest, not the leaving one again.
        auto sixth = queue.show(QStringLiteral("toast 5"), AppNotifType::info);
        QCOMPARE(sixth->dismiss, QList<quint64>{ids[1]});
        queue.remove(ids[0]);
        queue.remove(ids[1]);
        // Toasts 2 to 5 are left, none of them leaving, which is exactly the limit.
        QCOMPARE(queue.toasts().size(), 4);

        // One closed by hand no longer counts.
        queue.markLeaving(ids[2]);
        // With toast 2 leaving, only 3, 4 and 5 count, so this one makes four and nothing has to
        // go.
        auto seventh = queue.show(QStringLiteral("toast 6"), AppNotifType::info);
        QVERIFY(seventh->dismiss.isEmpty());
    }

    // The identity is the type's number, a bar and the text. The numbers are written out here, so
    // reordering the enum's values would fail these rows.
    void identityAndStyles_data() {
        QTest::addColumn<AppNotifType>("type");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<int>("durationMs");
        QTest::newRow("success") << AppNotifType::success << "0|Saved"
                                 << "Success"
                                 << "#00c853" << 2800;
        QTest::newRow("error") << AppNotifType::error << "1|Saved"
                               << "Error"
                               << "#ef4444" << 4500;
        QTest::newRow("warning") << AppNotifType::warning << "2|Saved"
                                 << "Warning"
                                 << "#ffb74d" << 3600;
        QTest::newRow("info") << AppNotifType::info << "3|Saved"
                              << "Info"
                              << "#00acc1" << 3000;
    }

    void identityAndStyles() {
        QFETCH(AppNotifType, type);
        QFETCH(QString, identity);
        QFETCH(QString, title);
        QFETCH(QString, accent);
        QFETCH(int, durationMs);
        QCOMPARE(ToastQueue::identity(type, QStringLiteral("Saved")), identity);
        const ToastStyle style = ToastQueue::styleOf(type);
        QCOMPARE(style.title, title);
        QCOMPARE(style.accent.name(), accent);
        // name() gives only red, green and blue, so a see-through accent would pass the check
        // above.
        QCOMPARE(style.accent.alpha(), 255);
        QCOMPARE(style.durationMs, durationMs);
    }
};

QTEST_GUILESS_MAIN(ToastQueueTest)
#include "toast_queue_test.moc"
