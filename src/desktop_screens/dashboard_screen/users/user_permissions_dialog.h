#pragma once

#include "core/widgets/message_dialog.h"
#include "models/user_permission.h"

#include <QList>

// "User Permissions": a sub-user's rights rows, one line each in stored order (UserRightsModel), or
// "No permissions assigned" when it has none, with a "Close" button.
class UserPermissionsDialog : public MessageDialog {
    Q_OBJECT
public:
    explicit UserPermissionsDialog(const QList<UserPermission>& rights, QWidget* parent = nullptr);
};
