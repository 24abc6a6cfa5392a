#pragma once

#include <QString>
#include <functional>
#include <optional>

// The rights the till's actions ask of the signed-in account: the ones the account server asks for
// the same requests, so that what it would refuse is refused here first, before anything is stored.
// A sale needs "sales" add; starting a shift "cash_register" add and closing it "cash_register" edit;
// a cash in or out "cash_register" add. The owner holds every right (the session's own test).
class TillRights {
public:
    // The session's permission test (UserProvider::hasPermission).
    using PermissionTest = std::function<bool(const QString& module, const QString& action)>;

    enum class Action { sell, startShift, closeShift, cashEntry };

    struct Right {
        QString module;
        QString action;
    };
    static Right rightFor(Action action);

    // Whether the account may do anything at the till: any one of the rights above.
    static bool anyTillRight(const PermissionTest& test);

    // Nothing when the test grants the action's right; else the refusal, naming the missing right
    // (translated). A holder used on its own, without a test, refuses nothing.
    static std::optional<QString> refusal(const PermissionTest& test, Action action);
};
