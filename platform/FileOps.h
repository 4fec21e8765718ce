#pragma once

#include <QFileDevice>
#include <QString>

// File operations that the system once did with shell commands (cp, mv, rm), done in-process.
namespace FileOps {

// Copies src over dst: the bytes go to a temporary file in dst's folder, which is then renamed over dst, so dst
// is never left half-written and a failed copy leaves the old dst in place. The new file gets the permissions
// given (or src's when none are given). Returns false when src cannot be read or dst's folder cannot be written.
bool copyReplacing(const QString &src, const QString &dst, QFileDevice::Permissions permissions = {});

// Renames src to dst, replacing dst; falls back to copy and delete across file systems.
bool moveReplacing(const QString &src, const QString &dst);

} // namespace FileOps
