/*
 * Sets up an icon-mode list as a grid of four columns and keeps the cell size in step with the
 * viewport. The cells are measured again after a resize and from the callback bound to the design
 * scale. The view is the parent of both its model and its delegate, so pointers to them are valid
 * only while it lives.
 */
#include "desktop_screens/dashboard_screen/employees/employee_card_grid.h"

#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_delegate.h"
#include "desktop_screens/dashboard_screen/employees/employee_card_model.h"

namespace {
constexpr int cardsPerRow = 4;
}

EmployeeCardGrid::EmployeeCardGrid(QWidget* parent)
    : QListView(parent)
    , _model(new EmployeeCardModel(this))
    , _delegate(new EmployeeCardDelegate(this)) {
    setObjectName(QStringLiteral("employeeGrid"));
    setModel(_model);
    setItemDelegate(_delegate);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Items are laid out 400 at a time with the event loop running in between, so a long list does
    // not hold up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(400);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the cells keep their width when the list grows past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    DesignScale::bind(this, [this](const DesignScale&) { layOutCells(); });
}

void EmployeeCardGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    layOutCells();
}

// A viewport of 1201 gives (1201 - 1) / 4 = 300 per cell, so four cells take 1200 and the last
// pixel column stays free. The lower bound of 1 keeps the width positive while the viewport has
// none.
void EmployeeCardGrid::layOutCells() {
    const DesignScale& scale = DesignScale::instance();
    // The list wraps an item whose right edge would reach the viewport's last pixel column.
    const QSize cell(std::max(1, (viewport()->width() - 1) / cardsPerRow), scale.h(390 + 24));
    // Setting a grid size starts a new layout, so an unchanged size is left alone.
    if (gridSize() != cell) {
        setGridSize(cell);
    }
}

QRect EmployeeCardGrid::menuButtonRect(int row) const {
    return EmployeeCardDelegate::menuButtonRect(visualRect(_model->index(row)));
}
