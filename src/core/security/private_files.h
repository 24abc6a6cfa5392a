#pragma once

#include <QString>
#include <optional>

// The program's own folders and files belong to the user who runs it alone: the database holds the
// till's PIN, password hashes and the customers, so nobody else on the computer may read them.
// Folders come out 0700 and files 0600: what the group and others were allowed is taken away, and
// the owner keeps what it had (a file made read-only stays so).
class PrivateFiles {
public:
    // Makes one of the program's own folders when it is missing (its missing parents the usual way),
    // then keeps it and every file directly in it to the user; a folder beneath and a link are left
    // alone. Never for a folder the user chose. Answers what could not be done, nothing when done.
    static std::optional<QString> keepFolderPrivate(const QString& folder);

    // Keeps the file to the user when it exists (a file just made, or rewritten by replacement);
    // false, logged, when that fails.
    static bool keepFilePrivate(const QString& path);

private:
    // Takes the group's and others' permissions away; true when none are left.
    static bool ownerOnly(const QString& path);
};
