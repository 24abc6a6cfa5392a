#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

class AppError;
class PosProvider;
struct CartItem;

// The lines of the till's cart, one row each, in three columns: "Item" (the name, with the line
// discount field on the row's second line), "QTY" and "Cost" (the unit price field, with the line
// total on the second line).
//
// The two amount fields keep the text the cashier typed: a line's texts are taken from the line when
// it first shows and then follow only the typing, also when another line is removed. Typing applies
// the till's rules at once (an unreadable or negative price changes nothing; an unreadable discount
// counts as 0; the line discount is kept within the line's gross by the till).
class PosCartModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { itemColumn, quantityColumn, costColumn, columnCount_ };
    enum Role {
        // The product's name (also DisplayRole of the item column).
        NameRole = Qt::UserRole + 1,
        // True for a service line.
        ServiceRole,
        // The quantity as a whole number.
        QuantityRole,
        // The unit price field's text (also EditRole of the cost column).
        PriceTextRole,
        // The line discount field's text (also EditRole of the item column).
        DiscountTextRole,
        // The line's total after its discount, as MoneyText writes it.
        LineTotalRole,
    };

    explicit PosCartModel(PosProvider& pos, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // EditRole of the cost column: a typed unit price; of the item column: a typed line discount; of
    // the quantity column: a new quantity (0 or less removes the line; more than the stock is refused).
    // A price or discount the till refuses (TillAmount) is told (lineRefused), and the field shows
    // the line's amount again.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The row's buttons. A quantity the stock cannot cover is refused (lineRefused).
    void removeLine(int row);
    void stepQuantity(int row, int step);

signals:
    // The till refused a quantity, a price or a discount, with its words ("Only 47 available").
    void lineRefused(const QString& message);

private:
    // Sets the row's quantity; a refusal of the till is told, not raised.
    void _setQuantity(int row, qint64 quantity);
    // A typed price or discount the till refused: told, and the line's text is its amount again.
    void _refuseTyped(const QModelIndex& index, const AppError& refusal);
    // The typed texts of one line, with what identifies the line across changes of the cart.
    struct LineTexts {
        QString key;
        QString price;
        QString discount;
    };
    static QString keyOf(const CartItem& item);
    static LineTexts textsOf(const CartItem& item);
    // Matches the cart's lines with the texts kept so far, in order.
    void _follow();

    // The till may go before the panel; a field closed during teardown then changes nothing.
    QPointer<PosProvider> _pos;
    QList<LineTexts> _lines;
};
