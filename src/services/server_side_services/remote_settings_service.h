#pragma once

#include "models/settings.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The account server's copy of the shop's settings, read whole and written one section at a time.
// The four saves answer true for status 200 and false for any other; time-outs and transport errors
// reach the caller.
class RemoteSettingsService {
public:
    // GET /settings. Raises "Failed to fetch settings" on any status but 200; answers nothing when the
    // body is not a settings object that Settings::fromMap can read.
    static QCoro::Task<std::optional<Settings>> getSettings(QString token);
    // A multipart form of the eight business texts (empty text for an empty field); the logo stays on
    // this computer.
    static QCoro::Task<bool> saveBusiness(Settings settings, QString token);
    static QCoro::Task<bool> saveReceipt(Settings settings, QString token);
    static QCoro::Task<bool> saveTax(Settings settings, QString token);
    // currentPin: the PIN in force before the change; sent as JSON null when not given.
    static QCoro::Task<bool> saveSecurity(Settings settings, QString token,
                                          std::optional<QString> currentPin = std::nullopt);
};
