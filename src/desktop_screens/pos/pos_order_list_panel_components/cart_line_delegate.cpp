/*
 * Draws the rows of the cart table and turns clicks on the drawn controls into calls on
 * PosCartModel, with a real widget only while an amount is being typed. Painting, hit testing and
 * the editor's placement all take their rectangles from partRect, so a control is clicked where it
 * is seen. A click on an amount runs from editorEvent through the view's edit() to createEditor,
 * and each later edit by the user runs through commitData to setModelData. The painted boxes and
 * the open field choose their text size with the same fitting function, so they shrink an amount
 * alike.
 */
#include "desktop_screens/pos/pos_order_list_panel_components/cart_line_delegate.h"

#include "core/localization/app_language.h"
#include "core/values/money_text.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_theme.h"
#include "core/widgets/design_scale.h"
#include "desktop_screens/pos/pos_cart_model.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>
#include <cmath>

namespace {

// The height of a row's upper line. rowHeight adds 42 units for the lower one, and partRect gives
// the lower line whatever the cell has left.
int cartTopBand() {
    return DesignScale::instance().h(48);
}

int cartPadding() {
    return DesignScale::instance().w(6);
}

int cartFieldHeight() {
    return DesignScale::instance().h(30);
}

QFont cartFont(const QFont& base, double units, bool bold) {
    QFont font = base;
    // The size is set in pixels because cartFittedFont counts down from pixelSize(), which is -1
    // for a font sized in points.
    font.setPixelSize(DesignScale::instance().font(units));
    font.setBold(bold);
    return font;
}

void paintCartText(QPainter* painter, const QRect& area, const QString& text, const QFont& font,
                   const QColor& ink, Qt::Alignment alignment) {
    // A narrow column can leave a part no width, and partRect answers an empty rectangle for a
    // part the column lacks; neither has room for text.
    if (area.isEmpty()) {
        return;
    }
    painter->setFont(font);
    painter->setPen(ink);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

// A round button: a filled disc with a white glyph, or a ring with a glyph in the ring's colour.
void paintRoundButton(QPainter* painter, const QRect& box, const QColor& colour, bool filled,
                      const QString& glyph) {
    painter->setPen(filled ? Qt::NoPen : QPen(colour, 1.5));
    painter->setBrush(filled ? colour : QColor(Qt::white));
    // The ring's pen is 1.5 wide and centred on the outline, so an inset of half that, 0.75, keeps
    // the whole stroke inside the box.
    painter->drawEllipse(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75));
    const int size = box.width() * 6 / 10;
    // QRect::center() rounds down for an even width, which the +1 makes up for. In a box 24 wide
    // from x = 0 the centre is 11 and the glyph 14, so it starts at 11 - 7 + 1 = 5 and ends at 18,
    // with 5 pixels free on each side.
    const QRect inner(box.center().x() - size / 2 + 1, box.center().y() - size / 2 + 1, size, size);
    painter->drawPixmap(inner, AppIcons::pixmap(glyph, filled ? QColor(Qt::white) : colour, size));
}

// The width a text takes, rounded up: a box of its rounded-down width cuts off its last letter.
int cartTextWidth(const QFont& font, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The font in which texts drawn side by side fit the width whole: the given one, else smaller until
// they fit. An amount cut short would be a wrong amount.
QFont cartFittedFont(const QFont& font, const QStringList& texts, int width) {
    QFont fitted = font;
    const auto needed = [&texts](const QFont& font) {
        int sum = 0;
        for (const QString& text : texts) {
            // Each text is rounded up on its own, as each is later drawn in a box of its own.
            sum += cartTextWidth(font, text);
        }
        return sum;
    };
    // The size goes down one pixel at a time and stops at 1, so a zero or negative width still
    // ends the loop and setPixelSize is not given 0.
    while (fitted.pixelSize() > 1 && needed(fitted) > width) {
        fitted.setPixelSize(fitted.pixelSize() - 1);
    }
    return fitted;
}

// A field's box with the currency before the amount, both shown whole.
void paintAmountBox(QPainter* painter, const QRect& box, const QString& text, const QFont& font) {
    painter->setPen(QPen(AppTheme::borderStrong(), 1));
    painter->setBrush(AppTheme::surface());
    const qreal radius = DesignScale::instance().r(6);
    // Half a pixel inwards puts the centre of the one-pixel pen on the middle of the pixels, which
    // keeps the antialiased border sharp and within the box.
    painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QRect inner = box.adjusted(DesignScale::instance().w(6), 0, -DesignScale::instance().w(6), 0);
    const QString prefix = MoneyText::fieldPrefix();
    const QFont shown = cartFittedFont(font, {prefix, text}, inner.width());
    const int prefixWidth = cartTextWidth(shown, prefix);
    // The currency gets just its measured width and the amount all the rest, right-aligned. As the
    // font was fitted to the sum of both, the eliding in paintCartText leaves them whole unless
    // even one pixel was too large.
    paintCartText(painter, QRect(inner.left(), inner.top(), prefixWidth, inner.height()), prefix, shown,
                  AppTheme::textMuted(), Qt::AlignLeft);
    paintCartText(painter, inner.adjusted(prefixWidth, 0, 0, 0), text, shown, AppTheme::text(), Qt::AlignRight);
}

} // namespace

// --- The amount field -------------------------------------------------------------------------------

RupeeAmountEdit::RupeeAmountEdit(QWidget* parent)
    : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _reserveRoom();
    // textChanged also fires for setText, so an amount put in by setEditorData is fitted just like
    // a typed one.
    connect(this, &QLineEdit::textChanged, this, [this] { _fitText(); });
}

