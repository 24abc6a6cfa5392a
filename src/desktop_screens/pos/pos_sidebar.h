#pragma once

#include <QListView>

class PosCategoryModel;
class PosProvider;

// The till's category column, 100 design units wide: "All" and the categories of the till's products,
// the selected one highlighted. A click shows that category's products (all for "All") and leaves the
// search text as it is.
class PosSidebar : public QListView {
    Q_OBJECT
public:
    static constexpr double designWidth = 100;

    explicit PosSidebar(PosProvider& pos, QWidget* parent = nullptr);

    PosCategoryModel* categoryModel() const { return _model; }

signals:
    // Enter on the focused column: the current category is chosen by the keyboard. The mouse never
    // gives it, whatever the desktop's setting for opening items on one click.
    void categoryChosenByKey(const QModelIndex& index);

protected:
    // Enter on the focused column chooses the current category only: the key goes no further, so the
    // till's own Enter (the first product of the grid) does not run as well.
    void keyPressEvent(QKeyEvent* event) override;

private:
    PosCategoryModel* _model;
};
