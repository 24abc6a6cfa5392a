#include "core/localization/app_language.h"
#include "core/shell/app_routes.h"
#include "core/values/iso_date_time.h"
#include "core/widgets/search_field.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/marked_products.h"
#include "desktop_screens/pos/pos_category_model.h"
#include "desktop_screens/pos/pos_product_card_delegate.h"
#include "desktop_screens/pos/pos_product_grid.h"
#include "desktop_screens/pos/pos_product_grid_model.h"
#include "desktop_screens/pos/pos_screen.h"
#include "desktop_screens/pos/pos_search_bar.h"
#include "desktop_screens/pos/pos_sidebar.h"
#include "providers/app_providers.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "providers/user_provider.h"
#include "services/local_product_service.h"
#include "support/fake_connectivity_monitor.h"
#include "support/held_reader.h"
#include "support/keyboard_till.h"
#include "support/long_catalogue.h"
#include "support/product_rows.h"
#include "support/shell_fixture.h"
#include "support/signed_in_shop.h"
#include "support/signed_in_till_case.h"
#include "support/test_environment.h"
#include "support/timed_keys.h"
#include "support/toast_texts.h"

#include <QAction>
#include <QProxyStyle>
#include <QPushButton>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {

struct ShelfItem {
    QString name;
    QString category;
    QString sku;
    qint64 stock = 5;
    bool active = true;
};

qint64 shelve(const ShelfItem& item) {
    Product product;
    product.name = item.name;
    product.sku = item.sku.isEmpty() ? QStringLiteral("SKU-") + item.name : item.sku;
    product.category = item.category;
    product.brand = QStringLiteral("House");
    product.purchasePrice = Money::fromWhole(1);
    product.salePrice = Money::fromDouble(120.5);
    product.unit = QStringLiteral("Pc");
    product.quantity = item.stock;
    product.quantityAlert = 0;
    product.createdBy = QStringLiteral("owner");
    product.productType = QStringLiteral("standard");
    product.status = item.active ? 1 : 0;
    product.createdOn = IsoDateTime::now();
    return LocalProductService::instance().addProduct(product);
}

// A shop whose products meet a search for "pen" in three ways, in three other categories.
void stockStationery() {
    shelve({QStringLiteral("Green Tea"), QStringLiteral("Drinks"), {}});
    shelve({QStringLiteral("Pen Drive"), QStringLiteral("Storage"), {}});
    shelve({QStringLiteral("Ball Point"), QStringLiteral("Pens"), {}});
    shelve({QStringLiteral("Marker"), QStringLiteral("Office"), QStringLiteral("PEN-77")});
    shelve({QStringLiteral("Cola"), QStringLiteral("Drinks"), {}});
}

// A style that answers as a desktop set to open items on a single click: the item views then give
// their activation on each click's release.
class OpensOnOneClick : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

} // namespace

// The till's product search, category column and product cards, offline on a temporary shop: what
// the grid shows for each search and category, the look of the cards after clicks, and which toast a
// click gives.
class TillProductSearchTest : public QObject, public SignedInTillCase {
    Q_OBJECT

    PosScreen* openTill() {
        auto* screen = qobject_cast<PosScreen*>(shell->open(AppRoutes::pos));
        if (screen != nullptr) {
            shell->root().show();
            (void)QTest::qWaitForWindowExposed(&shell->root());
            (void)QTest::qWaitFor([this] { return !till().isLoading(); });
        }
        return screen;
    }

