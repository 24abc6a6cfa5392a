#include "desktop_screens/pos/pos_sidebar.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/pos_category_delegate.h"
#include "desktop_screens/pos/pos_category_model.h"
#include "providers/pos_provider.h"

#include <QGuiApplication>

PosSidebar::PosSidebar(PosProvider& pos, QWidget* parent)
    : QListView(parent)
    , _model(new PosCategoryModel(pos, this)) {
    setObjectName(QStringLiteral("posSidebar"));
    setModel(_model);
    setItemDelegate(new PosCategoryDelegate(this));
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
    connect(this, &QListView::clicked, this, [&pos](const QModelIndex& index) {
        pos.filterByCategory(index.data(PosCategoryModel::nameRole).toString());
    });
    // Chosen from the keyboard; a mouse choice came as a click already.
    connect(this, &QListView::activated, this, [&pos](const QModelIndex& index) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton) {
            pos.filterByCategory(index.data(PosCategoryModel::nameRole).toString());
        }
    });
}
