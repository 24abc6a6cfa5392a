/*
 * Serves the register's members as rows and a fixed set of nine columns, with the status, the day
 * and the today flag given through custom roles that the cell delegate and the heading read.
 * setRegister replaces members, days and today together inside one model reset, so cells and
 * headings always belong to the same week. A column becomes a date through dayOfColumn, and that
 * date's text is the key into a member's days.
 */
#include "desktop_screens/dashboard_screen/attendance/attendance_register_model.h"

#include "core/localization/app_language.h"
#include "providers/attendance_week.h"

#include <QLocale>
#include <cmath>

void AttendanceRegisterModel::setRegister(const QList<RegisterMember>& members, const QList<QDate>& days,
                                          QDate today) {
    beginResetModel();
    _members = members;
    _days = days;
    _today = today;
    endResetModel();
}

// With seven days, column 1 gives the first day and column 7 the last. The staff column has offset
// -1 and the month column offset 7, so both give an invalid date.
QDate AttendanceRegisterModel::dayOfColumn(int column) const {
    const int offset = column - firstDayColumn;
    return offset >= 0 && offset < _days.size() ? _days.at(offset) : QDate();
}

int AttendanceRegisterModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_members.size());
}

int AttendanceRegisterModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : mtdColumn + 1;
}

QString AttendanceRegisterModel::mtdText(double mtd) {
    // The bound keeps the cast within the range of qint64 and also stops infinity, which equals
    // its own truncation. NaN equals nothing and goes to the general form below.
    if (mtd == std::trunc(mtd) && std::abs(mtd) < 1e15) {
        return QString::number(static_cast<qint64>(mtd));
    }
    return QString::number(mtd, 'g', QLocale::FloatingPointShortest);
}

QVariant AttendanceRegisterModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _members.size()) {
        return {};
    }
    const RegisterMember& member = _members.at(index.row());
    const int column = index.column();
    if (column == staffColumn) {
        if (role == Qt::DisplayRole) {
            return member.name;
        }
        if (role == DesignationRole) {
            return member.designation.isEmpty() ? QStringLiteral("—") : member.designation;
        }
        return {};
    }
    if (column == mtdColumn) {
        return role == Qt::DisplayRole ? QVariant(mtdText(member.mtd)) : QVariant();
    }
    const QDate day = dayOfColumn(column);
    const QString dayText = AttendanceWeek::dayText(day);
    switch (role) {
    case StatusRole:
        // The key is tested first, so that a day without an entry gives an invalid value and not
        // an empty word, which the delegate would paint as marked.
        return member.days.contains(dayText) ? QVariant(member.days.value(dayText)) : QVariant();
    case DayRole:
        return day;
    case IsTodayRole:
        return day == _today;
    default:
        return {};
    }
}

QVariant AttendanceRegisterModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (section == staffColumn) {
        return role == Qt::DisplayRole ? QVariant(Lang::translate(QStringLiteral("STAFF"))) : QVariant();
    }
    if (section == mtdColumn) {
        return role == Qt::DisplayRole ? QVariant(Lang::translate(QStringLiteral("MTD"))) : QVariant();
    }
    const QDate day = dayOfColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        // The line break is an agreement with AttendanceRegisterHeader, which splits the text
        // there. The C locale keeps the weekday in English whatever the program's language.
        return QLocale::c().toString(day, QStringLiteral("ddd")).toUpper() + QLatin1Char('\n') +
               QString::number(day.day());
    case DayRole:
        return day;
    case IsTodayRole:
        return day == _today;
    default:
        return {};
    }
}
