#pragma once

#include "core/shell/permission_modules.h"

#include <QAbstractTableModel>
#include <functional>

class UserProvider;

// The rights of one account as a table to tick: a line per module of PermissionModules::keys(), in
// order, with a column per action ("view", "add", "edit", "delete") and, when asked, an "All" column
// that is ticked exactly when the line's four rights are on and ticks or unticks all four. A right the
// signed-in user may not give is shown but cannot be changed (nor can "All" on its line).
class PermissionMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a module key is shown: its first letter in upper case ("Low_stocks"), or split at "_" into
    // words that each begin in upper case ("Low Stocks"). Labels are not translated.
    enum class Labels { capitalised, words };
    // Whether the signed-in user may change the action of the module.
    using Grantable = std::function<bool(const QString& module, const QString& action)>;

    PermissionMatrixModel(Labels labels, bool withAll, Grantable grantable, QObject* parent = nullptr);
    // The rights the signed-in user of the holder holds itself (none once the holder is gone).
    static Grantable heldBy(UserProvider* users);

    static constexpr int moduleColumn = 0;
    // The column of an action ("view" is 1), or of "All" (5).
    static int columnOf(const QString& action);
    static QString labelOf(const QString& module, Labels labels);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const PermissionMatrix& matrix() const { return _matrix; }
    // Takes the rights rows' values for the modules of the table; other modules are left out.
    void setMatrix(const PermissionMatrix& matrix);
    // Ticks (or unticks) a cell as a click does: a right, or the four of "All"; nothing on a cell the
    // user may not change.
    void toggle(const QModelIndex& index);

private:
    bool grantable(int row, int column) const;

    Labels _labels;
    bool _withAll;
    Grantable _grantable;
    PermissionMatrix _matrix;
};
