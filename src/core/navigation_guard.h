#pragma once

#include <QString>
#include <functional>
#include <optional>

// Decides whether a named route may be opened: a route that belongs to a module needs the signed-in
// user's view right for it, and the further right the route names, if any. The test itself comes from the
// session holder, connected by the root.
class NavigationGuard {
public:
    using PermissionTest = std::function<bool(const QString& module, const QString& action)>;

    static inline const QString refusalMessage =
        QStringLiteral("You don't have permission to access this module.");

    void setPermissionTest(PermissionTest test) { _test = std::move(test); }
    bool hasPermissionTest() const { return static_cast<bool>(_test); }

    // Nothing when the route may be opened; otherwise the (English) refusal message. Without a
    // permission test every module route is refused.
    std::optional<QString> check(const QString& routeName) const;

private:
    PermissionTest _test;
};
