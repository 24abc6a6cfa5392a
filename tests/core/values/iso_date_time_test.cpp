/*
 * Checks the way times pass between text and QDateTime: several ISO shapes are read into a moment,
 * one canonical shape is recognised, and moments are written in that shape. Expected moments are
 * built from QDate and QTime, not by parsing, so the reader is never measured against itself. The
 * canonical test chains the calls: a text that passes isCanonical must parse, and formatting the
 * result must give back the same text.
 */
#include "core/values/iso_date_time.h"

#include <QTimeZone>
#include <QtTest>

class IsoDateTimeTest : public QObject {
    Q_OBJECT

private slots:
    void parsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: not a date
        // Texts without a zone are expected as wall-clock time in the computer's own zone, so the
        // expectation moves with the zone the test runs in.
        const QDateTime local(QDate(2026, 12, 14), QTime(13, 5, 9, 42), Qt::LocalTime);
        QTest::newRow("canonical") << QStringLiteral("2026-12-14T13:05:09.042") << local;
        // Six fraction digits come down to 42 ms, since QDateTime holds nothing finer than a
        // millisecond.
        QTest::newRow("microseconds") << QStringLiteral("2026-12-14T13:05:09.042731") << local;
        QTest::newRow("no fraction") << QStringLiteral("2026-12-14T13:05:09")
                                     << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9), Qt::LocalTime);
        QTest::newRow("space separator") << QStringLiteral("2026-12-14 13:05:09.042") << local;
        QTest::newRow("date only") << QStringLiteral("2026-12-14")
                                   << QDateTime(QDate(2026, 12, 14), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("utc") << QStringLiteral("2026-12-14T13:05:09.042Z")
                             << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9, 42), QTimeZone::utc()).toLocalTime();
        // A zone in the text fixes the moment: 18:05:09 at +05:00 is 13:05:09 UTC, the same moment
        // as in the row above.
        QTest::newRow("offset") << QStringLiteral("2026-12-14T18:05:09.042+05:00")
                                << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 9, 42), QTimeZone::utc()).toLocalTime();
        // A default QDateTime is invalid, which parsing() takes as "this text must be refused".
        QTest::newRow("a word") << QStringLiteral("yesterday") << QDateTime();
        QTest::newRow("no such day") << QStringLiteral("2026-02-30T10:00:00") << QDateTime();
        QTest::newRow("no such hour") << QStringLiteral("2026-02-10T25:00:00") << QDateTime();
        // The right length and separators are not enough: day and minute must also be checked when
        // the text already has the canonical shape.
        QTest::newRow("canonical shape, no such day")
            << QStringLiteral("2026-02-30T10:00:00.000") << QDateTime();
        QTest::newRow("canonical shape, no such minute")
            << QStringLiteral("2026-02-10T10:61:00.000") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }

    void parsing() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> parsed = IsoDateTime::parse(text);
        // Both sides are false for a refused text. The moments are compared only when there is
        // one, as milliseconds since the epoch, which do not depend on the zone a QDateTime is
        // expressed in.
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        }
    }

    // The check that lets stores keep a stored time as text: a canonical text is read back to the
    // same moment and written again unchanged; no other text passes.
    void canonicalForm_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canonical");
        QTest::newRow("canonical") << QStringLiteral("2026-12-14T13:05:09.042") << true;
        QTest::newRow("leap day") << QStringLiteral("2028-02-29T00:00:00.000") << true;
        QTest::newRow("last millisecond of a year") << QStringLiteral("2026-12-31T23:59:59.999") << true;
        QTest::newRow("no leap day") << QStringLiteral("2026-02-29T00:00:00.000") << false;
        QTest::newRow("month 13") << QStringLiteral("2026-13-01T00:00:00.000") << false;
        // ISO 8601 has used 24:00 for the end of a day; read that way it would be written back as
        // 00:00 of the next day, so the text could not survive the round trip.
        QTest::newRow("hour 24") << QStringLiteral("2026-12-14T24:00:00.000") << false;
        QTest::newRow("second 60") << QStringLiteral("2026-12-14T13:05:60.000") << false;
        QTest::newRow("utc") << QStringLiteral("2026-12-14T13:05:09.042Z") << false;
        QTest::newRow("offset") << QStringLiteral("2026-12-14T13:05:09.042+05:00") << false;
        QTest::newRow("no fraction") << QStringLiteral("2026-12-14T13:05:09") << false;
        QTest::newRow("space separator") << QStringLiteral("2026-12-14 13:05:09.042") << false;
        QTest::newRow("comma fraction") << QStringLiteral("2026-12-14T13:05:09,042") << false;
        QTest::newRow("padded") << QStringLiteral(" 2026-12-14T13:05:09.042") << false;
        // QChar::isDigit accepts this character as a digit, so the check has to ask for ASCII 0 to
        // 9; a foreign digit would also break the order of stored texts.
        QTest::newRow("arabic-indic digit") << QStringLiteral("2026-12-14T13:05:09.04\u0662") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void canonicalForm() {
        QFETCH(QString, text);
        QFETCH(bool, canonical);
        QCOMPARE(IsoDateTime::isCanonical(text), canonical);
        if (canonical) {
            const std::optional<QDateTime> moment = IsoDateTime::parse(text);
            QVERIFY(moment.has_value());
            QCOMPARE(IsoDateTime::format(*moment), text);
        }
    }

    void canonicalTextSortsInTimeOrder() {
        const QDateTime morning(QDate(2026, 3, 9), QTime(9, 0), Qt::LocalTime);
        const QDateTime evening = morning.addSecs(10 * 3600).addMSecs(7);
        QCOMPARE(IsoDateTime::format(morning), QStringLiteral("2026-03-09T09:00:00.000"));
        QCOMPARE(IsoDateTime::format(evening), QStringLiteral("2026-03-09T19:00:00.007"));
        // Text order equals time order because the fields run from year to millisecond and are
        // padded with zeros: "09" sorts before "19", while a bare "9" would sort after it.
        QVERIFY(IsoDateTime::format(morning) < IsoDateTime::format(evening));
        QCOMPARE(IsoDateTime::normalize(QStringLiteral("2026-03-09T09:00:00")), QStringLiteral("2026-03-09T09:00:00.000"));
        // Text that cannot be read as a time comes back unchanged, whereas the readable one above
        // gains its missing ".000".
        QCOMPARE(IsoDateTime::normalize(QStringLiteral("soon")), QStringLiteral("soon"));
    }
};

QTEST_GUILESS_MAIN(IsoDateTimeTest)
#include "iso_date_time_test.moc"
