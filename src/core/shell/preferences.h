#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// The plain key-value preferences of this computer (signed-in user, language, switches). Never holds
// a secret: those go to the secure store.
class Preferences {
public:
    static Preferences& instance();

    // The file the preferences live in: "preferences.ini" in the configuration folder unless a test
    // or tool chose another.
    static QString defaultFilePath();
    void useFile(const QString& path);

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    QString string(const QString& key) const;
    bool contains(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Forgets every preference.
    void clear();
    void sync();

private:
    Preferences() = default;
    QSettings& settings() const;

    mutable std::unique_ptr<QSettings> _settings;
};
