#pragma once

#include <QString>
#include <optional>

// Whether a change that begins with a call to the account server (a deletion, a change of password,
// an account's rights taken away) may start. While a restore runs, from its start until its rebuild
// has ended, such a change is refused before its call, in the words a write refused by the rebuild is
// told: the server would take it while this device, rebuilt from a backup taken before it, would not.
// A change that began before the restore did is waited for (changesUnderway) before the restore
// counts what waits to be sent, so its local write is seen.
//
// Asked and held on the interface thread; the rebuild's own hold (LongWriteHold) counts too, whoever
// started it.
class RestoreGate {
public:
    // The refusal, translated, while a restore runs; nothing otherwise. Cheap: two counters read.
    static std::optional<QString> refusal();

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

    // Whether a change that began with a server call has not ended yet.
    static bool changesUnderway();
};
