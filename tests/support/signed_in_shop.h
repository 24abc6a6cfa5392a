#pragma once

#include "core/shell/toast_queue.h"

#include <QString>
#include <QStringList>
#include <utility>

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

// What lastToast answers: like an optional ShownToast, except that reading through it when no toast
// is shown gives an empty message, so that a comparison waiting for a toast that never came fails
// instead of reading a toast that is not there.
class LastToast {
public:
    LastToast() = default;
    explicit LastToast(ShownToast toast)
        : _toast(std::move(toast))
        , _shown(true) {}

    bool has_value() const { return _shown; }
    explicit operator bool() const { return _shown; }
    const ShownToast* operator->() const { return &_toast; }
    const ShownToast& operator*() const { return _toast; }

private:
    ShownToast _toast;
    bool _shown = false;
};
LastToast lastToast();

} // namespace test_support

using test_support::lastToast;
using test_support::ModuleRights;
using test_support::signInOwner;
using test_support::signInStaff;
