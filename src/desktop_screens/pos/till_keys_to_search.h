#pragma once

#include "desktop_screens/pos/scan_burst.h"
#include "models/held_cart.h"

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
//   person to mend a typed name; a scan there (ScanBurst) still replaces the whole text, unless it
//   goes on at once with characters just typed into the field.
// - A scan that lands in a text field of the till (a cart line's price or discount, the order
//   discount) and names a product goes to the search: the field's text and the sale's figures are
//   put back as they were before its first key, and the product is looked up and added. Typing there
//   at a person's pace, or a burst that names no product, stays the field's.
// Dialogs keep their keys, but for one: a scan that names a product, made into the cash calculator's
// field while the sale is being paid, is never the cash received and its Enter never confirms the
// payment. The field is put back as it was before the scan's first key, the focus stays there, and
// the product joins the sale (lookUpRequested), whose new total the calculator then shows.
class TillKeysToSearch : public QObject {
    Q_OBJECT
public:
    // Listens to the application's key presses for as long as it lives (a child of the till).
    TillKeysToSearch(QWidget* till, QLineEdit* search, PosProvider& pos);

signals:
    // The search holds a code scanned while the cash calculator keeps the keyboard: look it up and add
    // its product now, as the search's Enter does.
    void lookUpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A control of the till itself, not of a dialog or menu over it.
    bool _isTillControl(const QWidget* widget) const;
    bool _belongsToTheSearch(QWidget* receiver, const QKeyEvent& key) const;
    // A text field of the till other than the search.
    QLineEdit* _tillField(QWidget* widget) const;
    // The cash calculator's field, when the widget is it and the calculator is over the till.
    QLineEdit* _cashField(QWidget* widget) const;
    bool _keyPressed(QWidget* receiver, QKeyEvent* key);
    // The scan's field and the sale back as they were before the scan, and the code to the search,
    // which looks it up with the scan's Enter.
    void _moveScanToSearch(QLineEdit* field, QKeyEvent* enter);
    // The cash field back as it was before the scan, and the code to the search to be added.
    void _addScanOverPayment(QLineEdit* cash);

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
