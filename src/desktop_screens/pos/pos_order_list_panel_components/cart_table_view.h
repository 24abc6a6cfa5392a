#pragma once

#include <QTableView>

class CartLineDelegate;
class PosCartModel;

// The cart's lines as a table that is as tall as its lines (the order panel scrolls as a whole), in
// the columns "Item", "QTY" and "Cost" of relative widths 4, 3 and 2.
class CartTableView : public QTableView {
    Q_OBJECT
public:
    explicit CartTableView(PosCartModel* model, QWidget* parent = nullptr);

    CartLineDelegate* lineDelegate() const { return _delegate; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fitRows();
    void _fitColumns();

    CartLineDelegate* _delegate;
};
