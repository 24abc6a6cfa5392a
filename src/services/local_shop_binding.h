#pragma once

#include <QtGlobal>
#include <optional>

// Which shop owner's account the data of this computer belongs to: the server id of that owner. It is
// kept in the database beside the data it speaks for (the file's own facts, "app_meta"), so that a
// lost or reset preferences file cannot hand the data to the next owner who signs in, and mirrored in
// the preferences under "bound_owner_id", where earlier builds kept it alone.
class LocalShopBinding {
public:
    static LocalShopBinding& instance();

    // The bound owner: the database's own record; when it has none but the preferences do (a database
    // of an earlier build), that one, taken into the database now. Raises the database's errors.
    std::optional<qint64> boundOwner();
    // Binds the data to the owner, in the database and in the preferences.
    void bind(qint64 ownerId);
    // The database holds rows of a shop but no binding anywhere: whose they are cannot be told, so
    // nobody may sign in and take them. Raises when a table cannot be read.
    bool holdsUnboundData();

    static constexpr const char* preferenceKey = "bound_owner_id";

private:
    LocalShopBinding() = default;
    std::optional<qint64> storedInDatabase();
    void storeInDatabase(qint64 ownerId);
};
