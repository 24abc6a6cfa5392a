#pragma once

#include <QString>

// Where a full backup received from the account server waits to be read: a file in a folder of the
// program's own beside the database (the folder 0700, its files 0600), so that a backup of any size
// is never held in memory. Each download gets a file of its own. A file is removed once the restore
// is done with it, whether it succeeded or not, and at the next start when the program ended before
// that.
class BackupFile {
public:
    // A new file's path, after making its folder (kept to the user). Raises AppError when the folder
    // cannot be made.
    static QString prepare();
    // Removes the file when it is there; false, logged, when it is there and cannot be removed. An
    // empty path is no file.
    static bool remove(const QString& path);
    // The folder the files are kept in.
    static QString folder();
    // Removes what an earlier run left in the folder.
    static void removeLeftovers();
};
