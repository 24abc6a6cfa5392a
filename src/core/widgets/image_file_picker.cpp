/*
 * Gets a picture path from the replacement chooser if one is set, otherwise from the system's
 * dialog. The chooser is shared by the whole program. The bare choices hand the path back as it
 * is, while pickPicture() also checks it, reports refusals and calls back.
 */
#include "core/widgets/image_file_picker.h"

#include "core/app_error.h"
#include "core/localization/app_language.h"
#include "core/picture_file.h"
#include "core/widgets/app_notifier.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace {
// Made on first use and empty at first, which choose() and chooseLogo() read as "use the dialog".
ImageFilePicker::Chooser& imageChooser() {
    static ImageFilePicker::Chooser chooser;
    return chooser;
}
} // namespace

void ImageFilePicker::setChooser(Chooser chooser) {
    imageChooser() = std::move(chooser);
}

std::optional<QString> ImageFilePicker::chooseWithDialog(QWidget* parent, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(
        parent, Lang::translate(QStringLiteral("Choose a picture")),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> ImageFilePicker::choose(QWidget* parent) {
    if (imageChooser()) {
        return imageChooser()(parent);
    }
    return chooseWithDialog(
        parent, QStringLiteral("%1 (*.png *.jpg *.jpeg)").arg(Lang::translate(QStringLiteral("Pictures"))));
}

std::optional<QString> ImageFilePicker::chooseLogo(QWidget* parent) {
    if (imageChooser()) {
        return imageChooser()(parent);
    }
    // The dialog's patterns are separated by blanks.
    return chooseWithDialog(parent, QStringLiteral("%1 (*.bmp *.gif *.jpeg *.jpg *.png *.webp)")
                                        .arg(Lang::translate(QStringLiteral("Images"))));
}

void ImageFilePicker::pickPicture(QWidget* context, const std::function<void(const QString&)>& accepted) {
    // The dialog runs an event loop of its own, in which the context may be deleted; the guard
    // then turns null, and neither a toast nor the callback is run for it.
    QPointer<QWidget> guard(context);
    std::optional<QString> path;
    try {
        path = choose(context);
    } catch (const std::exception& error) {
        if (guard) {
            AppNotifier::error(context,
                               QStringLiteral("Failed to pick image: ") + AppError::messageOf(error));
        }
        return;
    }
    // A null context ends here too, whatever was chosen.
    if (!guard || !path) {
        return;
    }
    const PictureFile::Check check = PictureFile::check(*path);
    if (check != PictureFile::Check::usable) {
        AppNotifier::error(context, Lang::translate(PictureFile::refusalText(check)));
        return;
    }
    // Outside the try block: an exception from the callback is not reported as a failed pick.
    accepted(*path);
}
