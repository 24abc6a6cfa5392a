/*
 * Lists the till's categories and turns a choice into a call of filterByCategory on the
 * PosProvider. A mouse click arrives through the view's clicked signal, Enter through
 * keyPressEvent and categoryChosenByKey, and both end in the same handler. The rows come from the
 * model and are painted by the delegate.
 */
#include "desktop_screens/pos/pos_sidebar.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/pos_category_delegate.h"
#include "desktop_screens/pos/pos_category_model.h"
#include "providers/pos_provider.h"

#include <QKeyEvent>

PosSidebar::PosSidebar(PosProvider& pos, QWidget* parent)
    : QListView(parent)
    , _model(new PosCategoryModel(pos, this)) {
    setObjectName(QStringLiteral("posSidebar"));
    setModel(_model);
    setItemDelegate(new PosCategoryDelegate(this));
    // The view itself selects nothing, so its selection cannot disagree with the category being
    // filtered. The current index still moves, and Enter depends on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral(
                      "QListView#posSidebar { background: #FFFFFF; border: none; border-right: 1px solid %1; "
                      "padding-top: 8px; }"
                      "QListView#posSidebar QScrollBar:vertical { width: 4px; background: transparent; "
                      "border: none; margin: 0; }"
                      "QListView#posSidebar QScrollBar::handle:vertical { background: %2; "
                      "border-radius: 2px; min-height: 24px; }"
                      "QListView#posSidebar QScrollBar::add-line:vertical, "
                      "QListView#posSidebar QScrollBar::sub-line:vertical { height: 0; }")
                      .arg(AppTheme::border().name(), AppTheme::borderStrong().name()));
    DesignScale::bind(this, [this](const DesignScale& scale) { setFixedWidth(scale.w(designWidth)); });
    // A category is chosen by a click, or by Enter on the focused column. The view's own activation
    // is not listened to: the mouse gives it too where the desktop opens items on one click.
    const auto choose = [&pos](const QModelIndex& index) {
        // The provider is held by reference, so it must outlive this view. The category is passed
        // by its name, read from the model's nameRole.
        pos.filterByCategory(index.data(PosCategoryModel::nameRole).toString());
    };
    connect(this, &QListView::clicked, this, choose);
    connect(this, &PosSidebar::categoryChosenByKey, this, choose);
}

void PosSidebar::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        // With no current row, as in an empty list, nothing is chosen, but the key is still
        // accepted.
        if (currentIndex().isValid()) {
            emit categoryChosenByKey(currentIndex());
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
