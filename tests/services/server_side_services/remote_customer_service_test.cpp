/*
 * Checks how the customer and employee services build their multipart forms and how they report
 * failures, using a development server that records the requests it gets. Tests create a record,
 * look at the raw body or path of the last recorded request, then read the record back or try to
 * remove it twice. init clears planted faults and recorded requests before each test, but accounts
 * and stored records stay, so tests share one token and must use their own employee codes.
 * Customer failures carry fixed texts from the service, while employee failures carry the server's
 * own words.
 */
#include "core/shell/app_error.h"
#include "models/employee.h"
#include "multipart_parser.h"
#include "services/server_side_services/remote_customer_service.h"
#include "services/server_side_services/remote_employee_service.h"
#include "support/dev_server_fixture.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

// Customers and employees travel as multipart forms.
class RemoteCustomerServiceTest : public QObject {
    Q_OBJECT

    TestEnvironment env;
    // Declared after the environment, so it starts once that is in place and is destroyed before
    // it.
    DevServerFixture server;
    QString token;

    // The e-mail is optional so that tests can tell "no value" (std::nullopt) from "a value that
    // is empty" (QString()).
    static Customer customer(const std::optional<QString>& email) {
        Customer customer;
        customer.firstName = QStringLiteral("Sana");
        customer.lastName = QStringLiteral("Khan");
        customer.email = email;
        return customer;
    }

    // Entries not set here, such as gender and designation, stay at their defaults, which lets a
    // test see what the form does with empty ones.
    static Employee employee(const QString& code, const QString& email) {
        Employee employee;
        employee.firstName = QStringLiteral("Asad");
        employee.empCode = code;
        employee.email = email;
        return employee;
    }

private slots:
    void initTestCase() {
        token = server.createAccount(QStringLiteral("people@shop.pk"), QStringLiteral("secret123")).token;
    }

    void init() {
        server.faults().clear();
        server.clearRequests();
    }

