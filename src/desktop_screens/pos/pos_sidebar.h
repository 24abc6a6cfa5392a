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

private:
    PosCategoryModel* _model;
};
