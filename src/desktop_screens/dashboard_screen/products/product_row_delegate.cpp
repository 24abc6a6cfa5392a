/*
 * Draws each cell by its column and answers the mouse over the action icons. The permission flags
 * feed actions(), whose order actionRect turns into slots; painting, clicks and tooltips all take
 * their rectangles from there, so an icon is hit exactly where its slot is drawn. Columns without
 * a special look, and the text beside the thumbnail, go to the base class with a narrowed
 * rectangle. Nothing about the rows is kept here, only the flags and a cache of drawn icons.
 */
#include "desktop_screens/dashboard_screen/products/product_row_delegate.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/products/product_table_model.h"
#include "desktop_screens/dashboard_screen/products/product_thumbnail_cache.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr double productIconSlot = 34;
constexpr double productIconSize = 20;
constexpr double productCellPadding = 12;
constexpr double thumbnailSide = 36;

// Both pointers refer to string literals, so a look can be copied freely. The tip is the English
// text and is translated only when it is shown.
struct ProductActionLook {
    const char* icon;
    QColor colour;
    const char* tip;
};

ProductActionLook productActionLook(ProductRowDelegate::Action action) {
    switch (action) {
    case ProductRowDelegate::Action::restock:
        return {"add_box", AppTheme::success(), "Restock Product"};
    case ProductRowDelegate::Action::edit:
        return {"edit", AppTheme::info(), "Edit Product"};
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case ProductRowDelegate::Action::remove:
        break;
    }
    return {"trash", AppTheme::danger(), "Delete"};
}

} // namespace

ProductRowDelegate::ProductRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Only stores the flags and asks for no repaint, so cells already on screen keep their old icons
// until the view draws them again.
void ProductRowDelegate::setPermissions(bool canEdit, bool canDelete) {
    _canEdit = canEdit;
    _canDelete = canDelete;
}

QList<ProductRowDelegate::Action> ProductRowDelegate::actions() const {
    QList<Action> shown{Action::restock};
    if (_canEdit) {
        shown.append(Action::edit);
    }
    if (_canDelete) {
        shown.append(Action::remove);
    }
    return shown;
}

// Leaves room for three slots whatever the permissions are, so the width does not change with
// them. Where the scale leaves sizes as they are, this is 34 * 3 + 2 * 12 = 126.
int ProductRowDelegate::actionColumnWidth() const {
    const DesignScale& scale = DesignScale::instance();
    return scale.w(productIconSlot) * 3 + 2 * scale.w(productCellPadding);
}

int ProductRowDelegate::checkColumnWidth() const {
    const DesignScale& scale = DesignScale::instance();
    return scale.w(20) + 2 * scale.w(productCellPadding);
}

// Slots are packed against the right padding, so the first icon moves right when fewer are shown.
// In an unscaled cell 126 wide starting at x = 0, three icons start at 12, 46 and 80; with restock
// and the dash alone, restock starts at 46 and the dash gets 80.
QRect ProductRowDelegate::actionRect(const QRect& cell, Action action) const {
    const QList<Action> shown = actions();
    const qsizetype position = shown.indexOf(action);
    if (position < 0) {
        return {};
    }
    const DesignScale& scale = DesignScale::instance();
    const int slot = scale.w(productIconSlot);
    // The dash takes the place of a second icon.
    const int slotCount = static_cast<int>(shown.size()) + (showsDash() ? 1 : 0);
    // QRect::right() is the last pixel inside the cell, hence the + 1 to reach the real edge.
    const int left = cell.right() + 1 - scale.w(productCellPadding) - slot * slotCount;
    return QRect(left + slot * static_cast<int>(position), cell.top(), slot, cell.height());
}

// A slot is as high as the cell, so a click above or below the drawn icon still counts.
// Neighbouring slots share no pixel, and the dash is not an action, so a point on it gives
// nullopt.
std::optional<ProductRowDelegate::Action> ProductRowDelegate::actionAt(const QRect& cell, const QPoint& position) const {
    for (const Action action : actions()) {
        if (actionRect(cell, action).contains(position)) {
            return action;
        }
    }
    return std::nullopt;
}

// Each drawn icon is kept under its name, colour and size, so repainting does not build it again;
// the cache is mutable because the paint methods are const. colour.name() leaves out the alpha
// value, so colours that differ only in transparency would share one entry.
QPixmap ProductRowDelegate::icon(const QString& name, const QColor& colour, int size) const {
    const QString key = QStringLiteral("%1/%2/%3").arg(name, colour.name()).arg(size);
    auto found = _icons.constFind(key);
    if (found == _icons.cend()) {
        found = _icons.insert(key, AppIcons::pixmap(name, colour, size));
    }
    return *found;
}

