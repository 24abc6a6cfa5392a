/*
 * Turns cashier shortcuts into actions in two steps. tillCallbacks supplies the functions that
 * work on the cart and on the mounted parts of the POS screen, and build pairs such functions with
 * their intents in a map. Nothing is looked up while the map is built: each function asks for its
 * provider or target when it runs, so the map can exist before the screen does. A target that is
 * absent then turns the shortcut into a no-op.
 */
#include "core/app_actions.h"

#include "core/pos_shortcut_targets.h"
#include "core/shortcut_context_manager.h"
#include "providers/pos_provider.h"

#include <QDebug>

AppActionMap AppActions::build(const ShortcutCallbacks& callbacks) {
    const std::pair<AppIntent, std::function<void()>> bound[] = {
        {AppIntent::newSale, callbacks.newSale},
        {AppIntent::checkout, callbacks.checkout},
        {AppIntent::confirm, callbacks.confirm},
        {AppIntent::deleteItem, callbacks.deleteItem},
        {AppIntent::removeLastItem, callbacks.removeLastItem},
        {AppIntent::selectCustomer, callbacks.selectCustomer},
        {AppIntent::clearCart, callbacks.clearCart},
        {AppIntent::openCalculator, callbacks.openCalculator},
        {AppIntent::startShift, callbacks.startShift},
        {AppIntent::search, callbacks.search},
        {AppIntent::easyLoad, callbacks.easyLoad},
        {AppIntent::packageLoad, callbacks.packageLoad},
        {AppIntent::digitalCashIn, callbacks.digitalCashIn},
        {AppIntent::digitalCashOut, callbacks.digitalCashOut},
        {AppIntent::bagService, callbacks.bagService},
        {AppIntent::deliveryService, callbacks.deliveryService},
        {AppIntent::installationService, callbacks.installationService},
        {AppIntent::repairService, callbacks.repairService},
    };
    AppActionMap actions;
    for (const auto& [intent, callback] : bound) {
        // The handler copies the intent and the callback, because the table is gone once build
        // returns. An intent whose callback is empty still gets an entry, which only logs.
        actions.emplace(intent, [intent, callback] {
            qDebug().noquote() << AppShortcuts::logLine(intent);
            if (callback) {
                callback();
            }
        });
    }
    return actions;
}

ShortcutCallbacks AppActions::tillCallbacks(std::function<PosProvider*()> posProvider) {
    // The getter is copied and called again on each use, so the cart in use at that moment is
    // cleared. An empty getter or a null provider means nothing happens.
    const auto clearCart = [posProvider] {
        if (PosProvider* pos = posProvider ? posProvider() : nullptr) {
            pos->clearCart();
        }
    };
    const auto removeLast = [posProvider] {
        PosProvider* pos = posProvider ? posProvider() : nullptr;
        // The count check keeps an empty cart from asking for index -1; with three items, index 2
        // is removed.
        if (pos && pos->itemCount() > 0) {
            pos->removeItem(pos->itemCount() - 1);
        }
    };
    // Makes one closure per mode. The mode is copied into it, since the parameter ends with this
    // call, while the order list is looked up on each run.
    const auto service = [](ServiceMode mode) {
        return [mode] {
            if (PosOrderListTarget* orderList = PosShortcutTargets::orderList()) {
                orderList->openServiceDialogWithMode(mode);
            }
        };
    };

    ShortcutCallbacks callbacks;
    callbacks.clearCart = clearCart;
    callbacks.newSale = clearCart;
    callbacks.removeLastItem = removeLast;
    // Deleting an item shares the function above, so it takes the last item and not a selected
    // one.
    callbacks.deleteItem = removeLast;
    callbacks.confirm = [] {
        ShortcutContextManager::triggerEnter();
    };
    callbacks.selectCustomer = [] {
        // Alone among these callbacks, this one logs when its target is missing.
        if (PosOrderListTarget* orderList = PosShortcutTargets::orderList()) {
            orderList->showCustomerSelectionDialog();
        } else {
            qDebug().noquote() << "❌ POS screen not mounted";
        }
    };
    callbacks.search = [] {
        if (PosScreenTarget* screen = PosShortcutTargets::screen()) {
            screen->focusSearch();
        }
    };
    callbacks.checkout = [] {
        if (PosOrderListTarget* orderList = PosShortcutTargets::orderList()) {
            orderList->placeOrder();
        }
    };
    callbacks.openCalculator = [] {
        if (PosHeaderTarget* header = PosShortcutTargets::header()) {
            header->openCalculatorShortcut();
        }
    };
    callbacks.startShift = [] {
        if (PosHeaderTarget* header = PosShortcutTargets::header()) {
            header->openShiftDialogShortcut();
        }
    };
    callbacks.easyLoad = service(ServiceMode::easyLoad);
    callbacks.packageLoad = service(ServiceMode::packageLoad);
    callbacks.digitalCashIn = service(ServiceMode::digitalCashIn);
    callbacks.digitalCashOut = service(ServiceMode::digitalCashOut);
    callbacks.bagService = service(ServiceMode::bag);
    callbacks.deliveryService = service(ServiceMode::delivery);
    callbacks.installationService = service(ServiceMode::installation);
    callbacks.repairService = service(ServiceMode::repair);
    return callbacks;
}
