/*
 * Builds the till's order panel and keeps it in step with the till. The constructor makes the
 * parts through the _build methods and connects them. The cashier's actions go to PosProvider or a
 * dialog, and what they change comes back through the changed signals, which end in _refresh. A
 * checkout runs from placeOrder, through the cash calculator for cash, to _saveOrder and
 * _endCheckout. _checkoutRunning is set for that whole time: it blocks a second checkout and stops
 * _followTill from touching round-off.
 */
#include "desktop_screens/pos/pos_order_list.h"

#include "core/localization/app_language.h"
#include "core/shell/app_error.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_notifier.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "core/widgets/message_dialog.h"
#include "desktop_screens/pos/cash_calculator_dialog.h"
#include "desktop_screens/pos/customer_selection_dialog.h"
#include "desktop_screens/pos/held_sales_dialog.h"
#include "desktop_screens/pos/hold_sale_dialog.h"
#include "desktop_screens/pos/pos_cart_model.h"
#include "desktop_screens/pos/pos_customer_section.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"
#include "desktop_screens/pos/pos_order_list_panel_components/cart_table_view.h"
#include "desktop_screens/pos/pos_order_list_panel_components/chip_header_row.h"
#include "desktop_screens/pos/pos_order_list_panel_components/clear_cart_dialog.h"
#include "desktop_screens/pos/service_sale_launcher.h"
#include "providers/held_sales_provider.h"
#include "providers/pos_provider.h"
#include "providers/settings_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The name says rupees, but nothing here picks a currency: the text is whatever MoneyText::shown
// gives for the amount.
QString orderRupees(Money amount) {
    return MoneyText::shown(amount);
}

// The object name is what the rules in orderPanelSheet match, so a new name needs its own rule
// there if it is to look different. Plain text keeps Qt from reading markup: a text holding "<b>"
// shows those characters.
QLabel* orderPanelText(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Without a frame shape the line is only its background, which the sheet colours, on a height of
// one pixel that does not grow with the scale.
QFrame* orderPanelDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("orderPanelDivider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    return line;
}

// The panel's own look, by object name only: the dialogs it opens inherit the sheet. "$name" are
// colours and sizes filled in for the current scale.
QString orderPanelSheet(const DesignScale& s) {
    // Qt style sheets want a unit on a length: a scaled size of 18 becomes "18px".
    auto px = [](int pixels) {
        return QString::number(pixels) + QStringLiteral("px");
    };
    QString sheet = QStringLiteral(
        "#posOrderList { background: rgba(255,255,255,235); border-left: 1px solid $border;"
        " border-top-left-radius: $panelRadius; border-bottom-left-radius: $panelRadius; }"
        "#orderListScroll, #orderListColumn { background: transparent; }"
        "#orderPanelDivider { background: $border; }"
        "#orderListTitle { font-size: $titleFont; font-weight: 700; }"
        "#orderPanelHeading { font-size: $headingFont; font-weight: 700; }"
        "#orderBadge, #itemsBadge { background: $primarySoft; color: $primaryDark;"
        " border-radius: $chipRadius; padding: $badgePadV $badgePadH; font-size: $chipFont; font-weight: 600; }"
        "#orderListClear, #orderListClear:hover { background: transparent; border: none; min-height: 0px;"
        " padding: 0px; }"
        "#holdChip, #heldChip, #clearAllChip { color: #FFFFFF; font-weight: 700; font-size: $chipFont;"
        " border: none; border-radius: $chipRadius; min-height: $chipHeight; padding: 0 $chipPadH; }"
        "#holdChip { background: #F59E0B; }"
        "#holdChip:disabled { background: #B0BEC5; color: #FFFFFF; }"
        "#heldChip { background: $info; }"
        "#clearAllChip { background: $danger; padding: 0px; }"
        "#clearAllChip:hover { background: #B91C1C; }"
        "#emptyCartText { color: $textMuted; font-size: $headingFont; }"
        "#discountCaption { color: $danger; }"
        "#discountField { min-height: $fieldHeight; padding: 0 $fieldPad; border-radius: $fieldPad; }"
        "#totalPayableCaption, #totalPayable { font-size: $titleFont; font-weight: 700; }"
        "#addServiceButton, #paymentButton { min-height: $footerHeight; padding: 0px;"
        " border-radius: $footerRadius; }"
        "#addServiceButton { background: $primaryLight; border: 1px solid $primarySoft; }"
        "#paymentButton { background: $primary; border: none; }"
        "#paymentButton:hover { background: $primaryDark; }"
        "#paymentButton:disabled { background: #67C3D6; }");
    // Longer names first, so that "$primary" does not eat "$primaryDark".
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("$primaryLight"), AppTheme::primaryLight().name()},
        {QStringLiteral("$primarySoft"), AppTheme::primarySoft().name()},
        {QStringLiteral("$primaryDark"), AppTheme::primaryDark().name()},
        {QStringLiteral("$primary"), AppTheme::primary().name()},
        {QStringLiteral("$border"), AppTheme::border().name()},
        {QStringLiteral("$danger"), AppTheme::danger().name()},
        {QStringLiteral("$info"), AppTheme::info().name()},
        {QStringLiteral("$textMuted"), AppTheme::textMuted().name()},
        {QStringLiteral("$panelRadius"), px(s.r(24))},
        {QStringLiteral("$titleFont"), px(s.font(18))},
        {QStringLiteral("$headingFont"), px(s.font(15))},
        {QStringLiteral("$chipRadius"), px(s.r(8))},
        {QStringLiteral("$chipFont"), px(s.font(12))},
        {QStringLiteral("$chipHeight"), px(s.h(26))},
        {QStringLiteral("$chipPadH"), px(s.w(8))},
        {QStringLiteral("$badgePadV"), px(s.h(3))},
        {QStringLiteral("$badgePadH"), px(s.w(8))},
        {QStringLiteral("$fieldHeight"), px(s.h(30))},
        {QStringLiteral("$fieldPad"), px(s.r(4))},
        {QStringLiteral("$footerHeight"), px(s.h(45))},
        {QStringLiteral("$footerRadius"), px(s.r(10))},
    };
    // The passes run in list order and each replaces every occurrence. The values put in are
    // colour names or pixel sizes and hold no "$", so a later pass cannot hit an earlier result.
    // With "$primary" first, "$primaryDark" would end up as a colour followed by "Dark", and the
    // rule would be lost.
    for (const auto& [name, value] : values) {
        sheet.replace(name, value);
    }
    return sheet;
}

} // namespace

