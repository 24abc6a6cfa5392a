/*
 * Paints each employee card by hand and turns a left-button release on its menu button into a
 * signal with the row and a screen position. Painting and hit testing take their geometry from the
 * same two static functions, so the button that is drawn is also the one that is clicked. The
 * painter reads the employee straight from the model, not through item roles, and works down from
 * the card's top, each piece placed below the rectangle of the one before; the footer alone is
 * measured from the bottom. Round photos are kept in a hash that the const painting code fills.
 */
#include "desktop_screens/dashboard_screen/employees/employee_card_delegate.h"

#include "core/localization/app_language.h"
#include "core/documents/picture_file.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_model.h"

#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor cardAmber(0xF5, 0x9E, 0x0B);
const QColor cardCyan(0x00, 0xAC, 0xC1);
const QColor syncedGreen(0x16, 0xA3, 0x4A);
const QColor pendingOrange(0xF9, 0x73, 0x16);

// The cast gives null for a model of another class, such as a proxy set between the view and the
// employees; paint then draws nothing for that index.
const EmployeeCardModel* cardModelOf(const QModelIndex& index) {
    return qobject_cast<const EmployeeCardModel*>(index.model());
}

// A pill with a text (and an optional icon) centred on x; answers its rectangle.
QRect drawCardChip(QPainter* painter, int centreX, int top, const QString& text, const QColor& fill,
                   const QColor& ink, const QFont& font, int maxWidth) {
    const DesignScale& scale = DesignScale::instance();
    const QFontMetrics metrics(font);
    // The 20 units are the padding of both sides together. With a maxWidth of 268 and a padding of
    // 20 the text is cut to 248, so the finished pill stays within 268.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth - scale.w(20));
    const int width = metrics.horizontalAdvance(shown) + scale.w(20);
    const int height = metrics.height() + scale.h(8);
    const QRect chip(centreX - width / 2, top, width, height);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // A radius of half the height makes both ends semicircles. The pen, brush and font set here
    // stay on the painter, so the caller sets its own again before it draws on.
    painter->drawRoundedRect(chip, height / 2.0, height / 2.0);
    painter->setPen(ink);
    painter->setFont(font);
    painter->drawText(chip, Qt::AlignCenter, shown);
    return chip;
}
} // namespace

// Half of the gap comes off each side, so two neighbouring cards end up a whole gap apart.
// Unscaled, a cell of 300 x 414 loses 12 on every side and leaves a card of 276 x 390.
QRect EmployeeCardDelegate::cardRect(const QRect& cell) {
    const DesignScale& scale = DesignScale::instance();
    const int gapX = scale.w(24) / 2;
    const int gapY = scale.h(24) / 2;
    return cell.adjusted(gapX, gapY, -gapX, -gapY);
}

QRect EmployeeCardDelegate::menuButtonRect(const QRect& cell) {
    const DesignScale& scale = DesignScale::instance();
    const QRect card = cardRect(cell);
    const int size = scale.r(32);
    // QRect::right() is the last pixel inside, left + width - 1. Unscaled, in a cell of 300 at x 0
    // the card runs from 12 to 287, so a button of 32 starts at 287 - 10 - 32 = 245.
    return QRect(card.right() - scale.w(10) - size, card.top() + scale.h(10), size, size);
}

QString EmployeeCardDelegate::joinedText(const Employee& employee) {
    if (!employee.joiningDate) {
        return QStringLiteral("N/A");
    }
    // The C locale writes the same digits whatever language the application runs in, and only the
    // day is shown, never the time.
    return QLocale::c().toString(employee.joiningDate->date(), QStringLiteral("yyyy-MM-dd"));
}

// A valid grid size of the view wins, so that the hint agrees with the cells the view lays out.
// The fixed size serves a view without a grid, or an option without a widget; its height is the
// card's 390 plus the 24 that cardRect takes off again.
QSize EmployeeCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        if (const auto* list = qobject_cast<const QListView*>(view)) {
            if (list->gridSize().isValid()) {
                return list->gridSize();
            }
        }
    }
    const DesignScale& scale = DesignScale::instance();
    return {scale.w(300), scale.h(390 + 24)};
}

