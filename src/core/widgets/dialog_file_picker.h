#pragma once

#include "core/documents/file_picker.h"

// The system's open-file dialog, in front of the program's active window.
class DialogFilePicker : public FilePicker {
public:
    std::optional<QString> pickFile(const QString& extension) override;
};