// The till, the held sales and the shifts are kept by reference and are not owned here. The users,
// the settings and the customers may be null, so each is tested before it is called on; new code
// that uses them must do the same.
PosOrderList::PosOrderList(PosProvider& pos, HeldSalesProvider& held, ShiftProvider& shifts,
                           UserProvider* users, OrderPanelHolders more, QWidget* parent)
    : QWidget(parent)
    , _pos(pos)
    , _heldSales(held)
    , _shifts(shifts)
    , _users(users)
    , _more(more)
    , _model(new PosCartModel(pos, this)) {
    setObjectName(QStringLiteral("posOrderList"));
    // A QWidget subclass does not paint the background and border of its style sheet by itself;
    // this attribute makes it do so for "#posOrderList".
    setAttribute(Qt::WA_StyledBackground, true);

    // Services sold at the till: "Add Service" with every kind, Ctrl+1 to Ctrl+8 preset.
    _services = new ServiceSaleLauncher(_pos, more.sims, more.accounts, more.settings, this);

    // The panel's sheet and the scrolling column come before their content: a widget added where it
    // stays takes its style once, where one moved in afterwards (or under a sheet set afterwards) is
    // styled again with everything in it.
    DesignScale::bind(this, [this](const DesignScale& scale) {
        // The sizes stand in the sheet as finished text, so another scale needs the whole sheet
        // built again, not just a few values changed.
        setStyleSheet(orderPanelSheet(scale));
        setMaximumWidth(scale.w(450));
    });
    // Everything above the footer scrolls as one column.
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("orderListScroll"));
    // The column takes the width of the viewport. With the horizontal bar switched off below, a
    // column of fixed width could be cut with no way to reach the rest.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("orderListColumn"));
    auto* lines = new QVBoxLayout(column);
    // QScrollArea wants the layout in place before the widget is set, and it takes over the
    // column, which was made without a parent for that reason.
    _scroll->setWidget(column);
    // An unfilled viewport lets the panel's own background and rounded corners show through behind
    // the column.
    _scroll->viewport()->setAutoFillBackground(false);
    _customer = new PosCustomerSection(pos, column);
    connect(_customer, &PosCustomerSection::selectRequested, this, [this] { showCustomerSelectionDialog(); });
    _cart = new CartTableView(_model, column);
    // A line's field open for typing keeps room for its currency: another one takes other room.
    if (more.settings != nullptr) {
        connect(more.settings, &SettingsProvider::currencyChanged, _cart->lineDelegate(),
                &CartLineDelegate::showCurrencyAgain);
    }
    _empty = new EmptyCartState(column);

    // The _build methods also set the member pointers that _refresh writes to (badges, totals,
    // buttons), so all of them must have run before the first _refresh below.
    lines->addWidget(_buildHeader(column));
    lines->addWidget(orderPanelDivider(column));
    lines->addWidget(_customer);
    lines->addWidget(_buildOrderDetailsHeader(column));
    lines->addWidget(_cart);
    lines->addWidget(_empty);
    lines->addWidget(_buildPaymentSummary(column));
    lines->addWidget(_buildPaymentSelection(column));
    // Spare height gathers under the payment methods, so a short cart does not pull the sections
    // apart.
    lines->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    // The stretch gives the scrolling part all the height the footer does not need, which keeps
    // the two buttons in view however long the cart is.
    layout->addWidget(_scroll, 1);
    layout->addWidget(_buildFooterButtons(this));

    // A second binding, because these two layouts did not exist yet when the sheet was bound. The
    // captured pointers stay good as long as the panel does: the layouts belong to the column and
    // to the panel itself.
    DesignScale::bind(this, [lines, layout](const DesignScale& scale) {
        lines->setContentsMargins(scale.w(16), scale.h(14), scale.w(12), scale.h(8));
        lines->setSpacing(scale.h(10));
        layout->setContentsMargins(0, 0, 0, scale.h(12));
        layout->setSpacing(scale.h(8));
    });

    // A count that cannot be read is only logged: selling does not depend on it, so it must not
    // stop the panel from being built.
    try {
        _heldSales.refreshHeldCount();
    } catch (const std::exception& error) {
        qWarning().noquote() << "Held sales not counted: " + AppError::messageOf(error);
    }
    // The panel charges without shipping and round-off, and with the tax the settings ask for.
    QTimer::singleShot(0, this, [this] {
        // The zero timer fires from the event loop, after the constructor has returned, and not at
        // all if the panel is gone by then. A checkout started in between is left alone, since a
        // fresh tax could change the total it is charging.
        if (_checkoutRunning || _pos.isPlacingOrder()) {
            return;
        }
        _pos.clearShipping();
        _pos.refreshTax();
        _pos.turnRoundoffOff();
    });

    // "+" past the stock is refused as a card click is; so is a price or discount the till does not take.
    connect(_model, &PosCartModel::lineRefused, this,
            [this](const QString& message) { AppNotifier::error(this, message); });
    // The handle is kept so that the destructor can cut exactly this connection. A till change
    // goes through _followTill because round-off may have come on; a change of the held sales
    // needs only the redraw.
    _following = connect(&_pos, &PosProvider::changed, this, [this] { _followTill(); });
    connect(&_heldSales, &HeldSalesProvider::changed, this, [this] { _refresh(); });
    _refresh();
}

