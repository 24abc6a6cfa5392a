#pragma once

// The folder of a benchmark run in the system's temporary folder: the synthetic shop's file (over a
// gigabyte for the largest shop) and whatever a case writes beside it. It goes however the run ends:
// at the end of main, after a failure main catches, at exit(), and at a fatal signal (a crash, an
// abort, Ctrl+C, a kill other than -9). Only a SIGKILL or the machine stopping leaves it behind.
//
// The removal runs inside a signal handler too, so it uses system calls only (no allocation, no
// stdio, no Qt), on a path kept in a fixed buffer.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace run_folder_detail {

// The folder's path, for the removal (empty once it is gone).
inline char path[4096] = {};
// The fatal signals after which the folder goes before the process ends as the signal ends it.
inline constexpr std::array<int, 8> fatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTERM, SIGINT, SIGHUP};

// Removes the folder `name` (relative to the folder open as `parent`) with everything in it, with
// system calls only. Folders nest at most `depth` deep below it; deeper ones are left.
inline void removeTree(int parent, const char* name, int depth) {
    const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    // Entries taken out while the folder is read may make the reading skip others: read it again from
    // its start until a pass finds nothing left to take out.
    for (int pass = 0; pass < 16; ++pass) {
        bool removedAny = false;
        ::lseek(folder, 0, SEEK_SET);
        alignas(dirent64) char entries[8192];
        for (;;) {
            const ssize_t read = ::getdents64(folder, entries, sizeof entries);
            if (read <= 0) {
                break;
            }
            for (ssize_t at = 0; at < read;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* entryName = entry->d_name;
                if (std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) {
                    continue;
                }
                if (entry->d_type == DT_DIR) {
                    if (depth > 0) {
                        removeTree(folder, entryName, depth - 1);
                        removedAny = true;
                    }
                } else if (::unlinkat(folder, entryName, 0) == 0) {
                    removedAny = true;
                }
            }
        }
        if (!removedAny) {
            break;
        }
    }
    ::close(folder);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

inline void removeNow() {
    if (path[0] != '\0') {
        removeTree(AT_FDCWD, path, 8);
        path[0] = '\0';
    }
}

inline void removeAtFatalSignal(int signal) {
    removeNow();
    // The handler was reset to the default on entry (SA_RESETHAND): the process ends as the signal
    // would have ended it, with the same status.
    ::raise(signal);
}

inline void removeAtExit() {
    removeNow();
}

} // namespace run_folder_detail

// Takes the folder of the run out now (the end of main, a failure it caught); a later call does
// nothing.
inline void removeRunFolder() {
    run_folder_detail::removeNow();
}

// The folder of the run, made on first use, with what removes it on every way out set up.
inline QString runFolder() {
    static const QString made = [] {
        QTemporaryDir folder;
        if (!folder.isValid()) {
            throw std::runtime_error("Cannot make a folder for the run in " + QDir::tempPath().toStdString() + ": " +
                                     folder.errorString().toStdString());
        }
        folder.setAutoRemove(false);
        const QByteArray local = QFile::encodeName(folder.path());
        if (static_cast<size_t>(local.size()) >= sizeof run_folder_detail::path) {
            folder.remove();
            throw std::runtime_error("The temporary folder's path is too long: " + local.toStdString());
        }
        std::memcpy(run_folder_detail::path, local.constData(), static_cast<size_t>(local.size()) + 1);
        std::atexit(&run_folder_detail::removeAtExit);
        struct sigaction removal {};
        removal.sa_handler = &run_folder_detail::removeAtFatalSignal;
        removal.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&removal.sa_mask);
        for (const int signal : run_folder_detail::fatalSignals) {
            sigaction(signal, &removal, nullptr);
        }
        return folder.path();
    }();
    return made;
}

// A path inside the folder of the run.
inline QString inRunFolder(const QString& name) {
    return QDir(runFolder()).filePath(name);
}

} // namespace bench
