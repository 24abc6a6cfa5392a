#pragma once

#include "core/shell/app_error.h"
#include "core/documents/file_picker.h"

#include <QString>
#include <optional>

// Hands an import the file a test wrote, or nothing (a cancelled dialog), or a failing dialog.
class ScriptedFilePicker : public FilePicker {
public:
    std::optional<QString> path;
    bool broken = false;
    std::optional<QString> pickFile(const QString& extension) override {
        if (extension != QLatin1String("csv")) {
            throw AppError(QStringLiteral("asked for ") + extension);
        }
        if (broken) {
            throw AppError(QStringLiteral("no display"));
        }
        return path;
    }
};
