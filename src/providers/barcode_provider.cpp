#include "providers/barcode_provider.h"

#include "providers/settings_provider.h"

BarcodeProvider::BarcodeProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}

void BarcodeProvider::updateSettings(SettingsProvider* settings) {
    _settings = settings;
    readCompanyName();
    emit changed();
}

void BarcodeProvider::readCompanyName() {
    QString name;
    if (_settings && _settings->settings() && _settings->settings()->companyName) {
        name = _settings->settings()->companyName->trimmed();
    }
    // Labels always carry a name: the shop's own once the business details are set.
    _companyName = name.isEmpty() ? QString::fromLatin1(defaultCompanyName) : name;
}
