#pragma once

#include "desktop_screens/pos/scan_burst.h"
#include "desktop_screens/pos/scan_rule.h"
#include "models/held_cart.h"
#include "models/product.h"
#include "providers/sync/run_alarm.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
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
//   person to mend a typed name; a scan there (ScanRule) still replaces the whole text. Characters
//   typed there just before a scan are part of its code when with it they are a product's whole
//   code or a label-long number (a key came late); a label-long number the scanner typed right after
//   them (a name typed there moments before) is a scan of its own; otherwise a run that goes on with
//   them is that typing, and Enter searches it. A scan there names a product by its whole label or SKU only
//   (never one whose label or name merely holds it): its Enter goes no further, and the code is
//   handed on (scanned) as one scanned into a field that takes an amount.
// - A scan (ScanRule) is never a figure: made into a field that takes an amount, of the till (a cart
//   line's price or discount, the order discount) or of a dialog over it (the cash calculator's cash
//   received, the cash register's opening and counted cash, a cash in or out, a service line's
//   amounts), its Enter (or the Tab or Line Feed a scanner may end it with) goes no further: the
//   field's text and the sale's figures are put back as they were before the code's first key
//   (characters a person typed there just before it stay), and the code is handed on (scanned) to be
//   added by its whole label or SKU, or said to name no product.
//   The focus leaves a till field for the search; a dialog keeps it. A person typing there keeps the
//   field's rules.
// - Whatever the pace, such a field never takes a figure of ScanRule::labelDigits digits or more: the
//   key that would make one puts the field and the sale back as they were before its typing began,
//   and the typing's keys are a code, kept out of the field. The code is handed on (scanned) when its
//   typing ends: at its Enter, Tab or Line Feed, or at any other key (Esc, an arrow, a function key),
//   which then do only that and go no further; at a character typed into another field, which that
//   field takes; after a pause (ScanBurst::typingPause) with no key; at a click; or when the focus
//   leaves the field.
// - A pause (ScanBurst::typingPause) may be no pause of the scanner's: the window system may stamp a
//   key late, or hold the keys a while and hand them on at once. So the first key into the field
//   after a code kept out of it and ended by its pause is still the code's when it is its Enter, Tab
//   or Line Feed: it goes no further (it completes nothing). The next typing into the field, ended
//   by Enter, Tab or Line Feed, is the tail of the keys typed there before the pause when with them
//   it is a product's whole label or SKU: as long as a label, or, the whole code at a scanner's pace
//   and its tail at once (none of its keys later after the one before than the scanner's slowest,
//   or than the code's own keys), of ScanRule::productCodeChars characters or more, when those keys
//   were left in the field as a figure; and the tail of a code kept out of the field that named no
//   product also when its keys came at once. The field and the sale are then put back as they were
//   before the keys typed before the pause, what was said of the code is taken back (cutCodeJoined),
//   and the whole code is handed on. After a code kept out of the field that named a product, a
//   tail that came at once is no figure, nor part of the product's code: the field and the sale are
//   put back as they were before it, and it is said (tailRefused). Either way its Enter, Tab or
//   Line Feed goes no further. A figure a person types there after the pause, at a person's pace,
//   stays the figure; any other key, a click or the focus leaving ends that wait.
// Dialogs keep their other keys.
class TillKeysToSearch : public QObject {
    Q_OBJECT
public:
    // Listens to the application's key presses for as long as it lives (a child of the till).
    TillKeysToSearch(QWidget* till, QLineEdit* search, PosProvider& pos);

