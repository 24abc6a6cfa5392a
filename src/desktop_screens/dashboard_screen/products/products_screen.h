#pragma once

#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"

#include "models/product.h"
#include "providers/sync/synced_list_base.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class CategoryProvider;
class BarcodeProvider;
class ListPage;
class ListTableView;
class ProductProvider;
class ProductTableModel;
class QComboBox;
class QLabel;
class QPushButton;
class SearchField;
class QTableView;
class UserProvider;

// "Products": the catalogue's view as a table, with the search (sent 150 ms after the last
// keystroke) and the category and brand filters, each row's restock, edit and delete, the CSV
// export, a push of unsynced products and the way to a new product. Opening it loads the products,
// pushes the unsynced ones and gives every product without a label one; a step that fails says so in
// an error toast. Search text and filters live in the product state, so they are still in force when
// the screen opens again. The product list is kept while the screen lives and let go when it closes.
class ProductsScreen : public QWidget {
    Q_OBJECT
public:
    ProductsScreen(const FrameHolders& frame, ProductProvider& products, BarcodeProvider& barcodes,
                   CategoryProvider& categories, QWidget* parent = nullptr);

    enum class Area { loading, empty, table };
    Area area() const;
    QTableView* table() const;
    ProductTableModel* tableModel() const { return _model; }
    SearchField* searchField() const { return _search; }
    QComboBox* categoryBox() const { return _categoryBox; }
    QComboBox* brandBox() const { return _brandBox; }
    QPushButton* exportButton() const { return _exportButton; }
    QPushButton* addButton() const { return _addButton; }
    QPushButton* syncButton() const { return _syncButton; }

signals:
    // The opening's steps ended (each that failed has said so).
    void opened();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> _open();
    QCoro::Task<void> _sync();
    QCoro::Task<void> _export();
    QCoro::Task<void> _deleteProduct(qint64 id);
    void _showRestockDialog(const Product& product);
    QCoro::Task<void> _restock(QPointer<QDialog> dialog, qint64 id, QString typed);
    void _onAction(int row, const QString& action);
    void _refresh();
    void _sayLabelsNotGiven();
    void _refillBox(QComboBox* box, const QStringList& items, const QString& current);

    FrameHolders _frame;
    CategoryProvider& _categories;
    QPointer<ProductProvider> _products;
    QPointer<BarcodeProvider> _barcodes;
    QPointer<UserProvider> _users;
    ListPage* _page = nullptr;
    SearchField* _search = nullptr;
    QComboBox* _categoryBox = nullptr;
    QComboBox* _brandBox = nullptr;
    ListTableView* _table = nullptr;
    ProductTableModel* _model = nullptr;
    QLabel* _footer = nullptr;
    QPushButton* _exportButton = nullptr;
    QPushButton* _addButton = nullptr;
    QPushButton* _syncButton = nullptr;
    bool _opened = false;
    std::optional<SyncedListBase::InUse> _shown;
};