// The children are deleted by ~QWidget, after this body and after members such as _methods are
// destroyed. A till change signalled at that point would otherwise still reach _followTill and
// redraw from members that no longer exist.
PosOrderList::~PosOrderList() {
    // A field still being typed in hands its text over while the children go; this panel no longer
    // follows the till by then (which may already be gone).
    disconnect(_following);
}

// The badge is made empty here; _refresh gives it its text, as it does for the other labels built
// without one.
QWidget* PosOrderList::_buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(orderPanelText(Lang::translate(QStringLiteral("Order List")),
                                  QStringLiteral("orderListTitle"), header));
    // Shown only: the stored order gets its own number when it is placed.
    _orderBadge = orderPanelText(QString(), QStringLiteral("orderBadge"), header);
    row->addWidget(_orderBadge);
    row->addStretch(1);
    _headerClear = new QPushButton(header);
    _headerClear->setObjectName(QStringLiteral("orderListClear"));
    _headerClear->setCursor(Qt::PointingHandCursor);
    _headerClear->setToolTip(Lang::translate(QStringLiteral("Clear Cart")));
    DesignScale::bind(_headerClear, [button = _headerClear](const DesignScale& scale) {
        // A red disc with the white bin, drawn whole: the button itself stays clear.
        const int size = scale.r(28);
        const qreal ratio = button->devicePixelRatioF();
        // The pixmap is made in device pixels but painted in logical ones: at size 28 and ratio 2
        // it holds 56 by 56 pixels, while the drawing below still counts to 28. Without the ratio
        // the disc would look blurred on a dense screen.
        QPixmap disc(QSize(size, size) * ratio);
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::danger());
        painter.drawEllipse(QRectF(0, 0, size, size));
        // The bin takes six tenths of the disc, in whole numbers: a size of 28 gives 168 / 10 =
        // 16, and (28 - 16) / 2 = 6 pixels of margin on the left and at the top.
        const int glyph = size * 6 / 10;
        painter.drawPixmap((size - glyph) / 2, (size - glyph) / 2,
                           AppIcons::pixmap(QStringLiteral("delete"), QColor(Qt::white), glyph));
        // The painter would otherwise stay active on the pixmap until the lambda ends, while the
        // icon is already being made from it.
        painter.end();
        button->setIcon(QIcon(disc));
        button->setIconSize(QSize(size, size));
        button->setFixedSize(size, size);
    });
    row->addWidget(_headerClear);
    connect(_headerClear, &QPushButton::clicked, this, [this] { askToClearCart(); });
    return header;
}

