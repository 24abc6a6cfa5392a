/*
 * Holds the current language and swaps English texts for Urdu ones by looking them up in a table.
 * The table is loaded from JSON at the first call of urduTable() and kept until the program ends;
 * translate() does not touch it while English is chosen.
 */
#include "core/localization/app_language.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

AppLanguage Lang::_current = AppLanguage::en;

// The table lives in the resources of this static library; naming its initialiser here keeps the
// linker from dropping it. (Outside any namespace, as the resource initialiser is declared there.)
static void initTranslationResources() {
    Q_INIT_RESOURCE(translations);
}

namespace {

QHash<QString, QString> loadUrduTable() {
    // Must come before the file is opened: the path below can be found only once the resources are
    // registered.
    initTranslationResources();
    QHash<QString, QString> table;
    QFile file(QStringLiteral(":/core/translations_ur.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Urdu texts missing from the program's resources";
        // The empty table is kept like a full one: loading is not tried again, and translate()
        // gives the English texts back.
        return table;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "Urdu texts unreadable: " + error.errorString();
        return table;
    }
    const QJsonObject object = document.object();
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        // toString() gives an empty text for a value that is not a string.
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

} // namespace

AppLanguage Lang::current() {
    return _current;
}

void Lang::setCurrent(AppLanguage language) {
    _current = language;
}

const QHash<QString, QString>& Lang::urduTable() {
    static const QHash<QString, QString> table = loadUrduTable();
    return table;
}

QString Lang::translate(const QString& text) {
    if (_current != AppLanguage::ur) {
        return text;
    }
    const QHash<QString, QString>& table = urduTable();
    const auto found = table.constFind(text);
    return found == table.constEnd() ? text : found.value();
}

QString Lang::code(AppLanguage language) {
    return language == AppLanguage::ur ? QStringLiteral("ur") : QStringLiteral("en");
}

AppLanguage Lang::fromCode(const QString& code) {
    return code == QLatin1String("ur") ? AppLanguage::ur : AppLanguage::en;
}
