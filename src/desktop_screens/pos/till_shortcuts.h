#pragma once

#include "core/shell/app_actions.h"

#include <functional>

class AppNavigator;
class PosProvider;

// What the till's keys do. Every one of them acts only while the till is the page shown, so that the
// login, the PIN lock and the management screens leave the cart alone. Esc and F1 empty the cart,
// Backspace and Delete remove its last line, Enter runs the registered Enter handler; the other keys
// reach the till's screen, order panel and header while those are there. While a dialog is over the
// till (the cash calculator, the shift dialog) its keys leave the cart and the till alone; Enter then
// runs only a handler the dialog registered itself.
class TillShortcuts {
public:
    using HolderGetter = std::function<PosProvider*()>;
    using ShownTest = std::function<bool()>;

    // Both the holder and the test are asked at the moment a key is pressed.
    static ShortcutCallbacks callbacks(HolderGetter posProvider, ShownTest tillShown);

    // Whether the page that a navigator shows is the till.
    static bool shownIn(const AppNavigator* pages);
};
