/*
 * Paints a button as a rounded box holding a picture, or an icon when there is none to show. The
 * file is read only when the path or the size changes; painting uses the decoded image kept from
 * then.
 */
#include "core/widgets/photo_box.h"

#include "core/documents/picture_file.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"

#include <QPainter>
#include <QPainterPath>

PhotoBox::PhotoBox(const QString& placeholderIcon, const QString& placeholderText, Unusable unusable,
                   QWidget* parent)
    : QAbstractButton(parent)
    , _placeholderIcon(placeholderIcon)
    , _placeholderText(placeholderText)
    , _unusable(unusable) {
    setCursor(Qt::PointingHandCursor);
}

QSize PhotoBox::sizeHint() const {
    return {100, 100};
}

void PhotoBox::setPath(const QString& path) {
    _path = path;
    decode();
    update();
}

void PhotoBox::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // A path set before the first layout was decoded for another size, so it is read again for the
    // new one.
    decode();
}

void PhotoBox::decode() {
    // The size asked for is in device pixels: a 100 by 100 box at ratio 2 asks for 200 by 200.
    _picture = _path.isEmpty() ? QImage() : PictureFile::read(_path, size() * devicePixelRatio());
}

void PhotoBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(width(), height()) * 0.12;
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);
    painter.fillPath(outline, AppTheme::primaryLight());
    if (!_picture.isNull()) {
        painter.save();
        painter.setClipPath(outline);
        // The picture covers the box and the clip cuts the excess: 200 by 100 in a box of 99
        // becomes 198 by 99, losing 49.5 at each side.
        const QSizeF shown = QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2,
                            shown.width(), shown.height());
        painter.drawImage(target, _picture);
        // Drops the clip, which would otherwise cut off the outer half of the border drawn last.
        painter.restore();
    } else if (!_path.isEmpty() && _unusable == Unusable::brokenIcon) {
        const int glyph = std::min(width(), height()) * 2 / 5;
        painter.drawPixmap((width() - glyph) / 2, (height() - glyph) / 2,
                           AppIcons::pixmap(QStringLiteral("broken_image"), AppTheme::textMuted(), glyph));
    } else {
        const int glyph = std::min(width(), height()) / 3;
        // Icon and text meet around the middle: at 100 by 100 the glyph is 33, its top 17, and the
        // text starts at 54.
        const int top = height() / 2 - glyph;
        painter.drawPixmap((width() - glyph) / 2, top,
                           AppIcons::pixmap(_placeholderIcon, AppTheme::primary(), glyph));
        QFont font = painter.font();
        font.setPixelSize(std::max(9, height() / 9));
        painter.setFont(font);
        painter.setPen(AppTheme::textMuted());
        painter.drawText(QRect(0, top + glyph + 4, width(), height() - top - glyph - 4),
                         Qt::AlignHCenter | Qt::AlignTop, _placeholderText);
    }
    painter.setPen(QPen(hasFocus() ? AppTheme::primary() : AppTheme::border(), 1.0));
    painter.drawPath(outline);
}
