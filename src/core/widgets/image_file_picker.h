#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Lets the user choose one picture file for a photo. The chosen file must pass the picture rule
// (PictureFile: a JPEG or PNG of at most 2 MB on this computer); one that does not is refused with
// an error toast that says why. Nothing is copied: the caller keeps the path.
class ImageFilePicker {
public:
    // The file dialog itself; tests put a chooser of their own in its place.
    using Chooser = std::function<std::optional<QString>(QWidget* parent)>;

    // Runs accepted with the path of an accepted file; nothing happens when the user cancels. A
    // failing chooser shows "Failed to pick image: " and the cause.
    static void pickPicture(QWidget* context, const std::function<void(const QString&)>& accepted);
    // Only the choice: the chosen path, unchecked, or nothing when the user cancels; raises when the
    // chooser cannot be shown. For callers that refuse a file in words of their own.
    static std::optional<QString> choose(QWidget* parent);
    // The choice of a picture for the shop's logo, which the caller converts itself: the dialog lists
    // "Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp)"; no rule is applied to the file. The chooser a
    // test set answers here too.
    static std::optional<QString> chooseLogo(QWidget* parent);

    // Replaces the system's dialog; an empty chooser brings it back.
    static void setChooser(Chooser chooser);

private:
    static std::optional<QString> chooseWithDialog(QWidget* parent, const QString& filter);
};
