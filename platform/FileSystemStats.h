#pragma once

#include <QMutex>
#include <QString>
#include <functional>

// File-system statistics of the file system that holds a path (statvfs). Tests replace the query to give
// block sizes and counts that a host's disks do not have.
struct FileSystemStats
{
    quint64 blockSize = 0;       // f_frsize, or f_bsize where the fragment size is not given
    quint64 blocks = 0;          // all blocks
    quint64 blocksAvailable = 0; // blocks free for unprivileged users
    quint64 files = 0;           // all inodes; 0 where the file system counts none
    quint64 filesAvailable = 0;  // inodes free for unprivileged users

    using Query = std::function<bool(const QString &path, FileSystemStats &out)>;

    // What every large write into the app dir (an imported database, an upgrade package with its unpack, the logs'
    // archive) leaves free there: the database's own growth, the settings and the debug log live there too.
    static constexpr qint64 AppDirReserveBytes = qint64(64) << 20;

    // False when the path cannot be queried.
    static bool query(const QString &path, FileSystemStats &out);

private:
    friend class TestAccess;
    // What stands in for statvfs (none: statvfs).
    static QMutex s_queryLock;
    static Query s_query;
};
