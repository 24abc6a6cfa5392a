#pragma once

#include "models/user.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The registration of a sub-user made here on the account server, as every create goes
// (CreateRule): under the row's key, as it first went, and under a new key after a refusal. A
// registration whose answer was lost is found again: its key's answer, or, where the server says the
// e-mail or username is taken, the shop's account with that e-mail or username, the same name and
// role and a parent, whose id it takes.
class SubUserRegistration {
public:
    // Registers the row with the user name and parent given; stores the server id it gets (with the
    // user name) and answers it. Nothing when the server did not register it (the reason logged).
    // Raises a failure to store the answer, and TransportError or TimeoutError.
    static QCoro::Task<std::optional<qint64>> registerUser(User row, QString username, qint64 parent,
                                                           QString token);

private:
    // The shop's account that a refused registration of the row would have made.
    static QCoro::Task<std::optional<qint64>> existingAccount(User sent, QString username, QString token);
};
