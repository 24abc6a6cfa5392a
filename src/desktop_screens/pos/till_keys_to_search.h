#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QLineEdit;
class QWidget;

// A scanner is a keyboard: the till's search takes its codes wherever the focus was left. A key that
// types a character, pressed while the focus is on a control of the till that takes no text (the
// product grid after a click on a card, the category column, the cart list, a button of the bar),
// goes to the search field instead, and replaces what the field held, as after F3. The rest of the
// code follows it there, and the Enter that ends it looks up that code rather than activating the
// card or button the focus was on. Text fields (the cart's quantity and price fields, the order
// discount) and dialogs keep their keys.
class TillKeysToSearch : public QObject {
    Q_OBJECT
public:
    // Listens to the application's key presses for as long as it lives (a child of the till).
    TillKeysToSearch(QWidget* till, QLineEdit* search);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _belongsToTheSearch(QWidget* receiver, const QKeyEvent& key) const;

    QPointer<QWidget> _till;
    QPointer<QLineEdit> _search;
};
