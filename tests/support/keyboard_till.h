#pragma once

#include "core/shell/app_routes.h"
#include "desktop_screens/my_app.h"
#include "desktop_screens/pos/pos_screen.h"
#include "providers/app_providers.h"
#include "providers/pos_provider.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"

#include <QtTest>

namespace test_support {

// The till opened in the shell's window, the window shown with the keyboard, the products read and,
// unless told otherwise, a shift open for the signed-in user; nothing when a step fails.
inline PosScreen* openTillAtTheKeyboard(ShellFixture& shell, bool withShift = true) {
    auto* screen = qobject_cast<PosScreen*>(shell.open(AppRoutes::pos));
    if (screen == nullptr) {
        return nullptr;
    }
    shell.root().show();
    PosProvider& till = shell.providers().pos();
    if (!QTest::qWaitForWindowActive(&shell.root()) ||
        !QTest::qWaitFor([&till] { return !till.isLoading() && till.filteredCount() > 0; })) {
        return nullptr;
    }
    if (!withShift) {
        return screen;
    }
    const qint64 userId = *shell.providers().user().currentUser()->id;
    if (!runTask(shell.providers().shift().startShift(userId, QStringLiteral("Owner"), Money()))) {
        return nullptr;
    }
    return screen;
}

} // namespace test_support

using test_support::openTillAtTheKeyboard;
