/*
 * Maps each till action to one module and action pair and puts that pair to the session's
 * permission test. rightFor holds the mapping, and both questions, whether the account may do
 * anything at the till and why an action is refused, go through it. The two differ without a test:
 * anyTillRight then answers false, while refusal refuses nothing.
 */
#include "providers/till_rights.h"

#include "core/localization/app_language.h"
#include "core/shell/permission_modules.h"

namespace {

const QString salesModule = QStringLiteral("sales");
const QString cashRegisterModule = QStringLiteral("cash_register");

// What the refusal says the account may not do.
QString deniedText(TillRights::Action action) {
    // These are the untranslated texts; refusal passes them to Lang::translate.
    switch (action) {
    case TillRights::Action::sell:
        return QStringLiteral("You don't have permission to make sales.");
    case TillRights::Action::startShift:
        return QStringLiteral("You don't have permission to start a shift.");
    case TillRights::Action::closeShift:
        return QStringLiteral("You don't have permission to close a shift.");
    case TillRights::Action::cashEntry:
        return QStringLiteral("You don't have permission to record cash in or out.");
    }
    return QString();
}

} // namespace

TillRights::Right TillRights::rightFor(Action action) {
    switch (action) {
    case Action::sell:
        return {salesModule, QStringLiteral("add")};
    case Action::startShift:
    case Action::cashEntry:
        return {cashRegisterModule, QStringLiteral("add")};
    case Action::closeShift:
        return {cashRegisterModule, QStringLiteral("edit")};
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return {};
}

bool TillRights::anyTillRight(const PermissionTest& test) {
    if (!test) {
        return false;
    }
    // The actions are listed by hand, so a new one has to be added here as well as in rightFor and
    // deniedText.
    for (const Action action : {Action::sell, Action::startShift, Action::closeShift, Action::cashEntry}) {
        const Right right = rightFor(action);
        if (test(right.module, right.action)) {
            return true;
        }
    }
    return false;
}

std::optional<QString> TillRights::refusal(const PermissionTest& test, Action action) {
    if (!test) {
        return std::nullopt;
    }
    const Right right = rightFor(action);
    if (test(right.module, right.action)) {
        return std::nullopt;
    }
    // Named as the users screen's permission matrix shows them: "Missing right: Sales (Add).", in the
    // window's language.
    return Lang::translate(deniedText(action)) + QLatin1Char(' ') +
           Lang::translate(QStringLiteral("Missing right: %1 (%2)."))
               .arg(PermissionModules::shownName(right.module), PermissionModules::shownAction(right.action));
}
