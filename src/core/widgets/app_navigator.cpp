/*
 * Keeps a stack of screens whose last widget is the top one. Opening by name looks up the route's
 * factory, asks the guard, builds the page and stamps it with its name and arguments; a ready-made
 * page skips those steps. Both ways end in place(), which shows the new page and discards those it
 * replaces, while pop() goes back one page.
 */
#include "core/widgets/app_navigator.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_notifier.h"

#include <QDebug>

namespace {

const char* const routeNameProperty = "vazurirRouteName";
const char* const routeArgumentsProperty = "vazurirRouteArguments";

} // namespace

AppNavigator::AppNavigator(QWidget* parent)
    : QStackedWidget(parent) {
    setObjectName(QStringLiteral("appNavigator"));
}

void AppNavigator::setRoutes(const QHash<QString, ScreenFactory>& routes) {
    for (auto it = routes.begin(); it != routes.end(); ++it) {
        addRoute(it.key(), it.value());
    }
}

// A name registered again takes the later factory.
void AppNavigator::addRoute(const QString& name, ScreenFactory factory) {
    _routes.insert(name, std::move(factory));
}

void AppNavigator::setPermissionTest(NavigationGuard::PermissionTest test) {
    _guard.setPermissionTest(std::move(test));
}

void AppNavigator::setSessionTest(NavigationGuard::SessionTest test) {
    _guard.setSessionTest(std::move(test));
}

QWidget* AppNavigator::pushNamed(const QString& name, const QVariantMap& arguments) {
    return openNamed(name, arguments, Mode::push);
}

QWidget* AppNavigator::pushReplacementNamed(const QString& name, const QVariantMap& arguments) {
    return openNamed(name, arguments, Mode::replace);
}

QWidget* AppNavigator::pushNamedAndRemoveAll(const QString& name, const QVariantMap& arguments) {
    return openNamed(name, arguments, Mode::removeAll);
}

void AppNavigator::push(QWidget* page) {
    place(page, Mode::push);
}

void AppNavigator::pushReplacement(QWidget* page) {
    place(page, Mode::replace);
}

void AppNavigator::pushAndRemoveAll(QWidget* page) {
    place(page, Mode::removeAll);
}

QWidget* AppNavigator::openNamed(const QString& name, const QVariantMap& arguments, Mode mode) {
    const auto factory = _routes.constFind(name);
    // An empty factory is treated like an unknown name, so it is never called.
    if (factory == _routes.constEnd() || !factory.value()) {
        qWarning().noquote() << "No screen is registered for the route " + name;
        return nullptr;
    }
    // The guard is asked before the factory runs, so a refused screen is not even built.
    if (const std::optional<QString> refusal = _guard.check(name)) {
        qInfo().noquote() << "Route refused without permission: " + name;
        AppNotifier::warning(this, Lang::translate(*refusal));
        emit refused(name, *refusal);
        return nullptr;
    }
    QWidget* page = factory.value()(this);
    if (!page) {
        qWarning().noquote() << "The route " + name + " built no screen";
        return nullptr;
    }
    // Stamped before place(), which reads the name back from the page to emit navigated.
    page->setProperty(routeNameProperty, name);
    page->setProperty(routeArgumentsProperty, arguments);
    place(page, mode);
    return page;
}

void AppNavigator::place(QWidget* page, Mode mode) {
    if (!page) {
        return;
    }
    // Gathered before the new page is added, so that it is not among them. With A, B and C open
    // and C current, replace gathers C, removeAll gathers all three and push none.
    QList<QWidget*> leaving;
    if (mode == Mode::replace && count() > 0) {
        leaving.append(currentWidget());
    } else if (mode == Mode::removeAll) {
        for (int i = 0; i < count(); ++i) {
            leaving.append(widget(i));
        }
    }
    addWidget(page);
    // The new page becomes current before the old ones go; removing the current page first would
    // make the stack show another one in between.
    setCurrentWidget(page);
    for (QWidget* old : leaving) {
        discard(old);
    }
    emit navigated(routeNameOf(page));
}

bool AppNavigator::pop() {
    if (!canPop()) {
        return false;
    }
    QWidget* top = widget(count() - 1);
    // With three pages, index 1 is shown before the page at index 2 is removed.
    setCurrentIndex(count() - 2);
    discard(top);
    emit navigated(routeNameOf(currentWidget()));
    return true;
}

void AppNavigator::discard(QWidget* page) {
    if (!page) {
        return;
    }
    // Removal leaves the page alive as a child of the stack. Deletion waits for the event loop
    // because the call may come from a slot of that very page.
    removeWidget(page);
    page->hide();
    page->deleteLater();
}

QString AppNavigator::currentRouteName() const {
    return routeNameOf(currentWidget());
}

// Empty for a null page and for one without the property, such as a page handed straight to
// push().
QString AppNavigator::routeNameOf(const QWidget* page) {
    return page ? page->property(routeNameProperty).toString() : QString();
}

QVariantMap AppNavigator::argumentsOf(const QWidget* page) {
    return page ? page->property(routeArgumentsProperty).toMap() : QVariantMap();
}

// The search starts at the parent, so a navigator passed in finds the one around it, not itself.
AppNavigator* AppNavigator::of(const QWidget* widget) {
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent;
         parent = parent->parentWidget()) {
        if (auto* navigator = qobject_cast<AppNavigator*>(parent)) {
            return navigator;
        }
    }
    return nullptr;
}
