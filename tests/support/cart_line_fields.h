/*
 * Turns a cart row and a choice of price or discount into a click on that part of the line, then
 * looks up the editor by its object name and waits for its focus.
 */
#pragma once

#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_order_list.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_screen.h"
#include "support/window_clicks.h"

#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace test_support {

// A cart line's price or discount field opened by a click on it, with the focus; nothing when it
// never gets it.
inline QLineEdit* clickCartLineField(PosScreen& till, int row, bool price) {
    QTableView* lines = till.orderList()->cartView();
    const int column = price ? PosCartModel::costColumn : PosCartModel::itemColumn;
    const QRect cell = lines->visualRect(lines->model()->index(row, column));
    // Must match the column chosen above, since the part is placed within that column's cell.
    const CartLineDelegate::Part part =
        price ? CartLineDelegate::priceField : CartLineDelegate::discountField;
    // visualRect() answers in viewport coordinates, so the click goes to the viewport, not the
    // table.
    clickInWindow(lines->viewport(), CartLineDelegate::partRect(part, column, cell).center());
    auto* field = lines->viewport()->findChild<QLineEdit*>(price ? QStringLiteral("cartPriceEditor")
                                                                 : QStringLiteral("cartDiscountEditor"));
    // Null is tested first because the lambda dereferences the field; the wait keeps events
    // running, so focus may come late.
    return field != nullptr && QTest::qWaitFor([field] { return field->hasFocus(); }) ? field : nullptr;
}

} // namespace test_support

using test_support::clickCartLineField;
