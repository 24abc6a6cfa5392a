#pragma once

#include "core/pos_shortcut_targets.h"

#include <QWidget>

class PosHeader;
class PosOrderList;
class PosProductGridModel;
class PosProvider;
class QComboBox;
class QListView;
class SearchField;
class ShiftProvider;
class UserProvider;

// The till: its header, the product search by name or barcode, the categories, the
// product grid and the order panel. A product is added by a click, or by Enter on a scanned barcode.
// The screen only shows the till state and hands the cashier's actions to it.
class PosScreen : public QWidget, public PosScreenTarget {
    Q_OBJECT
public:
    explicit PosScreen(QWidget* parent = nullptr);

    // PosScreenTarget
    void focusSearch() override;

    SearchField* searchField() const { return _search; }
    QComboBox* searchModeBox() const { return _mode; }
    QComboBox* categoryBox() const { return _category; }
    QListView* productGrid() const { return _grid; }
    PosHeader* header() const { return _header; }
    PosOrderList* orderList() const { return _orderList; }

private:
    bool _isBarcodeMode() const;
    void _applySearch(const QString& text);
    void _scan();
    void _addProductAt(int row);
    void _refreshCategories();

    PosProvider* _pos = nullptr;
    ShiftProvider* _shifts = nullptr;
    UserProvider* _users = nullptr;
    SearchField* _search = nullptr;
    QComboBox* _mode = nullptr;
    QComboBox* _category = nullptr;
    QListView* _grid = nullptr;
    PosProductGridModel* _model = nullptr;
    PosOrderList* _orderList = nullptr;
    PosHeader* _header = nullptr;
};
