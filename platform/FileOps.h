#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

class TestAccess;

// File operations that the system once did with shell commands (cp, mv, rm), done in-process.
namespace FileOps {

// Copies src over dst: the bytes go to a temporary file in dst's folder, which is flushed to storage and then
// renamed over dst, so dst is never left half-written and a failed copy leaves the old dst in place. The new file
// gets the permissions given (or src's when none are given). Returns false when src cannot be read or dst's
// folder cannot be written.
bool copyReplacing(const QString &src, const QString &dst, QFileDevice::Permissions permissions = {});

// Writes content to path the same way: a temporary file, flushed, renamed over path.
bool writeReplacing(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions);

// writeReplacing for a file that may be a symbolic link into another folder or partition: the file the link leads
// to is replaced in its own folder and the link stays. The file keeps its permissions (a new one gets the
// permissions given).
bool writeReplacingTarget(const QString &path, const QByteArray &content, QFileDevice::Permissions permissions);

// Renames src to dst within one file system, replacing dst. One step: dst is either the old or the new file.
bool rename(const QString &src, const QString &dst);

// Deletes a file; true when it is gone (also when it never existed).
bool remove(const QString &path);

// Deletes the folder at path with everything in it, never through a link: a link, at path or anywhere below it, is
// deleted as a name and whatever it leads to stays. A tree of any depth goes, with a few descriptors open at a time
// (one folder of the walk, never one per level), and a folder of the tree moved elsewhere while it is walked ends
// the removal there. Each deletion is an operation of its own (Step::Remove, with the path of what it deletes).
// True when nothing is left at path (also when nothing was there).
bool removeTree(const QString &path);

// The operations above, as a test sees them, and the flush of a file written in place (Flush: asked by the writer
// after its write has reached the file and before it flushes it, so that a test can fail the flush alone and leave
// the written bytes in the file, as a medium that loses a write-back does).
enum class Step { Copy, Write, Rename, Remove, Flush };

// Called before each operation above with the path it is about to change (the target of a copy, write or rename).
// Answering false makes the operation fail without touching anything; a test may also end the process there, as a
// power cut would. Only a test sets one (through TestAccess); other threads may use these operations meanwhile, and
// a set returns once no call of the old hook is under way.
using Hook = std::function<bool(Step step, const QString &path)>;
class HookSlot
{
    friend class ::TestAccess;
    // An empty function removes it.
    static void set(Hook hook);
};
// What the hook answers for an operation of another file writer (the USB stick's, platform/CheckedFile.h), which
// asks it as these operations do; true without a hook.
bool hookAllows(Step step, const QString &path);

} // namespace FileOps
