/*
 * Makes the test server answer any request with a body that mixes a readable message with a token
 * and a password, then runs one client call per data row. Everything the call logs and the text it
 * raises are gathered into one string. That string must lack both secrets and still hold the
 * message. The rows cover employee, digital banking and supplier calls, under error statuses and
 * under a 200 whose body reports a failure.
 */
#include "models/digital_account.h"
#include "models/digital_transaction.h"
#include "models/supplier.h"
#include "services/server_side_services/remote_digital_banking_service.h"
#include "services/server_side_services/remote_employee_service.h"
#include "services/server_side_services/remote_supplier_service.h"
#include "support/dev_server_fixture.h"
#include "support/log_capture.h"
#include "support/remote_failures.h"
#include "support/run_task.h"
#include "support/test_environment.h"

#include <QtTest>

namespace {

// An answer that holds the server's own words next to secrets it should never have sent back.
const QByteArray answerWithSecrets =
    R"({"success":false,"message":"The name is taken.","token":"tok-SECRET-1","user":{"password":"pw-SECRET-2"}})";

// Used by both supplier calls: the create and the update differ in the service method, not in the
// data they are given.
Supplier redactionSupplier() {
    Supplier supplier;
    supplier.id = 4;
    supplier.firstName = QStringLiteral("Noor");
    supplier.lastName = QStringLiteral("Traders");
    supplier.email = QStringLiteral("noor@shop.test");
    return supplier;
}

// Runs one client call against the failing server; the text it raised, or nothing.
QString raisedBy(const QString& call) {
    // The token belongs to no account; the prepared answer is what counts here, not a real
    // sign-in.
    const QString token = QStringLiteral("t");
    const RemoteEmployeeService::Form form{{QStringLiteral("firstName"), QStringLiteral("Sana")}};
    // These names must match the "call" column of the data rows letter for letter.
    if (call == QLatin1String("employee create")) {
        return failureOf(RemoteEmployeeService::createEmployee(form, token));
    }
    if (call == QLatin1String("employee update")) {
        return failureOf(RemoteEmployeeService::updateEmployee(form, 7, token));
    }
    if (call == QLatin1String("employee delete")) {
        return failureOf(RemoteEmployeeService::deleteEmployee(7, token));
    }
    if (call == QLatin1String("digital accounts")) {
        return failureOf(RemoteDigitalBankingService::getAccounts(token));
    }
    if (call == QLatin1String("digital account create")) {
        return failureOf(RemoteDigitalBankingService::createAccount(DigitalAccount(), token));
    }
    if (call == QLatin1String("digital transaction")) {
        return failureOf(RemoteDigitalBankingService::createTransaction(DigitalTransaction(), 3, token));
    }
    if (call == QLatin1String("supplier create")) {
        return failureOf(RemoteSupplierService::createSupplier(redactionSupplier(), token));
    }
    // Any name not matched above ends here, so a new kind of call needs its own branch before this
    // line.
    return failureOf(RemoteSupplierService::updateSupplier(redactionSupplier(), token));
}

} // namespace

// What a server answers reaches the log and the raised messages (and so the toasts) only with its
// secrets hidden; the server's own words still get through.
class RemoteAnswerRedactionTest : public QObject {
    Q_OBJECT

private slots:
    // The fault set by a row matches every method and route, so it must not outlive that row.
    void init() { server.faults().clear(); }

    void secretsOfAnswersStayHidden_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::newRow("employee create") << "employee create" << 422;
        QTest::newRow("employee update") << "employee update" << 422;
        QTest::newRow("employee delete") << "employee delete" << 500;
        QTest::newRow("digital accounts") << "digital accounts" << 500;
        QTest::newRow("digital account create") << "digital account create" << 422;
        QTest::newRow("digital transaction") << "digital transaction" << 422;
        // The status is 200 while the body says success is false, so this row covers an answer
        // that is refused by its content and not by its status.
        QTest::newRow("supplier create, logged") << "supplier create" << 200;
        QTest::newRow("supplier update, logged") << "supplier update" << 422;
    }

    void secretsOfAnswersStayHidden() {
        QFETCH(QString, call);
        QFETCH(int, status);
        // Set before the call, with wildcards for method and route, so the row need not know which
        // request the client sends.
        server.faults().set(QStringLiteral("*"), QStringLiteral("*"), fault(status, answerWithSecrets));
        // The capture has to exist before the call runs, or the lines logged during it would be
        // missed.
        LogCapture log;
        const QString raised = raisedBy(call);
        // Log and raised text are checked as one, since a secret in either is a failure and the
        // message may turn up in either.
        const QString seen = log.lines().join(QLatin1Char('\n')) + QLatin1Char('\n') + raised;
        // Both secret values contain this word, so one search covers the token at the top level
        // and the password nested under "user".
        QVERIFY2(!seen.contains(QLatin1String("SECRET")), qPrintable(seen));
        // Without this check the test would also pass if nothing had been logged or raised, or if
        // the whole answer had been hidden.
        QVERIFY2(seen.contains(QLatin1String("The name is taken.")), qPrintable(seen));
    }

private:
    TestEnvironment env;
    // Declared after the environment, so it is built once that is in place and destroyed before
    // it.
    DevServerFixture server;
};

QTEST_GUILESS_MAIN(RemoteAnswerRedactionTest)
#include "remote_answer_redaction_test.moc"
