#pragma once

// A medium that cannot give a block back, failing where the operating system fails: SQLite's own unix layer reads
// database files through its table of system calls, and its override (xSetSystemCall) puts a pread64 in place that
// fails reads of one file with EIO. SQLite then maps the failure as it does in the field (SQLITE_IOERR_CORRUPTFS,
// which a running statement reports as SQLITE_CORRUPT, "database disk image is malformed"), through the cipher
// and whatever test VFS lies between. The file is told by its device and inode, so every connection's descriptor of
// it counts, and a file renamed over it is another file.

#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

class MediumReadFault
{
public:
    // From now on the reads of the file at path are counted; the nth of them (1 is the next) fails with EIO, and with
    // always every one after it too. nth 0 only counts.
    static void failReadsOf(const QString &path, int nth, bool always = false)
    {
        State &s = state();
        install();
        s.armed = false;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.reads = 0;
        s.failed = 0;
        s.nth = nth;
        s.always = always;
        s.armed = true;
    }
    static void countReadsOf(const QString &path) { failReadsOf(path, 0); }
    // Reads of the file go through again.
    static void heal() { state().armed = false; }
    // The reads of the file since it was named, and how many of them failed.
    static int reads() { return state().reads; }
    static int failed() { return state().failed; }

    // Heals when it goes.
    struct Healer
    {
        ~Healer() { heal(); }
    };

private:
    using Pread = ssize_t (*)(int, void *, size_t, off_t);
    struct State
    {
        Pread real = nullptr;
        const char *name = nullptr;
        std::atomic<bool> armed{false};
        dev_t dev = 0;
        ino_t ino = 0;
        std::atomic<int> reads{0};
        std::atomic<int> failed{0};
        int nth = 0;
        bool always = false;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    static ssize_t failingPread(int fd, void *buffer, size_t bytes, off_t offset)
    {
        State &s = state();
        struct stat st;
        if (s.armed && ::fstat(fd, &st) == 0 && st.st_dev == s.dev && st.st_ino == s.ino) {
            const int at = ++s.reads;
            if (s.nth > 0 && (at == s.nth || (s.always && at > s.nth))) {
                ++s.failed;
                errno = EIO;
                return -1;
            }
        }
        return s.real(fd, buffer, bytes, offset);
    }

    // Once per process: the unix layer's own pread64 (or pread, where it was built so) goes behind ours.
    static void install()
    {
        State &s = state();
        if (s.real)
            return;
        sqlite3_initialize();
        sqlite3_vfs *unixVfs = sqlite3_vfs_find("unix");
        if (!unixVfs || !unixVfs->xGetSystemCall)
            return;
        for (const char *name : {"pread64", "pread"}) {
            if (sqlite3_syscall_ptr real = unixVfs->xGetSystemCall(unixVfs, name)) {
                s.real = reinterpret_cast<Pread>(real);
                s.name = name;
                unixVfs->xSetSystemCall(unixVfs, name,
                                        reinterpret_cast<sqlite3_syscall_ptr>(&MediumReadFault::failingPread));
                return;
            }
        }
    }
};