void RupeeAmountEdit::setLook(const QString& sheet, int textPixels) {
    _sheet = sheet;
    _textPixels = textPixels;
    // Zero matches no fitted size, so _fitText applies the new sheet even when the size comes out
    // as before.
    _shownPixels = 0;
    _fitText();
}

void RupeeAmountEdit::showCurrencyAgain() {
    // If the fitted size stays the same, _fitText sets no style sheet and no change event follows,
    // so the margin for the new currency has to be set here.
    _reserveRoom();
    // The font that fits the amount beside the new currency.
    _fitText();
    update();
}

void RupeeAmountEdit::_reserveRoom() {
    // The left text margin keeps the typed text and its cursor clear of the strip in which
    // paintEvent draws the currency.
    setTextMargins(cartTextWidth(font(), MoneyText::fieldPrefix()), 0, 0, 0);
}

int RupeeAmountEdit::textRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The field keeps two pixels of its own on each side of the text.
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.width() - textMargins().left() - textMargins().right() - 4;
}

void RupeeAmountEdit::_fitText() {
    // Until setLook has given a sheet there is no size to fit, yet text changes and resizes can
    // already arrive here.
    if (_sheet.isEmpty()) {
        return;
    }
    QFont fitted = font();
    // Each fit starts again from the full size, so the text grows back when digits are deleted.
    fitted.setPixelSize(_textPixels);
    // The room for the text is what the field has less the currency, in the font being tried.
    const int room = textRoom() + textMargins().left();
    const QFont shown = cartFittedFont(fitted, {MoneyText::fieldPrefix(), text()}, room);
    // Setting a style sheet restyles the widget and sends change events, so it is done only when
    // the size differs. Those events lead to changeEvent, which measures the currency's margin in
    // the new font.
    if (shown.pixelSize() != _shownPixels) {
        _shownPixels = shown.pixelSize();
        // The replacement works on a copy, since the stored sheet must keep its "{font}" mark for
        // the next fit.
        setStyleSheet(QString(_sheet).replace(QLatin1String("{font}"), QString::number(_shownPixels)));
    }
}

void RupeeAmountEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The look is set in createEditor before the field has its final geometry, so the fit has to
    // be made again once the real width is known.
    _fitText();
}

void RupeeAmountEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting comes after the base class has handled the key, so the base cannot undo it and
        // the event does not travel on to the parent widgets.
        event->accept();
    }
}

void RupeeAmountEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Only the margin is renewed here. Calling _fitText could set the style sheet, which would
        // send these same events again from within their handler.
        _reserveRoom();
    }
}

