#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Sets the process's local time zone (TZ) for as long as it lives, then puts back the one before.
namespace test_support {

class LocalZoneOverride {
public:
    explicit LocalZoneOverride(const char* zone)
        : _saved(qgetenv("TZ"))
        , _hadZone(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZoneOverride() {
        if (_hadZone) {
            qputenv("TZ", _saved);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalZoneOverride(const LocalZoneOverride&) = delete;
    LocalZoneOverride& operator=(const LocalZoneOverride&) = delete;

private:
    QByteArray _saved;
    bool _hadZone;
};

} // namespace test_support

using test_support::LocalZoneOverride;
