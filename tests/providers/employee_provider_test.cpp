/*
 * Checks the employee provider from its in-memory list down to the local database and the requests
 * that reach a development server. The connection is faked: a case switches the monitor and the
 * token through goOnline, adds or edits through the provider, and then compares the stored row,
 * the recorded requests and the delete queue. One server, one monitor and several singletons serve
 * the whole run, so init puts them back to a known state before each data row. The later cases
 * overlap a push with another write, and there the order of starting, waiting and releasing an
 * answer is what is being tested.
 */
#include "core/network/api_client.h"
#include "core/network/connectivity_monitor.h"
#include "core/security/token_store.h"
#include "providers/employee_provider.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_employee_service.h"
#include "services/local_pending_delete_service.h"
#include "support/dev_server_fixture.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_answer.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QRegularExpression>
#include <QtTest>
#include <limits>

using namespace std::chrono_literals;

namespace {
// A fixed moment, used as the clock for new joiners and as the base of the creation times, so no
// result depends on the day of the run.
const QDateTime registerNow(QDate(2026, 6, 1), QTime(12, 0));
// Marks "no date" in a column of plain numbers. No row uses this value as a real distance in time.
constexpr qint64 noJoiningDate = std::numeric_limits<qint64>::min();

// Latin-1 text for addStaff. An empty e-mail stands for none, while a missing designation needs
// nullptr, because it must stay unset rather than become an empty string.
struct StaffRow {
    const char* code;
    const char* first;
    const char* last;
    const char* email;
    const char* designation; // nullptr: none
};

// Five employees, created a minute apart (E-1 oldest, so listed last).
const QList<StaffRow> staffRows{
    {"E-1", "Asad", "Ali", "asad@shop.pk", "Cashier"},
    {"E-2", "Sana", "Khan", "sana@shop.pk", "Manager"},
    {"E-3", "Bilal", "Ahmed", "", nullptr},
    {"E-4", "Hina", "Raza", "hina@mail.pk", "cashier"},
    {"E-5", "Omar", "Shah", "omar@shop.pk", "All"},
};

// A complete employee in which just the code and the e-mail vary, the two values that can make an
// add be refused. By default there is no e-mail, so several can be stored side by side.
Employee staffMember(const QString& code, const QString& email = QString()) {
    Employee employee;
    employee.firstName = QStringLiteral("Asad");
    employee.lastName = QStringLiteral("Ali");
    employee.empCode = code;
    employee.email = email;
    employee.contactNumber = QStringLiteral("03001234567");
    employee.joiningDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    employee.designation = QStringLiteral("Cashier");
    return employee;
}

// Keeps the order of the list, so comparing the codes checks the sorting as well as the selection.
QStringList codesOf(const QList<Employee>& employees) {
    QStringList codes;
    for (const Employee& employee : employees) {
        codes << employee.empCode;
    }
    return codes;
}

// Reads the database rather than the provider's list, so it shows what was really stored. It gives
// nullopt when the code is unknown; callers that dereference the result at once rely on the row
// being there.
std::optional<Employee> storedByCode(const QString& code) {
    for (const Employee& employee : LocalEmployeeService::instance().getAllEmployees()) {
        if (employee.empCode == code) {
            return employee;
        }
    }
    return std::nullopt;
}

// The names of a multipart body's fields, in the order sent.
QStringList formFieldNames(const QByteArray& body) {
    QStringList names;
    // Takes the text between the quotes after name=, so a part headed name="empCode" yields
    // empCode. It is static so that the pattern is built once.
    static const QRegularExpression name(QStringLiteral("name=\"([^\"]+)\""));
    auto matches = name.globalMatch(QString::fromUtf8(body));
    while (matches.hasNext()) {
        names << matches.next().captured(1);
    }
    return names;
}

// Expects the value right after the blank line that follows the name, up to the next line end: a
// status part holding 0 gives "0". A value with a carriage return is not matched. A missing field
// also gives an empty string, so a check for an empty value needs formFieldNames beside it.
QString formFieldValue(const QByteArray& body, const QString& field) {
    const QRegularExpression value(QStringLiteral("name=\"%1\"\r\n\r\n([^\r]*)\r\n").arg(field));
    return value.match(QString::fromUtf8(body)).captured(1);
}
} // namespace