void RupeeAmountEdit::paintEvent(QPaintEvent* event) {
    // The field paints itself first; its background would otherwise cover the currency.
    QLineEdit::paintEvent(event);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect text = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    QPainter painter(this);
    painter.setPen(AppTheme::textMuted());
    painter.setFont(font());
    // The width is measured as in _reserveRoom, with the same font, so the currency fills the
    // margin kept for it.
    painter.drawText(QRect(text.left(), text.top(), cartTextWidth(font(), MoneyText::fieldPrefix()), text.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, MoneyText::fieldPrefix());
}

// --- The delegate -----------------------------------------------------------------------------------

CartLineDelegate::CartLineDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , _view(view) {}

int CartLineDelegate::rowHeight() {
    return cartTopBand() + DesignScale::instance().h(42);
}

// Works out each part from the cell alone, in the coordinates of the cell given. The cell is split
// into an upper and a lower line, inset on the left and right by the padding, and a part is then
// placed in one of them.
QRect CartLineDelegate::partRect(Part part, int column, const QRect& cell) {
    const DesignScale& scale = DesignScale::instance();
    const int padding = cartPadding();
    const QRect top(cell.left() + padding, cell.top(), cell.width() - 2 * padding, cartTopBand());
    // QRect::bottom() is the last row inside the rectangle. For a cell 90 high from y = 0 with an
    // upper line of 48, top.bottom() is 47, so the lower line starts at 48 and is 89 - 47 = 42
    // high.
    const QRect bottom(top.left(), top.bottom() + 1, top.width(), cell.bottom() - top.bottom());
    const int fieldHeight = cartFieldHeight();
    switch (column) {
    case PosCartModel::itemColumn: {
        const int icon = scale.r(24);
        const QRect remove(top.left(), top.center().y() - icon / 2, icon, icon);
        const int nameLeft = remove.right() + 1 + scale.w(8);
        const QRect name(nameLeft, top.top(), top.right() - nameLeft + 1, top.height());
        const int badgeHeight = scale.h(16);
        switch (part) {
        case deleteButton:
            return remove;
        case nameText:
            return name;
        case serviceBadge:
            // The badge lies inside the name's rectangle, just below its middle, and is no wider
            // than the name's room. A row with a badge therefore has to draw its name higher, as
            // paint does.
            return QRect(nameLeft, top.center().y() + scale.h(2), std::min(name.width(), scale.w(56)),
                         badgeHeight);
        case discountLabel:
            return QRect(bottom.left(), bottom.top(), scale.w(34), bottom.height());
        case discountField: {
            const int left = bottom.left() + scale.w(38);
            // The field takes 130 units or what the cell has left. At a scale of one pixel per
            // unit, a cell 120 wide gives left = 6 + 38 = 44 and a last column of 113, so the
            // width is 113 - 44 + 1 = 70.
            const int width = std::min(scale.w(130), bottom.right() - left + 1);
            // The width is held at zero because QRect::contains also accepts points in a rectangle
            // of negative width, which would let partAt find a field that is not drawn.
            return QRect(left, bottom.center().y() - fieldHeight / 2, std::max(0, width), fieldHeight);
        }
        default:
            return {};
        }
    }
    case PosCartModel::quantityColumn: {
        const int button = scale.r(24);
        const int number = scale.w(32);
        // The quantity is centred and the buttons touch its sides. At one pixel per unit, a cell
        // 100 wide has its middle at 49, the quantity from 33 to 64, minus from 9 to 32 and plus
        // from 65 to 88.
        const int middle = top.center().x();
        const QRect shownQuantity(middle - number / 2, top.top(), number, top.height());
        switch (part) {
        case minusButton:
            return QRect(shownQuantity.left() - button, top.center().y() - button / 2, button, button);
        case quantityText:
            return shownQuantity;
        case plusButton:
            return QRect(shownQuantity.right() + 1, top.center().y() - button / 2, button, button);
        default:
            return {};
        }
    }
    case PosCartModel::costColumn: {
        switch (part) {
        case priceField: {
            const int width = std::min(scale.w(80), top.width());
            // The price field is placed from the right edge, so in a wide column it lines up with
            // the right-aligned line total below.
            return QRect(top.right() - width + 1, top.center().y() - fieldHeight / 2, width, fieldHeight);
        }
        case lineTotal:
            return bottom;
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

CartLineDelegate::Part CartLineDelegate::partAt(int column, const QRect& cell, const QPoint& point) {
    // Only the parts that react to a click are tried, so a point on the name, badge, quantity or
    // total gives noPart. The column needs no check of its own, as a part it does not hold has an
    // empty rectangle, which contains no point.
    for (const Part part : {deleteButton, minusButton, plusButton, priceField, discountField}) {
        if (partRect(part, column, cell).contains(point)) {
            return part;
        }
    }
    return noPart;
}

QSize CartLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The height is fixed by the scale and does not depend on the content, which lets the table
    // compute its own height from the number of rows.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight());
}

void CartLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The view paints with one painter for many cells, so the font, pen, brush and render hint
    // changed here are put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    const int column = index.column();
    // The same 13 units are given to the editor in createEditor, so an amount keeps its size when
    // its field opens.
    const QFont text = cartFont(option.font, 13, false);
    const QFont bold = cartFont(option.font, 13, true);
    switch (column) {
    case PosCartModel::itemColumn: {
        paintRoundButton(painter, partRect(deleteButton, column, cell), AppTheme::danger(), true,
                         QStringLiteral("delete"));
        const QString name = index.data(PosCartModel::NameRole).toString();
        if (index.data(PosCartModel::ServiceRole).toBool()) {
            const QRect nameArea = partRect(nameText, column, cell);
            // A service shares the upper line with its badge, so its name goes into the upper
            // half; other names are centred in the full height.
            paintCartText(painter,
                          QRect(nameArea.left(), nameArea.top() + DesignScale::instance().h(4),
                                nameArea.width(), nameArea.height() / 2 - DesignScale::instance().h(2)),
                          name, bold, AppTheme::text(), Qt::AlignLeft);
            const QRect badge = partRect(serviceBadge, column, cell);
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppTheme::primarySoft());
            painter->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
            paintCartText(painter, badge, Lang::translate(QStringLiteral("Service")),
                          cartFont(option.font, 10, true), AppTheme::primaryDark(), Qt::AlignHCenter);
        } else {
            paintCartText(painter, partRect(nameText, column, cell), name, bold, AppTheme::text(),
                          Qt::AlignLeft);
        }
        paintCartText(painter, partRect(discountLabel, column, cell), Lang::translate(QStringLiteral("Disc")),
                      cartFont(option.font, 12, false), AppTheme::textMuted(), Qt::AlignLeft);
        paintAmountBox(painter, partRect(discountField, column, cell),
                       index.data(PosCartModel::DiscountTextRole).toString(), text);
        break;
    }
    case PosCartModel::quantityColumn:
        paintRoundButton(painter, partRect(minusButton, column, cell), AppTheme::primary(), false,
                         QStringLiteral("minus"));
        paintCartText(painter, partRect(quantityText, column, cell),
                      QString::number(index.data(PosCartModel::QuantityRole).toLongLong()), bold,
                      AppTheme::text(), Qt::AlignHCenter);
        paintRoundButton(painter, partRect(plusButton, column, cell), AppTheme::primary(), false,
                         QStringLiteral("plus"));
        break;
    case PosCartModel::costColumn: {
        paintAmountBox(painter, partRect(priceField, column, cell),
                       index.data(PosCartModel::PriceTextRole).toString(), text);
        const QRect total = partRect(lineTotal, column, cell);
        const QString amount = index.data(PosCartModel::LineTotalRole).toString();
        // The total is shrunk to fit before it is drawn, because paintCartText would otherwise cut
        // a long one with an ellipsis.
        paintCartText(painter, total, amount, cartFittedFont(bold, {amount}, total.width()), AppTheme::text(),
                      Qt::AlignRight);
        break;
    }
    default:
        break;
    }
    // A thin line under each cart line.
    painter->setPen(QPen(AppTheme::border(), 1));
    // Each cell draws its own piece along its last pixel row, and the pieces join into one line
    // across the table.
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->restore();
}

// Returning true tells the view that the event was used here; false leaves it to the view. Mouse
// events count only for the left button, on a clickable part, and with a PosCartModel set directly
// on the view: through a proxy model the cast gives null and the controls do nothing.
bool CartLineDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const Part part = partAt(index.column(), option.rect, mouse->position().toPoint());
    auto* cart = qobject_cast<PosCartModel*>(model);
    if (part == noPart || cart == nullptr) {
        return false;
    }
    // A control acts once, on release; its press and double-click are its own.
    if (type != QEvent::MouseButtonRelease) {
        // Two quick clicks arrive as press, release, double-click, release. Acting on releases
        // alone makes them two steps of the quantity, not one or three.
        return true;
    }
    switch (part) {
    case deleteButton:
        // Removing the line can leave the index pointing at no line or at another one, so it is
        // not read after this.
        cart->removeLine(index.row());
        break;
    case minusButton:
        cart->stepQuantity(index.row(), -1);
        break;
    case plusButton:
        cart->stepQuantity(index.row(), 1);
        break;
    case priceField:
    case discountField:
        // The field still open is committed first, while it exists, and then closed, so that one
        // editor at most is open. NoHint keeps the view from moving on to another cell by itself.
        if (_openEditor) {
            QWidget* open = _openEditor;
            emit commitData(open);
            emit closeEditor(open, QAbstractItemDelegate::NoHint);
        }
        if (_view != nullptr) {
            // edit() opens the editor whatever the view's edit triggers are, provided that the
            // model's flags allow editing the cell.
            _view->edit(index);
        }
        break;
    default:
        break;
    }
    return true;
}

QWidget* CartLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    Q_UNUSED(option);
    // The quantity is changed by its buttons only, so its column gets no editor.
    if (index.column() != PosCartModel::itemColumn && index.column() != PosCartModel::costColumn) {
        return nullptr;
    }
    auto* field = new RupeeAmountEdit(parent);
    field->setObjectName(index.column() == PosCartModel::costColumn ? QStringLiteral("cartPriceEditor")
                                                                    : QStringLiteral("cartDiscountEditor"));
    const DesignScale& scale = DesignScale::instance();
    // The arg() calls fill the numbered places only and leave "{font}" for _fitText to replace
    // with each fitted size.
    field->setLook(QStringLiteral("QLineEdit { min-height: 0px; padding: 0 %1px; border-radius: %2px;"
                                  " font-size: {font}px; border: 2px solid %3; background: %4; }")
                       .arg(scale.w(4))
                       .arg(scale.r(6))
                       .arg(AppTheme::primary().name(), AppTheme::surface().name()),
                   scale.font(13));
    // Every change of the text counts at once, not only when the field is left.
    auto* self = const_cast<CartLineDelegate*>(this);
    // The pointer does not own the field, which belongs to its parent widget. As a QPointer it
    // turns null when the field is destroyed, which is what the check in editorEvent relies on.
    _openEditor = field;
    // textEdited fires for the user's changes but not for setText, so filling the field from the
    // model does not write back to the model.
    connect(field, &QLineEdit::textEdited, self, [self, field] { emit self->commitData(field); });
    return field;
}

