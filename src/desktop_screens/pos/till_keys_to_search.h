#pragma once

#include "desktop_screens/pos/scan_burst.h"
#include "models/held_cart.h"
#include "models/product.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class PosProvider;
class QKeyEvent;
class QLineEdit;
class QWidget;

// A scanner is a keyboard: the till's search takes its codes wherever the focus was left, and a
// scan always replaces what the search held.
//
// - A key that types a character, pressed while the focus is on a control of the till that takes no
//   text (the product grid after a click on a card, the category column, the cart list, a button of
//   the bar), goes to the search field instead and replaces what the field held, as after F3. The
//   rest of the code follows it there, and the Enter that ends it looks up that code rather than
//   activating the card or button the focus was on.
// - Whenever the search gets the focus back (a dialog closed, F3, Tab), its whole text is selected,
//   so the next code replaces it. A click into the field puts the cursor where it was clicked, for a
//   person to mend a typed name; a scan there (ScanRule) still replaces the whole text, unless it
//   goes on at once with characters just typed into the field. A scan there names a product by its
//   whole label or SKU only (never one whose label or name merely holds it): its Enter goes no
//   further, and the code is handed on (scanned) as one scanned into a field that takes an amount.
// - A scan (ScanRule) is never a figure: made into a field that takes an amount, of the till (a cart
//   line's price or discount, the order discount) or of a dialog over it (the cash calculator's cash
//   received, the cash register's opening and counted cash, a cash in or out, a service line's
//   amounts), its Enter (or the Tab a scanner may end it with) goes no further: the field's text and
//   the sale's figures are put back as they were before its first key, and the code is handed on
//   (scanned) to be added by its whole label or SKU, or said to name no product. The focus leaves a
//   till field for the search; a dialog keeps it. A person typing there, at any pace, keeps the
//   field's rules.
// Dialogs keep their other keys.
class TillKeysToSearch : public QObject {
    Q_OBJECT
public:
    // Listens to the application's key presses for as long as it lives (a child of the till).
    TillKeysToSearch(QWidget* till, QLineEdit* search, PosProvider& pos);

signals:
    // A code scanned into the search, or into a field that takes an amount (the field put back): add
    // the product, the one whose whole label or SKU it is, or say that none has it. While the
    // products load, the product is not looked for and is nothing.
    void scanned(const QString& code, const std::optional<Product>& product);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control of the till itself, not of a dialog or menu over it.
    bool _isTillControl(const QWidget* widget) const;
    bool _belongsToTheSearch(QWidget* receiver, const QKeyEvent& key) const;
    // A text field of the till other than the search: each takes an amount.
    QLineEdit* _tillField(QWidget* widget) const;
    // A field that takes an amount in a dialog over the till.
    QLineEdit* _dialogAmountField(QWidget* widget) const;
    bool _keyPressed(QWidget* receiver, QKeyEvent* key);
    // The product whose whole label or SKU the code is, looked for once, when first asked.
    class ScannedProduct {
    public:
        ScannedProduct(const PosProvider& pos, const QString& code)
            : _pos(pos)
            , _code(code) {}
        const std::optional<Product>& get();
        bool found() { return get().has_value(); }

    private:
        const PosProvider& _pos;
        const QString& _code;
        bool _lookedFor = false;
        std::optional<Product> _product;
    };
    // The scan's field back as it was before the scan; a field of the till gives the focus to the
    // search, and the sale's figures go back too.
    void _putBack(QLineEdit* field);

    QPointer<QWidget> _till;
    QPointer<QLineEdit> _search;
    QPointer<PosProvider> _pos;
    ScanBurst _burst;
    // A till field as it was before the first key of the burst typed into it.
    struct FieldBefore {
        QPointer<QLineEdit> field;
        QString text;
        HeldCart sale;
    };
    std::optional<FieldBefore> _before;
};
