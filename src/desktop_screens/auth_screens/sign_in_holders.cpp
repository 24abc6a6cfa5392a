/*
 * Fills the four weak pointers from AppProviders by position, so the list must keep the order of
 * the struct's fields.
 */
#include "desktop_screens/auth_screens/sign_in_holders.h"

#include "providers/app_providers.h"
#include "providers/settings_provider.h"
#include "providers/sync/sync_manager.h"
#include "providers/sync/sync_provider.h"
#include "providers/user_provider.h"

SignInHolders SignInHolders::of(AppProviders& providers) {
    return {&providers.user(), &providers.settings(), &providers.syncManager(), &providers.sync()};
}
