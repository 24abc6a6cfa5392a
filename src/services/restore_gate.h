#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

// Whether a change that begins with a call to the account server (a deletion, a change of password,
// an account's rights taken away) may start. While a restore runs, from its start until its rebuild
// has ended, such a change is refused before its call, in the words a write refused by the rebuild is
// told: the server would take it while this device, rebuilt from a backup taken before it, would not.
// A change that began before the restore did is waited for (changesUnderway) before the restore
// counts what waits to be sent, so its local write is seen.
//
// A write the program makes by itself (labels given to new products, the server's rows stored by a
// pull, a push started by a screen or after a sale) is not refused so: while a restore runs it waits
// for the restore's end (afterRestore) or is left for a later time, without a word to the user, since
// it would be refused during the rebuild, and would make the restore refuse during the download.
// Pushes go on until the restore counts the changes still waiting (PushesGoOn): it pushes this
// device's changes first, and waits for a push under way.
//
// Asked and held on the interface thread; the rebuild's own hold (LongWriteHold) counts too, whoever
// started it.
class RestoreGate {
public:
    // The refusal, translated, while a restore runs; nothing otherwise. Cheap: two counters read.
    static std::optional<QString> refusal();

    // Whether a restore runs (the rebuild's hold included). Cheap; any thread.
    static bool restoring();
    // Whether a push the program makes by itself waits: while a restore runs, once it has counted the
    // changes still waiting.
    static bool pushesWait();
    // Runs the work once no restore runs (at the next turn of the event loop when none does), unless
    // the context is gone by then. The restore's end lets the waiting work go, in the order it came.
    static void afterRestore(QObject* context, std::function<void()> work);
    // Runs the work as every restore from now on begins (in the restore's first step, before it has
    // changed anything), while the context lives: a holder that keeps what it read then learns that
    // it may be replaced, and can ask to read again once the restore has ended (afterRestore). The
    // work is quick and never raises.
    static void atEachStart(QObject* context, std::function<void()> work);

    // Held by a change from before its server call until its local write is done. Made while a
    // restore runs, it raises AppError with the refusal.
    class Change {
    public:
        Change();
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;
    };

    // Held by a restore from its start to its end.
    class Restore {
    public:
        Restore();
        ~Restore();
        Restore(const Restore&) = delete;
        Restore& operator=(const Restore&) = delete;
    };

    // Held by a restore from its start until it counts the changes still waiting: pushes go on.
    class PushesGoOn {
    public:
        PushesGoOn();
        ~PushesGoOn();
        PushesGoOn(const PushesGoOn&) = delete;
        PushesGoOn& operator=(const PushesGoOn&) = delete;
    };

    // Whether a change that began with a server call has not ended yet.
    static bool changesUnderway();
};
