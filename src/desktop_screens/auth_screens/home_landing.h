#pragma once

#include "providers/home_route.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

class QWidget;
class UserProvider;
struct User;

// Where the sign-in, the splash and the PIN lock send a signed-in account (HomeRoute, by the
// session's rights), and what they do with one that has nowhere to land.
class HomeLanding {
public:
    static HomeRoute of(const User& user, const UserProvider& users);
    // Signs the account out (no PIN-only resume brings it back) and opens the sign-in form, which
    // shows the refusal as a warning.
    static QCoro::Task<void> turnAway(QWidget* context, QPointer<UserProvider> users, QString refusal);
};