// The heading and the chips are made without a parent, unlike the other sections, because
// ChipHeaderRow gets both of them when it is made at the end.
QWidget* PosOrderList::_buildOrderDetailsHeader(QWidget* parent) {
    auto* heading = new QWidget;
    auto* left = new QHBoxLayout(heading);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(orderPanelText(Lang::translate(QStringLiteral("Order Details")),
                                   QStringLiteral("orderPanelHeading"), heading));
    _itemsBadge = orderPanelText(QString(), QStringLiteral("itemsBadge"), heading);
    left->addWidget(_itemsBadge);
    auto* chips = new QWidget;
    auto* right = new QHBoxLayout(chips);
    right->setContentsMargins(0, 0, 0, 0);
    // Held sales: park the cart, or take a parked one up again.
    _hold = new QPushButton(Lang::translate(QStringLiteral("Hold")), chips);
    _hold->setObjectName(QStringLiteral("holdChip"));
    _held = new QPushButton(chips);
    _held->setObjectName(QStringLiteral("heldChip"));
    // "ESC" is only the text on the badge; no key is handled here.
    _clearAll = new BadgeButton(QStringLiteral("delete"), Lang::translate(QStringLiteral("Clear all")),
                                QStringLiteral("ESC"), chips);
    _clearAll->setObjectName(QStringLiteral("clearAllChip"));
    const QColor white(Qt::white);
    _clearAll->setColours(white, white, white, QColor(255, 255, 255, 70));
    // The cast is needed because a braced list in a range-for must hold one type, and _clearAll is
    // a BadgeButton pointer.
    for (QPushButton* chip : {_hold, _held, static_cast<QPushButton*>(_clearAll)}) {
        chip->setCursor(Qt::PointingHandCursor);
        right->addWidget(chip);
    }
    // Only "Clear all" gets its sizes in code, since it holds separate parts in a layout of its
    // own. Hold and Held take theirs from the sheet, which gives "#clearAllChip" no padding so
    // that the margins here are the only ones.
    DesignScale::bind(chips, [this, left, right](const DesignScale& scale) {
        left->setSpacing(scale.w(6));
        right->setSpacing(scale.w(5));
        _clearAll->setSizes(scale.r(12), scale.font(12), scale.font(10));
        _clearAll->setFixedHeight(scale.h(26));
        _clearAll->layout()->setContentsMargins(scale.w(8), 0, scale.w(6), 0);
        _clearAll->layout()->setSpacing(scale.w(4));
    });
    // Nothing is read back from the dialog: what a hold changes reaches the panel through the
    // changed signals. The chip can be clicked only while the cart has lines, see _refresh.
    connect(_hold, &QPushButton::clicked, this, [this] { HoldSaleDialog::holdSale(this, _heldSales); });
    connect(_held, &QPushButton::clicked, this, [this] {
        HeldSalesDialog* dialog = HeldSalesDialog::showHeldSales(this, _heldSales);
        // The totals are written again in another currency.
        if (_more.settings != nullptr) {
            connect(_more.settings, &SettingsProvider::currencyChanged, dialog, &HeldSalesDialog::reload);
        }
    });
    connect(_clearAll, &QPushButton::clicked, this, [this] { askToClearCart(); });
    return new ChipHeaderRow(heading, chips, parent);
}

