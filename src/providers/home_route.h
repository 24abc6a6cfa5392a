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

    // The refusals, in English. The account server gives no account its own rights: they reach this
    // computer with the owner's restore here (or are granted here), so an account the server has given
    // rights may have none here yet.
    static constexpr const char* noTillRightsHereMessage =
        "This account has no rights at the till on this computer yet. The rights the shop owner gave it "
        "come with the owner's restore on this computer: ask the owner to sign in here and restore, or to "
        "grant sales or cash register rights here.";
    static constexpr const char* noRightsHereMessage =
        "This account has no rights on this computer yet. The rights the shop owner gave it come with the "
        "owner's restore on this computer: ask the owner to sign in here and restore, or to grant them "
        "here.";

    static HomeRoute of(const QString& role, const TillRights::PermissionTest& test);
};
