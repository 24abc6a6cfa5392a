/*
 * Keeps one ModuleAccess per module and presents it to a view as a grid of check marks. The check
 * marks, "All" included, are worked out from _matrix whenever data is asked, so no second copy can
 * fall out of step. Both a click, through toggle, and a direct setData pass the same grantable
 * test before anything is written. setMatrix loads given rights without that test, and matrix
 * hands back the current state.
 */
#include "desktop_screens/dashboard_screen/users/permission_matrix_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"
#include "providers/user_provider.h"

#include <QColor>
#include <QPointer>

namespace {
// "All" stands after the module column and the four actions, so a column n from 1 to 4 is the
// action at n - 1.
const int allColumn = 5;
} // namespace

// The empty matrix supplies the rows; setMatrix fills them later but does not add or remove one.
PermissionMatrixModel::PermissionMatrixModel(Labels labels, bool withAll, Grantable grantable,
                                             QObject* parent)
    : QAbstractTableModel(parent)
    , _labels(labels)
    , _withAll(withAll)
    , _grantable(std::move(grantable))
    , _matrix(PermissionModules::emptyMatrix()) {}

PermissionMatrixModel::Grantable PermissionMatrixModel::heldBy(UserProvider* users) {
    // The returned function may outlive the holder, so it keeps a guarded pointer, and it asks the
    // holder at each call instead of storing the answer.
    QPointer<UserProvider> holder(users);
    return [holder](const QString& module, const QString& action) {
        return holder && holder->hasPermission(module, action);
    };
}

int PermissionMatrixModel::columnOf(const QString& action) {
    const qsizetype position = PermissionModules::actions().indexOf(action);
    return position < 0 ? allColumn : static_cast<int>(position) + 1;
}

QString PermissionMatrixModel::labelOf(const QString& module, Labels labels) {
    if (labels == Labels::capitalised) {
        return module.left(1).toUpper() + module.mid(1);
    }
    return PermissionModules::titleOf(module);
}

int PermissionMatrixModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_matrix.size());
}

int PermissionMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (_withAll ? allColumn + 1 : allColumn);
}

// Column must be 1 to 5: for the module column the last line would ask for the action at -1, so
// callers rule that column out first.
bool PermissionMatrixModel::grantable(int row, int column) const {
    const QString& module = _matrix.at(row).module;
    if (!_grantable) {
        return true;
    }
    // One right the user may not give blocks the whole of "All", since ticking it writes all four.
    if (column == allColumn) {
        for (const QString& action : PermissionModules::actions()) {
            if (!_grantable(module, action)) {
                return false;
            }
        }
        return true;
    }
    return _grantable(module, PermissionModules::actions().at(column - 1));
}

QVariant PermissionMatrixModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _matrix.size()) {
        return {};
    }
    const ModuleAccess& access = _matrix.at(index.row());
    const int column = index.column();
    if (role == Qt::BackgroundRole && _labels == Labels::words && index.row() % 2 == 0) {
        return AppTheme::background();
    }
    if (column == moduleColumn) {
        if (role == Qt::DisplayRole) {
            // In Urdu the module's name in words, where the translation table has it.
            const QString shown = PermissionModules::shownName(access.module);
            // A name equal to the plain title means there is no translation, and the label style
            // chosen for the table applies instead.
            return shown != PermissionModules::titleOf(access.module) ? shown
                                                                      : labelOf(access.module, _labels);
        }
        if (role == Qt::TextAlignmentRole) {
            return int(Qt::AlignVCenter | Qt::AlignLeft);
        }
        return {};
    }
    if (role == Qt::CheckStateRole) {
        const bool on = column == allColumn ? access.allGranted()
                                            : access.allows(PermissionModules::actions().at(column - 1));
        return on ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

bool PermissionMatrixModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() == moduleColumn ||
        !grantable(index.row(), index.column())) {
        return false;
    }
    const bool on = value.value<Qt::CheckState>() == Qt::Checked;
    ModuleAccess& access = _matrix[index.row()];
    if (index.column() == allColumn) {
        for (const QString& action : PermissionModules::actions()) {
            access.set(action, on);
        }
    } else {
        access.set(PermissionModules::actions().at(index.column() - 1), on);
    }
    // The whole line is announced, not just the cell, because a single right can change "All" and
    // "All" changes the four rights.
    emit dataChanged(this->index(index.row(), 1), this->index(index.row(), columnCount() - 1));
    return true;
}

void PermissionMatrixModel::toggle(const QModelIndex& index) {
    // With only "view" and "add" on, "All" reads as unticked, so the first toggle turns all four
    // on and the next turns them off.
    const bool on = data(index, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

Qt::ItemFlags PermissionMatrixModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    if (index.column() == moduleColumn) {
        return Qt::ItemIsEnabled;
    }
    return grantable(index.row(), index.column()) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                                  : Qt::NoItemFlags;
}

QVariant PermissionMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignVCenter | (section == moduleColumn ? Qt::AlignLeft : Qt::AlignHCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    if (section == moduleColumn) {
        return Lang::translate(QStringLiteral("Module"));
    }
    if (section == allColumn) {
        return Lang::translate(QStringLiteral("All"));
    }
    return PermissionModules::shownAction(PermissionModules::actions().at(section - 1));
}

void PermissionMatrixModel::setMatrix(const PermissionMatrix& matrix) {
    beginResetModel();
    // Rows are matched by module, not by position. A module absent from the given rights keeps its
    // present values, and of two entries for one module the later wins.
    for (ModuleAccess& access : _matrix) {
        for (const ModuleAccess& given : matrix) {
            if (given.module == access.module) {
                access = given;
            }
        }
    }
    endResetModel();
}
