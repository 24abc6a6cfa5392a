#pragma once

#include <QString>
#include <functional>
#include <optional>

// Decides whether a named route may be opened. Every route past the way in (sign-in, registration,
// password recovery) needs a signed-in user, and a route that belongs to a module also that user's
// view right for it and the further right the route names, if any. Both tests come from the session
// holder, connected by the root.
class NavigationGuard {
public:
    using PermissionTest = std::function<bool(const QString& module, const QString& action)>;
    using SessionTest = std::function<bool()>;

    static inline const QString refusalMessage =
        QStringLiteral("You don't have permission to access this module.");
    static inline const QString signInMessage = QStringLiteral("Session expired. Please sign in.");

    void setPermissionTest(PermissionTest test) { _test = std::move(test); }
    bool hasPermissionTest() const { return static_cast<bool>(_test); }
    // Whether someone is signed in at the moment of the check.
    void setSessionTest(SessionTest test) { _session = std::move(test); }

    // Nothing when the route may be opened; otherwise the (English) refusal message. Without a session
    // test only the way in opens; without a permission test no module route does.
    std::optional<QString> check(const QString& routeName) const;

private:
    PermissionTest _test;
    SessionTest _session;
};