    static QStringList gridNames(PosScreen* screen) {
        QStringList names;
        const QAbstractItemModel* model = screen->productGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names << model->index(row, 0).data(Qt::DisplayRole).toString();
        }
        return names;
    }

    static QModelIndex cardOf(PosScreen* screen, const QString& name) {
        const QAbstractItemModel* model = screen->productGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(Qt::DisplayRole).toString() == name) {
                return model->index(row, 0);
            }
        }
        return {};
    }

    static bool isMarked(PosScreen* screen, const QString& name) {
        return cardOf(screen, name).data(PosProductGridModel::markedRole).toBool();
    }

    static void clickCard(PosScreen* screen, const QString& name) {
        const QModelIndex card = cardOf(screen, name);
        QVERIFY2(card.isValid(), qPrintable(name));
        screen->productGrid()->scrollTo(card);
        QTest::mouseClick(screen->productGrid()->viewport(), Qt::LeftButton, {},
                          screen->productGrid()->visualRect(card).center());
    }

    static void clickCategory(PosScreen* screen, const QString& name) {
        PosSidebar* column = screen->sidebar();
        const int row = static_cast<int>(column->categoryModel()->names().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QModelIndex entry = column->model()->index(row, 0);
        column->scrollTo(entry);
        QTest::mouseClick(column->viewport(), Qt::LeftButton, {}, column->visualRect(entry).center());
    }

    static QString highlightedCategory(PosScreen* screen) {
        const QAbstractItemModel* model = screen->sidebar()->model();
        QString selected;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(PosCategoryModel::selectedRole).toBool()) {
                selected += model->index(row, 0).data().toString();
            }
        }
        return selected;
    }

    // Types the text and waits until the pause after typing has run its search.
    static void type(PosScreen* screen, const QString& text) {
        QSignalSpy searched(screen->searchField(), &SearchField::searchRequested);
        QTest::keyClicks(screen->searchField(), text);
        QVERIFY(searched.wait(2000));
    }

