#pragma once

#include <QHash>
#include <QString>

// The interface languages, in the order the settings list them.
enum class AppLanguage { en, ur };

// Turns the English texts the screens are written with into the chosen language. Screens pass every
// text through translate() when they build; only the locale holder changes the current language.
class Lang {
public:
    static AppLanguage current();
    static void setCurrent(AppLanguage language);

    // The Urdu text of an English text while Urdu is chosen; the text itself in English, and for any
    // text the table does not hold (product names, numbers, a key with a different blank).
    static QString translate(const QString& text);

    // The English-to-Urdu table, read once from the program's resources.
    static const QHash<QString, QString>& urduTable();

    // "en" or "ur".
    static QString code(AppLanguage language);
    // "ur" gives Urdu; anything else, also nothing, gives English.
    static AppLanguage fromCode(const QString& code);

private:
    static AppLanguage _current;
};
