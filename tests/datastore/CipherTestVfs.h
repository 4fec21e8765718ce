#pragma once

// A VFS that sits below the cipher shim (it becomes the default VFS before the shim registers, and the shim wraps
// the default) and sees every byte the process hands to the operating system: it counts the files of each kind
// that reach the disk, watches every write for a marker text, and can end the process (SIGKILL) or fail an I/O
// call at the n-th writing operation, so crashes land at chosen points of SQLite's I/O sequence. Apart from that it
// can fail any one call on a file (a read, write, sync, truncation, size query, lock or reserved-lock check, or a
// delete) once, with "disk full" or with the call's own I/O error, as SQLite's own I/O error tests do. (A medium that
// cannot give a block back fails below SQLite's unix layer instead: tests/support/MediumReadFault.h.)

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <string>

namespace CipherTestVfs {

enum class Fault { None, Kill, IoError };

struct State
{
    sqlite3_vfs *base = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    std::atomic<int> tempOpens{0};
    std::atomic<int> walOpens{0};
    std::atomic<int> journalOpens{0};
    std::atomic<bool> markerSeen{false};
    std::string marker;
    std::atomic<long long> ops{0};
    long long faultAt = 0; // 0: never
    Fault fault = Fault::None;
    // Every call that failCall() counts; the failCallAt-th fails (0: none), with SQLITE_FULL when failFull.
    std::atomic<long long> calls{0};
    long long failCallAt = 0;
    bool failFull = false;
    bool realSync = true; // false: a sync is counted and answered but not made (for tests that never crash)
};

inline State &state()
{
    static State s;
    return s;
}

struct File
{
    sqlite3_file base;
    const char *name; // SQLite keeps the name it opened the file by until the file is closed
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

// Counts a writing operation; true when it is the one to fail.
inline bool writingOp()
{
    State &s = state();
    const long long n = ++s.ops;
    if (s.faultAt && n == s.faultAt) {
        if (s.fault == Fault::Kill)
            std::raise(SIGKILL);
        if (s.fault == Fault::IoError)
            return true;
    }
    return false;
}

// Counts a call; the error it is to fail with (SQLITE_FULL, or the call's own I/O error), else SQLITE_OK.
inline int failingCall(int ioError)
{
    State &s = state();
    const long long n = ++s.calls;
    if (s.failCallAt && n == s.failCallAt)
        return s.failFull ? SQLITE_FULL : ioError;
    return SQLITE_OK;
}

inline void watch(const void *buf, int amt)
{
    State &s = state();
    if (!s.marker.empty()
        && memmem(buf, size_t(amt), s.marker.data(), s.marker.size()) != nullptr)
        s.markerSeen = true;
}

inline int fClose(sqlite3_file *f)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xClose(r);
}
inline int fRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    if (const int rc = failingCall(SQLITE_IOERR_READ))
        return rc;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xRead(r, b, n, o);
}
inline int fWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    if (const int rc = failingCall(SQLITE_IOERR_WRITE))
        return rc;
    watch(b, n);
    if (writingOp())
        return SQLITE_IOERR_WRITE;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xWrite(r, b, n, o);
}
inline int fTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (const int rc = failingCall(SQLITE_IOERR_TRUNCATE))
        return rc;
    if (writingOp())
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xTruncate(r, size);
}
inline int fSync(sqlite3_file *f, int flags)
{
    if (const int rc = failingCall(SQLITE_IOERR_FSYNC))
        return rc;
    if (writingOp())
        return SQLITE_IOERR_FSYNC;
    if (!state().realSync)
        return SQLITE_OK;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xSync(r, flags);
}
inline int fFileSize(sqlite3_file *f, sqlite3_int64 *s)
{
    if (const int rc = failingCall(SQLITE_IOERR_FSTAT))
        return rc;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xFileSize(r, s);
}
inline int fLock(sqlite3_file *f, int l)
{
    if (const int rc = failingCall(SQLITE_IOERR_LOCK))
        return rc;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xLock(r, l);
}
inline int fUnlock(sqlite3_file *f, int l)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xUnlock(r, l);
}
inline int fCheckReservedLock(sqlite3_file *f, int *o)
{
    if (const int rc = failingCall(SQLITE_IOERR_CHECKRESERVEDLOCK))
        return rc;
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xCheckReservedLock(r, o);
}
inline int fFileControl(sqlite3_file *f, int op, void *a)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xFileControl(r, op, a);
}
inline int fSectorSize(sqlite3_file *f)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xSectorSize(r);
}
inline int fDeviceCharacteristics(sqlite3_file *f)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xDeviceCharacteristics(r);
}
inline int fShmMap(sqlite3_file *f, int i, int sz, int ext, void volatile **pp)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xShmMap(r, i, sz, ext, pp);
}
inline int fShmLock(sqlite3_file *f, int o, int n, int fl)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xShmLock(r, o, n, fl);
}
inline void fShmBarrier(sqlite3_file *f)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    r->pMethods->xShmBarrier(r);
}
inline int fShmUnmap(sqlite3_file *f, int d)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xShmUnmap(r, d);
}
inline int fFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **pp)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xFetch(r, o, n, pp);
}
inline int fUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    sqlite3_file *r = reinterpret_cast<File *>(f)->real();
    return r->pMethods->xUnfetch(r, o, p);
}

