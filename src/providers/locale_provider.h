#pragma once

#include "core/localization/app_language.h"

#include <QLocale>
#include <QObject>

// Remembers the interface language under "app_language" and tells the root which locale to use.
// Created with English; load() then reads the saved choice.
class LocaleProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* preferenceKey = "app_language";

    explicit LocaleProvider(QObject* parent = nullptr);

    AppLanguage language() const { return _language; }
    // "ur" while Urdu is chosen, "en" otherwise.
    QLocale locale() const;

    // Reads the saved language ("ur" gives Urdu, anything else English), makes it current and notifies.
    void load();
    // Makes the language current, saves it and notifies; choosing the current language does nothing.
    void setLanguage(AppLanguage language);

signals:
    void changed();

private:
    AppLanguage _language = AppLanguage::en;
};
