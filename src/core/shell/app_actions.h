#pragma once

#include "core/shell/app_shortcuts.h"

#include <functional>
#include <map>

// What each intent does, one callback per intent; a callback left empty does nothing.
struct ShortcutCallbacks {
    std::function<void()> newSale;
    std::function<void()> checkout;
    std::function<void()> confirm;
    std::function<void()> deleteItem;
    std::function<void()> removeLastItem;
    std::function<void()> selectCustomer;
    std::function<void()> clearCart;
    std::function<void()> openCalculator;
    std::function<void()> startShift;
    std::function<void()> search;
    std::function<void()> easyLoad;
    std::function<void()> packageLoad;
    std::function<void()> digitalCashIn;
    std::function<void()> digitalCashOut;
    std::function<void()> bagService;
    std::function<void()> deliveryService;
    std::function<void()> installationService;
    std::function<void()> repairService;
};

using AppActionMap = std::map<AppIntent, std::function<void()>>;

// Turns intents into actions: each writes its intent's debug line, then runs its callback.
class AppActions {
public:
    // One action per intent, in the intents' order.
    static AppActionMap build(const ShortcutCallbacks& callbacks);
};
