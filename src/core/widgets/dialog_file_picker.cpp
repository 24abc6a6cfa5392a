/*
 * Asks for one file with a blocking dialog and turns a cancelled choice, an empty path, into no
 * value.
 */
#include "core/widgets/dialog_file_picker.h"

#include "core/localization/app_language.h"

#include <QApplication>
#include <QFileDialog>

std::optional<QString> DialogFilePicker::pickFile(const QString& extension) {
    // The extension comes without a dot: "pdf" gives "PDF (*.pdf)".
    const QString filter = extension.toUpper() + QStringLiteral(" (*.") + extension + QLatin1Char(')');
    const QString path = QFileDialog::getOpenFileName(
        QApplication::activeWindow(), Lang::translate(QStringLiteral("Choose a file")), QString(), filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}
