#pragma once

#include "models/product.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

struct FrameHolders;
class ListPage;
class ListTableView;
class LowStockProvider;
class LowStockTableModel;
class ProductProvider;
class QComboBox;
class QLabel;
class QPushButton;
class QuickEditProductDialog;
class SearchField;
class ToggleSwitch;
class UserProvider;

// The products to restock: the Low Stocks and Out of Stocks tabs, the category filter, the search,
// and the quick edit of a product's name, prices, quantity and alert level. It shows the low-stock
// state holder and saves through the products' one.
class LowStocksScreen : public QWidget {
    Q_OBJECT
public:
    LowStocksScreen(const FrameHolders& frame, LowStockProvider& lowStock, ProductProvider& products,
                    QWidget* parent = nullptr);

    ListTableView* table() const { return _table; }
    LowStockTableModel* model() const { return _model; }
    SearchField* searchField() const { return _search; }
    QComboBox* categoryBox() const { return _categoryBox; }
    QPushButton* lowTab() const { return _lowTab; }
    QPushButton* outTab() const { return _outTab; }
    ToggleSwitch* notifySwitch() const { return _notify; }
    QWidget* shownArea() const;
    QString emptyText() const;
    QString rangeText() const;
    // The quick edit while it is open.
    QuickEditProductDialog* editDialog() const;

    // The quick edit of a row, as a click on its pencil does.
    void showEditDialog(int row);

signals:
    // The lists of the opening were read (or their failure shown).
    void opened();

private:
    // Readies the store and reads the lists, then says the screen is open.
    QCoro::Task<void> loadLists();
    // Reads the lists on the reader; the error toast when that fails.
    QCoro::Task<void> readLists();
    void refresh();
    void refreshSaving();
    QCoro::Task<void> saveEdit();

    LowStockProvider* _lowStock = nullptr;
    ProductProvider* _products = nullptr;
    UserProvider* _users = nullptr;
    ListPage* _page;
    LowStockTableModel* _model;
    ListTableView* _table;
    SearchField* _search;
    QComboBox* _categoryBox;
    QPushButton* _lowTab;
    QPushButton* _outTab;
    ToggleSwitch* _notify;
    QLabel* _emptyText = nullptr;
    QLabel* _range;
    QPointer<QuickEditProductDialog> _dialog;
};
