/*
 * Puts accounts into the test database, signs one in through the program's own session restore,
 * and reads back the newest toast. Both sign-in functions add their users first, then hand the
 * chosen id to one helper. The shell must already exist, since its user provider does the
 * restoring.
 */
#include "support/signed_in_shop.h"

#include "core/shell/preferences.h"
#include "core/widgets/app_notifier.h"
#include "models/user_permission.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/local_permission_service.h"
#include "support/run_task.h"
#include "support/shell_fixture.h"

#include <QtTest>

namespace test_support {

namespace {
// Stores the id as the current user before the restore runs. A failed restore ends the whole test
// program through qFatal, so callers get no result to check.
void resumeAs(ShellFixture& shell, qint64 id) {
    Preferences::instance().setValue(QString::fromLatin1(UserProvider::currentUserKey), id);
    if (!runTask(shell.providers().user().restoreLocalSessionForPin())) {
        qFatal("the test user could not be signed in");
    }
}
} // namespace

void signInOwner(ShellFixture& shell) {
    resumeAs(shell, ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                          QStringLiteral("owner")));
}

void signInStaff(ShellFixture& shell, const QList<ModuleRights>& rights) {
    const qint64 owner = ShellFixture::addUser(QStringLiteral("owner@shop.test"), QStringLiteral("secret1"),
                                               QStringLiteral("owner"));
    const qint64 staff = ShellFixture::addUser(QStringLiteral("staff@shop.test"), QStringLiteral("secret1"),
                                               QStringLiteral("staff"), owner);
    QList<UserPermission> rows;
    for (const ModuleRights& right : rights) {
        UserPermission row;
        row.ownerId = owner;
        row.subUserId = staff;
        row.module = right.module;
        // Actions are matched exactly, case included: {"view", "add"} sets canView and canAdd and
        // leaves canEdit and canDelete false.
        row.canView = right.actions.contains(QStringLiteral("view"));
        row.canAdd = right.actions.contains(QStringLiteral("add"));
        row.canEdit = right.actions.contains(QStringLiteral("edit"));
        row.canDelete = right.actions.contains(QStringLiteral("delete"));
        rows.append(row);
    }
    // Saved before the sign-in, so the rights are in place when the staff session starts.
    LocalPermissionService::instance().addPermissionsBulk(rows);
    resumeAs(shell, staff);
}

LastToast lastToast() {
    const QList<ToastQueue::Toast>& toasts = AppNotifier::queue().toasts();
    if (toasts.isEmpty()) {
        return LastToast();
    }
    return LastToast(ShownToast{toasts.last().message, toasts.last().type});
}

} // namespace test_support
