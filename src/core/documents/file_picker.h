#pragma once

#include <QString>
#include <memory>
#include <optional>

// Lets the user choose one file. The program shows the system's open-file dialog; tests and tools
// put a picker of their own in its place.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // The chosen file's path, or nothing when the user cancels. The list shows the files whose name
    // ends in "." and the extension. Raises AppError when the dialog cannot be shown.
    virtual std::optional<QString> pickFile(const QString& extension) = 0;
};