// Captions stand in column 0, which takes the spare width, and amounts in column 1. The tax keeps
// row 3 for itself, so _refresh can hide its two labels without moving the other rows to new
// places in the grid.
QWidget* PosOrderList::_buildPaymentSummary(QWidget* parent) {
    auto* summary = new QWidget(parent);
    auto* rows = new QGridLayout(summary);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setColumnStretch(0, 1);
    rows->addWidget(orderPanelText(Lang::translate(QStringLiteral("Payment Summary")),
                                   QStringLiteral("orderPanelHeading"), summary),
                    0, 0, 1, 2);
    rows->addWidget(orderPanelText(Lang::translate(QStringLiteral("Discount")),
                                   QStringLiteral("discountCaption"), summary),
                    1, 0);
    _discount = new QLineEdit(QStringLiteral("0"), summary);
    _discount->setObjectName(QStringLiteral("discountField"));
    _discount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DesignScale::bind(_discount,
                      [field = _discount](const DesignScale& scale) { field->setFixedWidth(scale.w(80)); });
    rows->addWidget(_discount, 1, 1, Qt::AlignRight);
    // Sends the field's events through eventFilter first, which is where Enter is stopped.
    _discount->installEventFilter(this);
    rows->addWidget(orderPanelText(Lang::translate(QStringLiteral("Sub Total")),
                                   QStringLiteral("subTotalCaption"), summary),
                    2, 0);
    _subTotal = orderPanelText(QString(), QStringLiteral("subTotal"), summary);
    rows->addWidget(_subTotal, 2, 1, Qt::AlignRight);
    _taxCaption = orderPanelText(QString(), QStringLiteral("taxCaption"), summary);
    _tax = orderPanelText(QString(), QStringLiteral("tax"), summary);
    rows->addWidget(_taxCaption, 3, 0);
    rows->addWidget(_tax, 3, 1, Qt::AlignRight);
    rows->addWidget(orderPanelDivider(summary), 4, 0, 1, 2);
    rows->addWidget(orderPanelText(Lang::translate(QStringLiteral("Total Payable")),
                                   QStringLiteral("totalPayableCaption"), summary),
                    5, 0);
    _total = orderPanelText(QString(), QStringLiteral("totalPayable"), summary);
    rows->addWidget(_total, 5, 1, Qt::AlignRight);
    // textEdited comes only from the user's typing, not from setText. So _showDiscount and the
    // reset after a sale can write the field without being applied as a new discount.
    connect(_discount, &QLineEdit::textEdited, this,
            [this](const QString& text) { _applyTypedDiscount(text); });
    return summary;
}

QWidget* PosOrderList::_buildPaymentSelection(QWidget* parent) {
    auto* selection = new QWidget(parent);
    auto* column = new QVBoxLayout(selection);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(orderPanelText(Lang::translate(QStringLiteral("Select Payment")),
                                     QStringLiteral("orderPanelHeading"), selection));
    auto* grid = new QGridLayout;
    const QList<PaymentMethodButton::Method>& methods = PaymentMethodButton::methods();
    // The index gives the place in the grid: method 4 lands in row 1, column 1.
    for (int i = 0; i < methods.size(); ++i) {
        auto* button = new PaymentMethodButton(methods.at(i), selection);
        // Three per row.
        grid->addWidget(button, i / 3, i % 3);
        // The click only tells the till. The button's selected look comes from _refresh, which
        // compares each button with the till's method, so a change made elsewhere shows as well.
        connect(button, &QPushButton::clicked, this,
                [this, button] { _pos.setPaymentMethod(button->method()); });
        _methods.append(button);
    }
    // Equal stretch keeps the three columns equally wide, whatever the length of the method names.
    for (int i = 0; i < 3; ++i) {
        grid->setColumnStretch(i, 1);
    }
    column->addLayout(grid);
    return selection;
}

