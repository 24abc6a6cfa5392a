/*
 * Sets up the table for a PermissionMatrixModel: the delegate, the column widths and a height that
 * fits the rows. The columns are counted and measured once, in the constructor, while the heights
 * are set in the function bound to DesignScale.
 */
#include "desktop_screens/dashboard_screen/users/permission_matrix_view.h"

#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/dashboard_screen/users/permission_check_delegate.h"
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"

#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

PermissionMatrixView::PermissionMatrixView(PermissionMatrixModel* model, double moduleWeight, int checkWidth,
                                           QWidget* parent)
    : ListTableView(parent)
    , _model(model) {
    setItemDelegate(new PermissionCheckDelegate(this));
    setModel(model);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed check-box column is never narrower than its heading (the headings of other languages
    // run longer).
    const QFontMetrics heading(horizontalHeader()->font());
    QList<Column> columns{{moduleWeight, 0}};
    for (int column = 1; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        // The heading is measured in pixels and divided back into design units: 76 pixels plus 24
        // at a factor of 1.25 give 80, which beats a checkWidth of 60.
        const int titleWidth =
            static_cast<int>((heading.horizontalAdvance(title) + 24) / DesignScale::instance().widthFactor());
        columns.append(checkWidth > 0 ? Column{0, std::max(checkWidth, titleWidth)} : Column{1, 0});
    }
    setColumns(columns);
    setStyleSheet(QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; }")
                      .arg(AppTheme::border().name()));
    DesignScale::bind(this, [this](const DesignScale& scale) {
        verticalHeader()->setDefaultSectionSize(scale.h(44));
        // With the scroll bar hidden, the height must hold the header, each row and the frame at
        // top and bottom for the last rows to show.
        setFixedHeight(horizontalHeader()->height() + _model->rowCount() * scale.h(44) + 2 * frameWidth());
    });
}
