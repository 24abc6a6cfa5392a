#pragma once

#include "models/user_permission.h"

#include <QAbstractTableModel>
#include <QList>

// A sub-user's rights rows as the users screen shows them, one line per row in stored order: the
// module key in upper case, then the chips "V", "A", "E" and "D", green when the right is granted and
// pale grey when it is not (badges as ListCellDelegate paints them). Nothing of it is translated.
class UserRightsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { module, view, add, edit, remove, columnTotal };

    explicit UserRightsModel(QList<UserPermission> rights, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<UserPermission> _rights;
};
