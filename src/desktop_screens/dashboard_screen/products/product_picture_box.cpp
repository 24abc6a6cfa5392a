/*
 * Keeps one optional picture path and makes the frame and the red cross follow it. Choosing and
 * removing both end in setPath, which stores the path, redraws through showPath and then emits
 * pathChanged. pickImage checks a chosen file first, while a path handed straight to setPath is
 * stored as it comes, and showPath falls back to an icon when no thumbnail results. The
 * constructor calls showPath directly, so building the box emits nothing.
 */
#include "desktop_screens/dashboard_screen/products/product_picture_box.h"

#include "core/shell/app_error.h"
#include "core/localization/app_language.h"
#include "core/documents/picture_file.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/image_file_picker.h"
#include "core/widgets/thumbnail_cache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString pictureText(const char* text) {
    return Lang::translate(QString::fromUtf8(text));
}
} // namespace

// The cross is a child of _frame, so _frame must be initialised before it; the class declares the
// two in that order, and that order decides, not this list.
ProductPictureBox::ProductPictureBox(QWidget* parent)
    : QFrame(parent)
    , _frame(new QLabel(this))
    , _upload(new QPushButton(pictureText("Upload Image"), this))
    , _remove(new QToolButton(_frame)) {
    setObjectName(QStringLiteral("productPictureBox"));
    setProperty("role", "card");
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(24), scale.h(20), scale.w(24), scale.h(20));
    column->setSpacing(scale.h(12));
    auto* title = new QLabel(pictureText("Product Image"), this);
    title->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 700;").arg(scale.font(18)));
    column->addWidget(title);

    auto* row = new QHBoxLayout;
    row->setSpacing(scale.w(16));
    _frame->setObjectName(QStringLiteral("pictureFrame"));
    _frame->setFixedSize(scale.r(100), scale.r(100));
    _frame->setAlignment(Qt::AlignCenter);
    // The selector names the frame's object name, which keeps the dashed border and background off
    // the cross inside it. Renaming the object without the selector would lose the style.
    _frame->setStyleSheet(QStringLiteral("QLabel#pictureFrame { background: #F4F7FA; border: 1px dashed #CBD5E1; "
                                         "border-radius: %1px; color: #64748B; font-size: %2px; }")
                              .arg(scale.r(10))
                              .arg(scale.font(12)));
    _remove->setObjectName(QStringLiteral("removePicture"));
    _remove->setIcon(AppIcons::icon(QStringLiteral("close"), Qt::white));
    _remove->setCursor(Qt::PointingHandCursor);
    const int cross = scale.r(22);
    _remove->setFixedSize(cross, cross);
    _remove->setIconSize(QSize(cross * 2 / 3, cross * 2 / 3));
    _remove->setStyleSheet(QStringLiteral("QToolButton { background: #DC2626; border: none; border-radius: %1px; }")
                               .arg(cross / 2));
    // No layout places the cross, so it is moved by hand, after both fixed sizes are set because
    // the sum reads the frame's width. With a frame of 100 and a cross of 22 it lands at x = 76,
    // two pixels from the right and top edges.
    _remove->move(_frame->width() - cross - 2, 2);
    row->addWidget(_frame);
    _upload->setObjectName(QStringLiteral("uploadImageButton"));
    _upload->setIcon(AppIcons::icon(QStringLiteral("cloud_upload"), AppTheme::primary()));
    _upload->setCursor(Qt::PointingHandCursor);
    row->addWidget(_upload, 0, Qt::AlignVCenter);
    row->addStretch();
    column->addLayout(row);
    auto* hint = new QLabel(pictureText("JPEG, PNG up to 2 MB"), this);
    hint->setProperty("role", "caption");
    column->addWidget(hint);

    connect(_upload, &QPushButton::clicked, this, &ProductPictureBox::pickImage);
    connect(_remove, &QToolButton::clicked, this, &ProductPictureBox::removeImage);
    showPath();
}

// The signal comes last, so a listener reading path() or showsPicture() sees the new state. It is
// sent even when the path is unchanged; a listener that calls setPath again would therefore loop.
void ProductPictureBox::setPath(const std::optional<QString>& path) {
    _path = path;
    showPath();
    emit pathChanged();
}

void ProductPictureBox::showPath() {
    const QPixmap picture = _path ? ThumbnailCache::thumbnail(*_path, _frame->width()) : QPixmap();
    _showsPicture = !picture.isNull();
    if (_showsPicture) {
        _frame->setPixmap(picture);
    } else if (_path) {
        // A path that cannot be shown here (missing, too large, from the server).
        _frame->setPixmap(AppIcons::pixmap(QStringLiteral("image"), AppTheme::textMuted(), _frame->width() / 2));
    } else {
        _frame->setPixmap(QPixmap());
        _frame->setText(QStringLiteral("+\n") + pictureText("Add Image"));
    }
    // The cross depends on the path, not on the picture, so a path that cannot be shown can still
    // be cleared.
    _remove->setVisible(_path.has_value());
    _remove->raise();
}

void ProductPictureBox::pickImage() {
    std::optional<QString> chosen;
    try {
        chosen = ImageFilePicker::choose(window());
    } catch (const std::exception& error) {
        AppNotifier::error(
            this,
            Lang::translate(QStringLiteral("Failed to pick image: %1")).arg(AppError::messageOf(error)));
        return;
    }
    if (!chosen) {
        return;
    }
    if (!PictureFile::isUsable(*chosen)) {
        AppNotifier::error(this, pictureText("JPEG, PNG up to 2 MB"));
        return;
    }
    // The same path may have been shown before with other contents. Its cached thumbnail is
    // dropped before setPath, because showPath asks the cache at once and could get the old
    // picture.
    ThumbnailCache::forget(*chosen, _frame->width());
    setPath(chosen);
    AppNotifier::success(this, pictureText("Image added"));
}

void ProductPictureBox::removeImage() {
    setPath(std::nullopt);
}
