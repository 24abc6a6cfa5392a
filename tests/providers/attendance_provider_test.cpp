#include "core/security/token_store.h"
#include "core/shell/app_error.h"
#include "providers/attendance_provider.h"
#include "providers/attendance_week.h"
#include "support/held_attendance_gateway.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The provider's clock is set to this moment, so 20 March 2025 is today in the cases below and the
// week from 14 to 20 March is the current one.
const QDateTime attendanceNow(QDate(2025, 3, 20), QTime(10, 0));

// The map goes from an ISO date to a status word; a day without a key is unmarked.
RegisterMember registerRow(qint64 employeeId, const QString& name, QMap<QString, QString> days = {}) {
    RegisterMember member;
    member.employeeId = employeeId;
    member.name = name;
    member.days = std::move(days);
    return member;
}

// Tells three results apart: the status of a marked day, nullopt for a member whose day is
// unmarked, and a fixed text when the member is not in the register at all.
std::optional<QString> dayOf(const AttendanceProvider& holder, qint64 employeeId, const QString& day) {
    for (const RegisterMember& member : holder.members()) {
        if (member.employeeId == employeeId) {
            return member.days.contains(day) ? std::optional<QString>(member.days.value(day)) : std::nullopt;
        }
    }
    // Without this separate answer an emptied register would look the same as an unmarked day.
    return QStringLiteral("(no member)");
}

// A refusal is an ordinary reply with success false and a message. A failed read, by contrast, is
// played by throwing ServerRefusal.
QVariantMap refused(const char* message) {
    return QVariantMap{{QStringLiteral("success"), false},
                       {QStringLiteral("message"), QString::fromUtf8(message)}};
}
} // namespace

class AttendanceProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // The provider owns the gateway once it is set; the raw pointer below only watches it and is
    // valid as long as the provider lives.
    std::unique_ptr<AttendanceProvider> holder;
    HeldAttendanceGateway* gateway = nullptr;

    // The register the server answers: one member whose one marked day names the range asked for.
    static QList<RegisterMember> weekOf(const HeldAttendanceCall& call) {
        // The first member is marked on the last day of the range and the second on the first day,
        // so the days found in the register tell which request it came from.
        return {registerRow(1, QStringLiteral("Asad Ali"), {{call.to, QStringLiteral("Present")}}),
                registerRow(2, QStringLiteral("Sana Khan"), {{call.from, QStringLiteral("Leave")}})};
    }

    // The server answers at once that today holds a check-in, and the history that one record.
    void answerACheckInAtOnce() {
        Attendance record;
        record.checkIn = attendanceNow;
        // The record is captured by value because the lambda runs after this function has
        // returned.
        gateway->todayAnswer = [record](const HeldAttendanceCall&) {
            return std::optional<Attendance>(record);
        };
        gateway->listAnswer = [record](const HeldAttendanceCall&) {
            return QList<Attendance>{record};
        };
        gateway->holding = false;
    }

    // Loads a register without holding, then turns holding on again for the case. Its request
    // takes index 0, so the first request made by the case itself is index 1.
    void loadWeek(const QString& from, const QString& to) {
        gateway->holding = false;
        runTask(holder->loadRegister(from, to));
        gateway->holding = true;
    }

