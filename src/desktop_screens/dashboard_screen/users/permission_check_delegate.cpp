/*
 * Paints the cells of a PermissionMatrixModel table and turns clicks and the space bar into
 * changes of it. Painting asks the model for roles and flags alone, so what is drawn follows the
 * model's state and the delegate keeps none of its own. A change goes the other way, through
 * PermissionMatrixModel::toggle, where the model decides whether the cell may be changed; its
 * dataChanged signal then has the view paint the line again.
 */
#include "desktop_screens/dashboard_screen/users/permission_check_delegate.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

void PermissionCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    painter->save();
    // The base class's paint is not called, so a row colour given by the model shows only because
    // it is filled in here.
    const QVariant ground = index.data(Qt::BackgroundRole);
    if (ground.isValid()) {
        painter->fillRect(option.rect, ground.value<QColor>());
    }
    if (index.row() < index.model()->rowCount() - 1) {
        painter->setPen(QPen(AppTheme::border(), 1));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }
    const int padding = DesignScale::instance().w(12);
    if (index.column() == PermissionMatrixModel::moduleColumn) {
        painter->setPen(AppTheme::text());
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(padding, 0, -padding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    const int size = DesignScale::instance().r(18);
    QStyleOptionButton box;
    // Half the size is taken off the centre: a box of 18 around x = 100 starts at 91.
    box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
    box.state = QStyle::State_Active;
    if (index.flags().testFlag(Qt::ItemIsEnabled)) {
        box.state |= QStyle::State_Enabled;
    } else {
        painter->setOpacity(0.45);
    }
    box.state |= index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStyle::State_On
                                                                                       : QStyle::State_Off;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    painter->restore();
}

bool PermissionCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                          const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A view with a proxy model in between would hand over that proxy here, the cast would give
    // null and the base class would answer.
    auto* matrix = qobject_cast<PermissionMatrixModel*>(model);
    if (matrix == nullptr || index.column() == PermissionMatrixModel::moduleColumn) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                         option.rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
    const bool spaced =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // The event counts as handled even when the model refuses the change.
    if (clicked || spaced) {
        matrix->toggle(index);
        return true;
    }
    // The press and the double click are the click's own: nothing else happens with them.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}
