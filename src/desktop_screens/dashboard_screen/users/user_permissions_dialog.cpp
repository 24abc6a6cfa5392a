/*
 * Builds the whole dialog in its constructor from the rights passed in: a message when there are
 * none, otherwise a table without headings, and a button that closes it in both cases.
 */
#include "desktop_screens/dashboard_screen/users/user_permissions_dialog.h"

#include "core/localization/app_language.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/list_table_view.h"
#include "desktop_screens/dashboard_screen/users/user_rights_model.h"

#include <QHeaderView>

UserPermissionsDialog::UserPermissionsDialog(const QList<UserPermission>& rights, QWidget* parent)
    : MessageDialog(parent, Lang::translate(QStringLiteral("User Permissions")),
                    rights.isEmpty() ? Lang::translate(QStringLiteral("No permissions assigned")) : QString(),
                    500) {
    setObjectName(QStringLiteral("userPermissionsDialog"));
    if (!rights.isEmpty()) {
        auto* table = new ListTableView(this);
        table->setObjectName(QStringLiteral("userRightsTable"));
        // The table is the model's parent, so the two are deleted together.
        table->setModel(new UserRightsModel(rights, table));
        table->horizontalHeader()->hide();
        table->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        // One stretching column for the module and four of 44 for the chips, in the order of
        // UserRightsModel::Column.
        table->setColumns({{1, 0}, {0, 44}, {0, 44}, {0, 44}, {0, 44}});
        const DesignScale& scale = DesignScale::instance();
        // At a line of 40, three rows give a table 122 high and twenty rows 14 * 40 + 2 = 562.
        const int line = scale.h(40);
        table->verticalHeader()->setDefaultSectionSize(line);
        // As tall as its lines, up to the fourteen modules; more scroll.
        table->setFixedHeight(line * static_cast<int>(qMin<qsizetype>(rights.size(), 14)) + 2);
        addContent(table);
    }
    addButton(Lang::translate(QStringLiteral("Close")), QStringLiteral("closeUserPermissions"),
              MessageDialog::Answer::accept, true);
}
