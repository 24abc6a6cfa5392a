#pragma once

#include "core/shell/toast_queue.h"

#include <QString>
#include <QStringList>
#include <optional>

class ShellFixture;

// A user signed in on this computer for the screens under test: the owner (every right) or a staff
// user holding exactly the given actions ("view", "add", "edit", "delete") of each module.
namespace test_support {

struct ModuleRights {
    QString module;
    QStringList actions;
};

void signInOwner(ShellFixture& shell);
void signInStaff(ShellFixture& shell, const QList<ModuleRights>& rights);

// The newest toast on screen, or nothing.
struct ShownToast {
    QString message;
    AppNotifType type = AppNotifType::info;
};
std::optional<ShownToast> lastToast();

} // namespace test_support

using test_support::lastToast;
using test_support::ModuleRights;
using test_support::signInOwner;
using test_support::signInStaff;
