/*
 * Keeps the held language, the current one of Lang and the saved preference in step. load() goes
 * from the preference to Lang, setLanguage() from the choice to both, and each signals last, so
 * listeners find the new language in place.
 */
#include "providers/locale_provider.h"

#include "core/shell/preferences.h"

LocaleProvider::LocaleProvider(QObject* parent)
    : QObject(parent) {}

QLocale LocaleProvider::locale() const {
    return QLocale(Lang::code(_language));
}

void LocaleProvider::load() {
    const QString saved = Preferences::instance().string(QString::fromLatin1(preferenceKey));
    _language = Lang::fromCode(saved);
    Lang::setCurrent(_language);
    emit changed();
}

void LocaleProvider::setLanguage(AppLanguage language) {
    if (language == _language) {
        return;
    }
    _language = language;
    Lang::setCurrent(language);
    Preferences::instance().setValue(QString::fromLatin1(preferenceKey), Lang::code(language));
    emit changed();
}
