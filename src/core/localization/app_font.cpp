#include "core/localization/app_font.h"

#include <QGuiApplication>
#include <QLocale>

const QStringList& AppFont::urduFamilies() {
    static const QStringList families{QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic"),
                                      QStringLiteral("Noto Nastaliq Urdu")};
    return families;
}

QStringList AppFont::familiesFor(AppLanguage language, const QString& baseFamily) {
    QStringList families{baseFamily};
    if (language == AppLanguage::ur) {
        // Latin parts (names, digits) keep the base face; the Arabic script falls to the next family.
        families += urduFamilies();
    }
    return families;
}

QFont AppFont::fontFor(AppLanguage language, const QFont& base) {
    QFont font = base;
    font.setFamilies(familiesFor(language, base.family()));
    return font;
}

void AppFont::apply(AppLanguage language) {
    static const QFont baseFont = QGuiApplication::font();
    QGuiApplication::setFont(fontFor(language, baseFont));
    QLocale::setDefault(QLocale(Lang::code(language)));
    // Urdu texts are laid out left to right like the English ones.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}
