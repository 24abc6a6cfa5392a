/*
 * Gathers the till's holders from the program's providers into one struct of references, which
 * must not outlive them.
 */
#include "desktop_screens/pos/till_holders.h"

#include "providers/app_providers.h"

TillHolders TillHolders::of(AppProviders& providers) {
    // Bound by position: keep this order equal to the fields' declaration order.
    return {providers.pos(),
            providers.heldSales(),
            providers.shift(),
            providers.cashTransaction(),
            providers.user(),
            providers.settings(),
            providers.customer(),
            providers.serviceModule(),
            providers.digitalBanking(),
            providers.network(),
            providers.syncStatus(),
            providers.syncManager()};
}