QWidget* PosOrderList::_buildFooterButtons(QWidget* parent) {
    auto* footer = new QWidget(parent);
    auto* row = new QHBoxLayout(footer);
    _addService =
        new BadgeButton(QStringLiteral("add_circle"), Lang::translate(QStringLiteral("Add Service")),
                        QStringLiteral("Ctrl+1 - 8"), footer);
    _addService->setObjectName(QStringLiteral("addServiceButton"));
    _addService->setColours(AppTheme::primary(), AppTheme::primary(), AppTheme::primaryDark(),
                            AppTheme::primarySoft());
    _pay = new BadgeButton(QStringLiteral("cart"), Lang::translate(QStringLiteral("Payment")),
                           QStringLiteral("F10"), footer);
    _pay->setObjectName(QStringLiteral("paymentButton"));
    const QColor white(Qt::white);
    _pay->setColours(white, white, white, QColor(255, 255, 255, 60));
    for (BadgeButton* button : {_addService, _pay}) {
        // Two halves of the footer, whatever their texts.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    // Both buttons are captured through this, so the members must be set before the binding is
    // made, as they are above.
    DesignScale::bind(footer, [this, row](const DesignScale& scale) {
        row->setContentsMargins(scale.w(16), 0, scale.w(12), 0);
        row->setSpacing(scale.w(10));
        for (BadgeButton* button : {_addService, _pay}) {
            button->setFixedHeight(scale.h(45));
            button->setSizes(scale.r(18), scale.font(14), scale.font(10));
            // Half the footer each: little room around the parts, for the longer translations.
            button->layout()->setContentsMargins(scale.w(8), 0, scale.w(8), 0);
            button->layout()->setSpacing(scale.w(6));
        }
    });
    connect(_addService, &QPushButton::clicked, this, [this] { _services->openChooser(); });
    connect(_pay, &QPushButton::clicked, this, [this] { placeOrder(); });
    return footer;
}

// Defined here because the header only declares CartTableView; the compiler needs the full class
// to turn it into a QTableView.
QTableView* PosOrderList::cartView() const {
    return _cart;
}

// The name must match exactly, upper and lower case included.
PaymentMethodButton* PosOrderList::methodButton(const QString& method) const {
    for (PaymentMethodButton* button : _methods) {
        if (button->method() == method) {
            return button;
        }
    }
    return nullptr;
}

// Redraws the panel from the till and the held sales. It runs in answer to their changed signals,
// so it must only read from them: a change made here would signal again and call it once more.
void PosOrderList::_refresh() {
    const int lines = _pos.itemCount();
    // The number is the clock in milliseconds at this redraw, so it changes with every refresh,
    // also in the middle of a sale. Nothing may rely on it to identify an order.
    _orderBadge->setText(QStringLiteral("#ORD") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    _itemsBadge->setText(Lang::translate(QStringLiteral("Items : %1")).arg(lines));
    _hold->setEnabled(lines > 0);
    const int held = _heldSales.heldCount();
    // With none held the label is the plain "Held"; with three it reads "Held (3)".
    _held->setText(held < 1 ? Lang::translate(QStringLiteral("Held"))
                            : Lang::translate(QStringLiteral("Held (%1)")).arg(held));
    _empty->setVisible(lines == 0);

    _subTotal->setText(orderRupees(_pos.subTotal()));
    const Money tax = _pos.tax();
    // Where the panel has a settings holder its settings count, even if none are loaded in it yet;
    // the till's own are read only when there is no holder.
    const std::optional<Settings>& saved = _more.settings ? _more.settings->settings() : _pos.settings();
    // The caption needs the percentage from the settings, so a tax without settings shows no line,
    // and neither does a tax of zero.
    const bool showTax = tax.isPositive() && saved.has_value();
    if (showTax) {
        // Only the caption is rounded, to the nearest whole percent: 17.5 reads as 18. The amount
        // beside it is the till's own figure.
        _taxCaption->setText(
            Lang::translate(QStringLiteral("Tax (%1%)")).arg(std::lround(saved->taxPercent.value_or(0))));
        _tax->setText(orderRupees(tax));
    }
    _taxCaption->setVisible(showTax);
    _tax->setVisible(showTax);
    _total->setText(orderRupees(_pos.totalPayable()));

    // as_const keeps the loop from detaching the QList, which would copy it if it were shared.
    for (PaymentMethodButton* button : std::as_const(_methods)) {
        button->setSelected(button->method() == _pos.paymentMethod());
    }
    _pay->setBusy(_pos.isPlacingOrder(), Lang::translate(QStringLiteral("Processing...")));
    // The two tests cover different times: isPlacingOrder the storing of the sale,
    // _checkoutRunning also the time the cash calculator is open.
    _pay->setEnabled(!_pos.isPlacingOrder() && !_checkoutRunning);

    // The discount field follows a hold (back to 0) and a resume (the held discount).
    if (!_discount->hasFocus() &&
        PosProvider::typedDiscountAmount(_discount->text()) != _pos.typedDiscount()) {
        // Reached only when the field reads as another amount than the till's and nobody is typing
        // in it. After a sale held with a discount of 50 is resumed, the field still says "0", the
        // amounts differ, and it becomes "50".
        _showDiscount(_pos.typedDiscount());
    }
}

// The discount that applies stands in the field: one above the subtotal is cut to it, and said so;
// a negative one is none. A text that reads as the discount applied (also one still being typed,
// such as "12.") stays as typed. One the till does not take is refused, and the field shows the
// discount that applies.
void PosOrderList::_applyTypedDiscount(const QString& text) {
    bool capped = false;
    try {
        // The text is turned into an amount and handed over in one step. The till throws when it
        // refuses the amount, and returns true when it cut it to the subtotal.
        capped = _pos.updateDiscount(PosProvider::typedDiscountAmount(text));
    } catch (const AppError& refusal) {
        _showDiscount(_pos.typedDiscount());
        AppNotifier::error(this, refusal.message());
        return;
    }
    const Money applied = _pos.typedDiscount();
    // Amounts are compared, not texts. With a subtotal of 500 and "600" typed, the till applies
    // 500; 600 differs from 500, so the field is rewritten as "500" and the warning follows.
    if (PosProvider::typedDiscountAmount(text) != applied) {
        _showDiscount(applied);
    }
    if (!capped) {
        // Only the number of the warning is forgotten; the message itself stays on screen. It
        // belonged to an earlier figure, so takeBackWordsOf must no longer withdraw it.
        _capWarning.reset();
    } else if (const std::optional<quint64> said = AppNotifier::show(
                   this, Lang::translate(QStringLiteral("Discount capped at the subtotal")), AppNotifType::warning)) {
        // A repeat shows nothing new: the warning on screen stays the one to take back.
        _capWarning = said;
    }
}

// Does nothing for another field or when no warning is kept, so it can be called for any field the
// scanner typed into.
void PosOrderList::takeBackWordsOf(const QLineEdit* field) {
    if (field == _discount && _capWarning) {
        // The number is cleared in the same step as it is used, so a second call cannot withdraw
        // the same warning again.
        AppNotifier::withdraw(*std::exchange(_capWarning, std::nullopt));
    }
}

// An amount without a fraction is written without decimals. With 100 minor units to the unit, 5000
// shows as "50", while 5050 leaves a remainder of 50 and keeps its decimals.
void PosOrderList::_showDiscount(Money discount) {
    _discount->setText(discount.minorUnits() % Money::minorUnitsPerUnit == 0 ? discount.toString(0)
                                                                             : discount.toString());
}

// _clearDialog is a QPointer and turns null when the dialog is deleted, so a second request raises
// the open question instead of stacking another.
void PosOrderList::askToClearCart() {
    if (_clearDialog) {
        _clearDialog->raise();
        return;
    }
    // The answer comes later, when the till may already be gone; the QPointer lets the callback
    // notice that and do nothing.
    QPointer<PosProvider> pos(&_pos);
    _clearDialog = ClearCartDialog::ask(this, [pos] {
        if (pos) {
            pos->clearCart();
        }
    });
}

// Without a customer holder there is nobody to choose from, and the request is dropped silently.
void PosOrderList::showCustomerSelectionDialog() {
    if (_more.customers == nullptr) {
        return;
    }
    if (_customerDialog) {
        _customerDialog->raise();
        return;
    }
    auto* dialog = new CustomerSelectionDialog(
        _more.customers, [pos = &_pos](const Customer& customer) { pos->setCustomer(customer); }, this);
    // Deleting the dialog on close is what empties _customerDialog, so that the next request makes
    // a new one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _customerDialog = dialog;
    // open returns at once; the choice arrives through the callback given above.
    dialog->open();
}

void PosOrderList::placeOrder() {
    // Turning the Payment button off does not stop the F10 key, which calls this method directly,
    // so the same condition is tested here. The checks that follow change nothing in the till, so
    // each can simply return.
    if (_checkoutRunning || _pos.isPlacingOrder()) {
        return;
    }
    if (_pos.cartItems().isEmpty()) {
        AppNotifier::error(this, Lang::translate(QStringLiteral("Cart is empty")));
        return;
    }
    // An account that may not sell is told so before any money is taken.
    if (const std::optional<QString> refused = _pos.saleRefusal()) {
        AppNotifier::error(this, *refused);
        return;
    }
    if (!_shifts.activeShift()) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("Please start a shift first from Cash Register")));
        return;
    }
    // Set before the till is touched: the calls below may signal a change, and the redraw must
    // then keep Payment off. From here on every way out has to reach _endCheckout, or no further
    // checkout can start.
    _checkoutRunning = true;
    _pay->setEnabled(false);
    // The sale is charged the total shown: the tax shown, without shipping and round-off.
    _pos.clearShipping();
    _pos.turnRoundoffOff();
    // Other methods need no calculator: the cash received is set to exactly the total, and the
    // sale is stored at once.
    if (_pos.paymentMethod() != QLatin1String(PosProvider::cashMethod)) {
        _saveOrder(_pos.totalPayable());
        return;
    }
    // The total given here is only the starting amount; the connection to the till's changes below
    // keeps it current.
    auto* calculator = new CashCalculatorDialog(_pos.totalPayable(), this);
    calculator->setAttribute(Qt::WA_DeleteOnClose);
    // The till's own check, while the calculator is open: a refused cash received is mended there.
    calculator->setRefusal([pos = QPointer<PosProvider>(&_pos)](Money received) -> std::optional<QString> {
        return pos ? pos->cashReceivedRefusal(received) : std::nullopt;
    });
    // A product scanned while the cash is taken joins the sale: the amount to pay follows the cart.
    connect(&_pos, &PosProvider::changed, calculator,
            [this, calculator] { calculator->setTotalAmount(_pos.totalPayable()); });
    // The same total in another currency is written again all the same.
    if (_more.settings != nullptr) {
        connect(_more.settings, &SettingsProvider::currencyChanged, calculator,
                &CashCalculatorDialog::showAmountsAgain);
    }
    // finished comes for a cancel as well as for an accept, so a closed calculator ends the
    // checkout too. The calculator can still be read here, because delete-on-close removes it
    // later, from the event loop.
    connect(calculator, &QDialog::finished, this, [this, calculator](int result) {
        if (result == QDialog::Accepted) {
            _saveOrder(calculator->cashReceived());
        } else {
            _endCheckout();
        }
    });
    calculator->open();
}