QPixmap EmployeeCardDelegate::avatar(const QString& path, int diameter) const {
    // The diameter is part of the key, as in "70|" followed by the path, so a changed scale gets a
    // newly cut photo instead of a stretched one. The file's content is not part of it.
    const QString key = QString::number(diameter) + QLatin1Char('|') + path;
    const auto found = _avatars.constFind(key);
    if (found != _avatars.cend()) {
        return found.value();
    }
    QPixmap circle;
    const QImage photo = PictureFile::read(path, QSize(diameter, diameter));
    // Counts each attempt to read a file, failed ones too, but no cache hits.
    ++_decoded;
    if (!photo.isNull()) {
        circle = QPixmap(diameter, diameter);
        // A new pixmap starts with undefined content; without this the corners outside the circle
        // would show it.
        circle.fill(Qt::transparent);
        QPainter painter(&circle);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, diameter, diameter));
        painter.setClipPath(clip);
        // The photo is scaled until it covers the whole circle, then centred, and the clip cuts
        // off the rest. A photo of 200 x 100 for a diameter of 70 becomes 140 x 70 and starts at x
        // = -35, losing 35 on each side.
        const QSizeF shown =
            QSizeF(photo.size()).scaled(QSizeF(diameter, diameter), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF((diameter - shown.width()) / 2, (diameter - shown.height()) / 2,
                                 shown.width(), shown.height()),
                          photo);
    }
    // A null pixmap is stored as well, so an unreadable file is tried once and not again at every
    // repaint.
    _avatars.insert(key, circle);
    return circle;
}

void EmployeeCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const EmployeeCardModel* model = cardModelOf(index);
    if (model == nullptr) {
        return;
    }
    // The row is not checked here or in employeeAt, so the index must belong to the model's
    // present list. The reference is used during this call only.
    const Employee& employee = model->employeeAt(index.row());
    const DesignScale& scale = DesignScale::instance();
    const QRect card = cardRect(option.rect);
    // The view uses one painter for many items, so the state is saved here and restored at the
    // end; every return after this point would need the restore too.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card.
    painter->setPen(QPen(AppTheme::border(), 1));
    painter->setBrush(AppTheme::surface());
    // The half-pixel inset puts the outline, one pixel wide, on pixel centres, which keeps it
    // sharp under antialiasing.
    painter->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), scale.r(14), scale.r(14));

    QFont base = option.font;
    QFont small = base;
    small.setPixelSize(scale.font(11));
    small.setWeight(QFont::DemiBold);

    // The menu button, and the sync badge to its left.
    const QRect menu = menuButtonRect(option.rect);
    // A fifth off each side leaves three fifths for the icon: a button of 30 loses 6 on each side
    // and leaves 18, the size asked for.
    painter->drawPixmap(
        menu.adjusted(menu.width() / 5, menu.height() / 5, -menu.width() / 5, -menu.height() / 5),
        AppIcons::pixmap(QStringLiteral("more_vert"), AppTheme::textMuted(), menu.width() * 3 / 5));
    // Only the value 1 counts as synced; everything else is shown as pending.
    const bool synced = employee.isSynced == 1;
    const QString badgeText = Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    const QFontMetrics smallMetrics(small);
    const int iconSize = scale.r(13);
    // The 20 units are shared out as 8 before the icon, 4 between icon and text, and 8 after the
    // text. The offsets used for drawing below must add up to the same sum.
    const int badgeWidth = smallMetrics.horizontalAdvance(badgeText) + iconSize + scale.w(20);
    const int badgeHeight = smallMetrics.height() + scale.h(8);
    // The badge is tied to the menu button by its right end, so a longer translation makes it grow
    // to the left.
    const QRect badge(menu.left() - scale.w(6) - badgeWidth, menu.center().y() - badgeHeight / 2, badgeWidth,
                      badgeHeight);
    painter->setPen(Qt::NoPen);
    painter->setBrush(synced ? syncedGreen : pendingOrange);
    painter->drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter->drawPixmap(
        badge.left() + scale.w(8), badge.center().y() - iconSize / 2,
        AppIcons::pixmap(synced ? QStringLiteral("check_circle") : QStringLiteral("sync_problem"), Qt::white,
                         iconSize));
    painter->setPen(Qt::white);
    painter->setFont(small);
    painter->drawText(badge.adjusted(iconSize + scale.w(12), 0, -scale.w(6), 0),
                      Qt::AlignVCenter | Qt::AlignLeft, badgeText);

    // The avatar.
    const int diameter = scale.r(70);
    const QRect circle(card.center().x() - diameter / 2, card.top() + scale.h(56), diameter, diameter);
    // The comparison uses the stored English word, not a translation; an employee without a gender
    // gets cyan.
    const QColor tint = employee.gender && *employee.gender == QLatin1String("Female") ? cardAmber : cardCyan;
    QPixmap photo;
    if (employee.profileImagePath && !employee.profileImagePath->isEmpty()) {
        photo = avatar(*employee.profileImagePath, diameter);
    }
    if (!photo.isNull()) {
        painter->drawPixmap(circle, photo);
    } else {
        QColor background = tint;
        background.setAlphaF(0.1);
        painter->setPen(Qt::NoPen);
        painter->setBrush(background);
        painter->drawEllipse(circle);
        const int glyph = diameter / 2;
        // center() of an even-sized rectangle lies just before the middle, which the 1 makes up
        // for. With a diameter of 70 the glyph is 35 and starts at 34 - 17 + 1 = 18, leaving 18 on
        // the left and 17 on the right.
        painter->drawPixmap(circle.center().x() - glyph / 2 + 1, circle.center().y() - glyph / 2 + 1,
                            AppIcons::pixmap(QStringLiteral("person"), tint, glyph));
    }

    // Code chip, name, designation chip.
    const int inner = card.width() - scale.w(32);
    // From here top moves down with each piece, so a taller font pushes the following pieces down
    // instead of overlapping them.
    int top = circle.bottom() + scale.h(16);
    QColor chipFill = AppTheme::primary();
    chipFill.setAlphaF(0.1);
    const QRect codeChip =
        drawCardChip(painter, card.center().x(), top, QStringLiteral("EMP ID : ") + employee.empCode,
                     chipFill, AppTheme::primaryDark(), small, inner);
    top = codeChip.bottom() + scale.h(12);
    QFont nameFont = base;
    nameFont.setPixelSize(scale.font(17));
    nameFont.setWeight(QFont::Bold);
    const QFontMetrics nameMetrics(nameFont);
    painter->setFont(nameFont);
    painter->setPen(AppTheme::text());
    const QRect nameRect(card.left() + scale.w(16), top, inner, nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignCenter,
                      nameMetrics.elidedText(employee.fullName(), Qt::ElideRight, inner));
    top = nameRect.bottom() + scale.h(10);
    drawCardChip(painter, card.center().x(), top,
                 employee.designation ? *employee.designation : QStringLiteral("N/A"), AppTheme::background(),
                 AppTheme::textMuted(), small, inner);

    // Joined and department.
    const int footerTop = card.bottom() - scale.h(78);
    painter->setPen(QPen(AppTheme::border(), 1));
    painter->drawLine(card.left() + scale.w(16), footerTop, card.right() - scale.w(16), footerTop);
    QFont caption = base;
    caption.setPixelSize(scale.font(12));
    QFont value = base;
    value.setPixelSize(scale.font(14));
    value.setWeight(QFont::DemiBold);
    const int half = inner / 2;
    const QRect leftColumn(card.left() + scale.w(16), footerTop + scale.h(14), half, scale.h(50));
    const QRect rightColumn(leftColumn.right(), leftColumn.top(), half, leftColumn.height());
    // Label and value share one rectangle, one aligned to its top and the other to its bottom, so
    // no line positions have to be worked out. Only the value is elided.
    const auto drawPair = [&](const QRect& area, const QString& label, const QString& text,
                              Qt::Alignment side) {
        painter->setFont(caption);
        painter->setPen(AppTheme::textMuted());
        painter->drawText(area, side | Qt::AlignTop, label);
        painter->setFont(value);
        painter->setPen(AppTheme::text());
        painter->drawText(area, side | Qt::AlignBottom,
                          QFontMetrics(value).elidedText(text, Qt::ElideRight, area.width()));
    };
    drawPair(leftColumn, Lang::translate(QStringLiteral("Joined")), joinedText(employee), Qt::AlignLeft);
    drawPair(rightColumn, Lang::translate(QStringLiteral("Department")),
             employee.department ? *employee.department : QStringLiteral("N/A"), Qt::AlignRight);
    painter->restore();
}

bool EmployeeCardDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The menu is asked for on release, not on press. Returning true keeps the event from the base
    // class; a release elsewhere on the card goes on to it.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            menuButtonRect(option.rect).contains(mouse->position().toPoint())) {
            // The menu is anchored at the button's lower left corner, so its place does not depend
            // on where in the button the click fell. Without a widget to map from, the mouse
            // position is used.
            const QPoint global = option.widget != nullptr
                                      ? option.widget->mapToGlobal(menuButtonRect(option.rect).bottomLeft())
                                      : mouse->globalPosition().toPoint();
            emit menuRequested(index.row(), global);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
