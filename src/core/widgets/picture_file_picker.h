#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Lets the user choose one picture file (the system's open-file dialog, showing JPEG and PNG files).
// Tests and tools put a chooser of their own in its place.
class PictureFilePicker {
public:
    // The chosen path, or nothing when the user cancels. A chooser may raise when it cannot be shown.
    using Chooser = std::function<std::optional<QString>(QWidget* parent)>;

    static std::optional<QString> pick(QWidget* parent);
    // Replaces the system's dialog; an empty chooser brings it back.
    static void setChooser(Chooser chooser);
};