// Stores the sale and ends the checkout whichever way that goes. Non-cash sales arrive straight
// from placeOrder, cash sales when the calculator is accepted.
void PosOrderList::_saveOrder(Money cashReceived) {
    try {
        _pos.setCashReceived(cashReceived);
    } catch (const AppError& refusal) {
        // The calculator asked the same before it closed; nothing is stored: the cashier takes the
        // cash again.
        AppNotifier::error(this, refusal.message());
        _endCheckout();
        return;
    }
    // Repeated from placeOrder because the calculator may have been open for a while and the till
    // may have changed meanwhile; the stored sale must match the total shown.
    _pos.clearShipping();
    _pos.turnRoundoffOff();
    // Stays empty when there is no user holder or nobody is signed in; the order is then placed
    // without a user id.
    std::optional<qint64> userId;
    if (_users && _users->currentUser()) {
        userId = _users->currentUser()->id;
    }
    // Copied before the order is placed, because the till resets itself after a sale and the
    // receipt still needs the lines as sold.
    const QList<CartItem> lines = _pos.cartItems();
    const std::optional<Order> order = _pos.placeOrder(userId);
    // An empty result means the sale was not placed. The reason comes from the till's error, with
    // "Order failed" where it gives none.
    if (!order) {
        AppNotifier::error(this,
                           Lang::translate(QStringLiteral("Error placing order: %1"))
                               .arg(Lang::translate(_pos.error().value_or(QStringLiteral("Order failed")))));
        _endCheckout();
        return;
    }
    // The SIM and account balances the sale lowered are patched into their holders by the till state
    // (AppProviders), row by row.
    _shifts.refreshSummary();
    // Written directly because _refresh leaves the field alone while it has the focus, and the old
    // discount would stay in view for the next sale.
    _discount->setText(QStringLiteral("0"));
    // Ends the checkout before the messages and signals, so whoever receives orderPlaced finds the
    // panel ready for the next sale.
    _endCheckout();
    AppNotifier::success(this, Lang::translate(QStringLiteral("Order placed successfully!")));
    // The sale stands even when some stock was not lowered, so this is a warning after the success
    // message and not a failure.
    if (const std::optional<QString>& stock = _pos.stockNotLowered()) {
        AppNotifier::warning(this, *stock);
    }
    emit orderPlaced(*order);
    emit receiptRequested(*order, lines);
}

void PosOrderList::openServiceDialogWithMode(ServiceMode mode) {
    _services->openWithMode(mode);
}

// The flag goes down first: _followTill does not turn round-off off while a checkout runs, and the
// till's reset may just have turned it on.
void PosOrderList::_endCheckout() {
    _checkoutRunning = false;
    _followTill();
}

// The till's reset after a sale or a hold turns round-off on again; the panel keeps it off, so the
// total it shows is the one the checkout charges.
void PosOrderList::_followTill() {
    // During a sale the reset signals a change while _checkoutRunning is still set, so only the
    // redraw below runs. Then _endCheckout calls again, round-off is turned off here, and the
    // signal from that comes back with it off and goes on to _refresh. That is why the calls do
    // not repeat without end.
    if (_pos.roundoffEnabled() && !_checkoutRunning && !_pos.isPlacingOrder()) {
        _pos.turnRoundoffOff(); // notifies again, and the panel redraws then
        return;
    }
    _refresh();
}

bool PosOrderList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _discount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad; both must be caught.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Both steps are needed: Qt stops offering a key press to the parent widgets only when
            // it was handled and is accepted. The field never sees the key, so its returnPressed
            // signal does not fire for it.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
