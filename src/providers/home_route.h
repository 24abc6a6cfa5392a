#pragma once

#include "providers/till_rights.h"

#include <QString>
#include <optional>

// Where a signed-in account lands, by its role and the rights this computer holds for it:
// - the owner: the home dashboard;
// - an admin: the dashboard with its view right; else the till with any till right (TillRights);
//   else the first management screen it may view, in the order of the rights matrix;
// - staff: the till with any till right. A staff account without one, or an admin without any right
//   at all, lands nowhere: the refusal says why, and the account is not left signed in on a screen it
//   cannot use;
// - any other role: nowhere, without a refusal.
struct HomeRoute {
    QString route; // empty: nowhere
    std::optional<QString> refusal;

    static HomeRoute of(const QString& role, const TillRights::PermissionTest& test);
};
