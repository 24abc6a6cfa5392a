/*
 * Exercises the employee store and the Employee type it reads and writes, on a SQLite database
 * reset before each test and data row. The store tests cover which codes and emails count as
 * taken, what an update keeps, and how a row is marked synced when it may have changed during a
 * send. The tests of the type alone cover copying, reading loose maps and building the server
 * form. Several of them turn on the difference between a missing value and an empty one.
 */
#include "core/shell/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_employee_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalEmployeeService& employeeStore() {
    return LocalEmployeeService::instance();
}

// Builds an employee without an id, which the store gives on adding. The code must differ between
// employees stored in one test, while a null email may repeat.
Employee employee(const QString& code, const QString& email, const std::optional<QString>& designation) {
    Employee employee;
    employee.firstName = QStringLiteral("Asad");
    employee.lastName = QStringLiteral("Ali");
    employee.empCode = code;
    employee.email = email;
    employee.designation = designation;
    return employee;
}
} // namespace

class LocalEmployeeServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;

private slots:
    void init() {
        env.resetDatabase();
        employeeStore().init();
    }

    // A missing email is not a value that can clash: two employees may lack one, it does not count
    // as existing, and saving the second again does not collide with the first.
    void employeesWithoutEmail() {
        employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), std::nullopt));
        const qint64 second = employeeStore().addEmployee(employee(QStringLiteral("E-2"), QString(), std::nullopt));
        QCOMPARE(employeeStore().getAllEmployees().size(), 2);
        QVERIFY(!employeeStore().emailExists(QString()));
        Employee edited = employeeStore().getEmployeeById(second).value();
        edited.city = QStringLiteral("Multan");
        QCOMPARE(employeeStore().updateEmployee(edited), 1);
    }

    // Codes and emails are compared character by character: another letter case or a trailing
    // space makes a different value. A caller that wants "e-1" to count as "E-1" has to normalise
    // it before asking.
    void codesAndEmailsAreExact() {
        employeeStore().addEmployee(employee(QStringLiteral("E-1"), QStringLiteral("asad@shop.pk"), std::nullopt));
        QVERIFY(employeeStore().empCodeExists(QStringLiteral("E-1")));
        QVERIFY(!employeeStore().empCodeExists(QStringLiteral("e-1")));
        QVERIFY(!employeeStore().empCodeExists(QStringLiteral("E-1 ")));
        QVERIFY(employeeStore().emailExists(QStringLiteral("asad@shop.pk")));
        QVERIFY(!employeeStore().emailExists(QStringLiteral("ASAD@shop.pk")));
        try {
            employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), std::nullopt));
            QFAIL("a repeated code must fail");
        } catch (const AppError& error) {
            // The prefix says which operation failed, so the database's own error has to be
            // wrapped before it reaches the caller.
            QVERIFY(error.message().startsWith(QStringLiteral("Add employee failed: ")));
        }
    }

    void designationsAreDistinctAndPresent() {
        employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), QStringLiteral("Cashier")));
        employeeStore().addEmployee(employee(QStringLiteral("E-2"), QString(), QStringLiteral("Cashier")));
        // An optional that holds an empty string, unlike the nullopt below. Neither may appear
        // among the designations, and the repeated "Cashier" appears once.
        employeeStore().addEmployee(employee(QStringLiteral("E-3"), QString(), QString()));
        employeeStore().addEmployee(employee(QStringLiteral("E-4"), QString(), std::nullopt));
        QCOMPARE(employeeStore().getAllDesignations(), QStringList{QStringLiteral("Cashier")});
    }

    void copyNeverClearsAndIsUnsynced() {
        Employee original = employee(QStringLiteral("E-1"), QString(), QStringLiteral("Manager"));
        original.id = 5;
        original.isSynced = 1;
        // Only the fields set in Changes are applied. An unset one means "keep", so the
        // designation stays "Manager" and a copy made this way cannot clear it. The id and
        // creation time are kept, while isSynced drops from 1 to 0 because the copy is an edit yet
        // to be sent.
        Employee::Changes changes;
        changes.city = QStringLiteral("Quetta");
        const Employee copy = original.copyWith(changes);
        QCOMPARE(copy.designation, QStringLiteral("Manager"));
        QCOMPARE(copy.city, QStringLiteral("Quetta"));
        QCOMPARE(copy.id, 5);
        QCOMPARE(copy.createdOn, original.createdOn);
        QCOMPARE(copy.isSynced, 0);
    }

    void looseDatesAndMissingCreation() {
        const Employee read =
            Employee::fromMap({{QStringLiteral("dateOfBirth"), QStringLiteral("someday")},
                               {QStringLiteral("joiningDate"), QStringLiteral("2023-02-01")},
                               {QStringLiteral("status"), 1}});
        QVERIFY(!read.dateOfBirth);
        QCOMPARE(read.joiningDate->date(), QDate(2023, 2, 1));
        // The few seconds allow for the time that passes between reading the map and this check.
        QVERIFY(read.createdOn.secsTo(QDateTime::currentDateTime()) < 5);
        // A creation date that is present but unreadable is an error, unlike a missing one.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 Employee::fromMap({{QStringLiteral("createdOn"), QStringLiteral("soon")}}));
    }

    void serverFormLeavesOutWhatIsMissing() {
        Employee inactive = employee(QStringLiteral("E-9"), QString(), std::nullopt);
        inactive.status = false;
        const auto form = inactive.serverForm();
        // The form has 30 entries even for an employee with few fields filled. What is missing
        // keeps its entry and carries an invalid QVariant as its value.
        QCOMPARE(form.size(), 30);
        QCOMPARE(form.first().first, QStringLiteral("firstName"));
        for (const auto& [name, value] : form) {
            // Gender was not set, so its value is invalid. The email below is empty but valid, so
            // it is still sent, as an empty text.
            if (name == QLatin1String("gender")) {
                QVERIFY(!value.isValid());
            }
            // The status goes out as "0", not as "false".
            if (name == QLatin1String("status")) {
                QCOMPARE(value.toString(), QStringLiteral("0"));
            }
            if (name == QLatin1String("email")) {
                QCOMPARE(value.toString(), QString());
                QVERIFY(value.isValid());
            }
        }
    }

    void updateKeepsTheServerIdAndNeedsAnId() {
        const qint64 id = employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), std::nullopt));
        employeeStore().updateServerId(id, 33);
        employeeStore().updateSyncStatus(id);
        // This copy is read after the row was marked synced, so it carries that mark itself. The
        // one unsynced employee found below shows that updateEmployee clears the mark whatever the
        // given object says.
        Employee edited = employeeStore().getEmployeeById(id).value();
        edited.serverId.reset();
        employeeStore().updateEmployee(edited);
        QCOMPARE(employeeStore().getEmployeeById(id)->serverId, 33);
        QCOMPARE(employeeStore().getUnsyncedEmployees().size(), 1);
        try {
            // This employee was not read from the store and has no id, so there is no row to
            // update.
            employeeStore().updateEmployee(employee(QStringLiteral("E-2"), QString(), std::nullopt));
            QFAIL("an employee without id must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Update employee failed: ")));
        }
        QCOMPARE(employeeStore().deleteEmployee(id), 1);
    }

    void syncMarkOnlyForWhatWasSent_data() {
        QTest::addColumn<QString>("meanwhile"); // "nothing", "edited", "deleted"
        QTest::addColumn<int>("mark");
        // The expected mark of the row afterwards, where -1 means that no row is left.
        QTest::addColumn<int>("isSynced");

        QTest::newRow("unchanged") << "nothing" << int(LocalEmployeeService::SyncMark::synced) << 1;
        QTest::newRow("rewritten during the send")
            << "edited" << int(LocalEmployeeService::SyncMark::changed) << 0;
        QTest::newRow("deleted during the send")
            << "deleted" << int(LocalEmployeeService::SyncMark::gone) << -1;
    }

    void syncMarkOnlyForWhatWasSent() {
        QFETCH(QString, meanwhile);
        QFETCH(int, mark);
        QFETCH(int, isSynced);
        const qint64 id = employeeStore().addEmployee(
            employee(QStringLiteral("E-1"), QStringLiteral("a@shop.pk"), std::nullopt));
        // The state as it was sent. markSyncedIfUnchanged is given this snapshot and has to tell
        // from it whether the row was rewritten in the meantime.
        const Employee sent = employeeStore().getEmployeeById(id).value();
        if (meanwhile == QLatin1String("edited")) {
            Employee::Changes changes;
            changes.city = QStringLiteral("Quetta");
            // Changing the city is enough to make the row differ from the snapshot. It must then
            // stay unsynced, or the new city would not be sent.
            employeeStore().updateEmployee(sent.copyWith(changes));
        } else if (meanwhile == QLatin1String("deleted")) {
            employeeStore().deleteEmployee(id);
        }
        // 41 plays the id the server answered with. The enum is compared as int because the data
        // column holds one.
        QCOMPARE(int(employeeStore().markSyncedIfUnchanged(sent, 41)), mark);
        const std::optional<Employee> after = employeeStore().getEmployeeById(id);
        QCOMPARE(after.has_value(), isSynced >= 0);
        if (after) {
            QCOMPARE(after->isSynced, isSynced);
            // The server id is kept either way, so the next push updates instead of creating again.
            QCOMPARE(after->serverId, 41);
        }
    }

    void aListReadsRowsAsTheOneRowReader() {
        Employee full =
            employee(QStringLiteral("E-1"), QStringLiteral("a@shop.pk"), QStringLiteral("Cashier"));
        // A date, an optional text and a false status give the two readers columns of different
        // kinds to agree on.
        full.dateOfBirth = QDateTime(QDate(1990, 3, 5), QTime(0, 0));
        full.bankName = QStringLiteral("Meezan");
        full.status = false;
        const qint64 id = employeeStore().addEmployee(full);
        employeeStore().addEmployee(employee(QStringLiteral("E-2"), QString(), std::nullopt));
        const Employee single = employeeStore().getEmployeeById(id).value();
        for (const Employee& listed : employeeStore().getAllEmployees()) {
            if (listed.id == id) {
                // Comparing the maps covers every field toMap writes, so a column that only one of
                // the readers fills would show up here.
                QCOMPARE(listed.toMap(), single.toMap());
            } else {
                // The second employee checks the other side: absent columns must not take over
                // values from the row read before or after it.
                QCOMPARE(listed.email, QString());
                QVERIFY(!listed.designation.has_value());
            }
        }
    }
};

QTEST_GUILESS_MAIN(LocalEmployeeServiceTest)
#include "local_employee_service_test.moc"