// The server and the monitor live as long as this object and are shared by all cases; what must
// not carry over is reset in init.
class EmployeeProviderTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    DevServerFixture server;
    // Handed to ConnectivityMonitor in initTestCase and kept here so that cases can switch it;
    // this class does not delete it.
    FakeConnectivityMonitor* monitor = new FakeConnectivityMonitor;
    QString token;
    // Counts on through the whole run, which gives each data row a new e-mail address and with it
    // a new shop.
    int accounts = 0;

    // Matches the start of the path: "/employees/" counts requests for a single employee whatever
    // the id, while "/employees" counts those and the creates.
    int requestsTo(const QString& method, const QString& pathStart) const {
        int count = 0;
        for (const DevRecordedRequest& request : server.requests()) {
            count += request.method == method && request.path.startsWith(pathStart) ? 1 : 0;
        }
        return count;
    }

    // QVERIFY returns from the function it stands in, so a failure here ends this helper and is
    // recorded, but the calling case goes on.
    static void addStaff(EmployeeProvider& holder) {
        int minute = 0;
        for (const StaffRow& row : staffRows) {
            Employee employee;
            employee.empCode = QString::fromLatin1(row.code);
            employee.firstName = QString::fromLatin1(row.first);
            employee.lastName = QString::fromLatin1(row.last);
            employee.email = QString::fromLatin1(row.email);
            if (row.designation != nullptr) {
                employee.designation = QString::fromLatin1(row.designation);
            }
            // E-1 gets 12:00 and E-5 gets 12:04, so a list with the newest first runs from E-5
            // down to E-1.
            employee.createdOn = registerNow.addSecs(60 * minute++);
            QVERIFY(runTask(holder.addEmployee(employee)));
        }
    }

    // Switches what the client believes about the connection; the server itself keeps running.
    // Going offline leaves the token in place, so the two states differ in the monitor alone.
    void goOnline(bool online) {
        monitor->setConnected(online);
        if (online) {
            runTask(TokenStore::setToken(token));
        }
    }

