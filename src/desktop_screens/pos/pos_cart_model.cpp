/*
 * Shows the till's cart as an editable table while keeping the price and discount texts as they
 * were typed. Names, quantities and totals are read from the till at each request; the two amount
 * texts live in _lines, which has to match the cart row for row. An edit goes through setData to
 * the till, and the till's changed signal runs _follow, which pairs the cart with the kept texts
 * again. What the till refuses arrives as an AppError and leaves as lineRefused.
 */
#include "desktop_screens/pos/pos_cart_model.h"

#include "core/shell/app_error.h"
#include "core/localization/app_language.h"
#include "core/values/money_text.h"
#include "models/cart_item.h"
#include "providers/pos_provider.h"

PosCartModel::PosCartModel(PosProvider& pos, QObject* parent)
    : QAbstractTableModel(parent)
    , _pos(&pos) {
    for (const CartItem& item : pos.cartItems()) {
        _lines.append(textsOf(item));
    }
    connect(&pos, &PosProvider::changed, this, [this] { _follow(); });
}

// The control character 0x1f keeps neighbouring fields apart: without it, sku "A1" with name "2
// Pack" and sku "A12" with name " Pack" would give the same key. Quantity and amounts stay out of
// the key, so changing them does not cost a line its texts.
QString PosCartModel::keyOf(const CartItem& item) {
    // A product stands once in the cart; a service line has a product of its own.
    return QString::number(item.product.id.value_or(-1)) + QChar(0x1f) + item.product.productType +
           QChar(0x1f) + item.product.sku + QChar(0x1f) + item.product.name;
}

// A line without a discount gets an empty text, so its field starts blank instead of showing a
// zero amount.
PosCartModel::LineTexts PosCartModel::textsOf(const CartItem& item) {
    const Money discount = item.lineDiscount;
    return LineTexts{keyOf(item), PosProvider::unitPrice(item).toString(),
                     discount.isPositive() ? discount.toString() : QString()};
}

// Looks up each cart line's key among the kept texts, starting after the last match. With kept
// lines A, B, C and a cart of A, C, A matches 0 and C matches 2, so both keep their typed texts
// and B's are dropped. Only order-preserving changes keep everything: when A, B becomes B, A, B
// matches 1 and A, no longer found behind it, gets fresh texts.
void PosCartModel::_follow() {
    if (!_pos) {
        return;
    }
    const QList<CartItem>& items = _pos->cartItems();
    QList<LineTexts> next;
    next.reserve(items.size());
    bool sameRows = items.size() == _lines.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString key = keyOf(items.at(i));
        qsizetype found = -1;
        for (qsizetype kept = from; kept < _lines.size(); ++kept) {
            if (_lines.at(kept).key == key) {
                found = kept;
                break;
            }
        }
        // A new line takes its texts from the cart and leaves the search start where it is, so the
        // lines after it can still match.
        if (found < 0) {
            next.append(textsOf(items.at(i)));
            sameRows = false;
            continue;
        }
        next.append(_lines.at(found));
        from = found + 1;
        // The rows count as unchanged only if each line matched at its own position and the sizes
        // agree; a removed last line shows in the size alone.
        sameRows = sameRows && found == i;
    }
    if (sameRows) {
        // The same lines: their amounts are patched in place, so a field being typed in stays open.
        if (!_lines.isEmpty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
        }
        return;
    }
    beginResetModel();
    _lines = std::move(next);
    endResetModel();
}

int PosCartModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_lines.size());
}

int PosCartModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant PosCartModel::data(const QModelIndex& index, int role) const {
    // The cart can change before _follow has brought _lines into step, so the row is checked
    // against both lists.
    if (!_pos || !index.isValid() || index.row() >= _lines.size() || index.row() >= _pos->itemCount()) {
        return {};
    }
    const CartItem& item = _pos->cartItems().at(index.row());
    const LineTexts& texts = _lines.at(index.row());
    switch (role) {
    case NameRole:
        return item.product.name;
    case ServiceRole:
        return item.product.productType == QLatin1String("service");
    case QuantityRole:
        return QVariant::fromValue<qlonglong>(item.quantity);
    case PriceTextRole:
        return texts.price;
    case DiscountTextRole:
        return texts.discount;
    case LineTotalRole:
        return MoneyText::shown(PosProvider::lineTotal(item));
    case Qt::TextAlignmentRole:
        if (index.column() == quantityColumn) {
            return QVariant(Qt::AlignCenter);
        }
        return index.column() == costColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case itemColumn:
        return role == Qt::EditRole ? QVariant(texts.discount) : QVariant(item.product.name);
    case quantityColumn:
        return QVariant::fromValue<qlonglong>(item.quantity);
    case costColumn:
        return texts.price;
    default:
        return {};
    }
}

QVariant PosCartModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (section == quantityColumn) {
            return QVariant(Qt::AlignCenter);
        }
        return QVariant((section == costColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // The titles stand in the order of the Column enum, and the section check above keeps the
    // index within them.
    static const char* const titles[] = {"Item", "QTY", "Cost"};
    return Lang::translate(QString::fromLatin1(titles[section]));
}

// The quantity column gets no editor; its value changes through stepQuantity or a direct setData
// call.
Qt::ItemFlags PosCartModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == itemColumn || index.column() == costColumn) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool PosCartModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!_pos || role != Qt::EditRole || !index.isValid() || index.row() >= _lines.size() ||
        index.row() >= _pos->itemCount()) {
        return false;
    }
    const int row = index.row();
    switch (index.column()) {
    case costColumn: {
        const QString text = value.toString();
        const std::optional<Money> price = PosProvider::typedUnitPrice(text);
        // The typed text is stored only after the till has taken the price: a throw skips that
        // step and _refuseTyped puts the till's amount back. Text that yields no price is not
        // passed to the till, yet it stays in the field.
        try {
            if (price) {
                _pos->updateItemPrice(row, *price);
            }
            _lines[row].price = text;
        } catch (const AppError& refusal) {
            _refuseTyped(index, refusal);
        }
        // Sent after a refusal too, because the field must then drop the typed text. The true that
        // follows means the edit was handled, not that it was accepted.
        emit dataChanged(index, index);
        return true;
    }
    case itemColumn: {
        const QString text = value.toString();
        try {
            _pos->setLineDiscount(row, PosProvider::typedDiscountAmount(text));
            _lines[row].discount = text;
        } catch (const AppError& refusal) {
            _refuseTyped(index, refusal);
        }
        emit dataChanged(index, index);
        return true;
    }
    case quantityColumn: {
        bool ok = false;
        const qint64 quantity = value.toLongLong(&ok);
        if (!ok) {
            return false;
        }
        _setQuantity(row, quantity);
        return true;
    }
    default:
        return false;
    }
}

void PosCartModel::removeLine(int row) {
    if (_pos) {
        _pos->removeItem(row);
    }
}

// Steps from the cart's own quantity: 3 with a step of -1 asks for 2, and 1 with a step of -1 asks
// for 0, which removes the line.
void PosCartModel::stepQuantity(int row, int step) {
    if (!_pos || row < 0 || row >= _pos->itemCount()) {
        return;
    }
    _setQuantity(row, _pos->cartItems().at(row).quantity + step);
}

void PosCartModel::_setQuantity(int row, qint64 quantity) {
    try {
        _pos->updateQuantity(row, quantity);
    } catch (const AppError& refusal) {
        emit lineRefused(refusal.message());
    }
}

// Replaces only the edited column's text; the other amount keeps what was typed. The row must be
// valid in the cart and in _lines, which setData has checked before it calls this.
void PosCartModel::_refuseTyped(const QModelIndex& index, const AppError& refusal) {
    // The field shows the line's amount again, as the till keeps it.
    const LineTexts stored = textsOf(_pos->cartItems().at(index.row()));
    LineTexts& line = _lines[index.row()];
    if (index.column() == costColumn) {
        line.price = stored.price;
    } else {
        line.discount = stored.discount;
    }
    emit lineRefused(refusal.message());
}
