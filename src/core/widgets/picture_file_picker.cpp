/*
 * Answers the path of one picture: a chooser set through setChooser replies in full, otherwise the
 * system's dialog does, and the empty path it gives on cancel becomes nothing.
 */
#include "core/widgets/picture_file_picker.h"

#include "core/localization/app_language.h"

#include <QFileDialog>

namespace {
// Held in a function-local static, so it is built on first use and starts empty, which means the
// system's dialog.
PictureFilePicker::Chooser& replacedChooser() {
    static PictureFilePicker::Chooser chooser;
    return chooser;
}
} // namespace

std::optional<QString> PictureFilePicker::pick(QWidget* parent) {
    if (replacedChooser()) {
        return replacedChooser()(parent);
    }
    const QString path = QFileDialog::getOpenFileName(parent, Lang::translate(QStringLiteral("Upload Image")), QString(),
                                                      QStringLiteral("Images (*.jpg *.jpeg *.png)"));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

void PictureFilePicker::setChooser(Chooser chooser) {
    replacedChooser() = std::move(chooser);
}
