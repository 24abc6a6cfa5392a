#pragma once

#include <QString>
#include <exception>
#include <optional>

// Said by a write that keeps the database file for long on a connection of its own (the restore's
// rebuild: minutes on a big shop), for as long as it keeps it. Meanwhile a statement of the program's
// own connection (the interface thread's) that needs the file for writing does not wait for it: it
// fails at once as busy (BusyWait::installForInterface), and its message (AppError::messageOf) is the
// hold's reason in the window's language, so a sale or an edit tried then is refused in words the
// user understands, nothing of it stored, and the window goes on. Reads of a write-ahead-log file do
// not wait for a writer and go on as ever. When the hold ends the usual busy wait is back.
//
// One hold at a time: the database writer runs one write after the other.
class LongWriteHold {
public:
    // reason: the English text the refused statements are told, translated when it is shown; a text
    // that lives as long as the program (a literal).
    explicit LongWriteHold(const char* reason);
    ~LongWriteHold();
    LongWriteHold(const LongWriteHold&) = delete;
    LongWriteHold& operator=(const LongWriteHold&) = delete;

    // For the busy handler of the program's connection: whether a hold is in place, so that the
    // statement that met the locked file fails now. A true answer is remembered on this thread as
    // the cause of the busy failure that follows; a false one (the statement waits, and may fail
    // after the busy wait for another reason) forgets it.
    static bool givesWayNow();

    // The reason of the hold in place (untranslated), read from any thread; null when none is.
    static const char* heldReason();

    // The hold's reason, translated, for a busy failure that givesWayNow caused on this thread; nothing
    // for any other error. Installed as AppError's rewording by DatabaseService.
    static std::optional<QString> reasonOf(const std::exception& error);
};
