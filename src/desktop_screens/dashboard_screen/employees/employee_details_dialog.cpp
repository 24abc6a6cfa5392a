/*
 * Builds the whole dialog in its constructor: a title, a scrolling part with the photo and a grid
 * of labelled values, and a button that closes it. The values are turned into label texts on the
 * spot, so the dialog does not need the employee afterwards and does not follow later changes to
 * it. Employee texts are shown as plain text, because a label would otherwise interpret markup
 * found in them.
 */
#include "desktop_screens/dashboard_screen/employees/employee_details_dialog.h"

#include "core/localization/app_language.h"
#include "core/documents/picture_file.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_delegate.h"
#include "models/employee.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Only a missing value becomes "N/A"; a stored empty text stays blank.
QString orNotAvailable(const std::optional<QString>& value) {
    return value ? *value : QStringLiteral("N/A");
}

// Gives a square pixmap with rounded corners for either outcome. For a size of 120 the corner
// radius is 12, and the placeholder icon is 48 wide and starts at (120 - 48) / 2 = 36.
QPixmap detailsPhoto(const QImage& image, int size) {
    QPixmap framed(size, size);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), size * 0.1, size * 0.1);
    painter.setClipPath(clip);
    if (image.isNull()) {
        painter.fillPath(clip, AppTheme::background());
        const int glyph = size * 2 / 5;
        painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2,
                           AppIcons::pixmap(QStringLiteral("hide_image"), AppTheme::textMuted(), glyph));
    } else {
        // The picture is scaled to cover the square and its overflow is cut evenly. One of 100 x
        // 150 in a square of 120 becomes 120 x 180 and starts at y = -30.
        const QSizeF shown = QSizeF(image.size()).scaled(QSizeF(size, size), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(
            QRectF((size - shown.width()) / 2, (size - shown.height()) / 2, shown.width(), shown.height()),
            image);
    }
    return framed;
}
} // namespace

EmployeeDetailsDialog::EmployeeDetailsDialog(const Employee& employee, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("employeeDetails"));
    setWindowTitle(employee.fullName());
    const DesignScale& scale = DesignScale::instance();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scale.w(28), scale.h(24), scale.w(28), scale.h(20));
    column->setSpacing(scale.h(14));
    auto* title = new QLabel(employee.fullName(), this);
    title->setObjectName(QStringLiteral("detailsTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", "heading");
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent, since setWidget below hands it over to the scroll area.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(scale.h(12));
    const QString path = employee.profileImagePath.value_or(QString());
    // A file that is there but not a usable picture shows the crossed-out placeholder; no file, none.
    if (!path.isEmpty() && PictureFile::isLocalPath(path) && QFileInfo(path).isFile()) {
        const int size = scale.r(120);
        auto* photo = new QLabel(content);
        photo->setObjectName(QStringLiteral("detailsPhoto"));
        photo->setAlignment(Qt::AlignCenter);
        const QImage image = PictureFile::read(path, QSize(size, size));
        // Both outcomes end as a pixmap on the label, so this property is what tells a decoded
        // photo from the placeholder.
        photo->setProperty("decoded", !image.isNull());
        photo->setPixmap(detailsPhoto(image, size));
        contentColumn->addWidget(photo);
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(scale.w(12));
    grid->setVerticalSpacing(scale.h(8));
    // Each English label serves twice, as the key for the translation and as part of the value's
    // object name, so rewording one changes both.
    const QList<std::pair<const char*, QString>> rows{
        {"Employee ID:", employee.empCode},
        {"Email:", employee.email},
        {"Contact:", employee.contactNumber},
        {"Designation:", orNotAvailable(employee.designation)},
        {"Department:", orNotAvailable(employee.department)},
        {"Joining Date:", EmployeeCardDelegate::joinedText(employee)},
        {"Gender:", orNotAvailable(employee.gender)},
        {"Blood Group:", orNotAvailable(employee.bloodGroup)}};
    int row = 0;
    for (const auto& [label, value] : rows) {
        auto* name = new QLabel(Lang::translate(QString::fromUtf8(label)), content);
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto* text = new QLabel(value, content);
        // Built from the untranslated label, so the name is the same in every language, for
        // example "detail:Email:".
        text->setObjectName(QStringLiteral("detail:") + QString::fromUtf8(label));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    // The value column takes all the spare width, which gives the wrapped texts room, while the
    // labels keep their natural width.
    grid->setColumnStretch(1, 1);
    contentColumn->addLayout(grid);
    contentColumn->addStretch();
    // The scroll area takes ownership here. The content's layout has to be in place before this
    // call, or the content would not become visible.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* close = new QPushButton(Lang::translate(QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("detailsClose"));
    close->setProperty("variant", "primary");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    column->addLayout(buttons);
    resize(scale.w(460), scale.h(560));
}