private slots:
    void initTestCase() { installFakes(); }

    void init() { startCase(); }

    void cleanup() {
        endCase();
        Lang::setCurrent(AppLanguage::en);
    }

    // What the grid says when it has nothing to show.
    void emptyGridMessages_data() {
        QTest::addColumn<bool>("stocked");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("no products at all") << false << false << ""
                                            << "No products found in All";
        QTest::newRow("no name matches") << true << false << "zzz"
                                         << "No products found for 'zzz'";
        QTest::newRow("no label matches") << true << true << "999"
                                          << "No products found for '999'";
        QTest::newRow("label of an inactive product") << true << true << "4400"
                                                      << "No products found for '4400'";
        QTest::newRow("products found") << true << false << "pen"
                                        << "";
    }

    void emptyGridMessages() {
        QFETCH(bool, stocked);
        QFETCH(bool, barcode);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        if (stocked) {
            stockStationery();
            storeBarcodeLabel(shelve({QStringLiteral("Old Ink"), QStringLiteral("Pens"), {}, 5, false}),
                              QStringLiteral("77440011"));
        }
        PosScreen* screen = openTill();
        QVERIFY(screen);
        screen->searchBar()->setMode(barcode ? SearchMode::barcode : SearchMode::title);
        if (!typed.isEmpty()) {
            type(screen, typed);
        }
        // A part of a label is looked for on the database reader.
        QTRY_COMPARE(screen->productGrid()->shownMessage(), message);
        QCOMPARE(gridNames(screen).isEmpty(), !message.isEmpty());
    }

    // A name search looks in every category for the name, the category and the SKU, while the column
    // keeps the chosen category highlighted; emptying the field shows that category again.
    void nameSearchAcrossCategories_data() {
        QTest::addColumn<bool>("barcodeWhenEmptied");
        QTest::addColumn<bool>("byClearIcon");
        QTest::newRow("name mode, clear icon") << false << true;
        QTest::newRow("name mode, text deleted") << false << false;
        QTest::newRow("barcode mode, clear icon") << true << true;
        QTest::newRow("barcode mode, text deleted") << true << false;
    }

    void nameSearchAcrossCategories() {
        QFETCH(bool, barcodeWhenEmptied);
        QFETCH(bool, byClearIcon);
        stockStationery();
        PosScreen* screen = openTill();
        QVERIFY(screen);
        clickCategory(screen, QStringLiteral("Drinks"));
        QCOMPARE(gridNames(screen), (QStringList{"Green Tea", "Cola"}));

        type(screen, QStringLiteral("pen"));
        QCOMPARE(gridNames(screen), (QStringList{"Pen Drive", "Ball Point", "Marker"}));
        QCOMPARE(highlightedCategory(screen), QStringLiteral("Drinks"));
        QVERIFY(screen->searchBar()->clearAction()->isVisible());

        screen->searchBar()->setMode(barcodeWhenEmptied ? SearchMode::barcode : SearchMode::title);
        if (byClearIcon) {
            screen->searchBar()->clearAction()->trigger();
        } else {
            screen->searchField()->selectAll();
            QTest::keyClick(screen->searchField(), Qt::Key_Backspace);
            QTRY_COMPARE(gridNames(screen), (QStringList{"Green Tea", "Cola"}));
        }
        QVERIFY(screen->searchField()->text().isEmpty());
        QCOMPARE(gridNames(screen), (QStringList{"Green Tea", "Cola"}));
        QVERIFY(!screen->searchBar()->clearAction()->isVisible());
        QCOMPARE(till().itemCount(), 0); // the Backspace went to the field, not to the cart
    }

    // Text typed (or scanned) while the till's products load searches the products that came in.
    void textTypedWhileTheProductsLoad_data() {
        QTest::addColumn<bool>("barcodeMode");
        QTest::newRow("name") << false;
        QTest::newRow("barcode") << true;
    }
    void textTypedWhileTheProductsLoad() {
        QFETCH(bool, barcodeMode);
        stockStationery();
        storeBarcodeLabel(shelve({QStringLiteral("Scanned Pen"), QStringLiteral("Pens"), {}}),
                          QStringLiteral("8964000111"));
        PosScreen* screen = nullptr;
        {
            HeldReader held;
            // Not waiting for the start-up here: it needs the reader held.
            screen = qobject_cast<PosScreen*>(shell->openWithoutWaiting(AppRoutes::pos));
            QVERIFY(screen);
            QVERIFY(till().isLoading());
            screen->searchBar()->setMode(barcodeMode ? SearchMode::barcode : SearchMode::title);
            type(screen, barcodeMode ? QStringLiteral("8964000111") : QStringLiteral("pen"));
            QVERIFY(gridNames(screen).isEmpty());
        }
        QTRY_VERIFY(!till().isLoading());
        ShellFixture::waitForStartUp(screen);
        QCOMPARE(gridNames(screen), barcodeMode
                                        ? QStringList{"Scanned Pen"}
                                        : QStringList({"Pen Drive", "Ball Point", "Marker", "Scanned Pen"}));
    }

    // Enter on a word typed over a catalogue too long to search where it is asked adds the first
    // product of that word's matches, once the database reader has found them; never the first
    // product the grid showed before.
    void enterAddsTheFirstOfALongSearch() {
        storeLongCatalogue();
        PosScreen* screen = openTillAtTheKeyboard(*shell);
        QVERIFY(screen);
        screen->focusSearch();
        QCOMPARE(gridNames(screen).first(), longCatalogueName(0));
        TimedKeys keys(screen->window());
        {
            HeldReader held;
            keys.type(QStringLiteral("milk Return"));
            QCOMPARE(till().itemCount(), 0); // the search waits for the reader
        }
        QTRY_COMPARE(till().itemCount(), 1);
        QCOMPARE(till().cartItems().first().product.name, longCatalogueName(1));
        QCOMPARE(gridNames(screen), storedMatches(QStringLiteral("milk")));
    }

    // A category chosen while the field holds text shows that category and keeps the text.
    void categoryClickKeepsTheText() {
        stockStationery();
        PosScreen* screen = openTill();
        QVERIFY(screen);
        type(screen, QStringLiteral("pen"));
        clickCategory(screen, QStringLiteral("Pens"));
        QCOMPARE(gridNames(screen), QStringList{"Ball Point"});
        QCOMPARE(highlightedCategory(screen), QStringLiteral("Pens"));
        QCOMPARE(screen->searchField()->text(), QStringLiteral("pen"));
        clickCategory(screen, QStringLiteral("All"));
        QCOMPARE(gridNames(screen).size(), 5);
    }

    // A category chosen by a click or by Enter on the focused column is shown once, also where the
    // desktop opens items on a single click, and nothing goes to the cart.
    void aCategoryIsChosenOnce_data() {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("oneClick"); // the desktop opens items on a single click
        for (const bool oneClick : {false, true}) {
            const char* desktop = oneClick ? ", opening on one click" : "";
            QTest::addRow("click%s", desktop) << false << oneClick;
            QTest::addRow("Enter%s", desktop) << true << oneClick;
        }
    }

    void aCategoryIsChosenOnce() {
        QFETCH(bool, byKey);
        QFETCH(bool, oneClick);
        stockStationery();
        PosScreen* screen = openTill();
        QVERIFY(screen);
        PosSidebar* column = screen->sidebar();
        if (oneClick) {
            auto* style = new OpensOnOneClick;
            style->setParent(column);
            column->setStyle(style);
            QVERIFY(column->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, column));
        }
        const int row = static_cast<int>(column->categoryModel()->names().indexOf(QStringLiteral("Pens")));
        const QModelIndex pens = column->model()->index(row, 0);
        QVERIFY(pens.isValid());
        QSignalSpy shown(&till(), &PosProvider::filteredReset);

        if (byKey) {
            column->setFocus();
            column->setCurrentIndex(pens);
            QTest::keyClick(column, Qt::Key_Return);
        } else {
            QWindow* window = screen->window()->windowHandle();
            QTest::mouseClick(window, Qt::LeftButton, {},
                              column->viewport()->mapTo(screen->window(), column->visualRect(pens).center()));
        }

        QCOMPARE(shown.count(), 1);
        QCOMPARE(highlightedCategory(screen), QStringLiteral("Pens"));
        QCOMPARE(gridNames(screen), QStringList{"Ball Point"});
        QCOMPARE(till().itemCount(), 0);
    }

    // Switching the mode keeps the text and the grid until the text changes, and the field's hint
    // follows the mode.
    void switchingModeKeepsTextAndGrid() {
        stockStationery();
        storeBarcodeLabel(*LocalProductService::instance().getAllProducts().first().id,
                          QStringLiteral("55120001"));
        PosScreen* screen = openTill();
        QVERIFY(screen);
        type(screen, QStringLiteral("pen"));
        const QStringList found = gridNames(screen);
        QCOMPARE(found.size(), 3);

        QTest::mouseClick(screen->searchBar()->barcodeModeButton(), Qt::LeftButton);
        QCOMPARE(screen->searchBar()->mode(), SearchMode::barcode);
        QVERIFY(screen->searchBar()->barcodeModeButton()->isChecked());
        QVERIFY(!screen->searchBar()->nameModeButton()->isChecked());
        QCOMPARE(screen->searchField()->placeholderText(), QStringLiteral("Scan / Enter Barcode (F3)"));
        QTest::qWait(2 * SearchField::pauseMs);
        QCOMPARE(screen->searchField()->text(), QStringLiteral("pen"));
        QCOMPARE(gridNames(screen), found);

        screen->searchField()->clear();
        type(screen, QStringLiteral("5512"));
        QTRY_COMPARE(gridNames(screen), QStringList{"Green Tea"});
        QTest::mouseClick(screen->searchBar()->nameModeButton(), Qt::LeftButton);
        QCOMPARE(screen->searchField()->placeholderText(), QStringLiteral("Search Product (F3)"));
        QCOMPARE(gridNames(screen), QStringList{"Green Tea"});
    }

    // A click on a card: what it says, what the cart holds afterwards and whether the card is marked.
    void cardClicks_data() {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("inCart");
        QTest::addColumn<bool>("marked");
        QTest::newRow("in stock") << qint64(5) << 1 << "Pen Drive added to cart" << int(AppNotifType::success)
                                  << qint64(1) << true;
        QTest::newRow("out of stock") << qint64(0) << 1 << "Pen Drive is out of stock"
                                      << int(AppNotifType::warning) << qint64(0) << false;
        QTest::newRow("below zero") << qint64(-2) << 1 << "Pen Drive is out of stock"
                                    << int(AppNotifType::warning) << qint64(0) << false;
        QTest::newRow("past the stock")
            << qint64(2) << 3 << "Only 2 available" << int(AppNotifType::error) << qint64(2) << true;
    }

    void cardClicks() {
        QFETCH(qint64, stock);
        QFETCH(int, clicks);
        QFETCH(QString, toast);
        QFETCH(int, type);
        QFETCH(qint64, inCart);
        QFETCH(bool, marked);
        shelve({QStringLiteral("Pen Drive"), QStringLiteral("Storage"), {}, stock});
        PosScreen* screen = openTill();
        QVERIFY(screen);
        for (int click = 0; click < clicks; ++click) {
            clickCard(screen, QStringLiteral("Pen Drive"));
        }
        QVERIFY(lastToast());
        QCOMPARE(lastToast()->message, toast);
        QCOMPARE(int(lastToast()->type), type);
        if (type == int(AppNotifType::warning)) {
            QCOMPARE(toastTexts(), QStringList{toast}); // nothing else is said
        }
        QCOMPARE(till().cartItems().isEmpty() ? 0 : till().cartItems().first().quantity, inCart);
        QCOMPARE(isMarked(screen, QStringLiteral("Pen Drive")), marked);
    }

    // Taps on a card as the window system delivers them: two within the double-click time arrive as a
    // click and a double click. Every tap adds a unit, also where the desktop opens items on a single
    // click.
    void everyTapOnACardCounts_data() {
        QTest::addColumn<QStringList>("taps"); // "tap" or "double tap", each well apart from the next
        QTest::addColumn<bool>("oneClick");    // the desktop opens items on a single click
        QTest::addColumn<qint64>("inCart");
        for (const bool oneClick : {false, true}) {
            const char* desktop = oneClick ? ", opening on one click" : "";
            QTest::addRow("one tap%s", desktop) << QStringList{"tap"} << oneClick << qint64(1);
            QTest::addRow("two taps apart%s", desktop) << QStringList{"tap", "tap"} << oneClick << qint64(2);
            QTest::addRow("two quick taps%s", desktop) << QStringList{"double tap"} << oneClick << qint64(2);
            QTest::addRow("two quick taps, then one%s", desktop)
                << QStringList{"double tap", "tap"} << oneClick << qint64(3);
            QTest::addRow("two quick taps twice%s", desktop)
                << QStringList{"double tap", "double tap"} << oneClick << qint64(4);
        }
    }

    void everyTapOnACardCounts() {
        QFETCH(QStringList, taps);
        QFETCH(bool, oneClick);
        QFETCH(qint64, inCart);
        shelve({QStringLiteral("Pen Drive"), QStringLiteral("Storage"), {}, 10});
        PosScreen* screen = openTill();
        QVERIFY(screen);
        const QModelIndex card = cardOf(screen, QStringLiteral("Pen Drive"));
        QVERIFY(card.isValid());
        PosProductGrid* grid = screen->productGrid();
        if (oneClick) {
            auto* style = new OpensOnOneClick;
            style->setParent(grid);
            grid->setStyle(style);
            QVERIFY(grid->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, grid));
        }
        QWindow* window = screen->window()->windowHandle();
        const QPoint at = grid->viewport()->mapTo(screen->window(), grid->visualRect(card).center());

        for (const QString& tap : taps) {
            if (tap == QLatin1String("double tap")) {
                QTest::mouseDClick(window, Qt::LeftButton, {}, at);
            } else {
                QTest::mouseClick(window, Qt::LeftButton, {}, at);
            }
        }

        QCOMPARE(till().itemCount(), 1);
        QCOMPARE(till().cartItems().first().quantity, inCart);
    }

    // In Urdu the card clicks' toasts and the empty grid's words are Urdu around the product's name,
    // the stock or what was typed.
    void cashierTextsInUrdu_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("filled");
        QTest::newRow("added") << "click"
                               << "%1 added to cart"
                               << "Pen Drive";
        QTest::newRow("out of stock") << "click empty"
                                      << "%1 is out of stock"
                                      << "Pen Drive";
        QTest::newRow("past the stock") << "click twice"
                                        << "Only %1 available"
                                        << "1";
        QTest::newRow("nothing found") << "search"
                                       << "No products found for '%1'"
                                       << "zzz";
    }

    void cashierTextsInUrdu() {
        QFETCH(QString, action);
        QFETCH(QString, english);
        QFETCH(QString, filled);
        Lang::setCurrent(AppLanguage::ur);
        shelve({QStringLiteral("Pen Drive"), QStringLiteral("Storage"), {}, action == "click empty" ? 0 : 1});
        PosScreen* screen = openTill();
        QVERIFY(screen);
        if (action == QLatin1String("search")) {
            type(screen, filled);
        } else {
            clickCard(screen, QStringLiteral("Pen Drive"));
            if (action == QLatin1String("click twice")) {
                clickCard(screen, QStringLiteral("Pen Drive"));
            }
        }
        const QString urdu = Lang::urduTable().value(english);
        QVERIFY(urdu.contains(QStringLiteral("%1")));
        const QString shown =
            action == QLatin1String("search") ? screen->productGrid()->shownMessage() : lastToast()->message;
        QCOMPARE(shown, urdu.arg(filled));
    }

    // Marks come from clicks only and go when the cart is emptied, however that happens; removing one
    // line keeps its card marked.
    void marksFollowTheCart_data() {
        QTest::addColumn<QString>("emptiedBy");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("F1") << "F1";
        QTest::newRow("hold") << "hold";
        QTest::newRow("sale") << "sale";
    }

    void marksFollowTheCart() {
        QFETCH(QString, emptiedBy);
        stockStationery();
        storeBarcodeLabel(*LocalProductService::instance().getAllProducts().last().id,
                          QStringLiteral("66130002"));
        PosScreen* screen = openTill();
        QVERIFY(screen);
        clickCard(screen, QStringLiteral("Pen Drive"));
        clickCard(screen, QStringLiteral("Marker"));
        // A scan adds without marking.
        screen->searchBar()->setMode(SearchMode::barcode);
        QTest::keyClicks(screen->searchField(), QStringLiteral("66130002"));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QCOMPARE(till().itemCount(), 3);
        QVERIFY(!isMarked(screen, QStringLiteral("Cola")));
        screen->searchBar()->clearAction()->trigger();

        till().removeItem(0);
        QCOMPARE(till().itemCount(), 2);
        QVERIFY(isMarked(screen, QStringLiteral("Pen Drive")));
        QVERIFY(isMarked(screen, QStringLiteral("Marker")));

        if (emptiedBy == QLatin1String("Esc")) {
            QTest::keyClick(screen, Qt::Key_Escape);
        } else if (emptiedBy == QLatin1String("F1")) {
            QTest::keyClick(screen, Qt::Key_F1);
        } else if (emptiedBy == QLatin1String("hold")) {
            QVERIFY(shell->providers().heldSales().holdCurrentCart(QStringLiteral("later")));
        } else {
            QVERIFY(till().placeOrder(shell->providers().user().currentUser()->id));
        }
        QCOMPARE(till().itemCount(), 0);
        QVERIFY(screen->markedProducts()->isEmpty());
        for (const QString& name : gridNames(screen)) {
            QVERIFY2(!isMarked(screen, name), qPrintable(name));
        }
    }

    // F3 puts the cursor in the field with its whole text selected, so the next scan replaces it.
    void f3SelectsTheText() {
        stockStationery();
        PosScreen* screen = openTill();
        QVERIFY(screen);
        screen->searchBar()->setMode(SearchMode::barcode);
        QTest::keyClicks(screen->searchField(), QStringLiteral("12345"));
        screen->searchBar()->nameModeButton()->setFocus();
        QTest::keyClick(screen->searchBar()->nameModeButton(), Qt::Key_F3);
        QVERIFY(screen->searchField()->hasFocus());
        QCOMPARE(screen->searchField()->selectedText(), QStringLiteral("12345"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("678"));
        QCOMPARE(screen->searchField()->text(), QStringLiteral("678"));
    }

    // Five cards to a row where the width allows, fewer when they would get too narrow; a card is 0.9
    // times as wide as high unless its content needs more height.
    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1400 << 5;
        QTest::newRow("the till at its design size") << 700 << 5;
        QTest::newRow("narrow") << 400 << 3;
        QTest::newRow("narrower than one card") << 60 << 1;
    }

    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        PosProductGrid grid;
        grid.resize(width, 600);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.columns(), columns);
        const QSize cell = grid.gridSize();
        QVERIFY(cell.width() * columns <= grid.viewport()->width());
        QVERIFY(cell.width() * (columns + 1) > grid.viewport()->width() ||
                columns == PosProductGrid::maxColumns);
        QVERIFY(cell.height() >= PosProductCardDelegate::minimumCardHeight(grid.font()));
        QVERIFY(cell.height() >= qRound(cell.width() / PosProductGrid::cardAspect) - 1);
    }

    // The spinner hides the empty message while the products load.
    void loadingHidesTheMessage() {
        PosProductGrid grid;
        grid.setEmptyMessage(QStringLiteral("No products found in All"));
        grid.setLoading(true);
        QVERIFY(grid.shownMessage().isEmpty());
        grid.setLoading(false);
        QCOMPARE(grid.shownMessage(), QStringLiteral("No products found in All"));
    }

    // The column lists "All" and then each category once, in the order the products first show it,
    // as stored; the icon goes by the exact name. Products without a category (none typed, or only
    // blanks) add no entry, which would be a tile without a name: "All" shows them.
    void categoryColumn() {
        const QStringList shelves{"Shoes", "", "shoes", "Watches", "Shoes", "Appliance", "  ", "Mobiles", "Toys"};
        for (int shelf = 0; shelf < shelves.size(); ++shelf) {
            shelve({QStringLiteral("Item %1").arg(shelf), shelves.at(shelf), {}});
        }
        PosScreen* screen = openTill();
        QVERIFY(screen);
        const QStringList expected{"All", "Shoes", "shoes", "Watches", "Appliance", "Mobiles", "Toys"};
        const QStringList icons{"dashboard", "footprint_off", "category", "watch",
                                "fridge",    "mobile",        "category"};
        const QAbstractItemModel* model = screen->sidebar()->model();
        QCOMPARE(model->rowCount(), expected.size());
        for (int row = 0; row < model->rowCount(); ++row) {
            QCOMPARE(model->index(row, 0).data().toString(), expected.at(row));
            QCOMPARE(model->index(row, 0).data(PosCategoryModel::iconNameRole).toString(), icons.at(row));
        }
        QCOMPARE(highlightedCategory(screen), QStringLiteral("All"));
        QCOMPARE(gridNames(screen).size(), shelves.size());
        clickCategory(screen, QStringLiteral("shoes"));
        QCOMPARE(gridNames(screen).size(), 1);
        QCOMPARE(highlightedCategory(screen), QStringLiteral("shoes"));
    }
};

QTEST_MAIN(TillProductSearchTest)
#include "till_product_search_test.moc"
