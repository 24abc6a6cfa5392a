#pragma once

#include "models/shift_model.h"

#include <QAbstractTableModel>
#include <QList>

// The shift history's table: the shifts that pass the staff-name search and the status filter, in
// the order given (newest start first).
class ShiftTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { checkColumn, staffColumn, startColumn, endColumn, statusColumn, syncColumn, actionColumn, columnCount_ };

    explicit ShiftTableModel(QObject* parent = nullptr);

    // Whether the shift passes: its name, lower-cased, contains the search lower-cased; "Active" keeps
    // status "active", "Closed" status "closed", "All" (or an empty choice) everything.
    static bool passes(const ShiftModel& shift, const QString& search, const QString& status);

    void setShifts(const QList<ShiftModel>& shifts);
    void setFilter(const QString& search, const QString& status);
    const ShiftModel& shiftAt(int row) const { return _shifts.at(_rows.at(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    QList<ShiftModel> _shifts;
    QList<int> _rows;
    QString _search;
    QString _status = QStringLiteral("All");
};
