/*
 * Runs the sign-out as one detached coroutine, so its steps keep their order while the window
 * stays responsive.
 */
#include "desktop_screens/sign_out_flow.h"

#include "core/shell/app_routes.h"
#include "core/shell/detached_task.h"
#include "core/widgets/app_navigator.h"
#include "providers/shift_provider.h"
#include "providers/user_provider.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

QCoro::Task<void> signOutToLogin(UserProvider* users, ShiftProvider* shifts, QPointer<AppNavigator> pages) {
    if (shifts != nullptr && shifts->activeShift()) {
        co_await shifts->closeShift();
        // The push sends the signed-in user's shifts only: the close goes out before the sign-out.
        if (shifts->isPushing()) {
            // Awaited only while a push runs: a signal already emitted would not come again.
            co_await qCoro(shifts, &ShiftProvider::pushFinished);
        }
    }
    co_await users->logoutSwitchAccount();
    // The navigator may be destroyed during the waits above; the QPointer is null then.
    if (pages) {
        pages->pushNamedAndRemoveAll(AppRoutes::login);
    }
}

} // namespace

void SignOutFlow::start(QWidget* from, UserProvider& users, ShiftProvider* shifts) {
    DetachedTask::start(signOutToLogin(&users, shifts, AppNavigator::of(from)), QStringLiteral("Logout"));
}
