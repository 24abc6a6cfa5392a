/*
 * Draws the cells of the label table and handles the mouse on its action icons. Painting, clicks
 * and tooltips share one geometry: actions() decides which icons exist and in what order,
 * actionRect() gives each its slot, and actionAt() searches those slots for a point, so an icon is
 * hit where it is drawn. The sync and action columns are painted here entirely, while the text
 * columns go to the base class with added padding. Icon pixmaps are kept in a cache that painting
 * fills.
 */
#include "desktop_screens/dashboard_screen/products/barcode_row_delegate.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/products/barcode_table_model.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

// Design units, turned into pixels by DesignScale at each use.
constexpr double barcodeRowIconSlot = 34;
constexpr double barcodeRowIconSize = 20;
constexpr double barcodeRowPadding = 12;
constexpr double barcodeRowHeight = 52;

struct BarcodeActionLook {
    const char* icon;
    QColor colour;
    const char* tip;
};

// Gives the icon name, colour and untranslated tooltip of an action; painting and tooltips both
// read it, so they cannot disagree.
BarcodeActionLook barcodeActionLook(BarcodeRowDelegate::Action action) {
    switch (action) {
    case BarcodeRowDelegate::Action::preview:
        return {"eye", AppTheme::primary(), "Preview"};
    case BarcodeRowDelegate::Action::download:
        return {"download", AppTheme::info(), "Download PDF"};
    case BarcodeRowDelegate::Action::print:
        return {"printer", AppTheme::textMuted(), "Print"};
    // Leaves the switch for the return below, which also gives the function a value on every path.
    case BarcodeRowDelegate::Action::remove:
        break;
    }
    return {"trash", AppTheme::danger(), "Delete"};
}

} // namespace

BarcodeRowDelegate::BarcodeRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QList<BarcodeRowDelegate::Action> BarcodeRowDelegate::actions() const {
    QList<Action> shown{Action::preview, Action::download, Action::print};
    if (_canDelete) {
        shown.append(Action::remove);
    }
    return shown;
}

// Reserves four slots even when delete is not shown, so the column keeps its width when the
// permission changes. At a scale of 1 that is 4 * 34 + 2 * 12 = 160.
int BarcodeRowDelegate::actionColumnWidth() const {
    const DesignScale& scale = DesignScale::instance();
    return scale.w(barcodeRowIconSlot) * 4 + 2 * scale.w(barcodeRowPadding);
}

QRect BarcodeRowDelegate::actionRect(const QRect& cell, Action action) const {
    const QList<Action> shown = actions();
    const qsizetype position = shown.indexOf(action);
    if (position < 0) {
        return {};
    }
    const DesignScale& scale = DesignScale::instance();
    const int slot = scale.w(barcodeRowIconSlot);
    // The icons are aligned to the right; the + 1 is there because QRect::right() is left + width
    // - 1. In a cell 160 wide starting at 0, three icons of 34 begin at 160 - 12 - 102 = 46, and
    // four begin at 12.
    const int left = cell.right() + 1 - scale.w(barcodeRowPadding) - slot * static_cast<int>(shown.size());
    return QRect(left + slot * static_cast<int>(position), cell.top(), slot, cell.height());
}

// The whole slot counts as a hit, over the full cell height and not just the glyph. Actions that
// are not shown are not searched, so delete cannot be hit without the permission.
std::optional<BarcodeRowDelegate::Action> BarcodeRowDelegate::actionAt(const QRect& cell, const QPoint& position) const {
    for (const Action action : actions()) {
        if (actionRect(cell, action).contains(position)) {
            return action;
        }
    }
    return std::nullopt;
}

// Looks the pixmap up by name, colour and pixel size and renders it on the first request. A new
// scale gives a new size and with it a new entry; entries stay as long as the delegate. The cache
// is mutable because painting is const.
QPixmap BarcodeRowDelegate::icon(const QString& name, const QColor& colour, int size) const {
    const QString key = QStringLiteral("%1/%2/%3").arg(name, colour.name()).arg(size);
    auto found = _icons.constFind(key);
    if (found == _icons.cend()) {
        found = _icons.insert(key, AppIcons::pixmap(name, colour, size));
    }
    return *found;
}