inline int vOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *out)
{
    State &s = state();
    if (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB))
        ++s.tempOpens;
    if (flags & SQLITE_OPEN_WAL)
        ++s.walOpens;
    if (flags & SQLITE_OPEN_MAIN_JOURNAL)
        ++s.journalOpens;
    File *file = reinterpret_cast<File *>(f);
    file->base.pMethods = nullptr;
    file->name = name;
    const int rc = s.base->xOpen(s.base, name, file->real(), flags, out);
    if (rc == SQLITE_OK)
        file->base.pMethods = &s.methods;
    return rc;
}
inline int vDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    if (const int rc = failingCall(SQLITE_IOERR_DELETE))
        return rc;
    if (writingOp())
        return SQLITE_IOERR_DELETE;
    return state().base->xDelete(state().base, name, syncDir);
}
inline int vAccess(sqlite3_vfs *, const char *n, int fl, int *o)
{
    return state().base->xAccess(state().base, n, fl, o);
}
inline int vFullPathname(sqlite3_vfs *, const char *n, int sz, char *o)
{
    return state().base->xFullPathname(state().base, n, sz, o);
}
inline int vRandomness(sqlite3_vfs *, int n, char *o)
{
    return state().base->xRandomness(state().base, n, o);
}
inline int vSleep(sqlite3_vfs *, int us)
{
    return state().base->xSleep(state().base, us);
}
inline int vCurrentTime(sqlite3_vfs *, double *o)
{
    return state().base->xCurrentTime(state().base, o);
}
inline int vCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *o)
{
    return state().base->xCurrentTimeInt64(state().base, o);
}
inline int vGetLastError(sqlite3_vfs *, int n, char *o)
{
    return state().base->xGetLastError(state().base, n, o);
}

// Makes this VFS the process default, below anything registered later. Call once, before any database opens.
inline void install()
{
    State &s = state();
    if (s.base)
        return;
    s.base = sqlite3_vfs_find(nullptr);
    sqlite3_io_methods &m = s.methods;
    m.iVersion = 3;
    m.xClose = fClose;
    m.xRead = fRead;
    m.xWrite = fWrite;
    m.xTruncate = fTruncate;
    m.xSync = fSync;
    m.xFileSize = fFileSize;
    m.xLock = fLock;
    m.xUnlock = fUnlock;
    m.xCheckReservedLock = fCheckReservedLock;
    m.xFileControl = fFileControl;
    m.xSectorSize = fSectorSize;
    m.xDeviceCharacteristics = fDeviceCharacteristics;
    m.xShmMap = fShmMap;
    m.xShmLock = fShmLock;
    m.xShmBarrier = fShmBarrier;
    m.xShmUnmap = fShmUnmap;
    m.xFetch = fFetch;
    m.xUnfetch = fUnfetch;
    sqlite3_vfs &v = s.vfs;
    v.iVersion = 2;
    v.szOsFile = int(sizeof(File)) + s.base->szOsFile;
    v.mxPathname = s.base->mxPathname;
    v.zName = "cipher-test-spy";
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xAccess = vAccess;
    v.xFullPathname = vFullPathname;
    v.xDlOpen = s.base->xDlOpen;
    v.xDlError = s.base->xDlError;
    v.xDlSym = s.base->xDlSym;
    v.xDlClose = s.base->xDlClose;
    v.xRandomness = vRandomness;
    v.xSleep = vSleep;
    v.xCurrentTime = vCurrentTime;
    v.xGetLastError = vGetLastError;
    v.xCurrentTimeInt64 = vCurrentTimeInt64;
    sqlite3_vfs_register(&v, 1);
}

inline void setMarker(const std::string &marker)
{
    state().marker = marker;
    state().markerSeen = false;
}

// The n-th writing operation from now on (write, sync, truncate, delete) kills the process or fails.
inline void failAt(long long n, Fault fault)
{
    State &s = state();
    s.faultAt = n > 0 ? s.ops.load() + n : 0;
    s.fault = fault;
}

// The n-th call failingCall() counts from now on fails once (0: none), with "disk full" or the call's own I/O
// error. An unlock is passed on and never failed: SQLite cannot act on a failed unlock, and its own tests fail none.
inline void failCall(long long n, bool full)
{
    State &s = state();
    s.failCallAt = n > 0 ? s.calls.load() + n : 0;
    s.failFull = full;
}

} // namespace CipherTestVfs
