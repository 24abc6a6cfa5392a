#include "providers/product_provider.h"

#include "providers/settings_provider.h"

ProductProvider::ProductProvider(SettingsProvider* settings, QObject* parent)
    : QObject(parent)
    , _settings(settings) {}
