#pragma once

#include "models/attendance.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <optional>

// The signed-in user's own attendance as a table of five columns: the day, the check-in time, the
// check-out time, the time worked and the status (translated when the table knows the word).
class AttendanceHistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // today stands in for a record without a day.
    void setRecords(const QList<Attendance>& records, QDate today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // "09:05" (24-hour local time), or "—".
    static QString timeText(const std::optional<QDateTime>& moment);
    // "8h 5m", "0h 45m", or "—" without a record or without both times.
    static QString workedText(const std::optional<Attendance>& record);

private:
    QList<Attendance> _records;
    QDate _today;
};