void BarcodeRowDelegate::paintBadge(QPainter* painter, const QRect& cell, bool synced) const {
    const DesignScale& scale = DesignScale::instance();
    const QString text = Lang::translate(synced ? QStringLiteral("Synced") : QStringLiteral("Pending"));
    QFont font = painter->font();
    font.setPixelSize(scale.font(12));
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const int glyph = scale.w(14);
    const int padding = scale.w(10);
    const int height = scale.h(26);
    // The badge is as wide as its content but never wider than the padded cell. The last 4 units
    // are slack for the text: once padding, glyph and gap are taken off, the text area is the
    // text's width plus 4. In a narrow cell the text is elided instead.
    const int width = std::min(cell.width() - 2 * scale.w(barcodeRowPadding),
                               padding * 2 + glyph + scale.w(6) + metrics.horizontalAdvance(text) + scale.w(4));
    const QRect badge(cell.left() + scale.w(barcodeRowPadding), cell.center().y() - height / 2, width, height);

    // The view uses the same painter for other cells, so font, pen, brush and render hint must be
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(synced ? AppTheme::success() : AppTheme::warning());
    // A radius of half the height makes the ends round.
    painter->drawRoundedRect(badge, height / 2.0, height / 2.0);
    painter->drawPixmap(badge.left() + padding, badge.center().y() - glyph / 2,
                        icon(synced ? QStringLiteral("check") : QStringLiteral("sync_problem"), Qt::white, glyph));
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QRect textArea = badge.adjusted(padding + glyph + scale.w(6), 0, -padding, 0);
    painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

void BarcodeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    switch (index.column()) {
    case BarcodeTableModel::syncColumn:
        paintBadge(painter, option.rect, index.data(BarcodeTableModel::syncedRole).toBool());
        return;
    case BarcodeTableModel::actionColumn: {
        const int size = scale.w(barcodeRowIconSize);
        for (const Action action : actions()) {
            const QRect slot = actionRect(option.rect, action);
            const BarcodeActionLook look = barcodeActionLook(action);
            // QRect::center() rounds down for even sizes, which the + 1 makes up for: in a slot of
            // 34 starting at 0 the centre is 16, so a 20 px icon starts at 7 and leaves 7 px on
            // either side.
            painter->drawPixmap(slot.center().x() - size / 2 + 1, slot.center().y() - size / 2 + 1,
                                icon(QString::fromLatin1(look.icon), look.colour, size));
        }
        return;
    }
    default: {
        QStyleOptionViewItem padded = option;
        padded.rect = option.rect.adjusted(scale.w(barcodeRowPadding), 0, -scale.w(6), 0);
        // Without the focus state the base class draws no focus frame around the cell.
        padded.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, padded, index);
        return;
    }
    }
}

// The row height is fixed for all columns; the base class's width is kept except in the action
// column.
QSize BarcodeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DesignScale& scale = DesignScale::instance();
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(scale.h(barcodeRowHeight));
    if (index.column() == BarcodeTableModel::actionColumn) {
        size.setWidth(actionColumnWidth());
    }
    return size;
}

// Acts on the release of the left button and returns true, which marks the event as handled.
// Clicks between or beside the icons, and other columns, go on to the base class.
bool BarcodeRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (index.column() == BarcodeTableModel::actionColumn && event->type() == QEvent::MouseButtonRelease) {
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

bool BarcodeRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (index.column() == BarcodeTableModel::actionColumn && event->type() == QEvent::ToolTip) {
        if (const std::optional<Action> action = actionAt(option.rect, event->pos())) {
            QToolTip::showText(event->globalPos(), Lang::translate(QString::fromLatin1(barcodeActionLook(*action).tip)), view);
            return true;
        }
        // Between the icons an earlier tip is removed, and returning true keeps the base class
        // from showing one of its own.
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
