/*
 * Wraps one settings file behind a shared instance. The file is opened on first use, and each
 * change is written out at once, after which the file is made private again.
 */
#include "core/shell/preferences.h"

#include "core/security/private_files.h"

#include <QDir>
#include <QStandardPaths>

Preferences& Preferences::instance() {
    static Preferences preferences;
    return preferences;
}

QString Preferences::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("preferences.ini"));
}

void Preferences::useFile(const QString& path) {
    // Replaces any settings object already open, so later reads and writes go to the new path.
    _settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Opens the default file unless useFile came first. The pointer is mutable so that const readers
// can open it too.
QSettings& Preferences::settings() const {
    if (!_settings) {
        _settings = std::make_unique<QSettings>(defaultFilePath(), QSettings::IniFormat);
    }
    return *_settings;
}

QVariant Preferences::value(const QString& key, const QVariant& fallback) const {
    return settings().value(key, fallback);
}

QString Preferences::string(const QString& key) const {
    // A missing key gives an empty string, the same as a stored empty one; contains tells them
    // apart.
    return settings().value(key).toString();
}

bool Preferences::contains(const QString& key) const {
    return settings().contains(key);
}

void Preferences::setValue(const QString& key, const QVariant& value) {
    settings().setValue(key, value);
    sync();
}

void Preferences::remove(const QString& key) {
    settings().remove(key);
    sync();
}

void Preferences::clear() {
    settings().clear();
    sync();
}

void Preferences::sync() {
    // Writing comes first, since it may create or replace the file whose access is then
    // restricted.
    settings().sync();
    // A new file, or one rewritten by replacement, is the user's alone like the one before.
    PrivateFiles::keepFilePrivate(settings().fileName());
}