    void customerRoundTrip() {
        const QJsonObject created =
            runTask(RemoteCustomerService::createCustomer(customer(QStringLiteral("sana@mail.pk")), token));
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        // Taken before the next call, because last() moves on to the list request as soon as
        // getCustomers runs.
        const QByteArray body = server.requests().last().body;
        // The fixture never sets a status, yet the form must carry one; the customer then comes
        // back active below.
        QVERIFY(body.contains("name=\"status\""));
        QVERIFY(body.contains("sana@mail.pk"));
        const QList<Customer> listed = runTask(RemoteCustomerService::getCustomers(token));
        QCOMPARE(listed.last().serverId, id);
        QVERIFY(listed.last().status);
        QCOMPARE(listed.last().isSynced, 1);
        // The customer keeps its own e-mail, so the update must not be refused as if another
        // customer had taken that address.
        runTask(RemoteCustomerService::updateCustomer(customer(QStringLiteral("sana@mail.pk")), id, token));
        QCOMPARE(server.requests().last().path, QStringLiteral("/customers/%1").arg(id));
        QVERIFY(runTask(RemoteCustomerService::deleteCustomer(id, token)));
        try {
            // The first delete removed the row, so this one must throw; QFAIL reports the case
            // where it does not.
            runTask(RemoteCustomerService::deleteCustomer(id, token));
            QFAIL("deleting twice must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to delete customer"));
        }
    }

    void twoCustomersWithoutEmail() {
        const qint64 first = runTask(RemoteCustomerService::createCustomer(customer(std::nullopt), token))
                                 .value(QStringLiteral("id"))
                                 .toInteger();
        // QString() gives an optional that holds an empty string, unlike the std::nullopt above.
        // Both forms must be accepted and end up as a customer without an e-mail.
        const qint64 second = runTask(RemoteCustomerService::createCustomer(customer(QString()), token))
                                  .value(QStringLiteral("id"))
                                  .toInteger();
        QVERIFY(first != second);
        for (const Customer& listed : runTask(RemoteCustomerService::getCustomers(token))) {
            // Other tests leave customers with an e-mail under the same account, so only the two
            // made here are checked.
            if (listed.serverId == first || listed.serverId == second) {
                // Tests the optional itself: an e-mail read back as an empty string would count as
                // present and fail.
                QVERIFY(!listed.email);
            }
        }
    }

    void customerFailures() {
        DevFault down;
        // Only the status is set, so the fixed message must not depend on the server sending any
        // text.
        down.status = 500;
        server.faults().set(QStringLiteral("POST"), QStringLiteral("/customers"), down);
        try {
            runTask(RemoteCustomerService::createCustomer(customer(std::nullopt), token));
            QFAIL("the create must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create customer"));
        }
        server.faults().set(QStringLiteral("GET"), QStringLiteral("/customers"), down);
        QVERIFY_THROWS_EXCEPTION(AppError, runTask(RemoteCustomerService::getCustomers(token)));
    }

    // The form drops an unset gender but keeps a filled designation. The e-mail is the exception:
    // it is sent even when empty.
    void employeeFormLeavesOutEmptyEntries() {
        Employee asad = employee(QStringLiteral("E-1"), QString());
        // Set to inactive so the answer can be checked for 0, the number the server uses for this
        // flag.
        asad.status = false;
        asad.designation = QStringLiteral("Cashier");
        const QJsonObject created = runTask(RemoteEmployeeService::createEmployee(asad.serverForm(), token));
        const QByteArray body = server.requests().last().body;
        QVERIFY(!body.contains("name=\"gender\""));
        QVERIFY(body.contains("name=\"designation\""));
        QVERIFY(body.contains("name=\"email\""));
        QCOMPARE(created.value(QStringLiteral("status")).toInt(), 0);
        const qint64 id = created.value(QStringLiteral("id")).toInteger();
        runTask(RemoteEmployeeService::updateEmployee(asad.serverForm(), id, token));
        // The id travels in the path, while the form is the same one the create used.
        QCOMPARE(server.requests().last().path, QStringLiteral("/employees/%1").arg(id));
        QVERIFY(runTask(RemoteEmployeeService::deleteEmployee(id, token)));
    }

    // An employee without an e-mail still sends the field, empty, and the server keeps none: any
    // number of them is accepted, each under its own id.
    void twoEmployeesWithoutEmail() {
        QList<qint64> ids;
        for (const QString& code : {QStringLiteral("E-10"), QStringLiteral("E-11")}) {
            const QJsonObject created =
                runTask(RemoteEmployeeService::createEmployee(employee(code, QString()).serverForm(), token));
            const DevRecordedRequest sent = server.requests().last();
            // Parsed as a real form because a text search could find the field name but not show
            // that its value is empty. The content type is passed along since it holds the
            // boundary between the parts.
            const MultipartParser form(sent.header("content-type"), sent.body);
            QVERIFY(form.isValid());
            // Checked before the value, because looking up a missing field would give an empty
            // string as well.
            QVERIFY(form.fields().contains(QStringLiteral("email")));
            QCOMPARE(form.fields().value(QStringLiteral("email")).toString(), QString());
            QCOMPARE(form.fields().value(QStringLiteral("empCode")).toString(), code);
            // isNull is true for a JSON null but not for a missing key, so the answer must name
            // the e-mail and give it as null.
            QVERIFY(created.value(QStringLiteral("email")).isNull());
            QCOMPARE(created.value(QStringLiteral("empCode")).toString(), code);
            ids.append(created.value(QStringLiteral("id")).toInteger());
        }
        QVERIFY(ids.at(0) > 0 && ids.at(1) > 0);
        QVERIFY(ids.at(0) != ids.at(1));
    }

    void employeeErrorsAreTheServersText_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken code") << QStringLiteral("E-20")
                                    << QStringLiteral("The employee code has already been taken.");
    }

    void employeeErrorsAreTheServersText() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Takes the code, so that the same create below runs into it. Both leave the e-mail empty,
        // which rules that out as the cause of the refusal.
        runTask(RemoteEmployeeService::createEmployee(employee(code, QString()).serverForm(), token));
        try {
            runTask(RemoteEmployeeService::createEmployee(employee(code, QString()).serverForm(), token));
            QFAIL("a taken code must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
        try {
            // An id that no employee here has. The message is the server's sentence, not a "Failed
            // to delete" text like the one for customers.
            runTask(RemoteEmployeeService::deleteEmployee(424242, token));
            QFAIL("an unknown employee must fail");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("Employee not found."));
        }
    }
};

QTEST_GUILESS_MAIN(RemoteCustomerServiceTest)
#include "remote_customer_service_test.moc"