void ProductRowDelegate::paintBadge(QPainter* painter, const QRect& cell, bool synced) const {
    const DesignScale& scale = DesignScale::instance();
    const QString text = Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    QFont font = painter->font();
    font.setPixelSize(scale.font(12));
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int glyph = scale.w(14);
    const int padding = scale.w(10);
    const int height = scale.h(26);
    // The badge fits its text unless the cell is too narrow. Unscaled, a text 40 wide needs 20 +
    // 14 + 6 + 40 + 4 = 84, which leaves 44 for the text; in a cell 100 wide the badge shrinks to
    // 76, leaves 36, and the text is elided.
    const int width = std::min(cell.width() - 2 * scale.w(productCellPadding),
                               padding * 2 + glyph + scale.w(6) + metrics.horizontalAdvance(text) + scale.w(4));
    const QRect badge(cell.left() + scale.w(productCellPadding), cell.center().y() - height / 2, width, height);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(synced ? AppTheme::success() : AppTheme::warning());
    // Half the height as the radius makes both ends full half circles.
    painter->drawRoundedRect(badge, height / 2.0, height / 2.0);
    painter->drawPixmap(badge.left() + padding, badge.center().y() - glyph / 2,
                        icon(synced ? QStringLiteral("check") : QStringLiteral("warning"), Qt::white, glyph));
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QRect textArea = badge.adjusted(padding + glyph + scale.w(6), 0, -padding, 0);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

void ProductRowDelegate::paintName(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    const int side = scale.r(thumbnailSide);
    const QRect frame(option.rect.left() + scale.w(productCellPadding), option.rect.center().y() - side / 2, side, side);
    const QPixmap picture =
        ProductThumbnailCache::thumbnail(index.data(ProductTableModel::imagePathRole).toString(), frame.size());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, scale.r(6), scale.r(6));
    if (picture.isNull()) {
        painter->fillPath(rounded, AppTheme::background());
        const int glyph = side * 3 / 5;
        painter->drawPixmap(frame.center().x() - glyph / 2 + 1, frame.center().y() - glyph / 2 + 1,
                            icon(QStringLiteral("image"), AppTheme::textMuted(), glyph));
    } else {
        // The clip rounds the picture's corners. It must be undone by the restore below, or the
        // name drawn next would be cut to the thumbnail's frame.
        painter->setClipPath(rounded);
        painter->drawPixmap(frame, picture);
    }
    painter->restore();

    QStyleOptionViewItem text = option;
    // Starts the text after the picture, 12 + 36 + 10 = 58 pixels in when unscaled, so that what
    // the base class paints does not cover the thumbnail.
    text.rect = option.rect.adjusted(scale.w(productCellPadding) + side + scale.w(10), 0, -scale.w(6), 0);
    // Without the focus flag the base class draws no focus frame around this one cell.
    text.state &= ~QStyle::State_HasFocus;
    text.textElideMode = Qt::ElideRight;
    QStyledItemDelegate::paint(painter, text, index);
}

void ProductRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    switch (index.column()) {
    // The box is the same for each row: nothing is read from the index, and no checked state
    // exists here.
    case ProductTableModel::checkColumn: {
        const int size = scale.w(18);
        painter->drawPixmap(option.rect.left() + scale.w(productCellPadding), option.rect.center().y() - size / 2,
                            icon(QStringLiteral("checkbox"), AppTheme::borderStrong(), size));
        return;
    }
    case ProductTableModel::nameColumn:
        paintName(painter, option, index);
        return;
    case ProductTableModel::syncColumn:
        paintBadge(painter, option.rect, index.data(ProductTableModel::syncedRole).toBool());
        return;
    case ProductTableModel::actionColumn: {
        const int size = scale.w(productIconSize);
        for (const Action action : actions()) {
            const QRect slot = actionRect(option.rect, action);
            const ProductActionLook look = productActionLook(action);
            // The + 1 makes up for QRect::center() rounding down on an even width. In a slot 34
            // wide the centre is 16, so an icon of 20 starts at 7 and leaves 7 pixels on both
            // sides.
            painter->drawPixmap(slot.center().x() - size / 2 + 1, slot.center().y() - size / 2 + 1,
                                icon(QString::fromLatin1(look.icon), look.colour, size));
        }
        if (showsDash()) {
            const QRect restock = actionRect(option.rect, Action::restock);
            // Restock is then the only action and stands first, so the slot to its right is the
            // one actionRect has kept free for the dash.
            const QRect dash = restock.translated(restock.width(), 0);
            painter->save();
            painter->setPen(AppTheme::textMuted());
            painter->drawText(dash, Qt::AlignCenter, QStringLiteral("—"));
            painter->restore();
        }
        return;
    }
    default: {
        QStyleOptionViewItem padded = option;
        padded.rect = option.rect.adjusted(scale.w(productCellPadding), 0, -scale.w(6), 0);
        padded.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, padded, index);
        return;
    }
    }
}

// The height is the same in each column, whatever the text needs; the width stays the base class's
// except for the action cells.
QSize ProductRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(scale.h(rowHeight));
    if (index.column() == ProductTableModel::actionColumn) {
        size.setWidth(actionColumnWidth());
    }
    return size;
}

bool ProductRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // The event type is tested before the cast, which is valid only for a mouse event. The release
    // triggers the action, not the press, and returning true marks the event as handled. The row
    // sent is that of the index the view passed, so a receiver must read it against the same
    // model.
    if (index.column() == ProductTableModel::actionColumn && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton) {
            if (const std::optional<Action> action = actionAt(option.rect, click->position().toPoint())) {
                emit actionRequested(index.row(), *action);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ProductRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.column() == ProductTableModel::actionColumn && event->type() == QEvent::ToolTip) {
        if (const std::optional<Action> action = actionAt(option.rect, event->pos())) {
            QToolTip::showText(event->globalPos(), Lang::translate(QString::fromLatin1(productActionLook(*action).tip)),
                               view);
            return true;
        }
        // Between the icons an open tip is closed and the event still counts as handled, so the
        // base class does not show a tip of its own for the cell.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
