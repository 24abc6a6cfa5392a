#pragma once

#include "core/shell/navigation_guard.h"

#include <QHash>
#include <QStackedWidget>
#include <QVariantMap>
#include <functional>

// Builds a new screen for a route inside the parent given (the navigator: a screen built in place
// is not styled a second time when it is placed); every push gets a fresh one.
using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

// The page area of the window: a stack of screens, the top one shown. Named routes build their
// screen from the route table and pass the guard first; screens built by the caller (the PIN lock,
// a product to edit) are placed as they are. Pages taken off the stack are deleted once control
// returns to the event loop, so a screen may navigate away from inside its own handlers.
class AppNavigator : public QStackedWidget {
    Q_OBJECT
public:
    explicit AppNavigator(QWidget* parent = nullptr);

    void setRoutes(const QHash<QString, ScreenFactory>& routes);
    void addRoute(const QString& name, ScreenFactory factory);
    bool hasRoute(const QString& name) const { return _routes.contains(name); }

    // The tests behind the guard: (module, action) -> allowed, and whether someone is signed in.
    void setPermissionTest(NavigationGuard::PermissionTest test);
    void setSessionTest(NavigationGuard::SessionTest test);
    const NavigationGuard& guard() const { return _guard; }

    // Named moves: each returns the new screen, or nothing when the name is unknown or the guard
    // refused (a warning toast then says so and the current screen stays).
    QWidget* pushNamed(const QString& name, const QVariantMap& arguments = {});
    QWidget* pushReplacementNamed(const QString& name, const QVariantMap& arguments = {});
    QWidget* pushNamedAndRemoveAll(const QString& name, const QVariantMap& arguments = {});

    // Moves with a screen the caller built; no guard. The navigator takes ownership.
    void push(QWidget* page);
    void pushReplacement(QWidget* page);
    void pushAndRemoveAll(QWidget* page);

    bool canPop() const { return count() > 1; }
    // Removes the top screen and shows the one beneath; the last screen stays.
    bool pop();

    int depth() const { return count(); }
    QWidget* currentPage() const { return currentWidget(); }
    QString currentRouteName() const;

    // The route name a page was opened by (empty for a screen placed directly) and the arguments
    // given with the push.
    static QString routeNameOf(const QWidget* page);
    static QVariantMap argumentsOf(const QWidget* page);

    // The navigator that shows a widget (the nearest one among its parents), or nothing.
    static AppNavigator* of(const QWidget* widget);

signals:
    void navigated(const QString& routeName);
    void refused(const QString& routeName, const QString& message);

private:
    enum class Mode { push, replace, removeAll };

    QWidget* openNamed(const QString& name, const QVariantMap& arguments, Mode mode);
    void place(QWidget* page, Mode mode);
    void discard(QWidget* page);

    QHash<QString, ScreenFactory> _routes;
    NavigationGuard _guard;
};