    // The alarm that ends a typing kept out of a field after its pause (a timer, unless a test rings
    // its own). Rung, it waits for the keys that came while the program was busy before it takes the
    // typing as over: it is armed again, at once, and the second ring ends the typing.
    void setPauseAlarm(std::unique_ptr<RunAlarm> alarm);

signals:
    // A code scanned into the search, or into a field that takes an amount (the field put back): add
    // the product, the one whose whole label or SKU it is, or say that none has it. While the
    // products load, the product is not looked for and is nothing. `intoAmount`: the code was typed
    // into a field that takes an amount.
    void scanned(const QString& code, const std::optional<Product>& product, bool intoAmount);
    // The keys typed into a field of the till (not of a dialog) were a code, and the field is about
    // to be put back as it was before them: what they made it say is taken back with them.
    void fieldTakenBack(QLineEdit* field);
    // The code handed on after its pause was cut there: the keys that followed it at once are its
    // tail, and the whole code is handed on next. What was said of the cut code no longer holds.
    void cutCodeJoined(const QString& cut);
    // Keys typed into an amount field at once after a code cut there by its pause, which named a
    // product (added), and ended by Enter, Tab or Line Feed: they were neither the amount nor that
    // product's code, and the field was put back as it was before them.
    void tailRefused(const QString& tail, const QString& cut);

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
    // The Enter or Tab that ended a typing into the search or an amount field: whether it was a scan.
    bool _typingEnded(QWidget* receiver, QLineEdit* field);
    // The products that codes name, each looked for once, when first asked.
    class ScannedProducts {
    public:
        explicit ScannedProducts(const PosProvider& pos)
            : _pos(pos) {}
        std::optional<Product> of(const QString& code);
        bool found(const QString& code) { return of(code).has_value(); }

    private:
        const PosProvider& _pos;
        QHash<QString, std::optional<Product>> _looked;
    };
    void _handOn(const QString& code, ScannedProducts& products, bool intoAmount);
    // The field of a typing as it was before one of its keys (the typed-th), of the till or of a
    // dialog.
    struct FieldBefore {
        QPointer<QLineEdit> field;
        qsizetype typed = 0;
        QString text;
        HeldCart sale;
    };
    FieldBefore _fieldNow(QLineEdit* field, qsizetype typed) const;
    // Whether the typing under way goes into the field (and began there).
    bool _typingInto(const QLineEdit* field) const;
    // The field as it was; a field of the till gives the focus to the search when told, and the
    // sale's figures go back too.
    void _putBack(const FieldBefore& before, bool focusTheSearch);
    // The field as it was before the code's first key: before the typing, or before the late key
    // that began the code (the keys before it were a person's).
    const FieldBefore& _beforeCode(const QString& code, const ScanRule::Typing& typing) const;
    ScanRule::Typing _typing() const;
    // How a typing kept out of a field ended without its Enter or Tab.
    enum class KeptEnd { elsewhere, byAKey, byItsPause };
    // The typing kept out of a field is over without its Enter or Tab: the code is handed on. Ended by
    // a key, the focus goes to the search as after its Enter (a field of the till's).
    void _endKeptTyping(KeptEnd end = KeptEnd::elsewhere);
    // A key after keys typed into an amount field and ended by their pause: whether it is the Enter,
    // Tab or Line Feed of a code kept out of the field, stamped late, which goes no further. Other
    // keys end the wait for their tail, but a typing into their field.
    bool _followPausedTyping(ScanBurst::Step step, const QKeyEvent& key, const QWidget* landsIn);
    // What the typing that ended in the field (with an Enter or Tab) is to the keys typed there
    // before the pause: none of theirs, their tail (the whole code is theirs and its own), or the
    // tail of a code that named a product, which is refused. `ownCode`: the typing is a code by
    // itself.
    enum class PausedTail { none, joined, refused };
    PausedTail _tailOfPausedTyping(const QLineEdit* field, const ScanRule::Typing& typing, bool ownCode,
                                   ScannedProducts& products);
    // Its pause starts again with each of its keys.
    void _armPause();

    QPointer<QWidget> _till;
    QPointer<QLineEdit> _search;
    QPointer<PosProvider> _pos;
    ScanBurst _burst;
    // The amount field a typing goes into, as it was before the typing's first key, then before each
    // of its late keys.
    QList<FieldBefore> _before;
    // A typing kept out of that field: its figure would have been as long as a label's.
    std::optional<ScanRule::Typing> _kept;
    // Whether the typing under way, or the last one, was kept out of its field.
    bool _keptOut = false;
    // The keys typed into an amount field before a pause, until the next key or click: the field as
    // it was before them, the keys, whether they were kept out of the field as a code (handed on:
    // whether it named a product) or left in it as a figure, the longest pause between them, and
    // whether a typing into the field (their tail, maybe) began since.
    struct PausedTyping {
        FieldBefore before;
        QString typed;
        bool kept = false;
        bool namedAProduct = false;
        quint64 pace = 0;
        bool tailBegun = false;
    };
    std::optional<PausedTyping> _paused;
    std::unique_ptr<RunAlarm> _pause;
};
