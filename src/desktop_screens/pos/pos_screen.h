#pragma once

#include "core/shell/pos_shortcut_targets.h"
#include "desktop_screens/pos/till_holders.h"
#include "models/product.h"
#include "providers/shown_rows.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class MarkedProducts;
class PosFooter;
class PosHeader;
class PosOrderList;
class PosProductGrid;
class PosProductGridModel;
class PosProvider;
class PosSearchBar;
class PosSidebar;
class QHBoxLayout;
class SearchField;
class ShiftProvider;
class TillKeysToSearch;
class UserProvider;

// The till: its header, the category column, the product search by name or barcode over the grid of
// product cards, the order panel and the credit strip. A product is added by a click on its card
// (which marks the card until the cart is next empty), or by Enter on a scanned barcode.
// The screen only shows the till state and hands the cashier's actions to it.
class PosScreen : public QWidget, public PosScreenTarget {
    Q_OBJECT
public:
    explicit PosScreen(const TillHolders& holders, QWidget* parent = nullptr);
    ~PosScreen() override;

    // PosScreenTarget
    void focusSearch() override;
    PosOrderListTarget* orderPanel() override;

    SearchField* searchField() const { return _search; }
    PosSearchBar* searchBar() const { return _searchBar; }
    PosSidebar* sidebar() const { return _sidebar; }
    PosProductGrid* productGrid() const { return _grid; }
    PosFooter* footer() const { return _footer; }
    const MarkedProducts* markedProducts() const { return _marked; }
    PosHeader* header() const { return _header; }
    // The order panel (made now when the screen's next turn has not made it yet).
    PosOrderList* orderList();
    // Whether the start-up's load of SIMs, packages and accounts has ended, loaded or not.
    bool hasLoadedServices() const { return _servicesLoaded; }

private:
    static constexpr int orderPanelMinimumWidth = 380;

    void _buildOrderList();
    bool _isBarcodeMode() const;
    void _applySearch(const QString& text);
    void _scan();
    // The search of the text, then its first product into the cart (unless the grid was set otherwise
    // before the search answered). The code a scan left in the field (`scanned`) is not searched for:
    // it names the product whose whole label or SKU it is, or none.
    QCoro::Task<void> _addFirstFound(QString text, bool scanned);
    // A code scanned into the search or into a field that takes an amount: the search field shows it,
    // the grid shows the product whose whole label or SKU it is, alone, and that product joins the
    // sale (a refusal, out of stock say, is said as for a tap on its card; one typed into an amount
    // field is said with its code); a code that names none is said, over an empty grid. While the
    // products load, the code waits for them and is looked up once they are.
    void _addScanned(const QString& code, const std::optional<Product>& product, bool intoAmount);
    // A code handed on as naming no product was cut short: what was said of it is taken back.
    void _forgetCutCode(const QString& cut);
    // A click on a card: added and marked, with a toast.
    void _addProductToCart(int row);
    // The product into the cart; a refusal (out of stock, not that many) is a toast, and false.
    bool _add(const Product& product);
    void _showGridState();
    // After each change of the till: text typed while the products loaded searches those that came in,
    // and codes scanned meanwhile are added.
    void _followTill();
    // The SIMs, packages and digital accounts the service lines sell through (from the server when
    // this computer has none yet). The first that fails stops it with "Initialization failed: ".
    QCoro::Task<void> _loadServices();

    TillHolders _holders;
    // The till's products, held while the till is open.
    ShownRows::InUse _shown;
    PosProvider* _pos = nullptr;
    ShiftProvider* _shifts = nullptr;
    UserProvider* _users = nullptr;
    PosSearchBar* _searchBar = nullptr;
    SearchField* _search = nullptr;
    PosSidebar* _sidebar = nullptr;
    PosProductGrid* _grid = nullptr;
    PosProductGridModel* _model = nullptr;
    MarkedProducts* _marked = nullptr;
    PosFooter* _footer = nullptr;
    PosOrderList* _orderList = nullptr;
    // Where the order panel goes, until it is made.
    QHBoxLayout* _body = nullptr;
    QWidget* _orderSlot = nullptr;
    PosHeader* _header = nullptr;
    TillKeysToSearch* _keys = nullptr;
    bool _wasLoading = false;
    // Codes scanned while the products were being read, to add once they are.
    struct ScannedWhileLoading {
        QString code;
        bool intoAmount = false;
    };
    QList<ScannedWhileLoading> _scannedWhileLoading;
    // The code the last scan put in the search field, until a person edits the field.
    QString _scannedCode;
    // The last code said to name no product, and its toast: taken back when the code turns out to be
    // cut short (its tail came late).
    struct NoProductSaid {
        QString code;
        quint64 toast = 0;
    };
    std::optional<NoProductSaid> _noProductSaid;
    bool _servicesLoaded = false;
};
