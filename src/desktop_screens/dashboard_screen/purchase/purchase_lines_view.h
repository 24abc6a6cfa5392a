#pragma once

#include <QTableView>

// The table of a purchase's lines. Its editable cells (the quantities) open their editor on a double
// click, on typing, or on Enter; Enter inside the editor ends the editing there. Enter never reaches
// the dialog around the table, whose buttons would otherwise take it (and add a line).
class PurchaseLinesView : public QTableView {
    Q_OBJECT
public:
    explicit PurchaseLinesView(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
