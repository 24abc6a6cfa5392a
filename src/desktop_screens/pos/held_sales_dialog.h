#pragma once

#include "core/widgets/overlay_dialog.h"

class HeldSalesProvider;
class QLabel;
class QTableWidget;

// "Held Sales": the parked sales, parked last first, each with a Resume and a Delete action. Resuming
// closes the dialog and takes the sale up at the till; deleting removes it at once and reads the list
// again. It opens inside its parent's window: the keys typed right after a resume reach the till.
class HeldSalesDialog : public OverlayDialog {
    Q_OBJECT
public:
    enum Column { titleColumn, resumeColumn, deleteColumn };

    HeldSalesDialog(HeldSalesProvider& held, QWidget* parent = nullptr);

    // Reads the held sales again.
    void reload();
    QTableWidget* table() const { return _table; }
    QLabel* emptyText() const { return _empty; }
    // The held row's id of a table row.
    qint64 idAt(int row) const;

    // The row's title: its trimmed label, else its customer's name, else "Sale #" and its id.
    static QString titleOf(const QVariantMap& row);

    // The order panel's Held chip: the dialog, open.
    static HeldSalesDialog* showHeldSales(QWidget* panel, HeldSalesProvider& held);

signals:
    // The user chose to resume this held sale (the dialog closes first).
    void resumeRequested(qint64 id);

private:
    void onCellClicked(int row, int column);

    HeldSalesProvider& _held;
    QTableWidget* _table;
    QLabel* _empty;
    QLabel* _busy;
};
