#pragma once

#include <functional>

class MessageDialog;
class QWidget;

// "Clear Cart": asks before the cart is emptied. "Clear" runs the action and closes the dialog;
// "Cancel" or closing it changes nothing.
class ClearCartDialog {
public:
    // Opens the question over the parent (it deletes itself when closed) and answers it.
    static MessageDialog* ask(QWidget* parent, std::function<void()> clear);
};
