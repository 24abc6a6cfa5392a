#pragma once

#include "models/shift_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

struct FrameHolders;
class QComboBox;
class ListStack;
class QFormLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class ShiftProvider;
class ShiftTableModel;
class UserProvider;

// "Cash Register": every shift known to this computer, searchable by staff name and filtered by
// status, and the figures of the selected shift computed from its user's orders and the drawer's
// cash in and out within its time span. The list shows what is stored at once; the shifts are
// pushed in the background and the list read again afterwards. When refused changes are given up
// the selected shift's figures are worked out again (a shift given up is no longer selected).
class CashRegisterScreen : public QWidget {
    Q_OBJECT
public:
    enum Side { selectPage, detailPage };
    // The pages of listArea() that show: the shifts, or the line that there are none.
    enum Shifts { noShiftsPage = 1, tablePage = 2 };

    // The run's shift and user state holders.
    CashRegisterScreen(const FrameHolders& frame, ShiftProvider& shifts, QWidget* parent = nullptr);

    // Reads the stored shifts and selects the newest; then pushes and reads again.
    QCoro::Task<void> refresh();
    // Shows the shift and its figures, worked out now; a failure shows its stored totals.
    void selectShift(const ShiftModel& shift);

    // "2h 5m": whole hours and the minutes left over, to the end (or now while open).
    static QString durationText(const QDateTime& start, const std::optional<QDateTime>& end, const QDateTime& now);

    ShiftTableModel* model() const { return _model; }
    QTableView* table() const { return _table; }
    QLineEdit* searchField() const { return _search; }
    QComboBox* statusBox() const { return _status; }
    QStackedWidget* listArea() const;
    QStackedWidget* sideArea() const { return _side; }
    QWidget* cards() const { return _cards; }
    const std::optional<ShiftModel>& selectedShift() const { return _selected; }
    const std::optional<ShiftSummary>& selectedSummary() const { return _summary; }
    // The value label of a card or a detail row, by its English caption.
    QLabel* figure(const QString& caption) const;

private:
    void showShifts();
    void showSelection();
    // After refused changes were given up (local ids by table).
    void followGiveUp(const QMap<QString, QList<qint64>>& rows);
    void applyFilter();
    QLabel* addFigure(QFormLayout* form, const char* caption);

    ShiftProvider* _shifts;
    UserProvider* _users;
    ShiftTableModel* _model;
    QTableView* _table;
    QLineEdit* _search;
    QComboBox* _status;
    ListStack* _listArea = nullptr;
    QStackedWidget* _side;
    QWidget* _cards;
    QHash<QString, QLabel*> _figures;
    std::optional<ShiftModel> _selected;
    std::optional<ShiftSummary> _summary;
};
