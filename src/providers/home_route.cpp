/*
 * Picks the landing screen of an account by trying the rules of its role in order and returning at
 * the first that fits. Rights are asked through the test passed in, and a refusal is translated
 * when it is made, so its text stays in the language current at that moment.
 */
#include "providers/home_route.h"

#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/shell/permission_modules.h"

namespace {

const QString viewAction = QStringLiteral("view");

// The first screen of the rights matrix's modules that the account may view; empty when none.
QString firstViewableScreen(const TillRights::PermissionTest& test) {
    // The order of the modules decides, not that of the route table; a viewable module without a
    // fitting route is passed over for the next.
    for (const QString& module : PermissionModules::keys()) {
        if (!test(module, viewAction)) {
            continue;
        }
        for (const AppRoute& route : AppRoutes::table()) {
            // Only the view right was tested, so routes that name an action do not count.
            if (route.module == module && !route.action) {
                return route.name;
            }
        }
    }
    return QString();
}

} // namespace

HomeRoute HomeRoute::of(const QString& role, const TillRights::PermissionTest& test) {
    if (role == QLatin1String("owner")) {
        return {AppRoutes::dashboard, std::nullopt};
    }
    const bool atTheTill = TillRights::anyTillRight(test);
    if (role == QLatin1String("admin")) {
        // Calling an empty std::function throws, so the test is checked before it is used.
        if (test && test(QStringLiteral("dashboard"), viewAction)) {
            return {AppRoutes::dashboard, std::nullopt};
        }
        if (atTheTill) {
            return {AppRoutes::pos, std::nullopt};
        }
        const QString screen = test ? firstViewableScreen(test) : QString();
        if (!screen.isEmpty()) {
            return {screen, std::nullopt};
        }
        return {QString(), Lang::translate(QString::fromUtf8(noRightsHereMessage))};
    }
    if (role == QLatin1String("staff")) {
        if (atTheTill) {
            return {AppRoutes::pos, std::nullopt};
        }
        return {QString(), Lang::translate(QString::fromUtf8(noTillRightsHereMessage))};
    }
    return {};
}
