#include "core/app_error.h"
#include "services/database/database_service.h"
#include "services/database/sql_rows.h"
#include "services/local_employee_service.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {
LocalEmployeeService& employeeStore() {
    return LocalEmployeeService::instance();
}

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

    void employeesWithoutEmail() {
        employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), std::nullopt));
        const qint64 second = employeeStore().addEmployee(employee(QStringLiteral("E-2"), QString(), std::nullopt));
        QCOMPARE(employeeStore().getAllEmployees().size(), 2);
        QVERIFY(!employeeStore().emailExists(QString()));
        Employee edited = employeeStore().getEmployeeById(second).value();
        edited.city = QStringLiteral("Multan");
        QCOMPARE(employeeStore().updateEmployee(edited), 1);
    }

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
            QVERIFY(error.message().startsWith(QStringLiteral("Add employee failed: ")));
        }
    }

    void designationsAreDistinctAndPresent() {
        employeeStore().addEmployee(employee(QStringLiteral("E-1"), QString(), QStringLiteral("Cashier")));
        employeeStore().addEmployee(employee(QStringLiteral("E-2"), QString(), QStringLiteral("Cashier")));
        employeeStore().addEmployee(employee(QStringLiteral("E-3"), QString(), QString()));
        employeeStore().addEmployee(employee(QStringLiteral("E-4"), QString(), std::nullopt));
        QCOMPARE(employeeStore().getAllDesignations(), QStringList{QStringLiteral("Cashier")});
    }

    void copyNeverClearsAndIsUnsynced() {
        Employee original = employee(QStringLiteral("E-1"), QString(), QStringLiteral("Manager"));
        original.id = 5;
        original.isSynced = 1;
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
        QVERIFY(read.createdOn.secsTo(QDateTime::currentDateTime()) < 5);
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 Employee::fromMap({{QStringLiteral("createdOn"), QStringLiteral("soon")}}));
    }

    void serverFormLeavesOutWhatIsMissing() {
        Employee inactive = employee(QStringLiteral("E-9"), QString(), std::nullopt);
        inactive.status = false;
        const auto form = inactive.serverForm();
        QCOMPARE(form.size(), 30);
        QCOMPARE(form.first().first, QStringLiteral("firstName"));
        for (const auto& [name, value] : form) {
            if (name == QLatin1String("gender")) {
                QVERIFY(!value.isValid());
            }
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
        Employee edited = employeeStore().getEmployeeById(id).value();
        edited.serverId.reset();
        employeeStore().updateEmployee(edited);
        QCOMPARE(employeeStore().getEmployeeById(id)->serverId, 33);
        QCOMPARE(employeeStore().getUnsyncedEmployees().size(), 1);
        try {
            employeeStore().updateEmployee(employee(QStringLiteral("E-2"), QString(), std::nullopt));
            QFAIL("an employee without id must fail");
        } catch (const AppError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Update employee failed: ")));
        }
        QCOMPARE(employeeStore().deleteEmployee(id), 1);
    }
};

QTEST_GUILESS_MAIN(LocalEmployeeServiceTest)
#include "local_employee_service_test.moc"
