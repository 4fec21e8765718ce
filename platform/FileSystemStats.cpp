/*
 * Answers from an installed query if there is one, otherwise from statvfs, whose failure leaves
 * out untouched.
 */
#include "FileSystemStats.h"

#include <QFile>
#include <QMutex>
#include <sys/statvfs.h>

QMutex FileSystemStats::s_queryLock;
FileSystemStats::Query FileSystemStats::s_query;

bool FileSystemStats::query(const QString &path, FileSystemStats &out)
{
    Query q;
    {
        QMutexLocker l(&s_queryLock);
        // Copied under the lock but called outside it, so a slow query holds up no other caller.
        q = s_query;
    }
    if (q)
        return q(path, out);
    struct statvfs st;
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    out.blockSize = st.f_frsize ? st.f_frsize : st.f_bsize;
    out.blocks = st.f_blocks;
    out.blocksAvailable = st.f_bavail;
    out.files = st.f_files;
    out.filesAvailable = st.f_favail;
    return true;
}
