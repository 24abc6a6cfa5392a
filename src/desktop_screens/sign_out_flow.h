#pragma once

class QWidget;
class ShiftProvider;
class UserProvider;

// The sign-out of every Logout control: when given a shift holder with an open shift, that shift is
// closed first, as not counted (the server is sent its expected cash), and its push waited for (a failed close or push does not keep
// the user signed in); then the sign-out finishes (no PIN-only resume stays behind) and the login
// becomes the only page of the navigator that shows `from`. Runs on by itself; a failure is logged.
class SignOutFlow {
public:
    static void start(QWidget* from, UserProvider& users, ShiftProvider* shifts = nullptr);
};
