/*
 * Hands out references to five holders, listed in the order of the struct's fields.
 */
#include "desktop_screens/dashboard_screen/widgets/frame_holders.h"

#include "providers/app_providers.h"

FrameHolders FrameHolders::of(AppProviders& providers) {
    return {providers.user(), providers.settings(), providers.network(), providers.syncStatus(),
            providers.syncManager()};
}
