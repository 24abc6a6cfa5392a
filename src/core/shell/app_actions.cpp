/*
 * Pairs the intents with their callbacks in one table and wraps each pair in a closure kept by the
 * returned map. The closures own copies, so the map outlives the ShortcutCallbacks it was built
 * from.
 */
#include "core/shell/app_actions.h"

#include <QDebug>

AppActionMap AppActions::build(const ShortcutCallbacks& callbacks) {
    // An intent without a row here gets no entry in the map. Were an intent listed twice, the
    // first row would win, as emplace leaves an existing key alone.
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
        // Captured by value because the table is gone once build returns.
        actions.emplace(intent, [intent, callback] {
            qDebug().noquote() << AppShortcuts::logLine(intent);
            // Calling an empty std::function throws std::bad_function_call, hence the test.
            if (callback) {
                callback();
            }
        });
    }
    return actions;
}
