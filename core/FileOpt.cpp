/*
 * Keeps one shared file open between calls, beside static services for the USB stick that leave it
 * untouched. A caller opens the file, writes or reads through it, and closes it before opening
 * another. Writes are flushed before they return; reads take what lies between the current
 * position and the end. An export derives a time-stamped CSV name, refuses one already taken, and
 * checks the stick again after the copy.
 */
#include "FileOpt.h"

#include "core/Logging.h"
#include "platform/CheckedFile.h"
#include "platform/Clock.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "platform/UsbStick.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTextStream>
#include <climits>
#include <sys/stat.h>

QMutex FileOpt::s_instanceLock;
FileOpt *FileOpt::m_pInstance = nullptr;

namespace {
int clampToInt(qint64 v)
{
    return v > INT_MAX ? INT_MAX : int(v);
}
} // namespace

FileOpt *FileOpt::GetInstance()
{
    // The lock lets two first callers get the same instance; it does not extend to their use of
    // m_file.
    QMutexLocker l(&s_instanceLock);
    if (!m_pInstance)
        m_pInstance = new FileOpt;
    return m_pInstance;
}

FileOpt::~FileOpt()
{
    if (m_file.isOpen())
        m_file.close();
}

bool FileOpt::openFile(QString path, QFlags<QIODevice::OpenModeFlag> mode)
{
    m_file.setFileName(path);
    return m_file.open(mode);
}

void FileOpt::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}

bool FileOpt::addLineData(QString line)
{
    // The empty second element supplies the closing line break: "a" is written as "a\n".
    return addData(QStringList{line, QString()});
}

bool FileOpt::addData(QStringList lines)
{
    QString text;
    for (const QString &element : lines) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += element;
    }
    // Pairs go first: were lone returns replaced before them, "a\r\nb" would become "a\n\nb" and
    // gain a blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty() || !m_file.isOpen())
        return true;
    QTextStream out(&m_file);
    out.setEncoding(QStringConverter::Utf8);
    out << text;
    out.flush();
    m_file.flush();
    return true;
}

QString FileOpt::readRest()
{
    if (!m_file.isOpen())
        return QString();
    return QString::fromUtf8(m_file.readAll());
}

QStringList FileOpt::getAllLineData()
{
    // A final line break yields a last empty entry: "a\nb\n" gives "a", "b" and "". A second call
    // without reopening finds nothing left and gives one empty entry.
    return readRest().split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

QString FileOpt::getLineData(int index)
{
    const QStringList lines = getAllLineData();
    // An index outside the lines gives an empty text.
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

bool FileOpt::isExists(QString path)
{
    return QFileInfo::exists(path);
}

bool FileOpt::remove(QString path)
{
    return QFile::remove(path);
}

int FileOpt::getUdiskSize(char const *path)
{
    FileSystemStats st;
    if (!path || !FileSystemStats::query(QFile::decodeName(path), st))
        return 0;
    // Counted in 64 bits: a large stick's total would overflow a 32-bit product.
    qint64 total, freeKiB;
    if (st.blockSize >= 1024) {
        // Blocks of 4096 bytes give factor 4, so 1000 blocks are 4000 KiB.
        const quint64 factor = st.blockSize / 1024;
        total = qint64(st.blocks * factor);
        freeKiB = qint64(st.blocksAvailable * factor);
    } else {
        const quint64 factor = st.blockSize;
        // Dividing first gives KiB directly: 2048 blocks of 512 bytes become 2 * 512 = 1024. A
        // remainder under 1024 blocks is dropped.
        total = qint64((st.blocks / 1024) * factor);
        freeKiB = qint64((st.blocksAvailable / 1024) * factor);
    }
    qCDebug(lcCore, " %s: total[%d]  free[%d]", path, clampToInt(total), clampToInt(freeKiB));
    return clampToInt(freeKiB);
}

int FileOpt::getTmpFileSize(char const *path)
{
    struct stat st;
    int size = 0;
    if (path && ::stat(path, &st) == 0)
        size = clampToInt(st.st_size);
    qCDebug(lcCore, "%s: size[%d]", path ? path : "", size);
    return size;
}

bool FileOpt::isUdiskPresent()
{
    return QFileInfo::exists(UsbStick::node());
}

bool FileOpt::exportToUdisk(QString folder, QString type, QString source)
{
    if (!QFileInfo::exists(source))
        return false;
    // Through the stick's checked writer: real folders, a new file, never through a link, FIFO or device. The
    // folder is taken from the mount folder down when it lies on the stick.
    const QString mount = QDir::cleanPath(UsbStick::mountDir());
    const QString cleaned = QDir::cleanPath(folder);
    QString base = QFileInfo(cleaned).path();
    QString relative = QFileInfo(cleaned).fileName();
    // The added slash keeps a sibling such as "/m2/x" from matching mount "/m". There "/m/x/y"
    // splits into "/m" and "x/y"; a folder elsewhere splits into its parent and last name.
    if (cleaned.startsWith(mount + QLatin1Char('/'))) {
        base = mount;
        relative = cleaned.mid(mount.size() + 1);
    }
    // One reading serves both date and time, so midnight cannot fall between them.
    const QDateTime now = Clock::instance()->now();
    const QString name = QStringLiteral("%1%2%3.csv")
                             .arg(type, now.toString(QStringLiteral("yyyyMMdd")), now.toString(QStringLiteral("hhmmss")));
    const QString target = QDir(cleaned).filePath(name);
    // An export of the same second and type keeps the one already there.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return false;
    const bool copied = CheckedFile::copyNew(source, base, relative, name) == CheckedFile::Refusal::None;
    // A stick whose device node has gone by now makes the export fail, even after a successful
    // copy.
    return copied && isUdiskPresent() && QFileInfo::exists(target);
}
