/*
 * Translates between the words for modules and rights and the flags and titles that stand for
 * them. The key list fixes the order of the empty matrix, whose rows are then read and changed by
 * action word. Shown names are built from the keys themselves and then translated.
 */
#include "core/shell/permission_modules.h"

#include "core/localization/app_language.h"

bool ModuleAccess::allows(const QString& action) const {
    if (action == QLatin1String("view")) {
        return canView;
    }
    if (action == QLatin1String("add")) {
        return canAdd;
    }
    if (action == QLatin1String("edit")) {
        return canEdit;
    }
    if (action == QLatin1String("delete")) {
        return canDelete;
    }
    return false;
}

// An unknown word changes nothing, matching allows, which answers false for it. The rights are
// independent: granting "edit" does not grant "view".
void ModuleAccess::set(const QString& action, bool on) {
    if (action == QLatin1String("view")) {
        canView = on;
    } else if (action == QLatin1String("add")) {
        canAdd = on;
    } else if (action == QLatin1String("edit")) {
        canEdit = on;
    } else if (action == QLatin1String("delete")) {
        canDelete = on;
    }
}

const QStringList& PermissionModules::keys() {
    static const QStringList modules{
        QStringLiteral("dashboard"),  QStringLiteral("products"),      QStringLiteral("purchases"),
        QStringLiteral("low_stocks"), QStringLiteral("category"),      QStringLiteral("barcode"),
        QStringLiteral("sales"),      QStringLiteral("customers"),     QStringLiteral("suppliers"),
        QStringLiteral("employees"),  QStringLiteral("cash_register"), QStringLiteral("users"),
        QStringLiteral("settings"),   QStringLiteral("reports")};
    return modules;
}

const QStringList& PermissionModules::actions() {
    static const QStringList words{QStringLiteral("view"), QStringLiteral("add"), QStringLiteral("edit"),
                                   QStringLiteral("delete")};
    return words;
}

PermissionMatrix PermissionModules::emptyMatrix() {
    PermissionMatrix matrix;
    for (const QString& module : keys()) {
        // Only the module is given; the four flags take their default of false.
        matrix.append(ModuleAccess{module});
    }
    return matrix;
}

QString PermissionModules::titleOf(const QString& module) {
    // Empty parts are dropped, so a doubled or trailing underscore adds no extra space to the
    // title.
    QStringList words = module.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString& word : words) {
        // Only the first letter changes: "low_stocks" becomes "low" and "stocks", then "Low
        // Stocks".
        word = word.left(1).toUpper() + word.mid(1);
    }
    return words.join(QLatin1Char(' '));
}

QString PermissionModules::shownName(const QString& module) {
    // The English title is the text looked up for translation, so a change to a key or to titleOf
    // also changes what the translation table must contain.
    return Lang::translate(titleOf(module));
}

QString PermissionModules::shownAction(const QString& action) {
    return Lang::translate(action.left(1).toUpper() + action.mid(1));
}
