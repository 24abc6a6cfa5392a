#include "desktop_screens/dashboard_screen/purchase/purchase_lines_view.h"

#include <QKeyEvent>

PurchaseLinesView::PurchaseLinesView(QWidget* parent)
    : QTableView(parent) {
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

void PurchaseLinesView::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Inside an editor, Enter has already ended the editing (the delegate commits it); here it only
    // stops. On an editable cell it opens the editor.
    const QModelIndex current = currentIndex();
    if (state() != EditingState && current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
        edit(current);
    }
    event->accept();
}