// Runs when the editor opens and can run again when the model reports a change, including one
// caused by the field's own commit.
void CartLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* field = qobject_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The model hands back what was typed: leave the field (and its cursor) alone.
    if (field != nullptr && field->text() != text) {
        field->setText(text);
    }
}

void CartLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* field = qobject_cast<QLineEdit*>(editor)) {
        // The text goes over as typed, half-finished amounts included, so reading it as a number
        // is up to the model.
        model->setData(index, field->text(), Qt::EditRole);
    }
}

bool CartLineDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<RupeeAmountEdit*>(watched) != nullptr) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning false lets the key go on to the field, whose keyPressEvent accepts it. Other
        // keys keep the base class's handling, such as Escape closing the editor.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The field has counted every key already; the item view's own handling would close it.
            return false;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void CartLineDelegate::showCurrencyAgain() {
    // With no field open the cast gives null and nothing happens.
    if (auto* field = qobject_cast<RupeeAmountEdit*>(_openEditor.data())) {
        field->showCurrencyAgain();
    }
}

void CartLineDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    // createEditor makes fields for two columns only, so any column other than cost here is the
    // item column with its discount.
    const Part part = index.column() == PosCartModel::costColumn ? priceField : discountField;
    editor->setGeometry(partRect(part, index.column(), option.rect));
}
