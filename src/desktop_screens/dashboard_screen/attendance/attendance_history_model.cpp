/*
 * Presents a list of attendance records as display text, one row per record in the order given.
 * setRecords replaces the whole list inside a model reset, and data formats a cell when the view
 * asks for it. The two static formatters use no state, so the screen calls them for today's
 * figures too and both places show the same dash for a missing value.
 */
#include "desktop_screens/dashboard_screen/attendance/attendance_history_model.h"

#include "core/localization/app_language.h"

#include <QLocale>

void AttendanceHistoryModel::setRecords(const QList<Attendance>& records, QDate today) {
    beginResetModel();
    _records = records;
    _today = today;
    endResetModel();
}

int AttendanceHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_records.size());
}

int AttendanceHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QString AttendanceHistoryModel::timeText(const std::optional<QDateTime>& moment) {
    if (!moment) {
        return QStringLiteral("—");
    }
    return QLocale::c().toString(moment->toLocalTime().time(), QStringLiteral("HH:mm"));
}

QString AttendanceHistoryModel::workedText(const std::optional<Attendance>& record) {
    const std::optional<std::chrono::milliseconds> worked = record ? record->worked() : std::nullopt;
    if (!worked) {
        return QStringLiteral("—");
    }
    // Started minutes are dropped: 485 minutes and 50 seconds become 485, then 485 / 60 = 8 and
    // 485 % 60 = 5, shown as "8h 5m".
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(*worked).count();
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QVariant AttendanceHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _records.size() || role != Qt::DisplayRole) {
        return {};
    }
    const Attendance& record = _records.at(index.row());
    switch (index.column()) {
    case 0:
        return QLocale::c().toString(record.workDate ? record.workDate->date() : _today,
                                     QStringLiteral("yyyy-MM-dd"));
    case 1:
        return timeText(record.checkIn);
    case 2:
        return timeText(record.checkOut);
    case 3:
        return workedText(record);
    case 4:
        return Lang::translate(record.status);
    default:
        return {};
    }
}
