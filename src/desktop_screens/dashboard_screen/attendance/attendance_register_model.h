#pragma once

#include "models/register_member.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>

// The staff register as a table: the member's name and designation, one column per day of the week
// shown (oldest first), and the month-to-date figure. The header of a day column gives its weekday,
// its day of the month and whether it is today.
class AttendanceRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { staffColumn = 0, firstDayColumn = 1, mtdColumn = 8 };
    enum Role {
        // On a day cell: the day's status word, or an invalid value for an unmarked day.
        StatusRole = Qt::UserRole + 1,
        // On a day column (cells and header): the day, and whether it is today.
        DayRole,
        IsTodayRole,
        // On the staff column: the designation as shown ("—" when empty).
        DesignationRole,
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRegister(const QList<RegisterMember>& members, const QList<QDate>& days, QDate today);
    const RegisterMember& memberAt(int row) const { return _members.at(row); }
    QDate dayOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The month-to-date figure as shown: 5 for 5.0, 4.5 for 4.5.
    static QString mtdText(double mtd);

private:
    QList<RegisterMember> _members;
    QList<QDate> _days;
    QDate _today;
};
