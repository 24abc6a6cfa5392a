#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// A money field with the currency symbol drawn before the text. Enter ends the typing there and goes no
// further (the till's own Enter would add a product). An amount longer than the field is written
// smaller rather than scrolled out of sight at its start: what shows is the whole amount.
class RupeeAmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit RupeeAmountEdit(QWidget* parent = nullptr);

    // The field's style sheet, "{font}" standing for the text's size in pixels, and that size.
    void setLook(const QString& sheet, int textPixels);
    // The width the typed text has beside the currency.
    int textRoom() const;
    // The currency written again, with its room before the typed text, in the saved currency.
    void showCurrencyAgain();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The prefix's room follows the font the style sheet gives.
    void changeEvent(QEvent* event) override;

private:
    // The room kept before the typed text: the saved currency's width in the field's font.
    void _reserveRoom();
    void _fitText();

    QString _sheet;
    int _textPixels = 0;
    int _shownPixels = 0;
};

// Paints the till's cart lines over PosCartModel, each row on two lines, and handles their buttons
// without a widget per row:
//   item column:  delete button, name (cut with an ellipsis), "Service" badge  /  "Disc" and the
//                 line discount field
//   QTY column:   minus, quantity, plus
//   cost column:  the unit price field                                        /  the line total
// A click on a field opens its editor over it; every change of the text goes to the model at once.
// Enter there leaves the field open with the focus, as the order discount keeps it: closed, it would
// leave the keys on nothing of the till, where Backspace and Delete remove the cart's last line.
class CartLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Part {
        noPart,
        deleteButton,
        nameText,
        serviceBadge,
        minusButton,
        quantityText,
        plusButton,
        priceField,
        discountLabel,
        discountField,
        lineTotal,
    };

    explicit CartLineDelegate(QAbstractItemView* view);

    // The height of one cart line, in pixels of the current scale.
    static int rowHeight();
    // Where a part of a line is drawn in a cell of the given column; empty for a part the column
    // does not hold.
    static QRect partRect(Part part, int column, const QRect& cell);
    static Part partAt(int column, const QRect& cell, const QPoint& point);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The field being typed in, if any, writes its currency again (another one was saved); the lines
    // write theirs as they are painted.
    void showCurrencyAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* _view;
    // The field being typed in, closed when another one is clicked.
    mutable QPointer<QWidget> _openEditor;
};