private slots:
    // Runs once, before the first init and before any provider is built, so that no provider meets
    // another monitor.
    void initTestCase() { ConnectivityMonitor::setInstance(monitor); }

    void init() {
        // A shop of its own per case: the server's register starts empty.
        token = server
                    .createAccount(QStringLiteral("register%1@shop.pk").arg(++accounts),
                                   QStringLiteral("secret123"))
                    .token;
        // The emptied database comes first, and the employee service is initialised on it
        // afterwards.
        env.resetDatabase();
        LocalEmployeeService::instance().init();
        // Faults, recorded requests, the token, the connection and the time limit belong to shared
        // objects. A 300 ms limit or a fault left by one case would change the result of the next.
        server.faults().clear();
        server.clearRequests();
        runTask(TokenStore::clear());
        monitor->setConnected(false);
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
    }

    // Waits for requests still under way, so that a late answer cannot arrive in the middle of the
    // next case.
    void cleanup() { QTRY_COMPARE(ApiClient::requestsInFlight(), 0); }

    void filterBySearchAndDesignation_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QStringList>("codes");

        // Newest first, the order in which filteredEmployees has to return them.
        const QStringList everyone{"E-5", "E-4", "E-3", "E-2", "E-1"};
        QTest::newRow("nothing typed") << ""
                                       << "All" << everyone;
        QTest::newRow("capitals find small letters") << "ASAD"
                                                     << "All" << QStringList{"E-1"};
        // E-4 is missing because its address is at mail.pk, and E-3 because it has no address.
        QTest::newRow("inside the e-mail") << "shop.pk"
                                           << "All" << QStringList{"E-5", "E-2", "E-1"};
        QTest::newRow("inside the code") << "-3"
                                         << "All" << QStringList{"E-3"};
        // The search ignores letter case, so it finds both "Cashier" and "cashier".
        QTest::newRow("designation in any case") << "CASH"
                                                 << "All" << QStringList{"E-4", "E-1"};
        // E-3 has neither a designation nor an e-mail; those gaps must not keep its name from
        // being found.
        QTest::newRow("without designation, by name") << "ahmed"
                                                      << "All" << QStringList{"E-3"};
        QTest::newRow("nobody") << "zzz"
                                << "All" << QStringList{};
        // Unlike the search, the filter compares exactly, so E-4 with "cashier" is left out.
        QTest::newRow("filter counts letter case") << ""
                                                   << "Cashier" << QStringList{"E-1"};
        QTest::newRow("filter and search") << "asad"
                                           << "Manager" << QStringList{};
        QTest::newRow("filter hides those without one") << "bilal"
                                                        << "Cashier" << QStringList{};
        // E-5 really has the designation "All", yet choosing that word means no filter and does
        // not pick out E-5.
        QTest::newRow("a stored designation All never filters") << ""
                                                                << "All" << everyone;
        // The leading space is not trimmed. The result is empty also because first and last name
        // are searched separately: joined as "Asad Ali" they would contain " ali".
        QTest::newRow("spaces are typed text") << " ali"
                                               << "All" << QStringList{};
    }

    void filterBySearchAndDesignation() {
        QFETCH(QString, search);
        QFETCH(QString, designation);
        QFETCH(QStringList, codes);
        EmployeeProvider holder;
        addStaff(holder);
        holder.setSearchQuery(search);
        holder.setSelectedDesignation(designation);
        QCOMPARE(codesOf(holder.filteredEmployees()), codes);
        QCOMPARE(holder.searchQuery(), search);
        // The counts are those of the whole register.
        QCOMPARE(holder.totalEmployees(), 5);
        // The unfiltered list has to stay complete while a search or a filter is set.
        QCOMPARE(codesOf(holder.employees()).size(), 5);
    }

    void designationsStartWithAll() {
        EmployeeProvider holder;
        QCOMPARE(holder.designations(), QStringList{QStringLiteral("All")});
        addStaff(holder);
        QStringList designations = holder.designations();
        QCOMPARE(designations.first(), QStringLiteral("All"));
        designations.removeFirst();
        designations.sort();
        // The "All" left here is E-5's own designation, listed beside the fixed first entry. E-3
        // adds nothing. The two spellings of cashier stay apart, and the small one comes last
        // because the sort puts capitals first.
        QCOMPARE(designations, (QStringList{"All", "Cashier", "Manager", "cashier"}));
    }

    void countsAtTheNewJoinerBoundary_data() {
        QTest::addColumn<qint64>("msBeforeNow"); // noJoiningDate: none
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("newJoiners");
        QTest::addColumn<int>("activeCount");

        // In milliseconds, so that a row can step just inside the limit. The 180 days of the row
        // names make 15,552,000,000, which is too large for 32 bits.
        const qint64 span = EmployeeProvider::newJoinerSeconds * 1000;
        // The limit itself is outside: someone who joined exactly that long ago is no longer new.
        QTest::newRow("exactly 180 days before") << span << true << 0 << 1;
        QTest::newRow("one second later") << span - 1000 << true << 1 << 1;
        // One millisecond inside the limit is enough, and an inactive employee still counts as a
        // new joiner.
        QTest::newRow("one millisecond later, inactive") << span - 1 << false << 1 << 0;
        QTest::newRow("a year before") << qint64(365) * 24 * 3600 * 1000 << true << 0 << 1;
        // A negative distance puts the date in the future. Such an employee counts as new, since
        // there is no check against dates still to come.
        QTest::newRow("joining next year") << qint64(-365) * 24 * 3600 * 1000 << true << 1 << 1;
        QTest::newRow("no joining date") << noJoiningDate << true << 0 << 1;
    }

    void countsAtTheNewJoinerBoundary() {
        QFETCH(qint64, msBeforeNow);
        QFETCH(bool, active);
        QFETCH(int, newJoiners);
        QFETCH(int, activeCount);
        EmployeeProvider holder;
        // With the real clock, the time passing between the add and the count would move the rows
        // that lie a millisecond or a second from the limit.
        holder.setClock([] { return registerNow; });
        Employee employee = staffMember(QStringLiteral("E-9"));
        employee.status = active;
        // The marker has to be recognised before the sign is changed, because the smallest qint64
        // has no positive counterpart and negating it overflows.
        employee.joiningDate = msBeforeNow == noJoiningDate
                                   ? std::nullopt
                                   : std::optional<QDateTime>(registerNow.addMSecs(-msBeforeNow));
        QVERIFY(runTask(holder.addEmployee(employee)));
        QCOMPARE(holder.newJoiners(), newJoiners);
        QCOMPARE(holder.activeEmployees(), activeCount);
        QCOMPARE(holder.inactiveEmployees(), 1 - activeCount);
        QCOMPARE(holder.totalEmployees(), 1);
    }

    void addRefusals_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal"); // empty: stored

        QTest::newRow("e-mail taken") << "asad@shop.pk"
                                      << "E-9"
                                      << "Employee email already exists";
        QTest::newRow("code taken") << "new@shop.pk"
                                    << "E-1"
                                    << "Employee code already exists";
        // The e-mail is checked ahead of the code, and one message is given, not two.
        QTest::newRow("both taken: the e-mail is named") << "asad@shop.pk"
                                                         << "E-1"
                                                         << "Employee email already exists";
        // Uniqueness is judged with letter case, unlike the search, so this address counts as a
        // different one.
        QTest::newRow("e-mail in other letter case") << "ASAD@shop.pk"
                                                     << "E-9"
                                                     << "";
        QTest::newRow("code in other letter case") << "new@shop.pk"
                                                   << "e-1"
                                                   << "";
        // E-0 is already stored without an e-mail; two missing addresses must not be taken for a
        // duplicate.
        QTest::newRow("second without e-mail") << ""
                                               << "E-9"
                                               << "";
    }

    void addRefusals() {
        QFETCH(QString, email);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        EmployeeProvider holder;
        // Holds the e-mail and the code with which the rows collide.
        QVERIFY(
            runTask(holder.addEmployee(staffMember(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk")))));
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-0")))));
        const bool added = runTask(holder.addEmployee(staffMember(code, email)));
        QCOMPARE(added, refusal.isEmpty());
        // No message is read as an empty string, so one comparison covers both the refused and the
        // accepted rows.
        QCOMPARE(holder.errorMessage().value_or(QString()), refusal);
        // Two employees are stored beforehand; a refused third must leave no row behind.
        QCOMPARE(LocalEmployeeService::instance().getAllEmployees().size(), refusal.isEmpty() ? 3 : 2);
    }

    void offlineAddWaitsWithoutServerId() {
        EmployeeProvider holder;
        Employee employee = staffMember(QStringLiteral("E-1"));
        employee.dateOfBirth.reset();
        // The case begins offline, as init disconnects the monitor, so the add ends with the local
        // row.
        QVERIFY(runTask(holder.addEmployee(employee)));
        const Employee stored = storedByCode(QStringLiteral("E-1")).value();
        QCOMPARE(stored.isSynced, 0);
        QVERIFY(!stored.serverId);
        QVERIFY(!stored.dateOfBirth);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 0);
        QCOMPARE(codesOf(holder.employees()), QStringList{QStringLiteral("E-1")});

        goOnline(true);
        // Coming online sends nothing by itself in this case; the waiting row goes out with this
        // explicit push.
        runTask(holder.syncUnsyncedEmployees());
        const Employee pushed = storedByCode(QStringLiteral("E-1")).value();
        QVERIFY(pushed.serverId.has_value());
        QCOMPARE(pushed.isSynced, 1);
        // A date that is not set is left out of the form altogether, not sent as an empty field.
        QVERIFY(!formFieldNames(server.requests().last().body).contains(QStringLiteral("dateOfBirth")));
    }

    void sendOutcomes_data() {
        QTest::addColumn<QString>("road"); // "add": the send of the add; "push": a later push
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("late");       // answered only after the client gave up
        // The id that must be stored afterwards, and through it the expected isSynced as well.
        QTest::addColumn<qint64>("serverId"); // 0: none stored, the row stays unsynced

        // The same six answers are tried on both roads, because an add and a push have to judge
        // them alike.
        for (const char* road : {"add", "push"}) {
            QTest::addRow("%s: integer id", road)
                << road << 200 << QByteArray(R"({"id":7})") << false << qint64(7);
            QTest::addRow("%s: no id", road) << road << 200 << QByteArray("{}") << false << qint64(0);
            // The id must be a JSON number: text is not converted, and in the next row 7.5 is not
            // cut down to 7.
            QTest::addRow("%s: id as text", road)
                << road << 200 << QByteArray(R"({"id":"7"})") << false << qint64(0);
            QTest::addRow("%s: fractional id", road)
                << road << 200 << QByteArray(R"({"id":7.5})") << false << qint64(0);
            QTest::addRow("%s: server error", road) << road << 500 << QByteArray() << false << qint64(0);
            // The body carries a good id on purpose, so that being late is the one reason for not
            // storing it.
            QTest::addRow("%s: time-out", road)
                << road << 200 << QByteArray(R"({"id":7})") << true << qint64(0);
        }
    }

    void sendOutcomes() {
        QFETCH(QString, road);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, late);
        QFETCH(qint64, serverId);
        HeldAnswer lateAnswer;
        EmployeeProvider holder;
        // On the push road the row is stored while still offline, so it is waiting when the push
        // starts. On the add road it is created further down, once the connection is there.
        if (road == QLatin1String("push")) {
            QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        }
        goOnline(true);
        if (late) {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"),
                                lateAnswer.on(fault(status, body)));
            // Set just before the send, so that the client gives up on the held answer after 300
            // ms.
            ApiClient::setTimeLimit(300ms);
        } else {
            server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"), fault(status, body));
        }
        if (road == QLatin1String("add")) {
            // True for all six answers: the employee is stored locally whether or not the server
            // took it.
            QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        } else {
            runTask(holder.syncUnsyncedEmployees());
        }
        const Employee stored = storedByCode(QStringLiteral("E-1")).value();
        QCOMPARE(stored.serverId.value_or(0), serverId);
        QCOMPARE(stored.isSynced, serverId != 0 ? 1 : 0);

        // What did not get there goes with the next push, and only once.
        lateAnswer.release(server);
        // Back to a normal server and the normal time limit; otherwise the second push would meet
        // the same failure again.
        server.faults().clear();
        ApiClient::setTimeLimit(ApiClient::defaultTimeLimit);
        // The earlier requests must be finished before the record is cleared, or a late one would
        // be counted with the next push.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 0);
        server.clearRequests();
        runTask(holder.syncUnsyncedEmployees());
        const Employee after = storedByCode(QStringLiteral("E-1")).value();
        QCOMPARE(after.isSynced, 1);
        QVERIFY(after.serverId.has_value());
        // A row that got its id is not sent again, giving 0 requests; a waiting one goes exactly
        // once.
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), serverId != 0 ? 0 : 1);
    }

    void theFormAsSent() {
        EmployeeProvider holder;
        goOnline(true);
        Employee employee = staffMember(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"));
        employee.status = false;
        employee.dateOfBirth = QDateTime(QDate(1990, 3, 5), QTime(0, 0));
        employee.gender = QStringLiteral("Male");
        // Unset, so the form must not name the bank at all. The next line sets an empty text
        // instead, and that one is sent as an empty field.
        employee.bankName.reset();
        employee.about = QString();
        QVERIFY(runTask(holder.addEmployee(employee)));
        const QByteArray body = server.requests().last().body;
        // Compares the whole list, so an extra field, a missing one or a changed order fails.
        QCOMPARE(formFieldNames(body),
                 (QStringList{"firstName", "lastName", "email", "contactNumber", "empCode", "dateOfBirth",
                              "gender", "joiningDate", "designation", "about", "status"}));
        QCOMPARE(formFieldValue(body, QStringLiteral("status")), QStringLiteral("0"));
        // Local time with milliseconds and no zone suffix.
        QCOMPARE(formFieldValue(body, QStringLiteral("dateOfBirth")),
                 QStringLiteral("1990-03-05T00:00:00.000"));
        QCOMPARE(formFieldValue(body, QStringLiteral("about")), QString());

        // An employee without e-mail sends it empty; an active one "1".
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-2")))));
        const QByteArray second = server.requests().last().body;
        // Checked separately because formFieldValue gives the same empty string for a field that
        // is missing and for one sent empty.
        QVERIFY(formFieldNames(second).contains(QStringLiteral("email")));
        QCOMPARE(formFieldValue(second, QStringLiteral("email")), QString());
        QCOMPARE(formFieldValue(second, QStringLiteral("status")), QStringLiteral("1"));
    }

    void updateSendsAndMarks() {
        EmployeeProvider holder;
        goOnline(true);
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        Employee stored = storedByCode(QStringLiteral("E-1")).value();
        const qint64 serverId = stored.serverId.value();
        Employee::Changes changes;
        changes.city = QStringLiteral("Multan");
        // The row already has a server id, so the change goes out as a PUT to that id and not as
        // another create.
        QVERIFY(runTask(holder.updateEmployee(stored.copyWith(changes))));
        QCOMPARE(server.requests().last().method, QStringLiteral("PUT"));
        QCOMPARE(server.requests().last().path, QStringLiteral("/employees/%1").arg(serverId));
        QCOMPARE(storedByCode(QStringLiteral("E-1"))->isSynced, 1);

        // Offline: stored, unsynced, the server id kept.
        goOnline(false);
        // The same Changes object is used again; the city is the one thing set in it, so nothing
        // else is altered.
        changes.city = QStringLiteral("Quetta");
        QVERIFY(runTask(holder.updateEmployee(storedByCode(QStringLiteral("E-1"))->copyWith(changes))));
        stored = storedByCode(QStringLiteral("E-1")).value();
        QCOMPARE(stored.city, QStringLiteral("Quetta"));
        QCOMPARE(stored.isSynced, 0);
        // Without the kept id, a later push would have to create the employee a second time.
        QCOMPARE(stored.serverId, serverId);

        // A failed server update keeps the row waiting.
        goOnline(true);
        server.faults().set(QStringLiteral("PUT"), QStringLiteral("/employees/{id}"), fault(500));
        changes.city = QStringLiteral("Sukkur");
        // Still true, since the edit is stored locally; isSynced shows that the server has not
        // taken it.
        QVERIFY(runTask(holder.updateEmployee(stored.copyWith(changes))));
        QCOMPARE(storedByCode(QStringLiteral("E-1"))->isSynced, 0);
    }

    // A write puts its one employee in place, with the designations it brings; the register is not
    // read again for it.
    void writesPatchTheirEmployee() {
        goOnline(false);
        EmployeeProvider holder;
        // The first load fills the list before the spy exists, so its own rowsReplaced is not
        // counted.
        runTask(holder.loadEmployees());
        QSignalSpy readAgain(&holder.syncedRows(), &SyncedListBase::rowsReplaced);
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-2")))));
        Employee::Changes changes;
        // Brings a designation that nobody had before, so the list of designations has to follow
        // the edit.
        changes.designation = QStringLiteral("Storekeeper");
        QVERIFY(runTask(holder.updateEmployee(storedByCode(QStringLiteral("E-1"))->copyWith(changes))));
        QCOMPARE(holder.employees().size(), 2);
        QVERIFY(holder.designations().contains(QStringLiteral("Storekeeper")));
        holder.setSearchQuery(QStringLiteral("storekeeper"));
        QCOMPARE(codesOf(holder.filteredEmployees()), QStringList{QStringLiteral("E-1")});
        // E-1 was the one storekeeper, so both the search result and the designation have to
        // disappear with it.
        QVERIFY(runTask(holder.deleteEmployee(*storedByCode(QStringLiteral("E-1"))->id)));
        QVERIFY(holder.filteredEmployees().isEmpty());
        QVERIFY(!holder.designations().contains(QStringLiteral("Storekeeper")));
        // Two adds, an update and a delete went by without the whole list being replaced.
        QCOMPARE(readAgain.size(), 0);
    }

    void updateRefusals() {
        EmployeeProvider holder;
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        Employee stored = storedByCode(QStringLiteral("E-1")).value();

        Employee withoutId = stored;
        // Without a local id there is no row to update; the provider reports this as a failure
        // with a message.
        withoutId.id.reset();
        QVERIFY(!runTask(holder.updateEmployee(withoutId)));
        QVERIFY(holder.errorMessage().value_or(QString()).startsWith(
            QStringLiteral("Failed to update employee: ")));

        // Deleted past the provider, which does not learn of it and still receives an employee
        // with an id.
        LocalEmployeeService::instance().deleteEmployee(*stored.id);
        QVERIFY(!runTask(holder.updateEmployee(stored)));
        // A vanished row answers false without a message, and the message of the attempt before
        // must be gone too.
        QVERIFY(!holder.errorMessage().has_value());
    }

    void deleteRoads_data() {
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("online");
        // The status which the server is made to answer to the DELETE.
        QTest::addColumn<int>("deleteStatus"); // 0: the server deletes
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("deleteRequests");

        QTest::newRow("never sent") << false << true << 0 << false << 0;
        QTest::newRow("sent, online") << true << true << 0 << false << 1;
        QTest::newRow("sent, offline") << true << false << 0 << true << 0;
        QTest::newRow("sent, the server fails") << true << true << 500 << true << 1;
    }

    void deleteRoads() {
        QFETCH(bool, sent);
        QFETCH(bool, online);
        QFETCH(int, deleteStatus);
        QFETCH(bool, queued);
        QFETCH(int, deleteRequests);
        EmployeeProvider holder;
        // Whether the add was made online decides if the row has a server id, and with it whether
        // the server has to be told of the deletion.
        goOnline(sent);
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        const Employee stored = storedByCode(QStringLiteral("E-1")).value();
        QCOMPARE(stored.serverId.has_value(), sent);
        goOnline(online);
        if (deleteStatus != 0) {
            server.faults().set(QStringLiteral("DELETE"), QStringLiteral("/employees/{id}"),
                                fault(deleteStatus));
        }
        server.clearRequests();
        QVERIFY(runTask(holder.deleteEmployee(*stored.id)));
        QVERIFY(holder.employees().isEmpty());
        // Offline, not even an attempt is made; when the server fails, the one attempt is made and
        // the queue takes over.
        QCOMPARE(requestsTo(QStringLiteral("DELETE"), QStringLiteral("/employees/")), deleteRequests);
        const QList<PendingDelete> pending = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(pending.size(), queued ? 1 : 0);
        if (queued) {
            QCOMPARE(pending.first().entity, QStringLiteral("employee"));
            // The local row is gone by now, so the queue entry has to carry the server's id
            // itself.
            QCOMPARE(pending.first().serverId, stored.serverId.value());
        }
        // A row that is gone deletes nothing and still answers true.
        QVERIFY(runTask(holder.deleteEmployee(*stored.id)));
    }

    void serverRefusalsAreLoggedByTheirMessageOnly() {
        EmployeeProvider holder;
        goOnline(true);
        // The answer repeats the contact number and the bank beside its message, so logging the
        // whole body would give them away.
        server.faults().set(
            QStringLiteral("POST"), QStringLiteral("/employees"),
            fault(
                422,
                R"({"message":"The code is not accepted","echo":{"contactNumber":"03001234567","bankName":"Meezan"}})"));
        // The employee carries the same two values, so the check also catches a log of the row
        // that was sent.
        Employee employee = staffMember(QStringLiteral("E-1"));
        employee.bankName = QStringLiteral("Meezan");
        LogCapture log;
        QVERIFY(runTask(holder.addEmployee(employee)));
        QVERIFY(log.mentions(QStringLiteral("Employee sync failed: The code is not accepted")));
        QVERIFY(!log.mentions(QStringLiteral("03001234567")));
        QVERIFY(!log.mentions(QStringLiteral("Meezan")));

        // This body is plain text, not JSON, and the log shows it as it stands, number included.
        // The check that the number is absent therefore has to come before this step.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"),
                            fault(422, "The contact 03001234567 is taken"));
        runTask(holder.syncUnsyncedEmployees());
        QVERIFY(log.mentions(QStringLiteral("Sync failed for Asad: The contact 03001234567 is taken")));
    }

    void aSecondPushJoinsTheRunningOne() {
        EmployeeProvider holder;
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-2")))));
        goOnline(true);
        // Slows the creates without refusing them, so the first push is still running when the
        // second begins.
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"), fault(0, {}, 200));
        QCoro::Task<void> first = holder.syncUnsyncedEmployees();
        QCoro::Task<void> second = holder.syncUnsyncedEmployees();
        // The second push is waited for first on purpose: if it came back at once instead of
        // joining, the rows would still be unsynced in the checks below.
        runTask(std::move(second));
        // The joiner ends with the running push, not before.
        QCOMPARE(storedByCode(QStringLiteral("E-1"))->isSynced, 1);
        QCOMPARE(storedByCode(QStringLiteral("E-2"))->isSynced, 1);
        runTask(std::move(first));
        // One POST for each of the two rows; two independent pushes would have made up to four.
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 2);
    }

    void aRowWhoseAddIsOnItsWayIsLeftToIt() {
        EmployeeProvider holder;
        goOnline(true);
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"), fault(0, {}, 400));
        QCoro::Task<bool> adding = holder.addEmployee(staffMember(QStringLiteral("E-1")));
        // From here the row is stored but not yet synced, which is just what a push looks for.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 1);
        // This push has to pass the row over, since another POST would create the employee twice
        // on the server.
        runTask(holder.syncUnsyncedEmployees());
        QVERIFY(runTask(std::move(adding)));
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 1);
        QCOMPARE(storedByCode(QStringLiteral("E-1"))->isSynced, 1);
    }

    // A row rewritten while its create was on its way: the create's answer is followed by an update
    // that carries the rewrite, and only then is the row synced; the server holds one employee.
    void aRowRewrittenDuringItsSendIsUpdatedAfterItsCreate() {
        EmployeeProvider holder;
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        goOnline(true);
        server.clearRequests();
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"), fault(0, {}, 600));
        QCoro::Task<void> push = holder.syncUnsyncedEmployees();
        // The rewrite must come after the create has left; made earlier, it would simply travel
        // with the POST.
        QTRY_COMPARE(ApiClient::requestsInFlight(), 1);
        Employee::Changes changes;
        changes.city = QStringLiteral("Lahore");
        // The row has no server id yet, so this edit cannot be sent by itself and has to be picked
        // up when the create is answered.
        QVERIFY(runTask(holder.updateEmployee(storedByCode(QStringLiteral("E-1"))->copyWith(changes))));
        runTask(std::move(push));
        const Employee stored = storedByCode(QStringLiteral("E-1")).value();
        QVERIFY(stored.serverId.has_value());
        QCOMPARE(stored.isSynced, 1);
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 1);
        QCOMPARE(requestsTo(QStringLiteral("PUT"), QStringLiteral("/employees/")), 1);
        // The last request is the PUT; it must carry the row as it is after the edit, not the copy
        // the create was made from.
        QCOMPARE(formFieldValue(server.requests().last().body, QStringLiteral("city")),
                 QStringLiteral("Lahore"));

        // Nothing is left for the next push.
        server.clearRequests();
        runTask(holder.syncUnsyncedEmployees());
        QCOMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 0);
        QCOMPARE(requestsTo(QStringLiteral("PUT"), QStringLiteral("/employees/")), 0);
    }

    void aCreateAnsweredForADeletedRowIsQueuedForDeletion() {
        EmployeeProvider holder;
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        // Read now, because the row cannot be looked up by its code once it has been deleted.
        const qint64 id = *storedByCode(QStringLiteral("E-1"))->id;
        goOnline(true);
        HeldAnswer travelling;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/employees"), travelling.on());
        QCoro::Task<void> push = holder.syncUnsyncedEmployees();
        // Waits until the server has recorded the POST, so the deletion falls between the request
        // and its answer.
        QTRY_COMPARE(requestsTo(QStringLiteral("POST"), QStringLiteral("/employees")), 1);
        QVERIFY(runTask(holder.deleteEmployee(id)));
        // As far as the store knows, the row was never sent, so there is no server id to queue
        // yet.
        QVERIFY(LocalPendingDeleteService::instance().getAll().isEmpty());
        // Now the answer brings an id for a row that no longer exists. It has to be queued, or the
        // employee would stay on the server.
        travelling.release(server);
        runTask(std::move(push));
        const QList<PendingDelete> pending = LocalPendingDeleteService::instance().getAll();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().entity, QStringLiteral("employee"));
        // The id comes from the server and is not known beforehand, so the check asks just for a
        // real one.
        QVERIFY(pending.first().serverId > 0);
    }

    void aFailedLoadKeepsTheList() {
        EmployeeProvider holder;
        QVERIFY(runTask(holder.addEmployee(staffMember(QStringLiteral("E-1")))));
        // Spoils the stored date behind the provider's back, so that reading the row fails during
        // the load.
        SqlRows::execute(DatabaseService::instance().database(),
                         QStringLiteral("UPDATE employees SET createdOn = 'not a date'"));
        runTask(holder.loadEmployees());
        QVERIFY(holder.errorMessage().value_or(QString()).startsWith(
            QStringLiteral("Failed to load employees: ")));
        // The list from before the failed load stays, rather than being replaced by an empty or
        // partial one.
        QCOMPARE(codesOf(holder.employees()), QStringList{QStringLiteral("E-1")});
        // The flag has to be lowered on the failing path too, or the provider would look busy for
        // good.
        QVERIFY(!holder.isLoading());
    }
};

// Chooses the application class from the Qt modules the test is linked with. The moc file is
// included below because the class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(EmployeeProviderTest)
#include "employee_provider_test.moc"
