/*
 * Serves the shift table from two lists: every shift as given, and the positions of those that
 * pass the filter. Both setters store their input and end in refilter(), so a new list keeps the
 * current search and status, and a new filter needs no new list. What the view asks for by row
 * goes through the positions to the shift itself, which keeps the rows in the order the shifts
 * were given.
 */
#include "desktop_screens/dashboard_screen/cash_register/shift_table_model.h"

#include "core/localization/app_language.h"
#include "core/widgets/app_theme.h"

#include <QLocale>

namespace {

// The English locale is fixed, so month names and AM/PM do not follow the chosen language. 14:05
// on 5 March 2024 gives "05 Mar 2024" above "02:05 PM".
QString shiftCellMoment(const QDateTime& moment) {
    const QLocale english(QLocale::English);
    return english.toString(moment, QStringLiteral("dd MMM yyyy")) + QLatin1Char('\n') +
           english.toString(moment, QStringLiteral("hh:mm AP"));
}

} // namespace

ShiftTableModel::ShiftTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

bool ShiftTableModel::passes(const ShiftModel& shift, const QString& search, const QString& status) {
    // An empty search is contained in any name, so it excludes nothing.
    if (!shift.userName.toLower().contains(search.toLower())) {
        return false;
    }
    // The choice is matched against the English words, so callers must pass it untranslated.
    if (status == QLatin1String("Active")) {
        return shift.status == QLatin1String("active");
    }
    if (status == QLatin1String("Closed")) {
        return shift.status == QLatin1String("closed");
    }
    return true;
}

void ShiftTableModel::setShifts(const QList<ShiftModel>& shifts) {
    _shifts = shifts;
    refilter();
}

void ShiftTableModel::setFilter(const QString& search, const QString& status) {
    _search = search;
    _status = status.isEmpty() ? QStringLiteral("All") : status;
    refilter();
}

void ShiftTableModel::refilter() {
    // The rows change only between the begin and end calls; views drop their indexes and selection
    // on a reset.
    beginResetModel();
    _rows.clear();
    for (int n = 0; n < _shifts.size(); ++n) {
        if (passes(_shifts.at(n), _search, _status)) {
            // Keeps the position, not a copy: of three shifts with the second refused, _rows is
            // {0, 2} and row 1 shows the third.
            _rows.append(n);
        }
    }
    endResetModel();
}

int ShiftTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int ShiftTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ShiftTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // Indexed by section, so the titles must stay in the order of Column.
    static const char* titles[] = {"", "Staff", "Start Time", "End Time", "Status", "Sync", "Action"};
    return section == checkColumn ? QString() : Lang::translate(QString::fromLatin1(titles[section]));
}

QVariant ShiftTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const ShiftModel& shift = shiftAt(index.row());
    // Any status other than "active" is labelled Closed below.
    const bool active = shift.status == QLatin1String("active");
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case checkColumn:
            return QStringLiteral("☐");
        case staffColumn:
            return (shift.userName.isEmpty() ? QStringLiteral("U") : shift.userName.left(1).toUpper()) +
                   QStringLiteral("  ") + shift.userName;
        case startColumn:
            return shiftCellMoment(shift.startTime);
        case endColumn:
            // The missing end time decides this text, not the status.
            return shift.endTime ? shiftCellMoment(*shift.endTime) : Lang::translate(QStringLiteral("Still Active"));
        case statusColumn:
            return Lang::translate(active ? QStringLiteral("Active") : QStringLiteral("Closed"));
        case syncColumn:
            return shift.isSynced == 1 ? QStringLiteral("✓ ") + Lang::translate(QStringLiteral("Synced"))
                                       : QStringLiteral("⚠ ") + Lang::translate(QStringLiteral("Pending"));
        case actionColumn:
            return QStringLiteral("👁");
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        if ((index.column() == endColumn && !shift.endTime) || (index.column() == statusColumn && active) ||
            (index.column() == syncColumn && shift.isSynced == 1)) {
            return AppTheme::success();
        }
        // Synced shifts have returned above, so this colours just the pending ones.
        if (index.column() == syncColumn) {
            return AppTheme::warning();
        }
        if (index.column() == actionColumn) {
            return AppTheme::primary();
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == actionColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole && index.column() == actionColumn) {
        return Lang::translate(QStringLiteral("View"));
    }
    return {};
}
