#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// The account server's employees ("/employees"). Creates and updates send the employee's server form
// (Employee::serverForm) as multipart text fields, in order, leaving out entries without a value; no
// photo is sent. A status other than 200 raises the answer's body text (with any secret in it
// hidden, and cut when long: LogRedaction), so the server's own message reaches the caller; a time-out, a transport failure or a success body that is not a JSON object
// reaches the caller as raised.
class RemoteEmployeeService {
public:
    using Form = QList<std::pair<QString, QVariant>>;

    static QCoro::Task<QJsonObject> createEmployee(Form fields, QString token, QString idempotencyKey = {});
    static QCoro::Task<QJsonObject> updateEmployee(Form fields, qint64 serverId, QString token);
    static QCoro::Task<bool> deleteEmployee(qint64 serverId, QString token);
};