private slots:
    void init() {
        runTask(TokenStore::setToken(QStringLiteral("attendance-token")));
        holder = std::make_unique<AttendanceProvider>();
        auto held = std::make_unique<HeldAttendanceGateway>();
        // The pointer is taken before the move below, after which "held" is empty.
        gateway = held.get();
        gateway->registerAnswer = &AttendanceProviderTest::weekOf;
        holder->setGateway(std::move(held));
        holder->setClock([] { return attendanceNow; });
        holder->setSignedInUser(QStringLiteral("1|owner@shop.pk"));
    }

    // The order matters: answers are released first, then the event loop lets the resumed tasks
    // finish, and only then is the provider destroyed together with its gateway. Otherwise a task
    // could resume on a dead object.
    void cleanup() {
        // Nothing stays suspended past the case.
        gateway->releaseAll();
        QCoreApplication::processEvents();
        holder.reset();
    }

    // A tap moves a day from unmarked to Present, Absent, Leave, Half and back to unmarked. A word
    // outside this cycle is cleared, so an odd value does not get stuck.
    void cycleOfADay_data() {
        QTest::addColumn<QString>("current"); // "(none)": unmarked
        QTest::addColumn<QString>("next");    // "(none)": cleared

        QTest::newRow("unmarked") << "(none)"
                                  << "Present";
        QTest::newRow("present") << "Present"
                                 << "Absent";
        QTest::newRow("absent") << "Absent"
                                << "Leave";
        QTest::newRow("leave") << "Leave"
                               << "Half";
        QTest::newRow("half clears") << "Half"
                                     << "(none)";
        QTest::newRow("an unknown word clears") << "Holiday"
                                                << "(none)";
        QTest::newRow("the word null clears") << "null"
                                              << "(none)";
        // The match is exact: "present" is not taken for Present, which would have given Absent.
        QTest::newRow("letter case counts") << "present"
                                            << "(none)";
    }

    void cycleOfADay() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        // A text column can't hold an empty optional, so this word stands for one in both
        // directions.
        const auto none = QStringLiteral("(none)");
        const std::optional<QString> after =
            AttendanceWeek::nextStatus(current == none ? std::nullopt : std::optional<QString>(current));
        QCOMPARE(after.value_or(none), next);
    }

    void weekShifts_data() {
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QDate>("newEnd");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("canGoNext");

        const QDate today(2025, 3, 20);
        // A week on from 17 March would be 24 March, which lies after today, so the end is held at
        // 20 March and the week starts on the 14th.
        QTest::newRow("forward stops at today")
            << QDate(2025, 3, 17) << today << 1 << today << "14 Mar – 20 Mar 2025" << false;
        // The end goes from 20 to 13 March and the start is six days earlier, on the 7th. Today
        // now lies ahead, so going forward is possible.
        QTest::newRow("back from today")
            << today << today << -1 << QDate(2025, 3, 13) << "07 Mar – 13 Mar 2025" << true;
        QTest::newRow("forward a whole week")
            << QDate(2025, 3, 6) << today << 1 << QDate(2025, 3, 13) << "07 Mar – 13 Mar 2025" << true;
        // From 9 January back to 2 January the week starts on 27 December 2025. The label gives
        // the year of the end alone.
        QTest::newRow("back across the year end") << QDate(2026, 1, 9) << QDate(2026, 1, 9) << -1
                                                  << QDate(2026, 1, 2) << "27 Dec – 02 Jan 2026" << true;
    }

    void weekShifts() {
        QFETCH(QDate, end);
        QFETCH(QDate, today);
        QFETCH(int, delta);
        QFETCH(QDate, newEnd);
        QFETCH(QString, label);
        QFETCH(bool, canGoNext);
        const AttendanceWeek week = AttendanceWeek(end).shifted(delta, today);
        QCOMPARE(week.end(), newEnd);
        // A week is named by its last day and counts both ends, so seven days start at the end
        // minus six.
        QCOMPARE(week.start(), newEnd.addDays(-6));
        QCOMPARE(week.days().size(), 7);
        QCOMPARE(week.days().first(), week.start());
        QCOMPARE(week.label(), label);
        QCOMPARE(week.canGoNext(today), canGoNext);
        // A week that ends today has no next one, whatever shift was tested above.
        QCOMPARE(AttendanceWeek(today).canGoNext(today), false);
    }

    void registerLoads() {
        QSignalSpy changes(holder.get(), &AttendanceProvider::changed);
        // The task runs at once up to its first wait, so the loading flag and the new range can be
        // checked before any answer has come.
        QCoro::Task<void> load =
            holder->loadRegister(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        QVERIFY(holder->loading());
        QCOMPARE(holder->from(), QStringLiteral("2025-03-14"));
        QCOMPARE(holder->to(), QStringLiteral("2025-03-20"));
        // The request may reach the gateway only after the event loop has turned, so the case
        // waits for it before releasing it.
        QTRY_VERIFY(gateway->isWaiting(0));
        QCOMPARE(gateway->calls.at(0).token, QStringLiteral("attendance-token"));
        gateway->release(0);
        runTask(std::move(load));
        QVERIFY(!holder->loading());
        QCOMPARE(holder->members().size(), 2);
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-20")), QStringLiteral("Present"));
        // At least two signals are expected, so that a view can follow both the start and the end
        // of the load.
        QVERIFY(changes.size() >= 2);

        // Without a token nothing is asked, and the week before is not shown for this one.
        runTask(TokenStore::clear());
        runTask(holder->loadRegister(QStringLiteral("2025-03-07"), QStringLiteral("2025-03-13")));
        // Still the one call from the first load, so the second stopped before it reached the
        // gateway.
        QCOMPARE(gateway->calls.size(), 1);
        QVERIFY(holder->members().isEmpty());
        QVERIFY(holder->signInNeeded());
        // The range moves to the week asked for even though nothing was read, so the view shows
        // the chosen week, empty.
        QCOMPARE(holder->to(), QStringLiteral("2025-03-13"));
    }

    // Two loads overlap and the newer one is answered first. When the older answer arrives it must
    // be dropped, because it belongs to a range that is no longer shown.
    void anOlderWeekAnsweredLastDoesNotReplaceTheNewer() {
        QCoro::Task<void> older =
            holder->loadRegister(QStringLiteral("2025-03-07"), QStringLiteral("2025-03-13"));
        QCoro::Task<void> newer =
            holder->loadRegister(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        QTRY_VERIFY(gateway->isWaiting(1));
        // Index 1 is the newer request; index 0, the older, stays held.
        gateway->release(1);
        runTask(std::move(newer));
        // The older request still runs.
        QVERIFY(holder->loading());
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-20")), QStringLiteral("Present"));
        gateway->release(0);
        runTask(std::move(older));
        QVERIFY(!holder->loading());
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-20")), QStringLiteral("Present"));
        // The older answer would have marked member 1 on 13 March, so an unmarked day here shows
        // that it was not merged in either.
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-13")), std::nullopt);
        QCOMPARE(holder->from(), QStringLiteral("2025-03-14"));
    }

    void ownRecordsTodayFirst() {
        Attendance today;
        today.checkIn = attendanceNow;
        gateway->todayAnswer = [today](const HeldAttendanceCall&) {
            return std::optional<Attendance>(today);
        };
        gateway->listAnswer = [today](const HeldAttendanceCall&) {
            return QList<Attendance>{today, Attendance()};
        };
        gateway->holding = false;
        runTask(holder->loadMine());
        // The order of the two requests is part of the check: today's record is asked for before
        // the history.
        QCOMPARE(gateway->kinds(), (QStringList{"today", "list"}));
        QVERIFY(holder->today().has_value());
        QCOMPARE(holder->mine().size(), 2);
        QVERIFY(!holder->loading());
    }

    void failedReadsSayWhy_data() {
        QTest::addColumn<QString>("failing"); // the request the server fails: "register", "today" or "list"
        QTest::newRow("register") << "register";
        QTest::newRow("today's record") << "today";
        QTest::newRow("history") << "list";
    }

    // A read the server fails is not an empty register or history: the holder keeps why, empties
    // what it could not read, and forgets the failure at the next read that works. A day whose record
    // could not be read is not a day without a check-in.
    void failedReadsSayWhy() {
        QFETCH(QString, failing);
        // True for the register, which is read by loadRegister(). The other two failures belong to
        // loadMine(), so the case has two paths and picks its checks by this flag.
        const bool staff = failing == QLatin1String("register");
        // A successful read comes first, so that what is empty later was emptied by the failure
        // and not merely never filled.
        answerACheckInAtOnce();
        if (staff) {
            runTask(holder->loadRegister(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20")));
            QCOMPARE(holder->members().size(), 2);
        } else {
            runTask(holder->loadMine());
            QCOMPARE(holder->mine().size(), 1);
        }
        QVERIFY(!holder->registerFailure() && !holder->mineFailure());
        QVERIFY(!holder->todayUnknown());

        // The return type has to be written out, because a lambda that only throws would be
        // deduced to return void and would not fit the answer's type.
        const auto fail = [](const HeldAttendanceCall&) -> QList<RegisterMember> {
            throw ServerRefusal(500, QStringLiteral("Failed to fetch (status 500)"));
        };
        // The working answers are kept so that the last part can put them back and show that the
        // next good read clears the failure.
        const auto previousRegister = gateway->registerAnswer;
        const auto previousToday = gateway->todayAnswer;
        const auto previousList = gateway->listAnswer;
        if (staff) {
            gateway->registerAnswer = fail;
        } else if (failing == QLatin1String("today")) {
            gateway->todayAnswer = [](const HeldAttendanceCall&) -> std::optional<Attendance> {
                throw ServerRefusal(500, QStringLiteral("Failed to fetch (status 500)"));
            };
        } else {
            gateway->listAnswer = [](const HeldAttendanceCall&) -> QList<Attendance> {
                throw ServerRefusal(500, QStringLiteral("Failed to fetch (status 500)"));
            };
        }
        const auto load = [&] {
            if (staff) {
                runTask(holder->loadRegister(QStringLiteral("2025-03-07"), QStringLiteral("2025-03-13")));
            } else {
                runTask(holder->loadMine());
            }
        };
        load();
        QVERIFY(!holder->loading());
        const std::optional<QString> failure = staff ? holder->registerFailure() : holder->mineFailure();
        // The user gets a general sentence for a status 500, not the text that the refusal
        // carried.
        QCOMPARE(failure, QStringLiteral("The server failed to carry out the request."));
        QCOMPARE(holder->todayUnknown(), failing == QLatin1String("today"));
        if (staff) {
            QVERIFY(holder->members().isEmpty());
        } else {
            // The two reads of loadMine() fail separately. If the history fails, today's record is
            // still there and the history is empty; if today fails, the history still has its one
            // record.
            QCOMPARE(holder->today().has_value(), failing == QLatin1String("list"));
            QCOMPARE(holder->mine().size(), failing == QLatin1String("today") ? 1 : 0);
        }

        gateway->registerAnswer = previousRegister;
        gateway->todayAnswer = previousToday;
        gateway->listAnswer = previousList;
        load();
        QVERIFY(!holder->registerFailure() && !holder->mineFailure());
        QVERIFY(!holder->todayUnknown());
        QCOMPARE(staff ? holder->members().size() : holder->mine().size(), staff ? 2 : 1);
    }

    void markShowsAtOnceAndTakesTheServersCopy() {
        loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        // The mark appears in the register before the server has been asked. If it is accepted,
        // the provider reads the register again and shows what the server holds.
        QCoro::Task<void> mark = holder->markCell(QStringLiteral("2025-03-18"), 1, QStringLiteral("Absent"));
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-18")), QStringLiteral("Absent"));
        // Marking a day must not raise the loading flag, which belongs to reads of the register or
        // of one's own records.
        QVERIFY(!holder->loading());
        QTRY_VERIFY(gateway->isWaiting(1));
        QCOMPARE(gateway->calls.at(1).kind, QStringLiteral("mark"));
        QCOMPARE(gateway->calls.at(1).workDate, QStringLiteral("2025-03-18"));
        gateway->releaseAll();
        runTask(std::move(mark));
        // The reload is the server's copy, which does not hold the mark.
        QCOMPARE(gateway->kinds().last(), QStringLiteral("register"));
        // weekOf() marks member 1 on 20 March alone, so after the reload the 18th is unmarked
        // again. The server's copy wins over the local mark.
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-18")), std::nullopt);
    }

    void refusedOrUnsentMarksRollBack_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("status"); // empty: clear the day
        QTest::addColumn<QStringList>("requests");

        // The request list ends with the mark: a refused one is undone from the value kept
        // locally, with no reload.
        QTest::newRow("refused") << true << "Half" << QStringList{"register", "mark"};
        QTest::newRow("refused clear") << true << "" << QStringList{"register", "mark"};
        // Only the load that set up the week is listed, since a mark without a token is not sent.
        QTest::newRow("no token") << false << "Half" << QStringList{"register"};
    }

    void refusedOrUnsentMarksRollBack() {
        QFETCH(bool, withToken);
        QFETCH(QString, status);
        QFETCH(QStringList, requests);
        loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        gateway->writeAnswer = [](const HeldAttendanceCall&) {
            return refused("Attendance is locked");
        };
        if (!withToken) {
            runTask(TokenStore::clear());
        }
        gateway->holding = false;
        // An empty text in the row stands for no status, which is how a day is cleared.
        const std::optional<QString> marked =
            status.isEmpty() ? std::nullopt : std::optional<QString>(status);
        runTask(holder->markCell(QStringLiteral("2025-03-20"), 1, marked));
        // Without a token the register is no longer shown as the server's, and the holder says why.
        QCOMPARE(dayOf(*holder, 1, QStringLiteral("2025-03-20")),
                 withToken ? QStringLiteral("Present") : QStringLiteral("(no member)"));
        QCOMPARE(holder->signInNeeded(), !withToken);
        QCOMPARE(gateway->kinds(), requests);
        if (withToken) {
            // A clear reaches the gateway as a missing status, not as an empty text.
            QCOMPARE(gateway->calls.last().status, marked);
        }
    }

    // Two marks on one day overlap, and the first is refused after the second was accepted. The
    // undo of the first may not put back the old value, since the day no longer holds what the
    // first mark wrote.
    void aRollbackLeavesANewerMarkStanding() {
        loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        const QString day = QStringLiteral("2025-03-17");
        // The first mark will be refused, the second accepted; the server then holds "Absent".
        gateway->writeAnswer = [](const HeldAttendanceCall& call) {
            return call.status == QLatin1String("Present") ? refused("Try again")
                                                           : QVariantMap{{QStringLiteral("success"), true}};
        };
        // Set after the week was loaded, so the change is seen by the reload alone.
        gateway->registerAnswer = [day](const HeldAttendanceCall&) {
            return QList<RegisterMember>{
                registerRow(1, QStringLiteral("Asad Ali"), {{day, QStringLiteral("Absent")}})};
        };
        QCoro::Task<void> first = holder->markCell(day, 1, QStringLiteral("Present"));
        QCoro::Task<void> second = holder->markCell(day, 1, QStringLiteral("Absent"));
        QCOMPARE(dayOf(*holder, 1, day), QStringLiteral("Absent"));
        // Index 0 is the loaded week, 1 the first mark and 2 the second. The reload that follows
        // the accepted second mark becomes index 3.
        QTRY_VERIFY(gateway->isWaiting(2));
        gateway->release(2);
        QTRY_VERIFY(gateway->isWaiting(3));
        gateway->release(3);
        runTask(std::move(second));
        QCOMPARE(dayOf(*holder, 1, day), QStringLiteral("Absent"));
        // The refusal of the first mark arrives last, when the day already shows the server's
        // Absent. A plain rollback would make the day unmarked here.
        gateway->release(1);
        runTask(std::move(first));
        QCOMPARE(dayOf(*holder, 1, day), QStringLiteral("Absent"));
    }

    // Employee 99 is not among the two members shown, so there is no cell to change at once. The
    // mark is still sent, and the reload brings whatever the server then has.
    void aMarkForSomeoneNotShownIsSentAndReloads() {
        loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        gateway->holding = false;
        runTask(holder->markCell(QStringLiteral("2025-03-20"), 99, QStringLiteral("Present")));
        QCOMPARE(gateway->kinds(), (QStringList{"register", "mark", "register"}));
        QCOMPARE(gateway->calls.at(1).employeeId, 99);
    }

    void tapsSkipFutureDaysAndDaysNotLoaded() {
        loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        gateway->holding = false;
        // One day after the fixed today, so the tap is ignored.
        runTask(holder->cycleCell(1, QDate(2025, 3, 21)));
        // One day before the loaded week starts. The day's status is not known, so the next one in
        // the cycle can't be worked out.
        runTask(holder->cycleCell(1, QDate(2025, 3, 13)));
        QCOMPARE(gateway->calls.size(), 1);
        // Member 1 is Present on this day, so one tap sends Absent. The mark is index 1 and its
        // reload index 2.
        runTask(holder->cycleCell(1, QDate(2025, 3, 20)));
        QCOMPARE(gateway->calls.at(1).kind, QStringLiteral("mark"));
        QCOMPARE(gateway->calls.at(1).status, std::optional<QString>(QStringLiteral("Absent")));
        // Member 2 is marked on the 14th alone, so the 15th is unmarked and the tap sends Present,
        // as index 3.
        runTask(holder->cycleCell(2, QDate(2025, 3, 15)));
        QCOMPARE(gateway->kinds(), (QStringList{"register", "mark", "register", "mark", "register"}));
        QCOMPARE(gateway->calls.at(3).employeeId, 2);
        QCOMPARE(gateway->calls.at(3).status, std::optional<QString>(QStringLiteral("Present")));
    }

    void markAllToday_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<bool>("registerKnown");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("message");

        QTest::newRow("no token") << false << true << false << QStringList{"register"}
                                  << QString::fromLatin1(AttendanceProvider::signInNeededText);
        // No range has been loaded yet, so there is nothing to read again and the marking is the
        // one request.
        QTest::newRow("before any register")
            << true << false << true << QStringList{"markAllToday"} << "Done";
        QTest::newRow("reloads the register")
            << true << true << true << QStringList{"register", "markAllToday", "register"} << "Done";
    }

    void markAllToday() {
        QFETCH(bool, withToken);
        QFETCH(bool, registerKnown);
        QFETCH(bool, success);
        QFETCH(QStringList, requests);
        QFETCH(QString, message);
        if (registerKnown) {
            loadWeek(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20"));
        }
        if (!withToken) {
            runTask(TokenStore::clear());
        }
        // The busy flag is checked straight after the call. It goes up before the server is asked,
        // which lets a view block a second press.
        QCoro::Task<QVariantMap> marking = holder->markAllToday();
        // Without a token it answers at once.
        QCOMPARE(holder->busy(), withToken);
        // Called before the marking is awaited, so the requests the task makes on its way, the
        // reload included, must not be held either.
        gateway->releaseAll();
        const QVariantMap reply = runTask(std::move(marking));
        QVERIFY(!holder->busy());
        QCOMPARE(reply.value(QStringLiteral("success")).toBool(), success);
        QCOMPARE(reply.value(QStringLiteral("message")).toString(), message);
        QCOMPARE(gateway->kinds(), requests);
    }

    // An accepted punch is followed by a fresh read of today's record and the history. A refused
    // one changes nothing on the server, so nothing is read again.
    void punches_data() {
        QTest::addColumn<bool>("checkingIn");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("requests");

        QTest::newRow("check-in accepted") << true << true << QStringList{"checkIn", "today", "list"};
        QTest::newRow("check-in refused") << true << false << QStringList{"checkIn"};
        QTest::newRow("check-out accepted") << false << true << QStringList{"checkOut", "today", "list"};
    }

    void punches() {
        QFETCH(bool, checkingIn);
        QFETCH(bool, accepted);
        QFETCH(QStringList, requests);
        if (!accepted) {
            gateway->writeAnswer = [](const HeldAttendanceCall&) {
                return refused("You have already checked in today.");
            };
        }
        Attendance record;
        record.checkIn = attendanceNow;
        // The server has this record in the refused case too. That today() is then empty shows
        // that the provider did not ask for it.
        gateway->todayAnswer = [record](const HeldAttendanceCall&) {
            return std::optional<Attendance>(record);
        };
        QCoro::Task<QVariantMap> punching = checkingIn ? holder->checkIn() : holder->checkOut();
        QVERIFY(holder->busy());
        gateway->releaseAll();
        const QVariantMap reply = runTask(std::move(punching));
        QVERIFY(!holder->busy());
        QCOMPARE(reply.value(QStringLiteral("success")).toBool(), accepted);
        QCOMPARE(gateway->kinds(), requests);
        QCOMPARE(holder->today().has_value(), accepted);
    }

    // The row names which call is made without a token. Reads and writes are both covered, because
    // each has to leave the provider in the same state.
    void withoutASignInTheServerTookNothingIsRead_data() {
        QTest::addColumn<QString>("asked"); // "register", "mine", "checkIn", "markAllToday" or "markCell"
        QTest::newRow("the staff register") << "register";
        QTest::newRow("one's own records") << "mine";
        QTest::newRow("a check-in") << "checkIn";
        QTest::newRow("marking everyone present") << "markAllToday";
        QTest::newRow("marking one day") << "markCell";
    }

    // A session signed in while the server could not be asked has no token: nothing is sent, nothing
    // read before is shown as the server's, today is not taken for a day without a check-in, and the
    // holder says a sign-in is needed (a write says so too) until a read with a token answers.
    void withoutASignInTheServerTookNothingIsRead() {
        QFETCH(QString, asked);
        answerACheckInAtOnce();
        runTask(holder->loadRegister(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20")));
        runTask(holder->loadMine());
        QCOMPARE(holder->members().size(), 2);
        QVERIFY(holder->today().has_value());
        QVERIFY(!holder->signInNeeded());
        // Counted after the two successful reads, so that later any extra request shows as a
        // difference.
        const qsizetype sent = gateway->calls.size();

        runTask(TokenStore::clear());
        // Stays empty for the calls that return nothing, the two reads and markCell(); the check
        // of the reply further down is skipped for those.
        QVariantMap reply;
        if (asked == QLatin1String("register")) {
            runTask(holder->loadRegister(QStringLiteral("2025-03-14"), QStringLiteral("2025-03-20")));
        } else if (asked == QLatin1String("mine")) {
            runTask(holder->loadMine());
        } else if (asked == QLatin1String("checkIn")) {
            reply = runTask(holder->checkIn());
        } else if (asked == QLatin1String("markCell")) {
            runTask(holder->markCell(QStringLiteral("2025-03-18"), 1, QStringLiteral("Half")));
        } else {
            reply = runTask(holder->markAllToday());
        }
        QCOMPARE(gateway->calls.size(), sent);
        QVERIFY(holder->signInNeeded());
        // Whichever call was made, both the register and one's own records are emptied. A register
        // load without a token, for instance, also drops today's record and the history.
        QVERIFY(holder->todayUnknown());
        QVERIFY(!holder->today().has_value());
        QVERIFY(holder->mine().isEmpty());
        QVERIFY(holder->members().isEmpty());
        // A missing sign-in is reported by its own flag and not as a failed read, so a view can
        // ask for a sign-in and not offer a retry.
        QVERIFY(!holder->mineFailure() && !holder->registerFailure());
        QVERIFY(!holder->loading() && !holder->busy());
        if (!reply.isEmpty()) {
            QVERIFY(!reply.value(QStringLiteral("success")).toBool());
            QCOMPARE(reply.value(QStringLiteral("failure")).toString(),
                     QString::fromLatin1(AttendanceProvider::signInNeededText));
        }

        // Signed in again: the reads take the server's answer again.
        runTask(TokenStore::setToken(QStringLiteral("attendance-token")));
        runTask(holder->loadMine());
        QVERIFY(!holder->signInNeeded());
        QVERIFY(!holder->todayUnknown());
        QVERIFY(holder->today().has_value());
    }

    // Switching users has to clear the former user's data at once, and also to drop answers still
    // on their way for that user.
    void anotherUserNeverSeesTheFormersRecords() {
        Attendance mine;
        mine.checkIn = attendanceNow;
        gateway->holding = false;
        gateway->todayAnswer = [mine](const HeldAttendanceCall&) {
            return std::optional<Attendance>(mine);
        };
        gateway->listAnswer = [mine](const HeldAttendanceCall&) {
            return QList<Attendance>{mine};
        };
        runTask(holder->loadMine());
        QVERIFY(holder->today().has_value());

        // A check-in of the first user is on its way when the second signs in.
        gateway->holding = true;
        // Two tasks are left hanging on purpose, a write that sets the busy flag and a read that
        // sets the loading flag, so both flags can be seen to fall at the switch.
        QCoro::Task<QVariantMap> punching = holder->checkIn();
        QCoro::Task<void> loading = holder->loadMine();
        QVERIFY(holder->busy());
        // The user is recognised by this key. A different one resets records, register, range and
        // flags before the call returns, without waiting for the pending requests.
        holder->setSignedInUser(QStringLiteral("2|staff.b@shop.pk"));
        QVERIFY(!holder->today().has_value());
        QVERIFY(holder->mine().isEmpty());
        QVERIFY(holder->members().isEmpty());
        QVERIFY(!holder->from().has_value());
        QVERIFY(!holder->busy());
        QVERIFY(!holder->loading());
        // The answers for the first user arrive now. They have to end quietly: storing them would
        // show one person's attendance to another.
        gateway->releaseAll();
        runTask(std::move(punching));
        runTask(std::move(loading));
        QVERIFY(!holder->today().has_value());
        QVERIFY(holder->mine().isEmpty());
        QVERIFY(!holder->busy());

        // The same user again changes nothing.
        runTask(holder->loadMine());
        // Setting the key already in use must not count as a switch, or the records just read
        // would be lost.
        holder->setSignedInUser(QStringLiteral("2|staff.b@shop.pk"));
        QVERIFY(holder->today().has_value());
    }
};

QTEST_MAIN(AttendanceProviderTest)
#include "attendance_provider_test.moc"
