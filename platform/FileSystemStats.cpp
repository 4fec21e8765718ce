#include "FileSystemStats.h"

#include <QFile>
#include <QMutex>
#include <sys/statvfs.h>

namespace {
QMutex g_lock;
FileSystemStats::Query g_query;
} // namespace

bool FileSystemStats::query(const QString &path, FileSystemStats &out)
{
    Query q;
    {
        QMutexLocker l(&g_lock);
        q = g_query;
    }
    if (q)
        return q(path, out);
    struct statvfs st;
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    out.blockSize = st.f_frsize ? st.f_frsize : st.f_bsize;
    out.blocks = st.f_blocks;
    out.blocksAvailable = st.f_bavail;
    return true;
}

void FileSystemStats::setQueryForTests(Query query)
{
    QMutexLocker l(&g_lock);
    g_query = std::move(query);
}
